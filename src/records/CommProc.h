#pragma once

#include <string>
#include <string_view>
#include <vector>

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

/**
 * Empties list and fills it with the pieces of text between occurrences of delimiter,
 * byte by byte. A delimiter at the start or two in a row give empty pieces; one at the
 * very end gives none; an empty text gives no piece; an empty delimiter gives the whole
 * text as one piece. Returns the number of pieces.
 */
int SplitToList(std::vector<std::string>& list, std::string_view text, std::string_view delimiter);

/** True for a non-empty text of ASCII digits only: no sign, blank or point. */
bool IsNumeric(std::string_view text);

} // namespace lumo
