/*
 * Keeps a list of the pages a report wrote earlier, so that a page can be skipped when its
 * fingerprint matches and its file on disk still has the identity recorded for it. The constructor
 * parses the list file into m_entries. A damaged file costs only entries, because bad lines are
 * skipped and a bad header empties the whole list. Holds checks one page against that map and the
 * file now in the folder, and Save writes back the given entries merged with the ones read.
 */
#include "report/WrittenPages.h"

#include "records/FileUtil.h"

#include <charconv>
#include <map>

namespace lumo {

namespace {

const char* const kHeader = "lumoView report pages 1";
// 16 << 20 is 16,777,216 bytes; a larger list file is not read at all.
constexpr std::int64_t kListMaxBytes = 16 << 20;

/** The next tab-separated field of line as a number; false when it is none. */
template <typename T> bool NextNumber(std::string_view& line, T& value)
{
    // Parses the text up to the next tab or the end of the line, then moves line past that tab. It
    // succeeds only when the whole field is a number: for "12\t7", value becomes 12 and line
    // becomes "7", while "12x" or an empty field fails, though line still advances.
    const auto tab = line.find('\t');
    const std::string_view field = line.substr(0, tab);
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    line = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
    return error == std::errc() && end == field.data() + field.size() && !field.empty();
}

} // namespace

TWrittenPages::TWrittenPages(std::string listPath, std::string pagesDir)
    : m_listPath(std::move(listPath))
    , m_dir(std::move(pagesDir))
{
    const std::string& path = m_listPath;
    TFileIdentity list;
    if (!list.Take(path) || list.size > kListMaxBytes)
        return;
    std::string text;
    try {
        text = ReadFileBytes(path);
    } catch (const std::exception&) {
        return; // unreadable: every page is built again
    }
    size_t pos = 0;
    std::string_view line;
    if (!NextLine(text, pos, line) || line != kHeader)
        return;
    while (NextLine(text, pos, line)) {
        // name, fingerprint, device, inode, size, modified, changed
        const auto tab = line.find('\t');
        if (tab == std::string_view::npos)
            continue;
        std::string name(line.substr(0, tab));
        line.remove_prefix(tab + 1);
        const auto tab2 = line.find('\t');
        // The fingerprint must be exactly 32 characters; remove_prefix(33) below skips it together
        // with its tab.
        if (tab2 != 32)
            continue;
        TEntry entry;
        entry.fingerprint = std::string(line.substr(0, 32));
        line.remove_prefix(33);
        TFileIdentity& id = entry.identity;
        // A line is kept only when all five numbers parse and nothing follows them; a later line
        // with the same name replaces an earlier one.
        if (NextNumber(line, id.device) && NextNumber(line, id.inode) && NextNumber(line, id.size)
            && NextNumber(line, id.modifiedNs) && NextNumber(line, id.changedNs) && line.empty())
            m_entries.insert_or_assign(std::move(name), std::move(entry));
    }
}

bool TWrittenPages::Holds(const std::string& name, const std::string& fingerprint, TFileIdentity& identity) const
{
    const auto it = m_entries.find(name);
    if (it == m_entries.end() || it->second.fingerprint != fingerprint)
        return false;
    // When the name is unknown or the fingerprint differs, the function returns before this point
    // and identity is left untouched.
    return identity.Take(JoinPath(m_dir, name)) && identity == it->second.identity;
}

void TWrittenPages::Save(const std::unordered_map<std::string, TEntry>& entries) const
{
    // Pages of days this report did not write (a filtered report writes fewer) keep their
    // entries: they still hold what they held, as far as their identity tells.
    std::map<std::string, TEntry> all(entries.begin(), entries.end());
    // try_emplace keeps the caller's entry when both maps hold the same name.
    for (const auto& [name, entry] : m_entries)
        all.try_emplace(name, entry);
    // The header goes first so that the constructor accepts the file; the std::map above writes
    // the lines sorted by name.
    std::string text = kHeader;
    text += "\r\n";
    for (const auto& [name, entry] : all) {
        const TFileIdentity& id = entry.identity;
        text += name;
        text += '\t';
        text += entry.fingerprint;
        for (const std::uint64_t value : {id.device, id.inode}) {
            text += '\t';
            text += std::to_string(value);
        }
        for (const std::int64_t value : {id.size, id.modifiedNs, id.changedNs}) {
            text += '\t';
            text += std::to_string(value);
        }
        text += "\r\n";
    }
    WriteFileIfChanged(m_listPath, text);
}

} // namespace lumo
