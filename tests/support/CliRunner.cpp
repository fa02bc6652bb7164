/*
 * Runs lumoview-cli as a shell child process inside a private temporary folder, so each test
 * starts from a fresh copy of the application. The constructor copies the program and its two
 * template files into Dir() / "app". It also writes an xdg-open script into Dir() / "bin", which
 * Run puts first on the PATH, so every address the program opens is appended to a list. Run feeds
 * the input through a file and captures stdout and stderr through files. Opened then polls for the
 * list the script publishes.
 */
#include "support/CliRunner.h"

#include "records/Charset.h"
#include "records/FileUtil.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <thread>

namespace lumo::test {

TCliRunner::TCliRunner()
{
    std::filesystem::create_directories(App());
    for (const char* name : {"lumoview-cli", "tablehtml.ini", "newpage.html"})
        std::filesystem::copy(std::string(LUMO_APP_DIR) + "/" + name, App() + "/" + name);
    // The list appears whole: a reader never sees the file between its creation and the write.
    const std::string part = m_dir / "opened.part", done = m_dir / "opened.txt";
    WriteFile(m_dir / "bin/xdg-open",
              "#!/bin/sh\necho \"$1\" >> '" + part + "' && cp '" + part + "' '" + part + ".tmp' && mv '" + part
                  + ".tmp' '" + done + "'\n");
    // owner_all replaces every permission bit with read, write and execute for the owner, which
    // the shell needs to run the script.
    std::filesystem::permissions(m_dir / "bin/xdg-open", std::filesystem::perms::owner_all);
}

TCliRun TCliRunner::Run(const std::string& args, const std::string& input) const
{
    WriteFile(m_dir / "in", input);
    const std::string command = "cd '" + m_dir.Path() + "' && LANG=C.UTF-8 LC_ALL=C.UTF-8 PATH='" + (m_dir / "bin")
        + "':\"$PATH\" '" + App() + "/lumoview-cli' " + args + " <'" + (m_dir / "in") + "' >'" + (m_dir / "out")
        + "' 2>'" + (m_dir / "err") + "'";
    const int raw = std::system(command.c_str());
    TCliRun run;
    // A child killed by a signal has no exit code, so status is -1 then, matching TCliRun's
    // default.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    // The child runs under a UTF-8 locale, so its output is converted back before tests compare it
    // with Shift-JIS strings.
    run.out = Utf8ToSjis(ReadFile(m_dir / "out"));
    run.err = Utf8ToSjis(ReadFile(m_dir / "err"));
    return run;
}

std::string TCliRunner::Opened(bool expectSome) const
{
    // Waits up to 10 seconds when an open is expected and 1 second otherwise, polling every 20 ms.
    // If the list never appears, the result is an empty string.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(expectSome ? 10 : 1);
    while (std::chrono::steady_clock::now() < until && !FileExists(m_dir / "opened.txt"))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return FileExists(m_dir / "opened.txt") ? ReadFile(m_dir / "opened.txt") : std::string();
}

} // namespace lumo::test
