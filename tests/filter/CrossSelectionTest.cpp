/*
 * Tests TFilterState's linked selection across the user ID, host, IP and page lists. Selecting
 * items in one list and then calling SelectionChanged selects, in the other lists, whatever is
 * reached through the addresses of the matching records. Each test loads a small log with
 * test::Logs, passes it to OnShow, selects items by their text with Select and reads them back
 * with Selected. Further tests cover the count labels, re-deriving after a list is cleared,
 * ClipboardSearch by the first line of text, and prefix selection that counts whole characters.
 */
#include "filter/TFilterState.h"

#include "FilterTestSupport.h"
#include "records/AppFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace lumo {
namespace {

using test::TRec;
using enum TListId;
using V = std::vector<std::string>;

/**
 * alice came from two addresses, one of them shared with bob; carol is alone. BOB is
 * bob's spelling in a later record: one list item, yet another user ID byte for byte.
 */
class CrossSelectionTest : public ::testing::Test
{
protected:
    CrossSelectionTest()
    {
        logs = test::Logs({
            {.user = "alice", .ip = "10.0.0.1", .host = "a.jp", .page = "/a"},
            {.user = "alice", .ip = "10.0.0.2", .host = "b.jp", .page = "/b"},
            {.user = "bob", .ip = "10.0.0.2", .host = "b.jp", .page = "/c"},
            {.user = "carol", .ip = "10.0.0.3", .host = "c.jp", .page = "/d"},
            {.user = "BOB", .ip = "10.0.0.4", .host = "", .page = "/E"},
        });
        state.OnShow(logs, true);
    }

    // Fails the test when an item is not listed. SetSelected alone does not run the chain;
    // SelectionChanged does.
    void Select(TListId list, const V& items)
    {
        for (const auto& item : items) {
            const int i = state.List(list).IndexOf(item);
            ASSERT_GE(i, 0) << item;
            state.SetSelected(list, i, true);
        }
    }
    V Selected(TListId list) const
    {
        V out;
        for (const int i : state.List(list).SelectedIndexes())
            out.push_back(state.List(list).Item(i));
        return out;
    }

