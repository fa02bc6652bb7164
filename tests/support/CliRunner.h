#pragma once

#include "support/TestSupport.h"

#include <string>

namespace lumo::test {

/** What one run of lumoview-cli did. */
struct TCliRun
{
    int status = -1;
    std::string out; // Shift-JIS, converted back from the terminal's UTF-8
    std::string err;
};

/**
 * A copy of the application folder (lumoview-cli and the templates) in a temporary folder
 * of its own, and a browser stand-in on the PATH that notes what it is given. Runs the
 * program there as a user would.
 */
class TCliRunner
{
public:
    TCliRunner();

    /** The folder that holds the test's files; the application folder is Dir() / "app". */
    const TTempDir& Dir() const { return m_dir; }
    std::string App() const { return m_dir / "app"; }

    /** Runs "lumoview-cli args" from Dir() (args are put into a shell command as they are). */
    TCliRun Run(const std::string& args, const std::string& input = "") const;

    /** What the browser stand-in was given, waiting a little since it runs detached. */
    std::string Opened(bool expectSome) const;

private:
    TTempDir m_dir;
};

} // namespace lumo::test
