// lumoview-cli report, run as a program on a copied application folder.

#include "records/FileUtil.h"
#include "support/CliRunner.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace lumo;
using namespace lumo::test;

namespace {

// One header line and two records a day apart, each line ending in CRLF. The header is not a
// record, so the report reads two records and writes two day pages.
std::string Log()
{
    std::string text = "header line\r\n";
    for (const unsigned day : {5u, 6u}) {
        text += LogLine({std::to_string(JstSeconds(2005, 1, day)), "1", "guest", "192.168.0.1", "h.example.jp",
                         "http://www.example.com/a.html", "", "Mozilla/5.0", "1024", "768", "32", ""});
        text += "\r\n";
    }
    return text;
}

TEST(CmdReport, WritesThePagesAndOpensTheNewestOnlyWhenAsked)
{
    TCliRunner cli;
    WriteFile(cli.Dir() / "data/log.txt", Log());
    TCliRun run = cli.Run("report data/log.txt");
    ASSERT_EQ(run.status, 0) << run.err;
    // The later day's page is named as the newest, followed by the overview page.
    EXPECT_EQ(run.out,
              "2 件の記録を読み込み、2 ページを書き出しました。最新のページ: " + cli.App()
                  + "/html/2005-1-6.html 概要: " + cli.App() + "/html/index.html\n");
    EXPECT_TRUE(FileExists(cli.App() + "/html/2005-1-5.html"));
    // Without --open nothing is opened. The second run adds the option, and then the newest page
    // is opened.
    EXPECT_EQ(cli.Opened(false), "");

    run = cli.Run("report --open data/log.txt");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(cli.Opened(true), cli.App() + "/html/2005-1-6.html\n");
}

TEST(CmdReport, ExitStatuses)
{
    TCliRunner cli;
    WriteFile(cli.Dir() / "empty.txt", "no log line here\r\n");
    // Exit status is 0 for a log with no valid record, 1 for a file that cannot be opened, and 2
    // for any usage error.
    const struct
    {
        const char* args;
        int status;
        std::string out, err; // parts that must appear
    } cases[] = {
        {"report empty.txt", 0, "有効な記録がありません。ページは書き出していません。", ""},
        {"report missing.txt", 1, "", "ファイル missing.txt を開けません。"},
        {"report", 2, "", "report takes one LOGFILE"},
        {"report a.txt b.txt", 2, "", "report takes one LOGFILE"},
        {"report --bogus empty.txt", 2, "", "unknown option --bogus"},
        {"frobnicate", 2, "", "unknown command"},
    };
    for (const auto& c : cases) {
        const TCliRun run = cli.Run(c.args);
        EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.err;
        // An empty expected part matches any output, since find of an empty string returns 0.
        EXPECT_NE(run.out.find(c.out), std::string::npos) << c.args << "\n" << run.out;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << c.args << "\n" << run.err;
    }
    // None of the cases wrote a page.
    EXPECT_FALSE(FileExists(cli.App() + "/html/2005-1-5.html"));
}

TEST(CmdReport, HelpDescribesEveryCommand)
{
    TCliRunner cli;
    const TCliRun run = cli.Run("--help");
    EXPECT_EQ(run.status, 0);
    // Each command must appear indented by two spaces and followed by a space, as a row of the
    // help table.
    for (const char* command : {"report", "open", "newest", "login", "download", "filter"})
        EXPECT_NE(run.out.find(std::string("  ") + command + " "), std::string::npos) << command;
}

} // namespace
