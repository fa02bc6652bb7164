#include "archive/TArchiveFile.h"

#include "records/Charset.h"
#include "records/Errors.h"
#include "records/FileUtil.h"
#include "records/SjisString.h"

#include <archive.h>
#include <archive_entry.h>

#include <array>

namespace lumo {

namespace {

const char* const kCannotDetermine = "書庫の形式を判別できません。";
const char* const kCannotIdentify = "書庫の形式を特定できませんでした。";
const char* const kUnsupportedType = "%s 形式の書庫は扱えません。";
const char* const kCannotExtract = "書庫 %s の %s を展開できません。";

constexpr size_t kBlockSize = 64 * 1024;

struct TExtensionType
{
    const char* extension;
    TArchiverType type;
};

const TExtensionType kExtensionTypes[] = {
    {".zip", TArchiverType::atZip}, {".jar", TArchiverType::atZip}, {".ear", TArchiverType::atZip},
    {".war", TArchiverType::atZip}, {".lzh", TArchiverType::atLha}, {".lha", TArchiverType::atLha},
    {".cab", TArchiverType::atCab}, {".rar", TArchiverType::atRar}, {".tar", TArchiverType::atTar},
    {".gz", TArchiverType::atTar},  {".tgz", TArchiverType::atTar}, {".bz2", TArchiverType::atTar},
    {".tbz", TArchiverType::atTar}, {".xz", TArchiverType::atTar},  {".txz", TArchiverType::atTar},
    {".7z", TArchiverType::at7z},   {".arj", TArchiverType::atArj}, {".yz1", TArchiverType::atYz1},
    {".gza", TArchiverType::atBga}, {".bza", TArchiverType::atBga}, {".exe", TArchiverType::atAutoDetect},
};

// The order in which the content test tries the readable types; the first that takes the
// content wins.
const std::array<TArchiverType, 6> kDetectionOrder = {
    TArchiverType::atLha, TArchiverType::atCab, TArchiverType::atZip,
    TArchiverType::atRar, TArchiverType::atTar, TArchiverType::at7z,
};

const char* UnreadableTypeName(TArchiverType type)
{
    switch (type) {
    case TArchiverType::atArj:
        return "ARJ";
    case TArchiverType::atYz1:
        return "YZ1";
    case TArchiverType::atBga:
        return "BGA";
    default:
        return nullptr;
    }
}

std::string ExtractMessage(const std::string& archive, const std::string& entry, const char* reason)
{
    std::string message = kCannotExtract;
    message.replace(message.find("%s"), 2, PathText(archive));
    message.replace(message.find("%s"), 2, entry);
    if (reason && *reason) {
        message += " (";
        message += reason;
        message += ")";
    }
    return message;
}

/** An archive handle opened for reading with the formats of one type. */
class TReader
{
public:
    TReader()
        : m_archive(archive_read_new())
    {
    }
    ~TReader() { archive_read_free(m_archive); }
    TReader(const TReader&) = delete;
    TReader& operator=(const TReader&) = delete;

    /** False when the file cannot be opened. */
    bool Open(TArchiverType type, const std::string& path)
    {
        if (!m_archive)
            return false;
        switch (type) {
        case TArchiverType::atZip:
            archive_read_support_format_zip(m_archive);
            break;
        case TArchiverType::atLha:
            archive_read_support_format_lha(m_archive);
            break;
        case TArchiverType::atCab:
            archive_read_support_format_cab(m_archive);
            break;
        case TArchiverType::atRar:
            archive_read_support_format_rar(m_archive);
            archive_read_support_format_rar5(m_archive);
            break;
        case TArchiverType::atTar:
            archive_read_support_format_tar(m_archive);
            // Built-in decompressors only: none of these starts an outside program.
            archive_read_support_filter_gzip(m_archive);
            archive_read_support_filter_bzip2(m_archive);
            archive_read_support_filter_xz(m_archive);
            archive_read_support_filter_compress(m_archive);
            break;
        case TArchiverType::at7z:
            archive_read_support_format_7zip(m_archive);
            break;
        default:
            return false;
        }
        return archive_read_open_filename(m_archive, path.c_str(), kBlockSize) == ARCHIVE_OK;
    }

    /** The next entry; false at the end or when the header cannot be read. */
    bool Next(archive_entry*& entry, bool& failed)
    {
        const int status = archive_read_next_header(m_archive, &entry);
        failed = status != ARCHIVE_EOF && status < ARCHIVE_WARN;
        return status == ARCHIVE_OK || status == ARCHIVE_WARN;
    }

