#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumo::test {

/** One entry of an archive a test builds. */
struct TEntrySpec
{
    enum TKind { File, Folder, Symlink, Hardlink };
    std::string name;
    std::string data; // the bytes of a file
    TKind kind = File;
    std::string linkTarget; // for links
};

/** How WriteArchive packs the entries. */
enum class TArchiveFormat { Zip, StoredZip, Tar, TarGz, SevenZip };

/** Writes an archive holding entries, in order, to path (folders are created). */
void WriteArchive(const std::string& path, const std::vector<TEntrySpec>& entries,
                  TArchiveFormat format = TArchiveFormat::Zip);

/** An archive holding one file. */
void WriteArchive(const std::string& path, const std::string& entryName, const std::string& data,
                  TArchiveFormat format = TArchiveFormat::Zip);

/**
 * A ZIP of one stored entry "log.txt" whose local header claims claimed bytes while no data
 * follows, closed by an end record that points nowhere (99 bytes). With zip64 the claim is
 * made in a zip64 extra field, as archives of more than 4 GiB do.
 */
std::string LyingZip(std::uint64_t claimed, bool zip64 = false);

/** A tar holding "log.txt" as a sparse file of claimed bytes with 1 KiB of data at its start. */
void WriteSparseTar(const std::string& path, std::int64_t claimed);

/** Flips the first byte of the first occurrence of marker in the file (to damage stored data). */
void DamageFile(const std::string& path, const std::string& marker);

} // namespace lumo::test
