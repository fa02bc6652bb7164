#include "archive/TArchiveFile.h"

#include "records/Charset.h"
#include "records/Errors.h"
#include "records/FileUtil.h"
#include "records/Limits.h"
#include "records/SjisString.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <array>
#include <functional>
#include <sys/stat.h>

namespace lumo {

namespace {

const char* const kCannotDetermine = "書庫の形式を判別できません。";
const char* const kCannotIdentify = "書庫の形式を特定できませんでした。";
const char* const kUnsupportedType = "%s 形式の書庫は扱えません。";
const char* const kDamaged = "書庫 %s を読めません。壊れているか、書庫ではありません。";
const char* const kCannotExtract = "書庫 %s の %s を展開できません。";

constexpr size_t kBlockSize = 64 * 1024;

// The ratio limit is measured against at least this many archive bytes, so that a small
// archive of a short log is never taken for a bomb.
constexpr std::uint64_t kRatioFloor = 64 * 1024;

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

/**
 * How much an archive may give: the size limit, the ratio limit against the archive's own
 * size, and, for an extraction, the room left on the target's disk.
 */
class TBudget
{
public:
    TBudget(const std::string& archivePath, const TLimits& limits, std::uint64_t writable)
    {
        struct stat st
        {
        };
        const std::uint64_t archiveSize
            = ::stat(archivePath.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
        const std::uint64_t base = std::max(archiveSize, kRatioFloor);
        const std::uint64_t byRatio
            = base > UINT64_MAX / limits.extractMaxRatio ? UINT64_MAX : base * limits.extractMaxRatio;
        m_left = std::min({limits.extractMaxBytes, byRatio, writable});
    }

    /** False when size more bytes do not fit. */
    bool Allows(std::uint64_t size) const { return size <= m_left; }
    /** Counts size bytes; false once they do not fit. */
    bool Take(std::uint64_t size)
    {
        if (size > m_left)
            return false;
        m_left -= size;
        return true;
    }

private:
    std::uint64_t m_left = 0;
};

enum class TDataOutcome : unsigned char { doComplete, doDamaged, doUnreadable };

/**
 * Reads the current entry's data to its end, handing sink only the bytes decompression
 * produces. Damaged: a sparse entry or a hole (nothing but invented zeros could fill it),
 * data shorter or longer than the header says, or more than the budget allows. Unreadable:
 * libarchive's own failure (a checksum included).
 */
TDataOutcome ReadEntryData(archive* handle, archive_entry* entry, TBudget& budget,
                           const std::function<void(std::string_view)>& sink)
{
    if (archive_entry_sparse_count(entry) > 0)
        return TDataOutcome::doDamaged;
    const bool sized = archive_entry_size_is_set(entry) != 0;
    const la_int64_t declared = archive_entry_size(entry);
    if (sized && (declared < 0 || !budget.Allows(static_cast<std::uint64_t>(declared))))
        return TDataOutcome::doDamaged;
    const void* buffer = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    la_int64_t produced = 0;
    for (;;) {
        const int status = archive_read_data_block(handle, &buffer, &size, &offset);
        if (status == ARCHIVE_EOF)
            break;
        if (status != ARCHIVE_OK)
            return TDataOutcome::doUnreadable;
        if (offset != produced || !budget.Take(size))
            return TDataOutcome::doDamaged;
        produced += static_cast<la_int64_t>(size);
        if (sized && produced > declared)
            return TDataOutcome::doDamaged;
        if (size > 0 && sink)
            sink(std::string_view(static_cast<const char*>(buffer), size));
    }
    if (sized && produced != declared)
        return TDataOutcome::doDamaged;
    return TDataOutcome::doComplete;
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

std::string DamagedArchiveMessage(const std::string& archivePath)
{
    return FormatMessage(kDamaged, PathText(archivePath));
}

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
    // Everything read counts against one budget: the check never decompresses more than an
    // extraction would be allowed to write.
    TBudget budget(m_fileName, ReadLimits(), UINT64_MAX);
    archive_entry* entry = nullptr;
    bool failed = false;
    while (reader.Next(entry, failed)) {
        if (ReadEntryData(reader.Handle(), entry, budget, nullptr) != TDataOutcome::doComplete)
            return false;
    }
    return !failed;
}

std::vector<TArchiveEntry> TArchiveFile::List(size_t most)
{
    std::vector<TArchiveEntry> entries;
    const TArchiverType type = ResolveType();
    TReader reader;
    if (!reader.Open(type, m_fileName))
        return entries;
    archive_entry* entry = nullptr;
    bool failed = false;
    while (entries.size() < most && reader.Next(entry, failed))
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
        const TLimits limits = ReadLimits();
        TBudget budget(m_fileName, limits, WritableBytes(ExtractFileDir(target).c_str(), limits));
        TAtomicFile out(target);
        switch (ReadEntryData(reader.Handle(), entry, budget, [&out](std::string_view bytes) { out.Write(bytes); })) {
        case TDataOutcome::doComplete:
            out.Commit();
            return;
        case TDataOutcome::doDamaged:
            throw EArchiveError(DamagedArchiveMessage(m_fileName));
        case TDataOutcome::doUnreadable:
            break;
        }
        throw EArchiveError(ExtractMessage(m_fileName, entryName, archive_error_string(reader.Handle())));
    }
    throw EArchiveError(
        ExtractMessage(m_fileName, entryName, failed ? archive_error_string(reader.Handle()) : nullptr));
}

} // namespace lumo