    archive* Handle() const { return m_archive; }

private:
    archive* m_archive;
};

std::string EntryName(archive_entry* entry)
{
    if (const char* name = archive_entry_pathname(entry))
        return name;
    if (const char* utf8 = archive_entry_pathname_utf8(entry))
        return Utf8ToSjis(utf8);
    return {};
}

TEntryKind EntryKind(archive_entry* entry)
{
    if (archive_entry_hardlink(entry))
        return TEntryKind::ekLink;
    switch (archive_entry_filetype(entry)) {
    case AE_IFREG:
        return TEntryKind::ekFile;
    case AE_IFDIR:
        return TEntryKind::ekFolder;
    case AE_IFLNK:
        return TEntryKind::ekLink;
    default:
        return TEntryKind::ekOther;
    }
}

/** Reads the current entry's data to its end; false on damage (a checksum included). */
bool ReadThrough(archive* handle)
{
    const void* buffer = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
        const int status = archive_read_data_block(handle, &buffer, &size, &offset);
        if (status == ARCHIVE_EOF)
            return true;
        if (status != ARCHIVE_OK)
            return false;
    }
}

/** True when the content opens as an archive of type. */
bool TakesContent(TArchiverType type, const std::string& path)
{
    TReader reader;
    if (!reader.Open(type, path))
        return false;
    archive_entry* entry = nullptr;
    bool failed = false;
    if (reader.Next(entry, failed))
        return true;
    return !failed; // an archive without entries
}

} // namespace

TArchiverType ArchiverTypeOfExtension(const std::string& extension, bool& found)
{
    for (const auto& item : kExtensionTypes) {
        if (JSameText(extension, item.extension)) {
            found = true;
            return item.type;
        }
    }
    found = false;
    return TArchiverType::atAutoDetect;
}

void TArchiveFile::SetFileName(const std::string& value)
{
    const std::string extension = ExtractFileExt(value);
    if (JSameText(extension, ".gca"))
        throw EArchiveError(kCannotIdentify);
    m_fileName = value;
    bool found = false;
    const TArchiverType type = ArchiverTypeOfExtension(extension, found);
    if (found)
        m_type = type;
}

TArchiverType TArchiveFile::ResolveType()
{
    if (const char* name = UnreadableTypeName(m_type))
        throw EArchiveError(FormatMessage(kUnsupportedType, name));
    if (m_type != TArchiverType::atAutoDetect)
        return m_type;
    // Nothing to test in a file that is not there: the caller treats it as a failed check.
    if (!FileExists(m_fileName))
        return TArchiverType::atAutoDetect;
    for (const TArchiverType type : kDetectionOrder) {
        if (TakesContent(type, m_fileName))
            return type;
    }
    throw EArchiveError(kCannotDetermine);
}

bool TArchiveFile::CheckArchive()
{
    const TArchiverType type = ResolveType();
    TReader reader;
    if (!reader.Open(type, m_fileName))
        return false;
    archive_entry* entry = nullptr;
    bool failed = false;
    while (reader.Next(entry, failed)) {
        if (!ReadThrough(reader.Handle()))
            return false;
    }
    return !failed;
}

std::vector<TArchiveEntry> TArchiveFile::List()
{
    std::vector<TArchiveEntry> entries;
    const TArchiverType type = ResolveType();
    TReader reader;
    if (!reader.Open(type, m_fileName))
        return entries;
    archive_entry* entry = nullptr;
    bool failed = false;
    while (reader.Next(entry, failed))
        entries.push_back({EntryName(entry), EntryKind(entry), archive_entry_size(entry)});
    return entries;
}

void TArchiveFile::ExtractEntry(const std::string& entryName, const std::string& target)
{
    const TArchiverType type = ResolveType();
    TReader reader;
    if (!reader.Open(type, m_fileName))
        throw EArchiveError(ExtractMessage(m_fileName, entryName, archive_error_string(reader.Handle())));
    archive_entry* entry = nullptr;
    bool failed = false;
    while (reader.Next(entry, failed)) {
        if (EntryName(entry) != entryName)
            continue;
        if (EntryKind(entry) != TEntryKind::ekFile)
            break;
        TAtomicFile out(target);
        const std::string zeros(kBlockSize, '\0');
        const void* buffer = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        la_int64_t written = 0;
        for (;;) {
            const int status = archive_read_data_block(reader.Handle(), &buffer, &size, &offset);
            if (status == ARCHIVE_EOF)
                break;
            if (status != ARCHIVE_OK)
                throw EArchiveError(ExtractMessage(m_fileName, entryName, archive_error_string(reader.Handle())));
            // Holes of sparse entries come back as jumps in the offset.
            while (written < offset) {
                const auto gap = static_cast<size_t>(std::min<la_int64_t>(offset - written, kBlockSize));
                out.Write(std::string_view(zeros.data(), gap));
                written += static_cast<la_int64_t>(gap);
            }
            out.Write(std::string_view(static_cast<const char*>(buffer), size));
            written += static_cast<la_int64_t>(size);
        }
        // A sparse entry may end in a hole.
        while (written < archive_entry_size(entry)) {
            const auto gap = static_cast<size_t>(std::min<la_int64_t>(archive_entry_size(entry) - written, kBlockSize));
            out.Write(std::string_view(zeros.data(), gap));
            written += static_cast<la_int64_t>(gap);
        }
        out.Commit();
        return;
    }
    throw EArchiveError(
        ExtractMessage(m_fileName, entryName, failed ? archive_error_string(reader.Handle()) : nullptr));
}

} // namespace lumo
