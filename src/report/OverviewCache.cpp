/*
 * Reads and writes the overview cache file. The file holds a head (the magic text, the crawler
 * list's fingerprint, the record count, the two words of the records' fingerprint state, and the
 * byte sizes of the overview snapshot and the view counts), then those two blocks, then a
 * fingerprint text over everything before it. The constructor first checks the head alone against
 * the file's size, then reads the whole file and checks the sizes and the closing fingerprint
 * again. Any mismatch leaves the cache empty. Save writes the same layout in the same order.
 */
#include "report/OverviewCache.h"

#include "records/BuildConfig.h"
#include "records/FileUtil.h"

#include <cstdio>
#include <cstring>

namespace lumo {

namespace {

const char* const kMagic = "lumoView overview cache 3\n";
// Bytes a fingerprint's text takes in the file, both for the crawler list's fingerprint in the
// head and for the closing check.
constexpr size_t kFingerprintText = 32;
// magic, crawlers' fingerprint, record count, records' fingerprint state, the sizes of the
// overview's snapshot and of the view counts'; then those two and the fingerprint of all
// that precedes it.
constexpr size_t kHeaderAfterMagic = kFingerprintText + 8 + 16 + 8 + 8;

// Copies the value's bytes in the machine's own byte order, so a file reads back as written only
// where that order is the same.
void PutNumber(std::string& out, std::uint64_t value)
{
    char bytes[8];
    std::memcpy(bytes, &value, 8);
    out.append(bytes, 8);
}

// The caller must make sure that at + 8 bytes exist; every read below is preceded by a length
// check.
std::uint64_t GetNumber(std::string_view bytes, size_t at)
{
    std::uint64_t value = 0;
    std::memcpy(&value, bytes.data() + at, 8);
    return value;
}

} // namespace

std::string TOverviewCache::FingerprintOf(const TCrawlerList& crawlers)
{
    TFingerprint f;
    // How the counts are made may change with the program.
    f.Add(kVersion);
    f.Add(crawlers.Missing() ? "missing" : "present");
    f.Add(crawlers.Patterns().size());
    for (const auto& pattern : crawlers.Patterns())
        f.Add(pattern);
    return f.Text();
}

TOverviewCache::TOverviewCache(const std::string& path)
{
    TFileIdentity onDisk;
    if (!onDisk.Take(path) || static_cast<std::uint64_t>(onDisk.size) > kMaxBytes)
        return;
    // The head first: a file whose head does not tell its size is not read whole.
    const std::string_view magic = kMagic;
    {
        std::string head(magic.size() + kHeaderAfterMagic, '\0');
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (!file)
            return;
        const size_t got = std::fread(head.data(), 1, head.size(), file);
        std::fclose(file);
        // Each size is checked against kMaxBytes before they are summed, so the sum cannot wrap.
        // Example: a snapshot of 1000 bytes and views of 200 bytes require a file of head + 1200 +
        // 32 bytes.
        if (got != head.size() || std::string_view(head).substr(0, magic.size()) != magic
            || GetNumber(head, head.size() - 16) > kMaxBytes || GetNumber(head, head.size() - 8) > kMaxBytes
            || GetNumber(head, head.size() - 16) + GetNumber(head, head.size() - 8) + head.size() + kFingerprintText
                != static_cast<std::uint64_t>(onDisk.size))
            return;
    }
    std::string bytes;
    try {
        bytes = ReadFileBytes(path);
    } catch (const std::exception&) {
        return;
    }
    const std::string_view all = bytes;
    if (all.size() < magic.size() + kHeaderAfterMagic + kFingerprintText || all.substr(0, magic.size()) != magic)
        return;
    size_t at = magic.size();
    const std::string_view crawlers = all.substr(at, kFingerprintText);
    at += kFingerprintText;
    const std::uint64_t records = GetNumber(all, at);
    const std::array<std::uint64_t, 2> state = {GetNumber(all, at + 8), GetNumber(all, at + 16)};
    const std::uint64_t size = GetNumber(all, at + 24);
    const std::uint64_t viewsSize = GetNumber(all, at + 32);
    at += 40;
    // The file may have changed since its head was read: its sizes are checked again.
    if (size > all.size() || viewsSize > all.size() || at + kFingerprintText + size + viewsSize != all.size())
        return;
    TFingerprint check;
    check.Add(all.substr(0, at));
    check.Add(all.substr(at, size));
    check.Add(all.substr(at + size, viewsSize));
    // The last kFingerprintText bytes must equal the fingerprint that Save computed over the head,
    // the snapshot and the views.
    if (check.Text() != all.substr(at + size + viewsSize))
        return; // damaged
    m_records = records;
    m_recordsFingerprint = TFingerprint::Resume(state);
    m_crawlers = std::string(crawlers);
    m_views = std::string(all.substr(at + size, viewsSize));
    // Cuts the read buffer down to the snapshot in place instead of copying it out.
    bytes.erase(0, at);
    bytes.resize(size);
    m_snapshot = std::move(bytes);
}

void TOverviewCache::Save(const std::string& path, const std::string& crawlersFingerprint, std::uint64_t records,
                          const TFingerprint& recordsFingerprint, std::string_view snapshot, std::string_view views)
{
    std::string head = kMagic;
    // The reader takes exactly kFingerprintText bytes here, so a fingerprint of any other length
    // shifts every field after it, and the file is then rejected.
    head += crawlersFingerprint;
    PutNumber(head, records);
    PutNumber(head, recordsFingerprint.State()[0]);
    PutNumber(head, recordsFingerprint.State()[1]);
    PutNumber(head, snapshot.size());
    PutNumber(head, views.size());
    TFingerprint check;
    check.Add(head);
    check.Add(snapshot);
    check.Add(views);
    TAtomicFile file(path, TDurability::kRenameOnly);
    file.Write(head);
    file.Write(snapshot);
    file.Write(views);
    file.Write(check.Text());
    // The file counts only once the check text has been written, after the head and both blocks.
    file.Commit();
}

} // namespace lumo
