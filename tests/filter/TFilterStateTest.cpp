/*
 * Tests the filter form's state: its date fields, the selection lists filled from a log, and the
 * exclusion, squeeze and analyser lists. The analyser list is saved to the settings file. The
 * fixture gives each test its own application folder and a fixed clock, so the year items end at
 * the clock's year. Showing starts most of the state afresh, while the analyser list is read from
 * the settings file or kept from memory. Closing writes the analyser list back.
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

// Local midnight of the given calendar day.
TDateTime Day(int y, unsigned m, unsigned d)
{
    return std::chrono::local_days(std::chrono::year(y) / std::chrono::month(m) / std::chrono::day(d));
}

/** A state in an application folder of its own, on a clock that says 2026-06-01. */
class TFilterStateTest : public ::testing::Test
{
protected:
    std::string SettingsPath() const { return m_app / "Lumoview.ini"; }
    // Texts of all date fields in the order of their ids, starting with the start year and ending
    // with the end day.
    std::vector<std::string> Dates() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < kDateFieldCount; ++i)
            out.push_back(state.DateField(static_cast<TDateFieldId>(i)).Text());
        return out;
    }
    // Selects items by their text. ASSERT_GE returns from this helper only, so the calling test
    // goes on after a missing item is reported.
    void SelectItems(TListId list, const std::vector<std::string>& items)
    {
        for (const auto& item : items) {
            const int i = state.List(list).IndexOf(item);
            ASSERT_GE(i, 0) << item;
            state.SetSelected(list, i, true);
        }
    }

    test::TTempDir m_app;
    TAppDirOverride m_override {m_app.Path()};
    test::TFixedClock m_clock {Day(2026, 6, 1)};
    test::TRecordingMessenger messenger;
    // Declared last so the state is built while the folder override and the fixed clock are
    // already in place.
    TFilterState state {messenger};
};

TEST_F(TFilterStateTest, DateFieldsBeforeTheFirstShowing)
{
    // Before any showing, only the start year, start month and end year hold text, and the year
    // items run from 2005 to the clock's 2026.
    EXPECT_EQ(Dates(), (std::vector<std::string> {"2005", "12", "", "2005", "", ""}));
    const auto& years = state.DateField(StartYear).Items();
    EXPECT_EQ(years.front(), "2005");
    EXPECT_EQ(years.back(), "2026") << "the year items reach the present year";
    EXPECT_EQ(state.DateField(StartMonth).Items().size(), 12u);
    EXPECT_EQ(state.DateField(EndDay).Items().size(), 31u);
}

// The year items start at the earlier of 2005 and the first record's year, and end at the later of
// the clock's year and the last record's year. For example, a first record in 2004 adds 2004 as
// the first item, and a last record in 2031 adds 2031 at the end.
TEST_F(TFilterStateTest, ShowingTakesTheRangeFromTheFirstAndLastRecord)
{
    struct Case
    {
        const char* why;
        long long first, last;
        std::vector<std::string> dates;
        std::string firstYearItem, lastYearItem;
    } cases[] = {
        {"a log across the turn of 2005",
         JstSeconds(2004, 12, 31),
         JstSeconds(2005, 1, 2),
         {"2004", "12", "31", "2005", "1", "2"},
         "2004",
         "2026"},
        {"a log of this year",
         JstSeconds(2026, 3, 10),
         JstSeconds(2026, 4, 2, 23, 59, 59),
         {"2026", "3", "10", "2026", "4", "2"},
         "2005",
         "2026"},
        {"a log from years ahead of the clock",
         JstSeconds(2030, 12, 31),
         JstSeconds(2031, 1, 1, 0, 0, 0),
         {"2030", "12", "31", "2031", "1", "1"},
         "2005",
         "2031"},
        {"only the first and last record set the range",
         JstSeconds(2010, 5, 5),
         JstSeconds(2009, 1, 1),
         {"2010", "5", "5", "2009", "1", "1"},
         "2005",
         "2026"},
    };
    for (const auto& c : cases) {
        // The 2008 middle record lies outside the 2010–2009 pair yet changes nothing, showing that
        // only the first and last records count.
        const TlumoLogs logs = test::Logs(
            {TRec {.seconds = c.first}, TRec {.seconds = JstSeconds(2008, 8, 8)}, TRec {.seconds = c.last}});
        // The same state is shown once per case, so each showing must overwrite the previous
        // case's fields.
        state.OnShow(logs, true);
        EXPECT_EQ(Dates(), c.dates) << c.why;
        for (const auto field : {StartYear, EndYear}) {
            // An index of zero or more means the year text is one of the items, not free text.
            EXPECT_GE(state.DateField(field).ItemIndex(), 0) << c.why;
            EXPECT_EQ(state.DateField(field).Items().front(), c.firstYearItem) << c.why;
            EXPECT_EQ(state.DateField(field).Items().back(), c.lastYearItem) << c.why;
        }
    }
}

