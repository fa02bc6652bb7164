#include "records/IniStore.h"

#include "records/Errors.h"
#include "records/FileUtil.h"
#include "records/SjisString.h"

#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace lumo::IniStore {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The section name of a "[name]" line, or nothing for other lines.
std::optional<std::string_view> SectionName(std::string_view line)
{
    const std::string_view t = TrimBlanks(line);
    if (t.size() < 2 || t.front() != '[')
        return std::nullopt;
    const auto close = t.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return TrimBlanks(t.substr(1, close - 1));
}

// The key of a "key=value" line, or nothing for other lines.
std::optional<std::string_view> KeyName(std::string_view line)
{
    const auto eq = line.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    const std::string_view t = TrimBlanks(line);
    if (!t.empty() && t.front() == ';')
        return std::nullopt;
    return TrimBlanks(line.substr(0, eq));
}

// The value of a "key=value" line as the store returns it.
std::string StoredValue(std::string_view line)
{
    std::string_view value = TrimBlanks(line.substr(line.find('=') + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value.substr(0, kMaxValue));
}

// A key in the form in which names compare: ASCII letters folded.
std::string FoldedKey(std::string_view key)
{
    return JLowerAscii(key);
}

struct TLocation
{
    bool sectionFound = false;
    size_t sectionEnd = 0; // index after the last line of the section that holds a key or text
    std::optional<size_t> keyLine;
};

TLocation Locate(const std::vector<std::string>& lines, std::string_view section, std::string_view key)
{
    TLocation loc;
    bool inSection = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (const auto name = SectionName(lines[i])) {
            if (inSection)
                break; // the first section of that name is the one used
            inSection = JSameText(*name, section);
            if (inSection) {
                loc.sectionFound = true;
                loc.sectionEnd = i + 1;
            }
            continue;
        }
        if (!inSection)
            continue;
        if (!TrimBlanks(lines[i]).empty())
            loc.sectionEnd = i + 1;
        if (!loc.keyLine) {
            if (const auto k = KeyName(lines[i]); k && JSameText(*k, key))
                loc.keyLine = i;
        }
    }
    return loc;
}

// The lines of the settings file; a missing file has none. A file that is there but cannot
// be read is reported by forWriting: a write must never start over from an empty file.
std::vector<std::string> LoadLines(const std::string& path, bool forWriting)
{
    struct stat st = {};
    if (::stat(path.c_str(), &st) != 0 && errno == ENOENT)
        return {};
    try {
        return ReadLines(path);
    } catch (const EFOpenError&) {
        if (forWriting)
            RaiseIniWrite(path);
        return {};
    }
}

void Store(const std::string& path, const std::vector<std::string>& lines)
{
    try {
        WriteLines(path, lines);
    } catch (const ELumoError&) {
        RaiseIniWrite(path);
    }
}

} // namespace

std::string Read(const std::string& path, std::string_view section, std::string_view key, std::string_view defaultValue)
{
    const auto lines = LoadLines(path, false);
    const TLocation loc = Locate(lines, section, key);
    if (!loc.keyLine)
        return DefaultValue(defaultValue);
    return StoredValue(lines[*loc.keyLine]);
}

std::string DefaultValue(std::string_view defaultValue)
{
    std::string_view value = defaultValue;
    while (!value.empty() && IsBlank(value.back()))
        value.remove_suffix(1);
    return std::string(value.substr(0, kMaxValue));
}

std::vector<TEntry> ReadSection(const std::string& path, std::string_view section)
{
    const auto lines = LoadLines(path, false);
    std::vector<TEntry> entries;
    std::unordered_set<std::string> seen;
    bool inSection = false;
    for (const auto& line : lines) {
        if (const auto name = SectionName(line)) {
            if (inSection)
                break; // the first section of that name is the one used
            inSection = JSameText(*name, section);
            continue;
        }
        if (!inSection)
            continue;
        if (const auto key = KeyName(line); key && seen.insert(FoldedKey(*key)).second)
            entries.emplace_back(std::string(*key), StoredValue(line));
    }
    return entries;
}

void Write(const std::string& path, std::string_view section, std::string_view key, std::string_view value)
{
    auto lines = LoadLines(path, true);
    const TLocation loc = Locate(lines, section, key);
    std::string entry = std::string(key) + "=" + std::string(value);
    if (loc.keyLine) {
        lines[*loc.keyLine] = std::move(entry);
    } else if (loc.sectionFound) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(loc.sectionEnd), std::move(entry));
    } else {
        lines.push_back("[" + std::string(section) + "]");
        lines.push_back(std::move(entry));
    }
    Store(path, lines);
}

void WriteSection(const std::string& path, std::string_view section, const std::vector<TEntry>& entries)
{
    if (entries.empty())
        return;
    auto lines = LoadLines(path, true);
    // Where the section is and where its keys are, from one pass.
    std::optional<size_t> sectionEnd;
    std::unordered_map<std::string, size_t> keyLines;
    bool inSection = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (const auto name = SectionName(lines[i])) {
            if (inSection)
                break;
            inSection = JSameText(*name, section);
            if (inSection)
                sectionEnd = i + 1;
            continue;
        }
        if (!inSection)
            continue;
        if (!TrimBlanks(lines[i]).empty())
            sectionEnd = i + 1;
        if (const auto key = KeyName(lines[i]))
            keyLines.try_emplace(FoldedKey(*key), i);
    }
    // A key new to the file is added once, at the end of its section, with its last value.
    std::vector<std::string> added;
    std::unordered_map<std::string, size_t> addedLines;
    for (const auto& [key, value] : entries) {
        std::string entry = key + "=" + value;
        const std::string folded = FoldedKey(key);
        if (const auto it = keyLines.find(folded); it != keyLines.end()) {
            lines[it->second] = std::move(entry);
        } else if (const auto at = addedLines.find(folded); at != addedLines.end()) {
            added[at->second] = std::move(entry);
        } else {
            addedLines.emplace(folded, added.size());
            added.push_back(std::move(entry));
        }
    }
    auto where = lines.end();
    if (sectionEnd) {
        where = lines.begin() + static_cast<std::ptrdiff_t>(*sectionEnd);
    } else if (!added.empty()) {
        lines.push_back("[" + std::string(section) + "]");
        where = lines.end();
    }
    lines.insert(where, std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    Store(path, lines);
}

void Remove(const std::string& path, std::string_view section, std::string_view key)
{
    auto lines = LoadLines(path, true);
    const TLocation loc = Locate(lines, section, key);
    if (!loc.keyLine)
        return;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*loc.keyLine));
    Store(path, lines);
}

} // namespace lumo::IniStore
