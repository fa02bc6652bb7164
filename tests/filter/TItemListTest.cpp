/*
 * Exercises TItemList, a list of strings whose lookups and duplicate checks fold only ASCII
 * letters, which can keep itself sorted, and which keeps selection and check flags per item. The
 * flags move with their items when other items are inserted or deleted. Each test builds its own
 * list, so no state is shared between tests. Indexes outside the list are expected to throw
 * EListError.
 */
#include "filter/TItemList.h"

#include "records/Errors.h"

#include <gtest/gtest.h>

namespace lumo {
namespace {

// Two katakana whose second bytes are 'A' (0x41) and 'a' (0x61): folding them would
// merge two different characters.
const std::string kKanaA = "\x83\x41";
const std::string kKanaSmall = "\x83\x61";

// A text one byte longer or shorter than a stored item must miss, so matching is on the whole text
// and never on a prefix.
TEST(TItemListTest, LookupIgnoresAsciiCaseOnly)
{
    TItemList list;
    list.Add("Guest");
    list.Add(kKanaA);
    struct Case
    {
        const char* why;
        std::string text;
        int index;
    } cases[] = {
        {"same spelling", "Guest", 0},
        {"lower case", "guest", 0},
        {"upper case", "GUEST", 0},
        {"longer text is another item", "Guests", -1},
        {"prefix is another item", "Gues", -1},
        {"two-byte character found as it is", kKanaA, 1},
        {"second byte never folded", kKanaSmall, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(list.IndexOf(c.text), c.index) << c.why;
}

// Runs the same checks on an unsorted and a sorted list. A case variant of a stored item returns
// -1 and adds nothing, so the count stays at three and item 0 keeps the first spelling. kKanaA is
// appended at index 2, but sorted it lands at 1, ahead of kKanaSmall, since its second byte 0x41
// is below 0x61.
TEST(TItemListTest, AddKeepsFirstSpellingAndNeverDuplicates)
{
    for (const bool sorted : {false, true}) {
        TItemList list(sorted);
        EXPECT_GE(list.Add("Guest"), 0);
        EXPECT_EQ(list.Add("guest"), -1);
        EXPECT_EQ(list.Add("GUEST"), -1);
        EXPECT_GE(list.Add(kKanaSmall), 0) << "a different character, not a case variant";
        EXPECT_EQ(list.Add(kKanaA), sorted ? 1 : 2);
        ASSERT_EQ(list.Count(), 3);
        EXPECT_EQ(list.Item(0), "Guest");
    }
}

// The items are added out of order, so some have to be inserted in the middle and some at either
// end. The lookups of B and _X find the stored b and _x, so lookup folds case the same way the
// sort does.
TEST(TItemListTest, SortedListStaysInOrderWhateverTheOrderOfAdding)
{
    const std::string hiraganaA = "\x82\xA0";
    TItemList list(true);
    for (const std::string& item : std::vector<std::string> {"b", hiraganaA, "_x", "C", "A", "a1"})
        list.Add(item);
    // Letters compare as upper case; "_" follows them; Japanese text follows ASCII.
    const std::vector<std::string> expected = {"A", "a1", "b", "C", "_x", hiraganaA};
    EXPECT_EQ(list.Items(), expected);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(list.IndexOf(expected[i]), static_cast<int>(i)) << expected[i];
    EXPECT_EQ(list.IndexOf("B"), 2);
    EXPECT_EQ(list.IndexOf("_X"), 4);
}

// Without sorting, Items returns the entries exactly as added, so z stays before a.
TEST(TItemListTest, UnsortedListKeepsOrderOfAdding)
{
    TItemList list(false);
    for (const std::string item : {"z", "a", "m"})
        list.Add(item);
    EXPECT_EQ(list.Items(), (std::vector<std::string> {"z", "a", "m"}));
}

// b and d are selected and a is checked. Deleting the selected pair leaves a, c and e at indexes 0
// to 2, and the selection count drops to zero.
TEST(TItemListTest, DeleteSelectedAndDeleteCheckedRemoveOnlyTheirItems)
{
    TItemList list;
    for (const std::string item : {"a", "b", "c", "d", "e"})
        list.Add(item);
    list.SetSelected(1, true);
    list.SetSelected(3, true);
    list.SetChecked(0, true);
    list.DeleteSelected();
    EXPECT_EQ(list.Items(), (std::vector<std::string> {"a", "c", "e"}));
    EXPECT_EQ(list.SelectedCount(), 0);
    EXPECT_TRUE(list.Checked(0)) << "check marks move with their items";

    list.SetSelected(1, true); // "c": selected but not checked
    list.SetChecked(2, true); // "e"
    // DeleteChecked removes a and e but leaves c. Its selection flag survives at its new index 0
    // and is still counted.
    list.DeleteChecked();
    EXPECT_EQ(list.Items(), (std::vector<std::string> {"c"}));
    EXPECT_TRUE(list.Selected(0));
    EXPECT_EQ(list.SelectedCount(), 1);
}

// Selecting the same item twice must not count twice. The count has to stay right through Add,
// Delete, SelectAll and ClearSelection.
TEST(TItemListTest, SelectionCountFollowsEveryChange)
{
    TItemList list(true);
    for (const std::string item : {"a", "b", "c"})
        list.Add(item);
    list.SetSelected(0, true);
    list.SetSelected(0, true); // twice is still one
    list.SetSelected(2, true);
    EXPECT_EQ(list.SelectedCount(), 2);
    list.Add("bb"); // lands between selected items; the flags stay with theirs
    // In sorted order the items are a, b, bb and c, so the selected a and c now sit at 0 and 3.
    EXPECT_EQ(list.SelectedIndexes(), (std::vector<int> {0, 3}));
    // Deleting a selected item drops the count from 2 to 1. SelectAll then counts all three
    // remaining items.
    list.Delete(0);
    EXPECT_EQ(list.SelectedCount(), 1);
    list.SelectAll();
    EXPECT_EQ(list.SelectedCount(), 3);
    list.ClearSelection();
    EXPECT_EQ(list.SelectedCount(), 0);
}

// One past the end, a negative index and a far index all throw EListError, whether the call reads
// an item, sets a flag or deletes.
TEST(TItemListTest, IndexOutsideTheListRaisesListIndexError)
{
    TItemList list;
    list.Add("a");
    EXPECT_THROW(list.Item(1), EListError);
    EXPECT_THROW(list.SetSelected(-1, true), EListError);
    EXPECT_THROW(list.Delete(5), EListError);
}

} // namespace
} // namespace lumo