TEST_F(TFilterStateTest, ShowingFillsEachSelectionListOnceAndInItsOrder)
{
    const TlumoLogs logs = test::Logs({
        {.user = "Guest", .ip = "10.0.0.9", .host = "", .page = "/b.html"},
        {.user = "guest", .ip = "10.0.0.1", .host = "b.example.jp", .page = ""},
        {.user = "", .ip = "10.0.0.9", .host = "a.example.jp", .page = "/A.html"},
        {.user = "alice", .ip = "10.0.0.5", .host = "B.EXAMPLE.JP", .page = "/a.html"},
    });
    state.OnShow(logs, true);
    using V = std::vector<std::string>;
    // User IDs are sorted and merged without regard to case, and the earlier spelling wins:
    // "Guest" comes before "guest". Hosts and IPs keep first-occurrence order, and the empty host
    // is dropped. Pages are sorted and merged like user IDs. Labels show selected over total.
    EXPECT_EQ(state.List(lstUID).Items(), (V {"", "alice", "Guest"})) << "sorted, spelled as the earlier record";
    EXPECT_EQ(state.List(lstHost).Items(), (V {"b.example.jp", "a.example.jp"})) << "first occurrence, no empty host";
    EXPECT_EQ(state.List(lstIP).Items(), (V {"10.0.0.9", "10.0.0.1", "10.0.0.5"}));
    EXPECT_EQ(state.List(lstAnalysis).Items(), (V {"", "/A.html", "/b.html"}));
    EXPECT_EQ(state.CountLabel(lstUID), "ﾕｰｻﾞID (0/3)");
    EXPECT_EQ(state.CountLabel(lstHost), "ﾎｽﾄ名 (0/2)");
    EXPECT_EQ(state.CountLabel(lstIP), "IP (0/3)");
    EXPECT_EQ(state.CountLabel(lstAnalysis), "解析ページ (0/3)");
}

// After showing, the exclusion and squeeze lists are empty, source selections are cleared and
// RunBrowser is on again. The analyser item survives, is checked again and the caption is reset.
TEST_F(TFilterStateTest, EveryShowingStartsAfreshButTheAnalyserList)
{
    const TlumoLogs first = test::Logs({{.user = "alpha"}, {.user = "beta"}});
    state.OnShow(first, true);
    SelectItems(lstUID, {"alpha"});
    state.AddParts(lstUID, lstException);
    state.AddAnalyserParts(lstUID);
    SelectItems(lstUID, {"beta"});
    state.AddParts(lstUID, lstSqueeze);
    state.SetChecked(0, false);
    state.ToggleCheckAll();
    state.SetRunBrowser(false);

    const TlumoLogs second = test::Logs({{.user = "gamma"}});
    state.OnShow(second, true);
    EXPECT_EQ(state.List(lstException).Count(), 0);
    EXPECT_EQ(state.List(lstSqueeze).Count(), 0);
    EXPECT_EQ(state.List(lstUID).Items(), std::vector<std::string> {"gamma"});
    EXPECT_EQ(state.List(lstUID).SelectedCount(), 0);
    EXPECT_TRUE(state.RunBrowser());
    ASSERT_EQ(state.List(lstAnalyserDiscrimination).Items(), std::vector<std::string> {"U;alpha"});
    EXPECT_TRUE(state.List(lstAnalyserDiscrimination).Checked(0));
    EXPECT_EQ(state.CheckAllCaption(), "UnCheck ALL");
}

TEST_F(TFilterStateTest, AddPartsLeavesOutOverlapsAndSaysSoOnce)
{
    const TlumoLogs logs = test::Logs({{.ip = "10.0.0.1"}, {.ip = "10.0.0.2"}, {.ip = "10.0.0.3"}});
    state.OnShow(logs, true);
    SelectItems(lstIP, {"10.0.0.2"});
    state.AddParts(lstIP, lstException);
    EXPECT_TRUE(messenger.messages.empty());

    SelectItems(lstIP, {"10.0.0.1", "10.0.0.3"});
    state.AddParts(lstIP, lstSqueeze);
    EXPECT_EQ(state.List(lstSqueeze).Items(), (std::vector<std::string> {"I;10.0.0.1", "I;10.0.0.3"}));
    ASSERT_EQ(messenger.messages.size(), 1u);
    EXPECT_EQ(messenger.messages[0], kOverlapMessage);
    EXPECT_EQ(messenger.messages[0], "除外と絞り込みが重複しているものは省略されました。");

    // Items the target holds already are no overlap: nothing is added and nothing is said.
    messenger.messages.clear();
    state.ClearSelection(lstIP);
    SelectItems(lstIP, {"10.0.0.2"});
    state.AddParts(lstIP, lstException);
    EXPECT_EQ(state.List(lstException).Items(), std::vector<std::string> {"I;10.0.0.2"});
    EXPECT_TRUE(messenger.messages.empty());
}

