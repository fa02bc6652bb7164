// The progress line of lumoview-cli: drawn on a terminal only, read through a pseudo-terminal.

#include "cli/TTerminalProgress.h"
#include "records/Charset.h"
#include "records/FileUtil.h"
#include "support/CliRunner.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace lumo;
using namespace lumo::test;
using lumo::cli::TTerminalProgress;
using TUnit = TTerminalProgress::TUnit;

namespace {

/**
 * A pseudo-terminal: what is written to Terminal() is read back from Read(). The line is
 * written in the terminal's encoding, UTF-8 here; the tests compare it as Shift-JIS.
 */
class TPseudoTerminal
{
public:
    TPseudoTerminal()
    {
        if (::openpty(&m_master, &m_terminal, nullptr, nullptr, nullptr) != 0)
            throw std::runtime_error("openpty failed");
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    }
    ~TPseudoTerminal()
    {
        CloseTerminal();
        ::close(m_master);
    }
    int Terminal() const { return m_terminal; }
    void CloseTerminal()
    {
        if (m_terminal >= 0)
            ::close(m_terminal);
        m_terminal = -1;
    }
    /** Everything written so far (waiting up to timeoutMs for the first bytes). */
    std::string Read(int timeoutMs = 200) const
    {
        std::string out;
        pollfd p {m_master, POLLIN, 0};
        while (::poll(&p, 1, out.empty() ? timeoutMs : 50) > 0) {
            char buffer[4096];
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n <= 0)
                break;
            out.append(buffer, static_cast<size_t>(n));
        }
        return out;
    }

private:
    int m_master = -1;
    int m_terminal = -1;
};

TEST(TerminalProgress, LineShowsPercentageAmountSpeedAndTimeLeft)
{
    const struct
    {
        const char* what;
        TUnit unit;
        std::uint64_t done, total;
        double elapsed;
        const char* line;
    } cases[] = {
        {"読み込み", TUnit::Bytes, 1 << 20, 2 << 20, 1.0, "読み込み  50%  1.0 MB / 2.0 MB  1.0 MB/s  残り 0:01"},
        // both sides in the total's unit, the speed in its own
        {"読み込み", TUnit::Bytes, 300 << 10, 3 << 20, 2.0, "読み込み  9%  0.3 MB / 3.0 MB  150.0 KB/s  残り 0:18"},
        {"レポート", TUnit::Records, 600000, 1000000, 3.0,
         "レポート  60%  600000 / 1000000 件  200000 件/s  残り 0:02"},
        // long jobs show hours
        {"読み込み", TUnit::Bytes, 1000, 8000000, 1.0, "読み込み  0%  0.0 MB / 7.6 MB  1000 B/s  残り 2:13:19"},
        // an unknown total (a page of the control panel): no percentage, no time left
        {"ログインしています", TUnit::Bytes, 2048, 0, 0.5, "ログインしています  2.0 KB  4.0 KB/s"},
        // nothing measured yet: no speed
        {"読み込み", TUnit::Bytes, 0, 500, 0.0, "読み込み  0%  0 B / 500 B"},
        {"レポート", TUnit::Records, 10, 10, 0.0, "レポート  100%  10 / 10 件"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TTerminalProgress::LineText(c.what, c.unit, c.done, c.total, c.elapsed), c.line) << c.line;
}

TEST(TerminalProgress, DrawsOneUpdatingLineOnATerminalAndErasesIt)
{
    TPseudoTerminal pty;
    double now = 100;
    {
        TTerminalProgress progress(pty.Terminal(), [&now] { return now; });
        const TProgressFn load = progress.LoadAndReport();
        load(0, 2 << 20);
        now += 0.05;
        load(1 << 20, 2 << 20); // too soon after the last drawing: skipped
        now += 0.95;
        load(1 << 20, 2 << 20);
        load(2 << 20, 2 << 20); // done: always drawn
        load(3, 6); // the load reached its total: the report begins
        const std::string shown = Utf8ToSjis(pty.Read());
        EXPECT_EQ(shown,
                  "\r読み込み  0%  0.0 MB / 2.0 MB\x1b[K"
                  "\r読み込み  50%  1.0 MB / 2.0 MB  1.0 MB/s  残り 0:01\x1b[K"
                  "\r読み込み  100%  2.0 MB / 2.0 MB  2.0 MB/s  残り 0:00\x1b[K"
                  "\rレポート  50%  3 / 6 件\x1b[K");
    }
    // The line is erased when the command ends, so the summary starts on a clean line.
    EXPECT_EQ(pty.Read(), "\r\x1b[K");
}

TEST(TerminalProgress, PrintsNothingWhenNotATerminal)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    {
        TTerminalProgress progress(fds[1]);
        progress.Load()(5, 10);
        progress.Download()("ログインしています", 0, 0);
    }
    ::close(fds[1]);
    char byte;
    EXPECT_EQ(::read(fds[0], &byte, 1), 0);
    ::close(fds[0]);
}

TEST(TerminalProgress, CliReportShowsProgressOnTheTerminalOnly)
{
    TCliRunner cli;
    std::string log;
    for (int i = 0; i < 200; ++i)
        log += LogLine({std::to_string(JstSeconds(2005, 1, 5 + i % 3)), "1", "guest", "192.168.0.1", "h.example.jp",
                        "http://www.example.com/a.html", "", "Mozilla/5.0", "1024", "768", "32", ""})
            + "\r\n";
    WriteFile(cli.Dir() / "log.txt", log);

    // Standard error on a pseudo-terminal, standard output into a file.
    TPseudoTerminal pty;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int out = ::open((cli.Dir() / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, 1);
        ::dup2(pty.Terminal(), 2);
        ::setenv("LC_ALL", "C.UTF-8", 1);
        const std::string program = cli.App() + "/lumoview-cli";
        const std::string logPath = cli.Dir() / "log.txt";
        ::execl(program.c_str(), program.c_str(), "report", logPath.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    pty.CloseTerminal();
    std::string shown;
    for (int i = 0; i < 100; ++i) {
        const std::string more = pty.Read(100);
        shown += Utf8ToSjis(more);
        int status = 0;
        if (more.empty() && ::waitpid(child, &status, WNOHANG) == child) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            break;
        }
    }
    EXPECT_NE(shown.find("\r読み込み  100%"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\rレポート  100%  200 / 200 件"), std::string::npos) << shown;
    EXPECT_EQ(shown.substr(shown.size() - 4), "\r\x1b[K") << shown;
    EXPECT_EQ(ReadFile(cli.Dir() / "out").find('\r'), std::string::npos);

    // Into a file, as from cron: nothing but the messages.
    const TCliRun run = cli.Run("report log.txt");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
}

} // namespace
