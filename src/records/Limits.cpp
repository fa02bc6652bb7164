/*
 * Reads the [Limits] keys of the settings file anew on each ReadLimits call, scaling the MiB and
 * KiB keys to bytes and capping both deadlines at one day, and turns a folder's free space into
 * the bytes still writable after the reserve.
 */
#include "records/Limits.h"

#include "records/IniFile.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <sys/statvfs.h>

namespace lumo {

namespace {

/** The key's value when it is a whole number above zero that fits after scaling, else fallback. */
std::uint64_t ReadCount(const TIniFile& ini, const char* key, std::uint64_t scale, std::uint64_t fallback)
{
    const std::string text = ini.ReadString("Limits", key, "");
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A sign, blank or other extra character, an empty value, zero, or a value that passes 64 bits
    // once scaled takes the fallback; "ExtractMaxMiB=100" gives 100 × 1048576 = 104857600 bytes.
    if (error != std::errc() || end != text.data() + text.size() || value == 0 || value > UINT64_MAX / scale)
        return fallback;
    return value * scale;
}

} // namespace

TLimits ReadLimits()
{
    TIniFile ini;
    ini.Loaded(kTrayProgramName);
    TLimits limits;
    limits.extractMaxBytes = ReadCount(ini, "ExtractMaxMiB", 1 << 20, limits.extractMaxBytes);
    limits.extractMaxRatio = ReadCount(ini, "ExtractMaxRatio", 1, limits.extractMaxRatio);
    limits.diskReserveBytes = ReadCount(ini, "DiskReserveMiB", 1 << 20, limits.diskReserveBytes);
    limits.pageMaxBytes = ReadCount(ini, "PageMaxKiB", 1 << 10, limits.pageMaxBytes);
    limits.downloadMaxBytes = ReadCount(ini, "DownloadMaxMiB", 1 << 20, limits.downloadMaxBytes);
    limits.lineMaxBytes = ReadCount(ini, "LineMaxKiB", 1 << 10, limits.lineMaxBytes);
    // "PageSeconds=999999" is cut to 86400.
    constexpr std::uint64_t kDay = 24 * 60 * 60;
    limits.pageDeadline = std::chrono::seconds(
        std::min(ReadCount(ini, "PageSeconds", 1, static_cast<std::uint64_t>(limits.pageDeadline.count())), kDay));
    limits.downloadDeadline = std::chrono::seconds(std::min(
        ReadCount(ini, "DownloadSeconds", 1, static_cast<std::uint64_t>(limits.downloadDeadline.count())), kDay));
    return limits;
}

std::uint64_t WritableBytes(const char* folder, const TLimits& limits)
{
    struct statvfs st
    {
    };
    if (::statvfs(folder, &st) != 0)
        return UINT64_MAX; // unknown: the other limits still hold
    // f_bavail counts blocks open to unprivileged processes; 600 MiB free less the default 512 MiB
    // reserve leaves 88 MiB, and 400 MiB free gives 0.
    const std::uint64_t free = static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
    return free > limits.diskReserveBytes ? free - limits.diskReserveBytes : 0;
}

} // namespace lumo
