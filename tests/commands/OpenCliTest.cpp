// The open and newest commands of lumoview-cli, run as a program on a copied application folder.

#include "ArchiveBuilder.h"
#include "ReportTestSupport.h"
#include "records/Charset.h"
#include "records/FileUtil.h"
#include "support/CliRunner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <thread>

using namespace lumo;
using namespace lumo::test;

namespace {

// Builds a CRLF-separated log with one record per given day of July 2005 at 9:05 JST, all by guest
// from one address and page. For example, {1, 2, 3} gives three lines whose newest day is the 3rd,
// which is why the tests expect 2005-7-3.html as the newest page.
std::string Log(const std::vector<unsigned>& days)
{
    std::string text;
    for (const unsigned day : days) {
        text += LogLine({std::to_string(JstSeconds(2005, 7, day, 9, 5, 0)), "1", "guest", "192.168.0.1", "h.example.jp",
                         "http://www.example.com/a.html", "", "Mozilla/5.0", "1024", "768", "32", ""});
        text += "\r\n";
    }
    return text;
}

/** The program and its templates in a folder of their own, and a browser stand-in that notes what it is given. */
class OpenCliTest : public ::testing::Test
{
protected:
    std::string App() const { return m_cli.App(); }
    TCliRun Run(const std::string& args) { return m_cli.Run(args); }
    std::string Opened(bool expectSome) { return m_cli.Opened(expectSome); }

    std::string OpenDirSetting() { return ReadFile(App() + "/Lumoview.ini"); }

    TCliRunner m_cli;
    // Binds to the runner's folder; this works because m_cli is declared first and so is built
    // before the reference is bound.
    const TTempDir& m_dir = m_cli.Dir();
};

TEST_F(OpenCliTest, OpenCopiesReportsAndRemembersTheFolder)
{
    WriteFile(m_dir / "data/a.txt", Log({1, 2, 3}));
    const TCliRun run = Run("open data/a.txt"); // relative to the working folder
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "3 件の記録を読み込み、3 ページを書き出しました。最新のページ: " + App()
                  + "/html/2005-7-3.html 概要: " + App() + "/html/index.html\n");
    EXPECT_EQ(ReadFile(App() + "/Logs/a.txt"), Log({1, 2, 3}));
    // OPENDIR records the folder the log was chosen from, not the Logs folder it was copied into.
    EXPECT_NE(OpenDirSetting().find("OPENDIR=" + (m_dir / "data")), std::string::npos) << OpenDirSetting();
    EXPECT_EQ(Opened(false), "") << "opened without --open";

    const TCliRun again = Run("open data/a.txt --open");
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(Opened(true), App() + "/html/2005-7-3.html\n");
}

TEST_F(OpenCliTest, OpenErrorsAndUsage)
{
    WriteArchive(m_dir / "data/two.zip", {{"a.txt", Log({1})}, {"b.txt", Log({2})}});
    struct TCase
    {
        const char* args;
        int status;
        std::string err; // part of standard error
    };
    // Usage mistakes exit with status 2. Failures while opening (a bad archive or a missing file)
    // exit with 1.
    const TCase cases[] = {
        {"open data/two.zip", 1, "書庫 " + (m_dir / "data/two.zip") + " にはログファイル (.txt) がちょうど一つだけ"},
        {"open data/none.txt", 1, m_dir / "data/none.txt"},
        {"open", 2, "open takes one PATH"},
        {"open data/a.txt data/b.txt", 2, "open takes one PATH"},
        {"open --later data/a.txt", 2, "unknown option --later"},
        {"newest data", 2, "newest takes no arguments"},
    };
    for (const auto& c : cases) {
        const TCliRun run = Run(c.args);
        EXPECT_EQ(run.status, c.status) << c.args;
        // The match is made on the raw bytes; SjisToUtf8 only makes the failure message readable.
        EXPECT_NE(run.err.find(c.err), std::string::npos) << c.args << ": " << SjisToUtf8(run.err);
        // No case, whether a usage error or a failed open, may write any report pages.
        EXPECT_FALSE(DirectoryExists(App() + "/html")) << c.args;
    }
    // Checked after all cases: no failing or rejected command remembered a folder, so the settings
    // file was never created.
    EXPECT_FALSE(FileExists(App() + "/Lumoview.ini"));
}

TEST_F(OpenCliTest, NewestReportsTheNewestArchiveOrSaysThereIsNone)
{
    // With nothing in Logs, newest exits with 1, prints なし and names the Logs folder it searched
    // on standard error.
    const TCliRun none = Run("newest");
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "なし\n");
    EXPECT_NE(none.err.find(App() + "/Logs"), std::string::npos) << SjisToUtf8(none.err);

    WriteArchive(App() + "/Logs/older.zip", "older.txt", Log({1}));
    WriteArchive(App() + "/Logs/sub/check.zip", "log.txt", Log({4, 5}));
    // Sets the file's modification time to 3 July 2005 at hour:05 local time. tm_year counts from
    // 1900 and tm_mon from 0, so 105 and 6 mean 2005 and July; tm_isdst -1 lets mktime decide
    // daylight saving.
    const auto stamp = [](const std::string& path, int hour) {
        std::tm tm {};
        tm.tm_year = 105;
        tm.tm_mon = 6;
        tm.tm_mday = 3;
        tm.tm_hour = hour;
        tm.tm_min = 5;
        tm.tm_isdst = -1;
        const std::time_t t = std::mktime(&tm);
        std::filesystem::last_write_time(
            path, std::filesystem::file_time_type::clock::from_sys(std::chrono::system_clock::from_time_t(t)));
    };
    stamp(App() + "/Logs/older.zip", 8);
    // The archive in the subfolder gets the later time, so newest must look below Logs and pick by
    // modification time.
    stamp(App() + "/Logs/sub/check.zip", 9);

    const TCliRun run = Run("newest --open");
    EXPECT_EQ(run.status, 0) << SjisToUtf8(run.err);
    // The first line is the archive's time without zero padding, then its path. The report of its
    // two records follows, and the 5th is the newest day.
    EXPECT_EQ(run.out,
              "2005.7.3 9:5 " + App()
                  + "/Logs/sub/check.zip\n2 件の記録を読み込み、2 ページを書き出しました。最新のページ: " + App()
                  + "/html/2005-7-5.html 概要: " + App() + "/html/index.html\n");
    EXPECT_EQ(Opened(true), App() + "/html/2005-7-5.html\n");
    EXPECT_FALSE(FileExists(App() + "/Lumoview.ini")) << "newest must not touch the settings";
}

} // namespace
