#pragma once

#include <string>

namespace lumo {

/**
 * The application directory: the folder of the running executable, without a trailing
 * separator (except at the root, "/"). Every file the program reads or writes is named
 * by appending "/" and a fixed name to it.
 */
std::string GetAppDir();

/**
 * Points GetAppDir somewhere else for as long as the guard lives (tests, and tools
 * that run the core against a copied application folder).
 */
class TAppDirOverride
{
public:
    explicit TAppDirOverride(std::string dir);
    ~TAppDirOverride();
    TAppDirOverride(const TAppDirOverride&) = delete;
    TAppDirOverride& operator=(const TAppDirOverride&) = delete;

private:
    std::string m_previous;
    bool m_hadPrevious;
};

} // namespace lumo
