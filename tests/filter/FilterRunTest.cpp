/*
 * Tests that turn the six date texts into filter bounds and then choose records from a fixed
 * six-record log and write reports of them. ReadBounds is checked on its own: each case either
 * expects whole-day bounds or the exact EConvertError text. The fixture points the application
 * folder at a temporary directory. Each selection case writes the settings and crawler files
 * first, then builds a fresh TFilterState, shows it, sets fields and lists, and calls
 * SelectRecords. Indexes maps the returned record pointers back to log positions, so results
 * compare as plain numbers.
 */
#include "filter/TFilterState.h"

#include "FilterTestSupport.h"
#include "records/AppFolder.h"
#include "records/Errors.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace lumo {
namespace {

using test::JstSeconds;
using test::TRec;
using enum TListId;
using enum TDateFieldId;
using V = std::vector<std::string>;

// Builds a local date-time from calendar parts, with the clock parts defaulting to zero. For
// example, At(2026, 3, 12, 23, 59, 59) is the last second of 12 March, which is the end bound
// ReadBounds should give for end day 12.
TDateTime At(int y, unsigned m, unsigned d, int hh = 0, int mm = 0, int ss = 0)
{
    using namespace std::chrono;
    return local_days(year(y) / month(m) / day(d)) + hours(hh) + minutes(mm) + seconds(ss);
}

TEST(ReadBoundsTest, TakesWholeDaysAndNamesWhatIsWrong)
{
    // A row expects bounds when error is empty and an exact message otherwise. The date errors
    // quote the composed unpadded text, and the end-day case shows the end is built with 23:59:59
    // before it is checked. When both the start and end years are bad, only the start's text is
    // named.
    struct Case
    {
        const char* why;
        V texts; // start year, month, day, end year, month, day
        std::string error; // empty: the bounds below
        // Read only by rows whose error is empty; error rows leave these default.
        TDateTime start, end;
    } cases[] = {
        {"whole days, the end day to its last second",
         {"2026", "3", "10", "2026", "3", "12"},
         "",
         At(2026, 3, 10),
         At(2026, 3, 12, 23, 59, 59)},
        {"a leap day", {"2024", "2", "29", "2024", "2", "29"}, "", At(2024, 2, 29), At(2024, 2, 29, 23, 59, 59)},
        {"an empty field", {"", "3", "10", "2026", "3", "12"}, "'' は整数ではありません"},
        {"a field that is no number", {"2026", "3", "1O", "2026", "3", "12"}, "'1O' は整数ではありません"},
        {"the start is read before the end", {"a", "3", "10", "b", "3", "12"}, "'a' は整数ではありません"},
        {"month 13", {"2026", "13", "1", "2026", "3", "12"}, "''2026-13-1 0:0:0'' は日付時刻ではありません"},
        {"29 February of a common year",
         {"2025", "2", "29", "2026", "3", "12"},
         "''2025-2-29 0:0:0'' は日付時刻ではありません"},
        {"day 31 of a 30-day month, at the end",
         {"2026", "4", "1", "2026", "4", "31"},
         "''2026-4-31 23:59:59'' は日付時刻ではありません"},
        {"year 0", {"0", "1", "1", "2026", "3", "12"}, "''0-1-1 0:0:0'' は日付時刻ではありません"},
    };
    for (const auto& c : cases) {
        // Both branches call ReadBounds with the same six texts in the same order: start year,
        // month, day, then end year, month, day.
        const auto read
            = [&c] { return ReadBounds(c.texts[0], c.texts[1], c.texts[2], c.texts[3], c.texts[4], c.texts[5]); };
        if (c.error.empty()) {
            const TFilterBounds bounds = read();
            EXPECT_EQ(bounds.start, c.start) << c.why;
            EXPECT_EQ(bounds.end, c.end) << c.why;
            continue;
        }
        // Only EConvertError is caught, so a different exception type escapes the loop and fails
        // the whole test rather than one row.
        try {
            read();
            ADD_FAILURE() << c.why << ": no error";
        } catch (const EConvertError& e) {
            EXPECT_EQ(std::string(e.what()), c.error) << c.why;
        }
    }
}

/** A log of six records over four days, and a state shown on it in a folder of its own. */
class FilterRunTest : public ::testing::Test
{
protected:
    // Record 0 sits exactly on 10 March's first second, records 3 and 4 fall in the last
    // half-minute of 12 March, and record 5 is 13 March's first second. This puts the range edges
    // on both sides. Record 4's browser names Googlebot for the crawler cases, and record 5 has an
    // empty user ID.
    FilterRunTest()
    {
        logs = test::Logs({
            {.seconds = JstSeconds(2026, 3, 10, 0, 0, 0), .user = "guest01", .ip = "192.168.0.10"},
            {.seconds = JstSeconds(2026, 3, 10, 12, 0, 0), .user = "alpha", .ip = "192.168.0.10"},
            {.seconds = JstSeconds(2026, 3, 11, 12, 0, 0), .user = "beta", .ip = "10.0.0.5"},
            {.seconds = JstSeconds(2026, 3, 12, 23, 59, 30), .user = "alpha", .ip = "10.0.0.5"},
            {.seconds = JstSeconds(2026, 3, 12, 23, 59, 59),
             .user = "gamma",
             .ip = "192.168.0.11",
             .browser = "Mozilla/5.0 (compatible; Googlebot/2.1)"},
            {.seconds = JstSeconds(2026, 3, 13, 0, 0, 0), .user = "", .ip = "10.0.0.6"},
        });
    }

