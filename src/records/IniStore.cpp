#include "records/IniStore.h"

#include "records/Errors.h"
#include "records/FileUtil.h"
#include "records/SjisString.h"

#include <cerrno>
#include <optional>
#include <sys/stat.h>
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
    std::string_view value;
    if (loc.keyLine) {
        const std::string& line = lines[*loc.keyLine];
        value = TrimBlanks(std::string_view(line).substr(line.find('=') + 1));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
    } else {
        value = defaultValue;
        while (!value.empty() && IsBlank(value.back()))
            value.remove_suffix(1);
    }
    return std::string(value.substr(0, kMaxValue));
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