TEST_F(TFilterStateTest, PartsListsStaySortedAndTakeOnlySelectionLists)
{
    const TlumoLogs logs = test::Logs({{.host = "z.example.jp"}, {.host = "m.example.jp"}, {.user = "bob"}});
    state.OnShow(logs, true);
    SelectItems(lstHost, {"z.example.jp", "m.example.jp"});
    state.AddParts(lstHost, lstException);
    SelectItems(lstUID, {"bob"});
    state.AddParts(lstUID, lstException);
    // Parts lists keep their items sorted, so the U item comes after the H items whatever the
    // adding order.
    EXPECT_EQ(state.List(lstException).Items(),
              (std::vector<std::string> {"H;m.example.jp", "H;z.example.jp", "U;bob"}));

    // A parts list offered as the source adds nothing to either target.
    state.SetSelected(lstException, 0, true);
    state.AddParts(lstException, lstSqueeze);
    state.AddAnalyserParts(lstException);
    EXPECT_EQ(state.List(lstSqueeze).Count(), 0) << "a parts list is no source";
    EXPECT_EQ(state.List(lstAnalyserDiscrimination).Count(), 0);

    state.DeleteSelected(lstException);
    EXPECT_EQ(state.List(lstException).Items(), (std::vector<std::string> {"H;z.example.jp", "U;bob"}));
}

// Analyser items are appended in adding order, unchecked, and duplicates are skipped. Items are
// not checked against the exclusion list, so zed is added although it is excluded.
TEST_F(TFilterStateTest, AnalyserPartsAppendUncheckedWithoutOverlapTest)
{
    const TlumoLogs logs = test::Logs({{.user = "zed", .ip = "10.0.0.1"}, {.user = "amy", .ip = "10.0.0.2"}});
    state.OnShow(logs, true);
    SelectItems(lstUID, {"zed"});
    state.AddParts(lstUID, lstException);
    state.AddAnalyserParts(lstUID);
    state.ClearSelection(lstUID);
    SelectItems(lstUID, {"amy"});
    state.AddAnalyserParts(lstUID);
    state.AddAnalyserParts(lstUID); // held already
    SelectItems(lstIP, {"10.0.0.2"});
    state.AddAnalyserParts(lstIP);
    const TItemList& analyser = state.List(lstAnalyserDiscrimination);
    EXPECT_EQ(analyser.Items(), (std::vector<std::string> {"U;zed", "U;amy", "I;10.0.0.2"})) << "order of adding";
    for (int i = 0; i < analyser.Count(); ++i)
        EXPECT_FALSE(analyser.Checked(i));
    EXPECT_TRUE(messenger.messages.empty());
}

TEST_F(TFilterStateTest, DeleteCheckedRightAfterShowingEmptiesTheAnalyserList)
{
    test::WriteFile(SettingsPath(), "[List]\r\nANAL.Count=3\r\nANAL.0=U;a\r\nANAL.1=U;b\r\nANAL.2=U;c\r\n");
    const TlumoLogs logs = test::Logs({{}});
    state.OnShow(logs, true);
    // Every item is ticked on showing, and selecting an item is not ticking it, so DeleteChecked
    // removes all three.
    state.SetSelected(lstAnalyserDiscrimination, 1, true);
    state.DeleteChecked();
    EXPECT_EQ(state.List(lstAnalyserDiscrimination).Count(), 0);

    // Showing again reads the three items back from the file. Unticking index 1 leaves U;b as the
    // only survivor.
    state.OnShow(logs, true); // the list comes back from the file
    state.SetChecked(1, false);
    state.DeleteChecked();
    EXPECT_EQ(state.List(lstAnalyserDiscrimination).Items(), std::vector<std::string> {"U;b"});
}

TEST_F(TFilterStateTest, CheckAllToggleFollowsItsCaption)
{
    test::WriteFile(SettingsPath(), "[List]\r\nANAL.Count=2\r\nANAL.0=U;a\r\nANAL.1=U;b\r\n");
    state.OnShow(test::Logs({{}}), true);
    const TItemList& analyser = state.List(lstAnalyserDiscrimination);
    // With one item unticked the caption still offers UnCheck ALL, so the first toggle unticks
    // everything.
    state.SetChecked(0, false);
    state.ToggleCheckAll();
    EXPECT_EQ(state.CheckAllCaption(), "Check ALL");
    EXPECT_EQ(analyser.CheckedItems().size(), 0u);
    state.ToggleCheckAll();
    EXPECT_EQ(state.CheckAllCaption(), "UnCheck ALL");
    EXPECT_EQ(analyser.CheckedItems().size(), 2u);
}

