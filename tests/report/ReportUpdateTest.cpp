// Reports written by several threads, over the pages of earlier reports, must be the
// files a one-thread report writes into an empty folder, byte for byte.

#include "ReportTestSupport.h"
#include "records/AppFolder.h"
#include "report/CrawlerList.h"
#include "report/OverviewCache.h"
#include "report/ReportWriter.h"
#include "report/WrittenPages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

using namespace lumo;
using lumo::test::AddRecord;
using lumo::test::DataPath;
using lumo::test::JstSeconds;
using lumo::test::ReadFile;
using lumo::test::TRecordingShell;
using lumo::test::TTempDir;
using lumo::test::WriteFile;

namespace {

namespace fs = std::filesystem;

// One calendar day, with month and day unsigned to match the parameters of Days.
struct TDay
{
    int year;
    unsigned month, day;
};

// Builds the days from..to of one month, both ends included; from above to gives no days, and
// Days(2005, 1, 3, 3) gives January 3 alone.
std::vector<TDay> Days(int year, unsigned month, unsigned from, unsigned to)
{
    std::vector<TDay> days;
    for (unsigned d = from; d <= to; ++d)
        days.push_back({year, month, d});
    return days;
}

// Joins two day lists in order and keeps duplicates, so a day can appear twice in one log; a is
// taken by value, and that copy is extended and returned.
std::vector<TDay> operator+(std::vector<TDay> a, const std::vector<TDay>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

/** A few records on each day, from users that come back on other days. */
void FillLog(TLogs& logs, const std::vector<TDay>& days)
{
    // Cleared first, so each call builds the log from the given days only and never adds to an
    // earlier one.
    logs.Clear();
    // n runs on across all days, so users and pages repeat on different days. Record n is from
    // user u(n % 7), for page p(n % 5), at second n % 60, and k sets the hour 3 + 5k and the
    // minute k. For example, the fifth record (n = 4, k = 0) is from u4, for p4, at 3:00:04.
    int n = 0;
    for (const auto& [year, month, day] : days) {
        for (int k = 0; k < 4; ++k, ++n) {
            AddRecord(logs, JstSeconds(year, month, day, 3 + k * 5, k, n % 60), "u" + std::to_string(n % 7),
                      "http://www.example.com/p" + std::to_string(n % 5) + ".html?a=1&b=<" + std::to_string(k) + ">");
        }
    }
}

// Each step either writes a report or changes the application folder by hand between reports.
enum class TAction {
    kReport, // a report of the records of days
    kReportOneUser, // a report of those of user u1 only, as the filter writes it
    kChangeTemplate, // text becomes the table template
    kDeletePage, // the page text is deleted by hand
    kEditPage, // a byte of the page text is changed by hand, its size kept, a second later
    kCopyPage, // the page text is replaced by a copy of itself
    kLoseList, // the list of the pages written is replaced by text
    kCutOverviewCache, // the overview's kept counts lose their second half
    kChangeCrawlers, // text becomes the crawler list
};

// days is used only by the two report actions. text is the new file text for the template, crawler
// and list actions, and the page name for the page actions.
struct TStep
{
    TAction action;
    std::vector<TDay> days;
    std::string text;
};

// The three counts are checked against the summary of the case's last report only, because each
// report step overwrites them.
struct TUpdateCase
{
    const char* why;
    std::vector<TStep> steps;
    int lastUnchanged; // pages the last report left alone
    int lastRecognised; // of those, the pages it did not even build
    int lastCounted; // the records its overview counted
};

/** The html folder's files and their bytes. */
std::map<std::string, std::string> Pages(const std::string& dir)
{
    // Reads only the folder's own entries, keyed by file name. The map is sorted, so one EXPECT_EQ
    // shows missing, extra and differing pages at once.
    std::map<std::string, std::string> pages;
    for (const auto& entry : fs::directory_iterator(dir))
        pages[entry.path().filename().string()] = ReadFile(entry.path().string());
    return pages;
}

class ReportUpdateTest : public testing::Test
{
protected:
    // overwrite_existing and WriteFile let this run again on a folder already set up, as the
    // template and crawler steps do.
    void CopyTemplates(const std::string& dir, const std::string& table, const std::string& crawlers)
    {
        WriteFile(dir + "/" + kCrawlerListName, crawlers);
        fs::copy_file(DataPath("report/golden/newpage.html"), dir + "/newpage.html",
                      fs::copy_options::overwrite_existing);
        WriteFile(dir + "/tablehtml.ini", table);
    }

    /** The report of the step's records: every record, or those of user u1. */
    TReportSummary Report(const TStep& step, unsigned workers)
    {
        // The log is rebuilt for every step, so each report sees exactly the records of its own
        // days.
        TLogs logs;
        FillLog(logs, step.days);
        if (step.action == TAction::kReport)
            return WriteReport(logs, false, m_shell, {}, workers);
        // Only kReportOneUser reaches this point. The view holds pointers into logs, which lives
        // until WriteReport returns.
        std::vector<const TLog*> chosen;
        for (const TLog& record : logs) {
            if (record.UserID() == "u1")
                chosen.push_back(&record);
        }
        return WriteReport(TRecordView(chosen), false, m_shell, {}, workers);
    }

    TRecordingShell m_shell;
};

TEST_F(ReportUpdateTest, ThreadsAndUnchangedPagesGiveTheFilesOfAOneThreadReport)
{
    // 10 January days and 5 February days give 15 pages, the 15 that the repeated report leaves
    // unchanged.
    const auto month = Days(2005, 1, 1, 10) + Days(2005, 2, 1, 5);
    // January 3 appears twice, once inside the first run and once on its own, so one day's records
    // come in two runs.
    const auto unsorted = Days(2005, 1, 1, 5) + Days(2005, 1, 3, 3) + Days(2005, 1, 6, 8) + Days(2005, 2, 1, 3);
    // 2 + 3 + 3 + 2 = 10 days of 4 records each, which gives the 40 records that the "many days"
    // case counts.
    const auto years = Days(2004, 12, 30, 31) + Days(2005, 1, 1, 3) + Days(2005, 3, 7, 9) + Days(2006, 1, 1, 2);
    const TUpdateCase cases[] = {
        {"one day", {{TAction::kReport, Days(2005, 1, 5, 5), ""}}, 0, 0, 4},
        {"many days over months and years", {{TAction::kReport, years, ""}}, 0, 0, 40},
        {"the same log again", {{TAction::kReport, month, ""}, {TAction::kReport, month, ""}}, 15, 15, 4},
        {"a day added: only the pages of its month change",
         {{TAction::kReport, month, ""}, {TAction::kReport, month + Days(2005, 2, 6, 6), ""}},
         10,
         10,
         8},
        {"a day in a new year added: every page's year row changes",
         {{TAction::kReport, years, ""}, {TAction::kReport, years + Days(2007, 5, 1, 1), ""}},
         0,
         0,
         8},
        {"a template changed",
         {{TAction::kReport, month, ""},
          {TAction::kChangeTemplate, {}, "<TABLE>\r\nブラウザ：\r\n</TABLE>\r\n"},
          {TAction::kReport, month, ""}},
         0,
         0,
         4},
        {"a page deleted by hand",
         {{TAction::kReport, month, ""}, {TAction::kDeletePage, {}, "2005-1-3.html"}, {TAction::kReport, month, ""}},
         14,
         14,
         4},
        {"a page edited by hand, its size kept",
         {{TAction::kReport, month, ""}, {TAction::kEditPage, {}, "2005-1-3.html"}, {TAction::kReport, month, ""}},
         14,
         14,
         4},
        {"a page replaced by a copy of itself: built, found the same",
         {{TAction::kReport, month, ""}, {TAction::kCopyPage, {}, "2005-1-3.html"}, {TAction::kReport, month, ""}},
         15,
         14,
         4},
        {"the list of pages written garbled: every page built, found the same",
         {{TAction::kReport, month, ""},
          {TAction::kLoseList, {}, "lumoView report pages 1\r\n2005-1-3.html\tzz\t1\r\n\t\t\r\n"},
          {TAction::kReport, month, ""}},
         15,
         0,
         4},
        {"the list of pages written from another program",
         {{TAction::kReport, month, ""}, {TAction::kLoseList, {}, "<html>"}, {TAction::kReport, month, ""}},
         15,
         0,
         4},
        {"a filtered report after a full one",
         {{TAction::kReport, month, ""}, {TAction::kReportOneUser, month, ""}},
         0,
         0,
         9},
        {"a full report after a filtered one",
         {{TAction::kReportOneUser, month, ""}, {TAction::kReport, month, ""}},
         0,
         0,
         60},
        {"full, filtered, full: the pages the filter left alone are still known",
         {{TAction::kReport, Days(2005, 1, 1, 3) + Days(2005, 1, 10, 12), ""},
          {TAction::kReportOneUser, Days(2005, 1, 1, 3) + Days(2005, 1, 10, 12), ""},
          {TAction::kReport, Days(2005, 1, 1, 3) + Days(2005, 1, 10, 12), ""}},
         2,
         2,
         24},
        {"days added one by one: counts taken up are kept again only once the new records are many",
         {{TAction::kReport, Days(2005, 1, 1, 31) + Days(2005, 2, 1, 9), ""},
          {TAction::kReport, Days(2005, 1, 1, 31) + Days(2005, 2, 1, 10), ""},
          {TAction::kReport, Days(2005, 1, 1, 31) + Days(2005, 2, 1, 11), ""}},
         31,
         31,
         12},
        {"the crawler list changed: all counted again",
         {{TAction::kReport, month, ""}, {TAction::kChangeCrawlers, {}, "Mozilla\r\n"}, {TAction::kReport, month, ""}},
         15,
         15,
         60},
        {"the overview's kept counts damaged: all counted again",
         {{TAction::kReport, month, ""}, {TAction::kCutOverviewCache, {}, ""}, {TAction::kReport, month, ""}},
         15,
         15,
         60},
        {"a day taken out in the middle: the records differ from the first, all counted again",
         {{TAction::kReport, month, ""},
          {TAction::kReport, Days(2005, 1, 1, 4) + Days(2005, 1, 6, 10) + Days(2005, 2, 1, 6), ""}},
         0,
         0,
         60},
        {"a log out of order, one day in two runs, then a day added: the pages of January kept",
         {{TAction::kReport, unsorted, ""}, {TAction::kReport, unsorted + Days(2005, 2, 4, 4), ""}},
         8,
         8,
         8},
        {"the same records after a report of a longer log: all counted again, the pages of January kept",
         {{TAction::kReport, month + Days(2005, 2, 6, 8), ""}, {TAction::kReport, month, ""}},
         10,
         10,
         60},
    };
    // Read once; each case starts from these bytes.
    const std::string goldenTable = ReadFile(DataPath("report/golden/tablehtml.ini"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The folder reported into again and again by two threads, and the files expected
        // in its html: each report's pages from a one-thread report into an empty folder,
        // over those of the reports before.
        TTempDir updated;
        // The current templates, kept so that each fresh reference folder is set up like the
        // updated one at that moment.
        std::string table = goldenTable;
        std::string crawlers = "bot\r\n";
        CopyTemplates(updated.Path(), table, crawlers);
        // Pages pile up over the reports as they do in the html folder: a later report replaces
        // the pages it writes, and the others stay.
        std::map<std::string, std::string> expected;
        // These stay -1 when no report runs; every case ends with a report.
        int unchanged = -1, recognised = -1, counted = -1;
        for (const auto& step : c.steps) {
            switch (step.action) {
            case TAction::kChangeTemplate:
                table = step.text;
                CopyTemplates(updated.Path(), table, crawlers);
                break;
            case TAction::kDeletePage:
                // Dropped from expected too, and a later report that writes the page again puts it
                // back.
                fs::remove(updated / ("html/" + step.text));
                expected.erase(step.text);
                break;
            case TAction::kEditPage: {
                const fs::path page = updated / ("html/" + step.text);
                // Taken before the edit, so the new time is set relative to the page's own time
                // and not to the clock.
                const auto written = fs::last_write_time(page);
                {
                    // in|out opens without truncating, so the size stays the same. The block
                    // closes the stream before the time is set, so the close cannot change the
                    // time afterwards.
                    std::fstream edit(page, std::ios::in | std::ios::out | std::ios::binary);
                    edit.seekp(0);
                    edit.put('#');
                }
                // A page saved by an editor later: its time differs, whatever the clock's grain.
                fs::last_write_time(page, written + std::chrono::seconds(1));
                break;
            }
            case TAction::kCopyPage: {
                const fs::path page = updated / ("html/" + step.text);
                // Makes a new file with the same bytes and renames it over the page. copy_file
                // without options requires that the ".copy" name is free.
                fs::copy_file(page, page.string() + ".copy");
                fs::rename(page.string() + ".copy", page);
                break;
            }
            case TAction::kChangeCrawlers:
                crawlers = step.text;
                CopyTemplates(updated.Path(), table, crawlers);
                break;
            case TAction::kCutOverviewCache: {
                const std::string path = updated / TOverviewCache::kFileName;
                const std::string bytes = ReadFile(path);
                // Keeps the first size / 2 bytes, rounded down.
                WriteFile(path, bytes.substr(0, bytes.size() / 2));
                break;
            }
            case TAction::kLoseList:
                WriteFile(updated / TWrittenPages::kFileName, step.text);
                break;
            // Both report actions. The reference is a single-worker report into an empty folder
            // with the same templates; then the updated folder gets a two-worker report.
            default: {
                TTempDir fresh;
                CopyTemplates(fresh.Path(), table, crawlers);
                {
                    // The override is scoped so that it ends before the one for the updated folder
                    // starts.
                    TAppDirOverride appDir(fresh.Path());
                    Report(step, 1);
                }
                // The fresh report's pages replace same-named entries; names it did not write keep
                // their earlier bytes.
                for (auto& [name, bytes] : Pages(fresh / "html"))
                    expected[name] = std::move(bytes);
                TAppDirOverride appDir(updated.Path());
                const auto summary = Report(step, 2);
                // Only the last report's values remain when the checks below run.
                unchanged = summary.pagesUnchanged;
                recognised = summary.pagesRecognised;
                counted = summary.overviewRecordsCounted;
            }
            }
        }
        EXPECT_EQ(Pages(updated / "html"), expected);
        EXPECT_EQ(unchanged, c.lastUnchanged);
        EXPECT_EQ(recognised, c.lastRecognised);
        EXPECT_EQ(counted, c.lastCounted);
    }
}

// A report should go on when its kept files cannot be rewritten.
TEST_F(ReportUpdateTest, ShortcutsThatCannotBeSavedDoNotStopTheReport)
{
    // The kept lists made read-only: the report writes its pages and leaves them alone.
    TTempDir dir;
    CopyTemplates(dir.Path(), ReadFile(DataPath("report/golden/tablehtml.ini")), "bot\r\n");
    const auto days = Days(2005, 1, 1, 3);
    for (const char* name : {TWrittenPages::kFileName, TOverviewCache::kFileName}) {
        WriteFile(dir / name, "old");
        // Setting permissions replaces them, so the owner loses write permission.
        fs::permissions(dir / name, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    TAppDirOverride appDir(dir.Path());
    const TReportSummary summary = Report({TAction::kReport, days, ""}, 2);
    // One page for each of the days January 1 to 3.
    EXPECT_EQ(summary.pagesWritten, 3);
    EXPECT_EQ(ReadFile(dir / TWrittenPages::kFileName), "old");
    EXPECT_EQ(ReadFile(dir / TOverviewCache::kFileName), "old");
    EXPECT_TRUE(fs::exists(dir / "html/2005-1-3.html"));
}

} // namespace
