// Runs the built lumoview-cli from a copy of the application folder.

#include "FilterTestSupport.h"
#include "records/Charset.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/wait.h>

namespace lumo {
namespace {

namespace fs = std::filesystem;
using test::JstSeconds;
using test::TRec;

struct TRun
{
    int status = -1;
    std::string out, err; // as the terminal shows them (UTF-8)
};

// Wraps an argument in single quotes for the shell and writes each embedded quote as '\'' (close,
// escaped quote, reopen). For example, it's becomes 'it'\''s'.
std::string Quoted(const std::string& arg)
{
    std::string out = "'";
    for (const char c : arg)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

class CmdFilterTest : public ::testing::Test
{
protected:
    CmdFilterTest()
    {
        // A canonical path resolves links, so the paths the program prints match the expected
        // strings built from m_appDir.
        m_appDir = fs::canonical(m_temp.Path()).string() + "/app";
        fs::copy(LUMO_APP_DIR, m_appDir, fs::copy_options::recursive);
        // Removes output and settings that may be left in the source folder, so each test starts
        // without them.
        for (const char* leftover : {"html", "Logs", "Lumoview.ini"})
            fs::remove_all(m_appDir + "/" + leftover);
        std::string log;
        // Four records on 10, 11 (twice) and 12 March 2026. beta's record has a crawler's browser
        // string, and the fourth user ID is not ASCII.
        for (const TRec& r : std::vector<TRec> {
                 {.seconds = JstSeconds(2026, 3, 10), .user = "alpha", .ip = "10.0.0.1"},
                 {.seconds = JstSeconds(2026, 3, 11), .user = "guest01", .ip = "192.168.0.10"},
                 {.seconds = JstSeconds(2026, 3, 11, 13),
                 .user = "beta",
                 .ip = "192.168.0.10",
                 .browser = "Mozilla/5.0 (compatible; Googlebot/2.1)"},
                 {.seconds = JstSeconds(2026, 3, 12), .user = "ユーザ", .ip = "10.0.0.2"},
             })
            log += test::LineOf(r) + "\r\n";
        test::WriteFile(LogPath(), log);
        // The settings hold one analyser entry, U;alpha, which the filter leaves out unless
        // --no-analyser is given.
        test::WriteFile(SettingsPath(), kSettings);
    }

    std::string LogPath() const { return m_temp / "access.txt"; }
    std::string SettingsPath() const { return m_appDir + "/Lumoview.ini"; }
    std::string Page(const std::string& day) const { return m_appDir + "/html/" + day + ".html"; }

    /** Runs lumoview-cli with args (UTF-8, as typed in a terminal). */
    TRun Run(const std::vector<std::string>& args) const
    {
        // LC_ALL=C.UTF-8 makes the program treat the terminal as UTF-8. Output and errors go to
        // files in the temporary folder, which are read back afterwards.
        std::string command = "LC_ALL=C.UTF-8 " + Quoted(m_appDir + "/lumoview-cli");
        for (const auto& a : args)
            command += " " + Quoted(a);
        command += " >" + Quoted(m_temp / "out") + " 2>" + Quoted(m_temp / "err");
        const int raw = std::system(command.c_str());
        TRun run;
        // A run that did not exit normally, for example one killed by a signal, gets status -1.
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.out = test::ReadFile(m_temp / "out");
        run.err = test::ReadFile(m_temp / "err");
        return run;
    }

    void RemovePages() const { fs::remove_all(m_appDir + "/html"); }

    // CRLF lines, compared byte for byte after runs to show the filter leaves the settings
    // untouched.
    static constexpr const char* kSettings = "[List]\r\nANAL.Count=1\r\nANAL.0=U;alpha\r\n";
    test::TTempDir m_temp;
    std::string m_appDir;
};

TEST_F(CmdFilterTest, WritesTheFilteredReportAndLeavesTheSettingsAlone)
{
    struct Case
    {
        const char* why;
        std::vector<std::string> args;
        std::vector<std::string> pages;
        std::string summary; // Shift-JIS
    } cases[] = {
        {"the stored analyser list is checked",
         {},
         {"2026-3-11", "2026-3-12"},
         "4 件の記録を読み込み、3 件が条件に合いました。2 ページを書き出しました。最新のページ: "},
        {"range, exclusion and no analyser",
         {"--no-analyser", "--from", "2026-3-10", "--to", "2026-3-11", "--exclude", "U;guest01"},
         {"2026-3-10", "2026-3-11"},
         "4 件の記録を読み込み、2 件が条件に合いました。2 ページを書き出しました。最新のページ: "},
        {"an item typed in the terminal's encoding",
         {"--squeeze", SjisToUtf8("U;ユーザ")},
         {"2026-3-12"},
         "4 件の記録を読み込み、1 件が条件に合いました。1 ページを書き出しました。最新のページ: "},
        {"crawlers left out: beta's view is a crawler's",
         {"--no-crawlers"},
         {"2026-3-11", "2026-3-12"},
         "4 件の記録を読み込み、2 件が条件に合いました。2 ページを書き出しました。最新のページ: "},
        {"nothing chosen",
         {"--squeeze", "I;10.9.9.9"},
         {},
         "4 件の記録を読み込み、0 件が条件に合いました。ページは書き出していません。"},
    };
    // Expected counts: alpha is the analyser, so the stored list leaves 3 of 4 records on the 11th
    // and 12th. Range 10 to 11 without the analyser and without guest01 leaves alpha and beta.
    // Dropping crawlers and alpha leaves guest01 and ユーザ.
    for (const auto& c : cases) {
        // Pages are removed before each case so only that case's output is counted.
        RemovePages();
        std::vector<std::string> args = {"filter", LogPath()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const TRun run = Run(args);
        EXPECT_EQ(run.status, 0) << c.why << "\n" << run.err;
        // Summaries are written in Shift-JIS here and converted to UTF-8, as the terminal receives
        // them.
        std::string expected = SjisToUtf8(c.summary);
        // When pages were written, the line goes on with the newest page and the overview path.
        if (!c.pages.empty())
            expected += Page(c.pages.back()) + SjisToUtf8(" 概要: ") + m_appDir + "/html/index.html";
        EXPECT_EQ(run.out, expected + "\n") << c.why;
        std::vector<std::string> written;
        // Collects the day pages by stem and leaves out index.html, so they compare with names
        // such as 2026-3-11.
        if (fs::exists(m_appDir + "/html")) {
            for (const auto& entry : fs::directory_iterator(m_appDir + "/html")) {
                if (entry.path().filename() != "index.html")
                    written.push_back(entry.path().stem().string());
            }
        }
        std::sort(written.begin(), written.end());
        EXPECT_EQ(written, c.pages) << c.why;
        // The overview exists only when at least one day page was written.
        EXPECT_EQ(fs::exists(m_appDir + "/html/index.html"), !c.pages.empty()) << c.why;
        EXPECT_EQ(test::ReadFile(SettingsPath()), kSettings) << c.why;
    }
}

TEST_F(CmdFilterTest, ItemInBothListsIsLeftOutOfTheSqueezeWithANote)
{
    const TRun run = Run({"filter", LogPath(), "--exclude", "U;beta", "--squeeze", "U;beta"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find(SjisToUtf8("除外と絞り込みが重複しているものは省略されました。")), std::string::npos)
        << run.err;
    // beta is excluded and the squeeze list stays empty: guest01 and ユーザ remain (alpha is the analyser).
    EXPECT_NE(run.out.find(SjisToUtf8("2 件が条件に合いました")), std::string::npos) << run.out;
}

TEST_F(CmdFilterTest, ErrorsAndUsageErrorsWriteNothing)
{
    struct Case
    {
        const char* why;
        std::vector<std::string> args;
        int status;
        std::string err; // part of the error output, Shift-JIS
    } cases[] = {
        {"no log file named", {"filter"}, 2, "LOGFILE"},
        {"two log files", {"filter", "a.txt", "b.txt"}, 2, "LOGFILE"},
        {"a date without its day", {"filter", "@log", "--from", "2026-3"}, 2, "--from"},
        {"a date with an empty day", {"filter", "@log", "--to", "2026-3-"}, 2, "--to"},
        {"an item without its prefix", {"filter", "@log", "--exclude", "guest01"}, 2, "--exclude"},
        {"an item in lower case", {"filter", "@log", "--squeeze", "u;guest01"}, 2, "--squeeze"},
        {"an unknown option", {"filter", "@log", "--bogus"}, 2, "--bogus"},
        {"a value missing", {"filter", "@log", "--to"}, 2, "--to"},
        {"a log that is not there", {"filter", "/nonexistent/access.txt"}, 1, "/nonexistent/access.txt"},
        {"no such day", {"filter", "@log", "--to", "2026-2-30"}, 1, "''2026-2-30 23:59:59'' は日付時刻ではありません"},
        {"no number", {"filter", "@log", "--from", "2026-x-1"}, 1, "'x' は整数ではありません"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        for (auto& a : args) {
            // "@log" stands for the fixture's log path, which is known only once the fixture
            // exists.
            if (a == "@log")
                a = LogPath();
        }
        const TRun run = Run(args);
        EXPECT_EQ(run.status, c.status) << c.why << "\n" << run.err;
        EXPECT_NE(run.err.find(SjisToUtf8(c.err)), std::string::npos) << c.why << "\n" << run.err;
        EXPECT_TRUE(run.out.empty()) << c.why;
        EXPECT_FALSE(fs::exists(m_appDir + "/html")) << c.why;
    }
    EXPECT_EQ(test::ReadFile(SettingsPath()), kSettings);
}

} // namespace
} // namespace lumo
