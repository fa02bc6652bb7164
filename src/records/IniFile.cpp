#include "records/IniFile.h"

#include "records/AppFolder.h"
#include "records/FileUtil.h"
#include "records/IniStore.h"

#include <cerrno>
#include <cstdlib>

namespace lumo {

namespace {

constexpr char kOpenDouble = '"';
constexpr char kOpenCorner = static_cast<char>(0xA2); // half-width corner brackets
constexpr char kCloseCorner = static_cast<char>(0xA3);

} // namespace

std::string TIniFile::DefaultFileName(const std::string& executableName)
{
    std::string name = ExtractFileName(executableName);
    const auto dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    name += ".INI";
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

void TIniFile::DeleteKey(std::string_view section, std::string_view ident) const
{
    IniStore::Remove(m_path, section, ident);
}

std::string TIniFile::ReadString(std::string_view section, std::string_view ident, std::string_view defaultValue) const
{
    std::string value = ReadRawString(section, ident, Fenced(defaultValue));
    if (value.size() >= 2) {
        const char first = value.front();
        const char last = value.back();
        const bool quotes = first == kOpenDouble && last == kOpenDouble
            && (m_fence == TIniFence::fnDoubleQuote || m_fence == TIniFence::fnVer11Mode);
        const bool corners = first == kOpenCorner && last == kCloseCorner
            && (m_fence == TIniFence::fnParenthesis || m_fence == TIniFence::fnVer11Mode);
        if (quotes || corners)
            value = value.substr(1, value.size() - 2);
    }
    return value;
}

void TIniFile::WriteString(std::string_view section, std::string_view ident, std::string_view value) const
{
    WriteRawString(section, ident, Fenced(value));
}

int TIniFile::ReadInteger(std::string_view section, std::string_view ident, int defaultValue) const
{
    const std::string text = ReadRawString(section, ident, "");
    if (text.empty())
        return defaultValue;
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* start = text.c_str() + (hex ? 2 : 0);
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(start, &end, hex ? 16 : 10);
    if (end == start || *end != '\0' || errno == ERANGE || value < INT32_MIN || value > INT32_MAX
        || (!hex && (text[0] == ' ' || text[0] == '\t')))
        return defaultValue;
    return static_cast<int>(value);
}

void TIniFile::WriteInteger(std::string_view section, std::string_view ident, int value) const
{
    WriteRawString(section, ident, std::to_string(value));
}

void TIniFile::ReadStrings(std::string_view section, std::string_view name, std::vector<std::string>& strings) const
{
    const std::string prefix(name);
    const int count = ReadInteger(section, prefix + ".Count", static_cast<int>(strings.size()));
    std::vector<std::string> result;
    for (int i = 0; i < count; ++i) {
        const std::string_view def = static_cast<size_t>(i) < strings.size() ? std::string_view(strings[i]) : "";
        result.push_back(ReadString(section, prefix + "." + std::to_string(i), def));
    }
    strings = std::move(result);
}

void TIniFile::WriteStrings(std::string_view section, std::string_view name,
                            const std::vector<std::string>& strings) const
{
    const std::string prefix(name);
    WriteInteger(section, prefix + ".Count", static_cast<int>(strings.size()));
    for (size_t i = 0; i < strings.size(); ++i)
        WriteString(section, prefix + "." + std::to_string(i), strings[i]);
}

} // namespace lumo
