/*
 * TIniFile turns typed reads and writes of settings into IniStore calls on one resolved path,
 * keeping no values of its own. Resolve derives m_path from m_fileName and m_defaultDir and runs
 * whenever either changes, so a name must be set, directly or through Loaded, before any read or
 * write reaches the intended file. Strings go through Fenced on the way in and Unfenced on the way
 * out, under the current fence mode. Integers and list indexes are parsed by the two helpers
 * below, and lists are rebuilt from one section read.
 */
#include "records/IniFile.h"

#include "records/AppFolder.h"
#include "records/FileUtil.h"
#include "records/IniStore.h"
#include "records/SjisString.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <unordered_map>

namespace lumo {

namespace {

constexpr char kOpenDouble = '"';
constexpr char kOpenCorner = static_cast<char>(0xA2); // half-width corner brackets
constexpr char kCloseCorner = static_cast<char>(0xA3);

// Decimal, or hexadecimal after "0x"; anything else yields defaultValue.
int IntegerValue(const std::string& text, int defaultValue)
{
    if (text.empty())
        return defaultValue;
    // "0x" alone is not taken as hex; it is parsed as decimal, stops at 'x' and so yields
    // defaultValue.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* start = text.c_str() + (hex ? 2 : 0);
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(start, &end, hex ? 16 : 10);
    // strtol accepts leading blanks, so a decimal text starting with a blank is refused here; the
    // range check keeps the result within int even where long is 64 bits. Example: "0x1F" gives
    // 31, "12a" gives defaultValue because end stops at 'a'.
    if (end == start || *end != '\0' || errno == ERANGE || value < INT32_MIN || value > INT32_MAX
        || (!hex && (text[0] == ' ' || text[0] == '\t')))
        return defaultValue;
    return static_cast<int>(value);
}

// The index of a list item key ("ANAL.12" -> 12): plain decimal digits, as the list writes them.
std::optional<size_t> IndexValue(std::string_view text)
{
    // Nine digits at most keeps the value below 10^9, so the sum cannot overflow. A leading zero
    // is refused so that "01" is not read as item 1: "ANAL.007" is ignored.
    if (text.empty() || text.size() > 9 || (text.size() > 1 && text.front() == '0'))
        return std::nullopt;
    size_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<size_t>(c - '0');
    }
    return value;
}

} // namespace

std::string TIniFile::DefaultFileName(const std::string& executableName)
{
    std::string name = ExtractFileName(executableName);
    const auto dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    name += ".INI";
    // Everything is lowered, then only the first letter is raised. name is never empty here
    // because ".INI" was appended, so name[0] is valid.
    for (auto& c : name) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    if (name[0] >= 'a' && name[0] <= 'z')
        name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return name;
}

void TIniFile::Loaded(const std::string& executableName)
{
    if (m_fileName.empty())
        SetFileName(DefaultFileName(executableName));
}

void TIniFile::SetDefaultDir(TIniDefaultDir value)
{
    m_defaultDir = value;
    Resolve();
}

void TIniFile::SetFileName(const std::string& value)
{
    m_fileName = value;
    Resolve();
}

void TIniFile::Resolve()
{
    // A name containing a slash is taken as a path and used as given, whatever the default folder.
    if (m_fileName.find('/') != std::string::npos) {
        m_path = m_fileName;
        return;
    }
    switch (m_defaultDir) {
    case TIniDefaultDir::ddApplication:
        m_path = JoinPath(GetAppDir(), m_fileName);
        break;
    case TIniDefaultDir::ddSystem:
        // There is no system folder for settings of this kind here; /etc stands in.
        m_path = JoinPath("/etc", m_fileName);
        break;
    case TIniDefaultDir::ddNone:
        m_path = m_fileName;
        break;
    }
}

std::string TIniFile::Fenced(std::string_view value) const
{
    switch (m_fence) {
    case TIniFence::fnDoubleQuote:
        return kOpenDouble + std::string(value) + kOpenDouble;
    case TIniFence::fnParenthesis:
    // fnVer11Mode writes corners but, in Unfenced, accepts either quotes or corners.
    case TIniFence::fnVer11Mode:
        return kOpenCorner + std::string(value) + kCloseCorner;
    case TIniFence::fnNone:
        break;
    }
    return std::string(value);
}

std::string TIniFile::ReadRawString(std::string_view section, std::string_view ident,
                                    std::string_view defaultValue) const
{
    return IniStore::Read(m_path, section, ident, defaultValue);
}

void TIniFile::WriteRawString(std::string_view section, std::string_view ident, std::string_view value) const
{
    IniStore::Write(m_path, section, ident, value);
}

