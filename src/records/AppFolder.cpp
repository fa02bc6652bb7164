#include "records/AppFolder.h"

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
    static const std::string dir = ExecutableDir();
    return dir;
}

TAppDirOverride::TAppDirOverride(std::string dir)
    : m_previous(AppDirOverride().value_or(std::string()))
    , m_hadPrevious(AppDirOverride().has_value())
{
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

} // namespace lumo