TEST_F(TFilterStateTest, AnalyserListRoundTripsThroughTheSettingsFile)
{
    const TlumoLogs logs = test::Logs({{.user = "guest01", .ip = "192.168.0.10"}});
    state.OnShow(logs, true);
    state.SetSelected(lstUID, 0, true);
    state.AddAnalyserParts(lstUID);
    state.SetSelected(lstIP, 0, true);
    state.AddAnalyserParts(lstIP);
    state.OnClose();
    // Written with CRLF line ends, a count and numbered items, in list order.
    EXPECT_EQ(test::ReadFile(SettingsPath()),
              "[List]\r\nANAL.Count=2\r\nANAL.0=U;guest01\r\nANAL.1=I;192.168.0.10\r\n");

    TFilterState nextRun(messenger);
    nextRun.OnShow(logs, true);
    EXPECT_EQ(nextRun.List(lstAnalyserDiscrimination).Items(),
              (std::vector<std::string> {"U;guest01", "I;192.168.0.10"}));
    // Items read back from the file come back ticked.
    EXPECT_EQ(nextRun.List(lstAnalyserDiscrimination).CheckedItems().size(), 2u);
}

TEST_F(TFilterStateTest, ReadsAHandEditedSettingsFileAsItStands)
{
    struct Case
    {
        const char* why;
        std::string file;
        std::vector<std::string> items;
    } cases[] = {
        {"no prefix check, case variants kept, a count beyond the stored items reads those there are",
         "; edited by "
         "hand\r\n[LOG]\r\nOPENDIR=/"
         "tmp\r\n[list]\r\nanal.count=4\r\nANAL.0=Zzz\r\nANAL.1=U;Guest\r\nANAL.2=U;guest\r\n",
         {"Zzz", "U;Guest", "U;guest"}},
        {"a count of zero empties the list", "[List]\r\nANAL.Count=0\r\nANAL.0=U;a\r\n", {}},
        {"a hexadecimal count",
         "[List]\nANAL.Count=0x2\nANAL.0=U;a\nANAL.1=A;/x.html;y\nANAL.2=U;c\n",
         {"U;a", "A;/x.html;y"}},
    };
    for (const auto& c : cases) {
        test::WriteFile(SettingsPath(), c.file);
        TFilterState fresh(messenger);
        fresh.OnShow(test::Logs({{}}), true);
        EXPECT_EQ(fresh.List(lstAnalyserDiscrimination).Items(), c.items) << c.why;
    }
}

// A showing that finds no [List] section keeps the list held in memory. Closing then adds the
// section after the file's other content.
TEST_F(TFilterStateTest, ListHeldInMemorySurvivesALostSection)
{
    test::WriteFile(SettingsPath(), "[List]\r\nANAL.Count=1\r\nANAL.0=U;keep\r\n");
    const TlumoLogs logs = test::Logs({{}});
    state.OnShow(logs, true);
    test::WriteFile(SettingsPath(), "[LOG]\r\nOPENDIR=/tmp\r\n");
    state.OnShow(logs, true);
    EXPECT_EQ(state.List(lstAnalyserDiscrimination).Items(), std::vector<std::string> {"U;keep"});
    state.OnClose();
    EXPECT_EQ(test::ReadFile(SettingsPath()), "[LOG]\r\nOPENDIR=/tmp\r\n[List]\r\nANAL.Count=1\r\nANAL.0=U;keep\r\n");
}

TEST_F(TFilterStateTest, ClosingBeforeAnyShowingLeavesTheStoredListAlone)
{
    const std::string stored = "[List]\r\nANAL.Count=2\r\nANAL.0=U;a\r\nANAL.1=U;b\r\n";
    test::WriteFile(SettingsPath(), stored);
    TFilterState neverShown(messenger);
    // A state that was never shown, or only loaded, leaves the file byte for byte as it was.
    neverShown.OnClose();
    EXPECT_EQ(test::ReadFile(SettingsPath()), stored);

    TFilterState loadedAtStart(messenger);
    loadedAtStart.LoadAnalyserList();
    loadedAtStart.OnClose();
    EXPECT_EQ(test::ReadFile(SettingsPath()), stored);
}

TEST_F(TFilterStateTest, ASettingsFileThatCannotBeWrittenRaisesAndKeepsTheList)
{
    state.OnShow(test::Logs({{.user = "a"}}), true);
    state.SetSelected(lstUID, 0, true);
    state.AddAnalyserParts(lstUID);
    // A directory at the file's path makes writing fail. OnClose throws EIniFileException and the
    // list in memory stays as it was.
    std::filesystem::create_directory(SettingsPath()); // a folder where the file should be
    EXPECT_THROW(state.OnClose(), EIniFileException);
    EXPECT_EQ(state.List(lstAnalyserDiscrimination).Items(), std::vector<std::string> {"U;a"});
}

} // namespace
} // namespace lumo