void TIniFile::WriteQuotedString(std::string_view section, std::string_view ident, std::string_view value) const
{
    WriteRawString(section, ident, kOpenDouble + std::string(value) + kOpenDouble);
}

void TIniFile::DeleteKey(std::string_view section, std::string_view ident) const
{
    IniStore::Remove(m_path, section, ident);
}

std::string TIniFile::Unfenced(std::string value) const
{
    if (value.size() >= 2) {
        const char first = value.front();
        const char last = value.back();
        // Only one pair is taken off, and only when both ends match a fence the current mode
        // allows. Under fnDoubleQuote a value in corners is returned with its corners.
        const bool quotes = first == kOpenDouble && last == kOpenDouble
            && (m_fence == TIniFence::fnDoubleQuote || m_fence == TIniFence::fnVer11Mode);
        const bool corners = first == kOpenCorner && last == kCloseCorner
            && (m_fence == TIniFence::fnParenthesis || m_fence == TIniFence::fnVer11Mode);
        if (quotes || corners)
            value = value.substr(1, value.size() - 2);
    }
    return value;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view ident, std::string_view defaultValue) const
{
    // The default is fenced too, so it survives the store's trimming of trailing blanks just as a
    // stored value would: "ab " becomes "\"ab \"", then comes back as "ab ".
    return Unfenced(ReadRawString(section, ident, Fenced(defaultValue)));
}

void TIniFile::WriteString(std::string_view section, std::string_view ident, std::string_view value) const
{
    WriteRawString(section, ident, Fenced(value));
}

int TIniFile::ReadInteger(std::string_view section, std::string_view ident, int defaultValue) const
{
    // A missing key yields "", which IntegerValue turns into defaultValue.
    return IntegerValue(ReadRawString(section, ident, ""), defaultValue);
}

void TIniFile::WriteInteger(std::string_view section, std::string_view ident, int value) const
{
    WriteRawString(section, ident, std::to_string(value));
}

void TIniFile::ReadStrings(std::string_view section, std::string_view name, std::vector<std::string>& strings) const
{
    // One pass over the file; the stored count is not trusted beyond the items present.
    const auto entries = IniStore::ReadSection(m_path, section);
    // Keys are matched with ASCII letters folded, so "Anal.Count" and "anal.count" are the same
    // key.
    const std::string prefix = JLowerAscii(name) + ".";
    std::unordered_map<size_t, std::string_view> items; // index -> value
    std::optional<std::string_view> countText;
    for (const auto& [key, value] : entries) {
        const std::string folded = JLowerAscii(key);
        if (folded.size() <= prefix.size() || folded.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string_view suffix = std::string_view(folded).substr(prefix.size());
        if (suffix == "count")
            countText = value;
        else if (const auto index = IndexValue(suffix))
            items.emplace(*index, value);
    }
    const int defaultCount = static_cast<int>(strings.size());
    // A missing or unparsable count falls back to the number of defaults.
    const int count = countText ? IntegerValue(std::string(*countText), defaultCount) : defaultCount;
    // The list ends at the count or at the first item that is neither stored nor a default,
    // so it never holds more than the file and the defaults together.
    std::vector<std::string> result;
    // count > 0 keeps a negative count from turning into a huge size_t. Example: count 5, items 0
    // and 1 stored, three defaults: the result is items 0 and 1 from the file, then default 2, and
    // it stops at index 3.
    for (size_t i = 0; count > 0 && i < static_cast<size_t>(count); ++i) {
        if (const auto it = items.find(i); it != items.end())
            result.push_back(Unfenced(std::string(it->second)));
        else if (i < strings.size())
            result.push_back(Unfenced(IniStore::DefaultValue(Fenced(strings[i]))));
        else
            break;
    }
    strings = std::move(result);
}

void TIniFile::WriteStrings(std::string_view section, std::string_view name,
                            const std::vector<std::string>& strings) const
{
    const std::string prefix(name);
    std::vector<IniStore::TEntry> entries;
    entries.reserve(strings.size() + 1);
    // Indexes are written from 0 as plain decimals, the form IndexValue accepts. Items of an
    // earlier, longer list above the new count stay in the file, but reading stops at Count.
    entries.emplace_back(prefix + ".Count", std::to_string(strings.size()));
    for (size_t i = 0; i < strings.size(); ++i)
        entries.emplace_back(prefix + "." + std::to_string(i), Fenced(strings[i]));
    IniStore::WriteSection(m_path, section, entries);
}

} // namespace lumo