    test::TTempDir m_app;
    // Declared after m_app so the temporary folder exists before the application folder is pointed
    // at it.
    TAppDirOverride m_override {m_app.Path()};
    test::TRecordingMessenger messenger;
    TFilterState state {messenger};
    TlumoLogs logs;
};

TEST_F(CrossSelectionTest, EachListReachesTheOthersThroughTheAddresses)
{
    struct Case
    {
        const char* why;
        TListId clicked;
        V items;
        V uid, host, ip, pages;
    } cases[] = {
        {"a user's addresses, then hosts and pages of all who used them",
         lstUID,
         {"alice"},
         {"alice"},
         {"a.jp", "b.jp"},
         {"10.0.0.1", "10.0.0.2"},
         {"/a", "/b", "/c"}},
        {"a host selects users through its address, not only its own records",
         lstHost,
         {"b.jp"},
         {"alice", "bob"},
         {"b.jp"},
         {"10.0.0.2"},
         {"/b", "/c"}},
        {"an address", lstIP, {"10.0.0.3"}, {"carol"}, {"c.jp"}, {"10.0.0.3"}, {"/d"}},
        {"a page", lstAnalysis, {"/a"}, {"alice"}, {"a.jp"}, {"10.0.0.1"}, {"/a"}},
        {"the item bob finds the records of bob only, not those of BOB",
         lstUID,
         {"bob"},
         {"bob"},
         {"b.jp"},
         {"10.0.0.2"},
         {"/b", "/c"}},
        {"a record of BOB selects the item spelled bob", lstIP, {"10.0.0.4"}, {"bob"}, {}, {"10.0.0.4"}, {"/E"}},
    };
    for (const auto& c : cases) {
        // Every list is cleared first, so the cases do not depend on each other.
        for (const auto list : {lstUID, lstHost, lstIP, lstAnalysis})
            state.ClearSelection(list);
        Select(c.clicked, c.items);
        state.SelectionChanged(c.clicked);
        EXPECT_EQ(Selected(lstUID), c.uid) << c.why;
        EXPECT_EQ(Selected(lstHost), c.host) << c.why;
        EXPECT_EQ(Selected(lstIP), c.ip) << c.why;
        EXPECT_EQ(Selected(lstAnalysis), c.pages) << c.why;
    }
}

TEST_F(CrossSelectionTest, ALogOfManyRecordsKeepsEachRecordsValues)
{
    // The log is read in batches of records: values and spellings that recur far apart,
    // and a count that fills no batch exactly, must still meet in the right record.
    std::vector<TRec> records;
    // 101 records: user0 to user4 up to record 49, then USER0 to USER4. Addresses repeat every 13
    // records, hosts every 3 and pages every 11.
    for (int i = 0; i < 101; ++i) {
        const std::string user = "user" + std::to_string(i % 5);
        records.push_back({.user = i < 50 ? user : "USER" + std::to_string(i % 5),
                           .ip = "10.0." + std::to_string(i % 13) + ".1",
                           .host = "h" + std::to_string(i % 3) + ".jp",
                           .page = "/p" + std::to_string(i % 11)});
    }
    logs = test::Logs(records);
    state.OnShow(logs, true);
    // The upper-case spellings join the items first spelled in lower case, so only five user items
    // appear.
    EXPECT_EQ(state.List(lstUID).Items(), (V {"user0", "user1", "user2", "user3", "user4"}));
    EXPECT_EQ(state.List(lstIP).Count(), 13);
    EXPECT_EQ(state.List(lstIP).Item(12), "10.0.12.1") << "first occurrence order";

    // user1 as spelled is in records 1, 6, ..., 46 only (USER1 in the later ones): their addresses.
    V ips;
    // Records 1, 6, ..., 46 carry user1 as spelled, and their addresses are i % 13.
    for (int i = 1; i < 50; i += 5) {
        if (std::find(ips.begin(), ips.end(), "10.0." + std::to_string(i % 13) + ".1") == ips.end())
            ips.push_back("10.0." + std::to_string(i % 13) + ".1");
    }
    Select(lstUID, {"user1"});
    state.SelectionChanged(lstUID);
    V selectedIps = Selected(lstIP);
    std::sort(selectedIps.begin(), selectedIps.end());
    std::sort(ips.begin(), ips.end());
    EXPECT_EQ(selectedIps, ips);
    // The pages: those of every record at one of these addresses, whoever's.
    V pages;
    for (const TRec& record : records) {
        if (std::find(ips.begin(), ips.end(), record.ip) != ips.end()
            && std::find(pages.begin(), pages.end(), record.page) == pages.end())
            pages.push_back(record.page);
    }
    V selectedPages = Selected(lstAnalysis);
    std::sort(pages.begin(), pages.end());
    std::sort(selectedPages.begin(), selectedPages.end());
    EXPECT_EQ(selectedPages, pages);
}

TEST_F(CrossSelectionTest, LabelsCountTheSelectionAfterEachChange)
{
    Select(lstUID, {"alice"});
    // Totals count list items: three users (BOB joins bob), three hosts (BOB's empty host is not
    // listed), four addresses and five pages.
    EXPECT_EQ(state.CountLabel(lstUID), "ﾕｰｻﾞID (0/3)") << "a click alone does not update the labels";
    state.SelectionChanged(lstUID);
    EXPECT_EQ(state.CountLabel(lstUID), "ﾕｰｻﾞID (1/3)");
    EXPECT_EQ(state.CountLabel(lstHost), "ﾎｽﾄ名 (2/3)");
    EXPECT_EQ(state.CountLabel(lstIP), "IP (2/4)");
    EXPECT_EQ(state.CountLabel(lstAnalysis), "解析ページ (3/5)");
}

TEST_F(CrossSelectionTest, DeselectingTheLastItemRederivesFromTheAddresses)
{
    Select(lstUID, {"alice"});
    state.SelectionChanged(lstUID);
    // The user then narrows the hosts by hand and deselects alice.
    state.ClearSelection(lstHost);
    Select(lstHost, {"c.jp"});
    state.ClearSelection(lstUID);
    // The user list is now empty, so hosts and pages are derived again from the address list's
    // kept selection, and the hand-picked c.jp is dropped.
    state.SelectionChanged(lstUID);
    EXPECT_EQ(Selected(lstIP), (V {"10.0.0.1", "10.0.0.2"})) << "the address list keeps its selection";
    EXPECT_EQ(Selected(lstHost), (V {"a.jp", "b.jp"}));
    EXPECT_EQ(Selected(lstAnalysis), (V {"/a", "/b", "/c"}));
    EXPECT_EQ(Selected(lstUID), V {});
    EXPECT_EQ(state.CountLabel(lstUID), "ﾕｰｻﾞID (0/3)");
}

TEST_F(CrossSelectionTest, ClipboardSearchSelectsByTheFirstLine)
{
    struct Case
    {
        const char* why;
        std::string text;
        V ip;
    } cases[] = {
        {"a prefix selects every address it begins",
         "10.0.0.\r\nmore text",
         {"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4"}},
        {"only the first line counts", "10.0.0.3\nx", {"10.0.0.3"}},
        {"text that no item begins leaves the selection", "192.168.", {"10.0.0.1"}},
        {"a line break first selects everything", "\r\n10.0.0.3", {"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4"}},
    };
    for (const auto& c : cases) {
        for (const auto list : {lstUID, lstHost, lstIP, lstAnalysis})
            state.ClearSelection(list);
        Select(lstIP, {"10.0.0.1"}); // selected, but the chain has not run yet
        state.ClipboardSearch(lstIP, c.text);
        EXPECT_EQ(Selected(lstIP), c.ip) << c.why;
        EXPECT_FALSE(Selected(lstHost).empty()) << c.why << ": the chain runs whether or not anything matched";
        // The label is updated even when nothing matched and the earlier selection was kept.
        EXPECT_EQ(state.CountLabel(lstIP), "IP (" + std::to_string(c.ip.size()) + "/4)") << c.why;
    }
}

TEST_F(CrossSelectionTest, EmptyClipboardTextDoesNothing)
{
    Select(lstIP, {"10.0.0.1"});
    state.ClipboardSearch(lstIP, "");
    EXPECT_EQ(Selected(lstHost), V {});
    EXPECT_EQ(state.CountLabel(lstIP), "IP (0/4)");
}

TEST(SelectByPrefixTest, CountsCharactersNotBytes)
{
    test::TTempDir app;
    TAppDirOverride override(app.Path());
    test::TRecordingMessenger messenger;
    TFilterState state(messenger);
    // 東京都, 東京, 東北 and 東 share their first two bytes; only two of them begin with 東京.
    const TlumoLogs logs
        = test::Logs({{.page = "東京都"}, {.page = "東北"}, {.page = "東京"}, {.page = "東"}, {.page = "x"}});
    state.OnShow(logs, true);
    const auto selected = [&state] {
        V out;
        for (const int i : state.List(lstAnalysis).SelectedIndexes())
            out.push_back(state.List(lstAnalysis).Item(i));
        return out;
    };
    // SelectByPrefix reports whether any item matched. A match replaces the selection, as the
    // later "x" shows, and no match keeps it.
    EXPECT_TRUE(state.SelectByPrefix(lstAnalysis, "東京"));
    EXPECT_EQ(selected(), (V {"東京", "東京都"}));
    EXPECT_FALSE(state.SelectByPrefix(lstAnalysis, "大阪"));
    EXPECT_EQ(selected(), (V {"東京", "東京都"})) << "no match leaves the selection";
    EXPECT_FALSE(state.SelectByPrefix(lstAnalysis, "東\x8B")) << "a key cut inside a character begins no item";
    EXPECT_TRUE(state.SelectByPrefix(lstAnalysis, "東"));
    EXPECT_EQ(selected().size(), 4u);
    EXPECT_FALSE(state.SelectByPrefix(lstAnalysis, "X")) << "letter case counts";
    EXPECT_EQ(selected().size(), 4u);
    EXPECT_TRUE(state.SelectByPrefix(lstAnalysis, "x"));
    EXPECT_EQ(selected(), V {"x"});
}

} // namespace
} // namespace lumo
