#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumo {

/**
 * The archive types a name can select. The first group is read through libarchive; the
 * second group is recognised by its extension but cannot be read, and every operation on
 * it raises the archive error.
 */
enum class TArchiverType : unsigned char {
    atAutoDetect, // no type fixed: the content decides, call by call
    atZip,
    atLha,
    atCab,
    atRar,
    atTar, // plain or compressed (gzip, bzip2, xz)
    at7z,
    atArj,
    atYz1,
    atBga,
};

/** What kind of thing an archive entry is. */
enum class TEntryKind : unsigned char { ekFile, ekFolder, ekLink, ekOther };

/** One entry of an archive, as listed. */
struct TArchiveEntry
{
    /** The name exactly as stored (Shift-JIS bytes in the program's own archives). */
    std::string name;
    TEntryKind kind = TEntryKind::ekFile;
    std::int64_t size = 0;
};

/**
 * Reads archives of the types libarchive knows. Assigning a file name selects the type by
 * its extension; the selection stays until a later name selects another one, so an object
 * kept between calls remembers the type of the last recognised name.
 *
 * Errors raised (all EArchiveError): no type can be chosen ("the type cannot be
 * determined"), a name ending in ".gca", a recognised type that cannot be read, an entry
 * that cannot be read while it is extracted. Outcomes that are not errors: a file that is
 * missing, damaged or not of the selected type fails the check.
 */
class TArchiveFile
{
public:
    TArchiveFile() = default;

    const std::string& FileName() const { return m_fileName; }
    /**
     * Stores the name and selects the type by its extension, ignoring case: ".zip",
     * ".jar", ".ear", ".war" select ZIP; ".lzh", ".lha", ".cab", ".rar", ".tar", ".gz",
     * ".tgz", ".bz2", ".tbz", ".xz", ".txz", ".7z" select their types; ".exe" asks for a
     * content test; ".arj", ".yz1", ".gza", ".bza" select types that cannot be read; any
     * other extension leaves the type as it is. ".gca" raises the archive error and
     * changes nothing.
     */
    void SetFileName(const std::string& value);

    TArchiverType ArchiverType() const { return m_type; }
    void SetArchiverType(TArchiverType value) { m_type = value; }

    /**
     * The full check: opens the archive with the selected type, reads every entry to its
     * end and verifies its checksum. False for a missing or unreadable file, a file that
     * is not of the selected type, and any damage: an entry whose data is shorter or longer
     * than its header says, a sparse entry or one with holes, and an archive that gives
     * more than the limits allow (see TLimits: the extracted size, and the ratio of
     * extracted to archive bytes); reading stops as soon as a limit is passed. While no type is fixed the content
     * picks it (LHA, CAB, ZIP, RAR, TAR, 7z, in that order of precedence); content that
     * matches none raises the archive error.
     */
    bool CheckArchive();

    /**
     * The entries in archive order, at most the first most of them. Reading stops at the
     * first entry that cannot be read, so a damaged archive gives the entries before the
     * damage; a file that cannot be opened as an archive of the selected type gives none.
     */
    std::vector<TArchiveEntry> List(size_t most = SIZE_MAX);

    /**
     * Writes the data of the first entry named entryName to target, beside it first and
     * renamed into place, so target is either left alone or holds exactly the entry's
     * bytes: only the bytes decompression produces, never a filler. The entry must be a
     * plain file. Raises the archive error naming the entry when it is missing or cannot
     * be read in full (checksum included); the archive error of DamagedArchiveMessage for
     * the damage and the limits of CheckArchive, the free space of target's disk less the
     * reserve counted as one more size limit; the file-create error when target cannot be
     * written. Nothing of a failed extraction stays on disk.
     */
    void ExtractEntry(const std::string& entryName, const std::string& target);

private:
    TArchiverType ResolveType();

    std::string m_fileName;
    TArchiverType m_type = TArchiverType::atAutoDetect;
};

/** The message for an archive that fails its check: damaged, cut short, or no archive at all. */
std::string DamagedArchiveMessage(const std::string& archivePath);

/**
 * The type an extension selects (".zip" and so on, any letter case). found is false when
 * the extension selects nothing (the current type stays); ".exe" gives atAutoDetect.
 */
TArchiverType ArchiverTypeOfExtension(const std::string& extension, bool& found);

} // namespace lumo
