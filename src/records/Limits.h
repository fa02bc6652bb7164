#pragma once

#include <chrono>
#include <cstdint>

namespace lumo {

/**
 * The bounds that keep hostile or broken input (an archive, a control panel's answer, a log) from
 * filling the disk, the memory or the time of a run. Read from section [Limits] of the
 * shared settings file (Lumoview.ini); a key that is missing, not a whole number or not
 * above zero takes its default.
 */
struct TLimits
{
    /** ExtractMaxMiB: the most an archive may hold once extracted (all entries together). */
    std::uint64_t extractMaxBytes = 16384ULL << 20;
    /** ExtractMaxRatio: the most bytes extracted per byte of archive. */
    std::uint64_t extractMaxRatio = 200;
    /** DiskReserveMiB: the free space an extraction or a download always leaves on its disk. */
    std::uint64_t diskReserveBytes = 512ULL << 20;
    /** PageMaxKiB: the most one control-panel page may bring. */
    std::uint64_t pageMaxBytes = 4096ULL << 10;
    /** DownloadMaxMiB: the most the archive download may bring. */
    std::uint64_t downloadMaxBytes = 4096ULL << 20;
    /** PageSeconds: the longest one control-panel page may take, from start to end. */
    std::chrono::seconds pageDeadline {120};
    /** DownloadSeconds: the longest the archive download may take, from start to end. */
    std::chrono::seconds downloadDeadline {3600};
    /** LineMaxKiB: the longest log line kept; a longer line is skipped as invalid (real lines hold some 300 bytes). */
    std::uint64_t lineMaxBytes = 1024ULL << 10;
};

/** The limits in force: section [Limits] of the shared settings file, read anew on every call. */
TLimits ReadLimits();

/** The bytes that may still be written into folder: its free space less the reserve (0 when none, UINT64_MAX when it
 * cannot be told). */
std::uint64_t WritableBytes(const char* folder, const TLimits& limits);

} // namespace lumo