    // A whole-log selection carries no record list, so every position is listed. Otherwise each
    // selected record is found by address, so the output keeps the selection's order, and a record
    // absent from the log adds nothing.
    std::vector<int> Indexes(const TFilterSelection& selection) const
    {
        std::vector<int> out;
        if (selection.wholeLog) {
            for (int i = 0; i < logs.Count(); ++i)
                out.push_back(i);
            return out;
        }
        for (const TLog* record : selection.records) {
            for (int i = 0; i < logs.Count(); ++i) {
                if (&logs.Get(i) == record)
                    out.push_back(i);
            }
        }
        return out;
    }

    // Declared before m_override because members are built in declaration order and the override
    // takes this folder's path.
    test::TTempDir m_app;
    TAppDirOverride m_override {m_app.Path()};
    test::TRecordingMessenger messenger;
    TlumoLogs logs;
};

TEST_F(FilterRunTest, SelectsByRangeThenExclusionThenAnalyserThenSqueeze)
{
    struct Case
    {
        const char* why;
        std::vector<std::pair<TDateFieldId, std::string>> dates;
        V exclusion, squeeze;
        std::vector<std::pair<std::string, bool>> analyser; // item, checked
        std::vector<int> kept;
        bool wholeLog;
        bool excludeCrawlers = false;
        bool crawlerList = true;
    } cases[] = {
        {"nothing to leave out: the loaded list itself", {}, {}, {}, {}, {0, 1, 2, 3, 4, 5}, true},
        {"the end day's last minute is inside", {{EndDay, "12"}}, {}, {}, {}, {0, 1, 2, 3, 4}, false},
        {"a record stamped exactly at the start is inside", {{EndDay, "10"}}, {}, {}, {}, {0, 1}, false},
        {"a narrower range, in log order", {{StartDay, "11"}, {EndDay, "11"}}, {}, {}, {}, {2}, false},
        {"start later than end selects nothing", {{StartDay, "12"}, {EndDay, "11"}}, {}, {}, {}, {}, false},
        {"exclusion wins over squeeze", {}, {"U;guest01"}, {"I;192.168.0.10"}, {}, {1}, false},
        {"exclusion by address over squeeze by user", {}, {"I;10.0.0.5"}, {"U;alpha"}, {}, {1}, false},
        {"two squeeze items keep both users", {}, {}, {"U;alpha", "U;beta"}, {}, {1, 2, 3}, false},
        {"the case of a user ID counts", {}, {"U;Guest01"}, {}, {}, {0, 1, 2, 3, 4, 5}, false},
        {"U; excludes the empty user ID only", {}, {"U;"}, {}, {}, {0, 1, 2, 3, 4}, false},
        {"unchecked analyser items leave all in, yet no shortcut",
         {},
         {},
         {},
         {{"U;alpha", false}},
         {0, 1, 2, 3, 4, 5},
         false},
        {"a checked analyser item wins over the squeeze list",
         {},
         {},
         {"U;alpha", "U;beta"},
         {{"U;alpha", true}, {"U;beta", false}},
         {2},
         false},
        {"a squeeze list naming no field keeps nothing", {}, {}, {"Z;alpha"}, {}, {}, false},
        {"excluding crawlers leaves out the crawler's view", {}, {}, {}, {}, {0, 1, 2, 3, 5}, false, true},
        {"excluding crawlers with a squeeze list", {}, {}, {"U;alpha", "U;gamma"}, {}, {1, 3}, false, true},
        {"without a crawler list nothing is a crawler's", {}, {}, {}, {}, {0, 1, 2, 3, 4, 5}, false, true, false},
    };
    for (const auto& c : cases) {
        // The file is rewritten every case, and an empty analyser list writes Count=0, so no
        // earlier case's items carry over into this state.
        std::string settings = "[List]\r\nANAL.Count=" + std::to_string(c.analyser.size()) + "\r\n";
        for (size_t i = 0; i < c.analyser.size(); ++i)
            settings += "ANAL." + std::to_string(i) + "=" + c.analyser[i].first + "\r\n";
        test::WriteFile(m_app / "Lumoview.ini", settings);
        // Removed each time so that a previous case's crawler file cannot linger into the row that
        // expects no list.
        std::filesystem::remove(m_app / "crawlers.txt");
        if (c.crawlerList)
            test::WriteFile(m_app / "crawlers.txt", "# test\r\nGooglebot\r\n");

        // A new state per case, shown before any setter, because showing starts the exclusion and
        // squeeze lists afresh.
        TFilterState state(messenger);
        state.OnShow(logs, false);
        state.SetExcludeCrawlers(c.excludeCrawlers);
        for (const auto& [field, text] : c.dates)
            state.SetDateText(field, text);
        state.AddPartsItems(c.exclusion, lstException);
        state.AddPartsItems(c.squeeze, lstSqueeze);
        for (size_t i = 0; i < c.analyser.size(); ++i)
            state.SetChecked(static_cast<int>(i), c.analyser[i].second);

        const TFilterSelection selection = state.SelectRecords(logs);
        EXPECT_EQ(selection.wholeLog, c.wholeLog) << c.why;
        EXPECT_EQ(Indexes(selection), c.kept) << c.why;
    }
    // No row adds an item to both lists through AddParts, so none is expected to produce the
    // overlap message.
    EXPECT_TRUE(messenger.messages.empty());
}

TEST_F(FilterRunTest, WritesTheReportOfTheChosenRecordsOnly)
{
    // Copies two files from the application's own folder into the temporary one before any report
    // is written there.
    for (const char* name : {"tablehtml.ini", "newpage.html"})
        std::filesystem::copy_file(std::string(LUMO_APP_DIR) + "/" + name, m_app / name);
    TFilterState state(messenger);
    state.OnShow(logs, true);
    // Day 12 alone keeps records 3 and 4, giving two records and one page named 2026-3-12.html
    // with unpadded month and day.
    state.SetDateText(StartDay, "12");
    state.SetDateText(EndDay, "12");
    test::TRecordingShell shell;
    const TFilterSummary summary = state.ApplyFilter(logs, shell);

    EXPECT_FALSE(summary.wholeLog);
    EXPECT_EQ(summary.recordsSelected, 2);
    EXPECT_EQ(summary.pagesWritten, 1);
    const std::string page = m_app / "html/2026-3-12.html";
    EXPECT_EQ(summary.newestPage, page);
    EXPECT_EQ(shell.opened, V {page});
    EXPECT_FALSE(std::filesystem::exists(m_app / "html/2026-3-10.html"));
    // alpha's second view in the log is the first one in the filtered list.
    const std::string text = test::ReadFile(page);
    EXPECT_NE(text.find("閲覧回数：1"), std::string::npos);
    EXPECT_EQ(text.find("閲覧回数：2"), std::string::npos);
    // The overview counts the chosen records only.
    EXPECT_EQ(summary.overviewPage, m_app / "html/index.html");
    const std::string overview = test::ReadFile(summary.overviewPage);
    EXPECT_NE(overview.find("<tr><td>閲覧数</td><td class=\"n\">2</td></tr>"), std::string::npos);
    EXPECT_NE(overview.find("<a href=\"2026-3-12.html\">"), std::string::npos);
    EXPECT_EQ(overview.find("2026-3-10.html"), std::string::npos);

    // The browser is turned off and the range widened to 10–13, which covers all six records. That
    // run reports the whole log and four day pages, while the shell still holds only the first
    // run's page.
    state.SetRunBrowser(false);
    state.SetDateText(StartDay, "10");
    state.SetDateText(EndDay, "13");
    const TFilterSummary whole = state.ApplyFilter(logs, shell);
    EXPECT_TRUE(whole.wholeLog);
    EXPECT_EQ(whole.recordsSelected, 6);
    EXPECT_EQ(whole.pagesWritten, 4);
    EXPECT_EQ(shell.opened.size(), 1u) << "the browser box is clear";
    EXPECT_NE(test::ReadFile(whole.overviewPage).find("<tr><td>閲覧数</td><td class=\"n\">6</td></tr>"),
              std::string::npos);
}

// The inner block ends the first state before the file is read. OnClose writes a [Filter] section,
// and the next state picks the tick up on OnShow.
TEST_F(FilterRunTest, TheCrawlerTickIsKeptInTheSettingsFile)
{
    {
        TFilterState state(messenger);
        state.OnShow(logs, false);
        EXPECT_FALSE(state.ExcludeCrawlers());
        state.SetExcludeCrawlers(true);
        state.OnClose();
    }
    EXPECT_NE(test::ReadFile(m_app / "Lumoview.ini").find("[Filter]\r\nExcludeCrawlers=1\r\n"), std::string::npos);
    TFilterState state(messenger);
    state.OnShow(logs, false);
    EXPECT_TRUE(state.ExcludeCrawlers());
    state.SetExcludeCrawlers(false);
    state.OnClose();
    EXPECT_NE(test::ReadFile(m_app / "Lumoview.ini").find("ExcludeCrawlers=0"), std::string::npos);
}

TEST_F(FilterRunTest, ADateErrorWritesNothing)
{
    // The end year comes from the last record as 2026, so end month 2 with day 30 names a date
    // that does not exist. ApplyFilter must throw before it creates the html folder or opens
    // anything.
    TFilterState state(messenger);
    state.OnShow(logs, true);
    state.SetDateText(EndMonth, "2");
    state.SetDateText(EndDay, "30");
    test::TRecordingShell shell;
    EXPECT_THROW(state.ApplyFilter(logs, shell), EConvertError);
    EXPECT_FALSE(std::filesystem::exists(m_app / "html"));
    EXPECT_TRUE(shell.opened.empty());
    EXPECT_EQ(state.DateField(EndDay).Text(), "30") << "the fields stay as they were";
}

} // namespace
} // namespace lumo
