/*
 * Finds the folder of the running executable from /proc/self/exe, computed once and cached, unless
 * a process-wide override set by TAppDirOverride is active; also holds small text helpers.
 */
#include "CommProc.h"

#include <climits>
#include <optional>
#include <unistd.h>

namespace lumo {

namespace {

std::optional<std::string>& AppDirOverride()
{
    static std::optional<std::string> dir;
    return dir;
}

std::string ExecutableDir()
{
    std::string path(PATH_MAX, '\0');
    // readlink writes no terminator, so the string is cut to the returned length; any failure
    // falls back to the current directory.
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0)
        return ".";
    path.resize(static_cast<size_t>(n));
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

} // namespace

std::string GetAppDir()
{
    if (AppDirOverride())
        return *AppDirOverride();
    // Resolved on the first call made without an override and reused afterwards.
    static const std::string dir = ExecutableDir();
    return dir;
}

// The earlier override is saved so nested guards restore in reverse order.
TAppDirOverride::TAppDirOverride(std::string dir)
    : m_previous(AppDirOverride().value_or(std::string()))
    , m_hadPrevious(AppDirOverride().has_value())
{
    // Trailing slashes go but the root stays: "/data//" becomes "/data", and "/" stays "/".
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    AppDirOverride() = std::move(dir);
}

TAppDirOverride::~TAppDirOverride()
{
    if (m_hadPrevious)
        AppDirOverride() = m_previous;
    else
        AppDirOverride().reset();
}

int SplitToList(std::vector<std::string>& list, std::string_view text, std::string_view delimiter)
{
    list.clear();
    if (delimiter.empty()) {
        if (!text.empty())
            list.emplace_back(text);
        return static_cast<int>(list.size());
    }
    std::string_view rest = text;
    // "a,b," with "," gives a and b: the last cut leaves rest empty and the loop stops.
    while (!rest.empty()) {
        const auto at = rest.find(delimiter);
        if (at == std::string_view::npos) {
            list.emplace_back(rest);
            break;
        }
        list.emplace_back(rest.substr(0, at));
        rest.remove_prefix(at + delimiter.size());
    }
    return static_cast<int>(list.size());
}

bool IsNumeric(std::string_view text)
{
    if (text.empty())
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

} // namespace lumo
