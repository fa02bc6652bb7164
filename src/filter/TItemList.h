#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumo {

/**
 * The contents of one list of the filter window: Shift-JIS items, each with a selected
 * flag and a check mark, as the window shows them.
 *
 * Lookup (IndexOf, Contains, and the duplicate test of Add) compares whole texts without
 * regard to the case of ASCII letters and never folds the second byte of a two-byte
 * character (JSameText). Of two spellings that differ only in letter case the list keeps
 * the one added first.
 *
 * A sorted list keeps its items in ascending JCompareText order at all times: ASCII
 * letters of one-byte characters compare as upper case, every other byte by its value, so
 * "_" follows the letters and Japanese text follows all of ASCII. A list that is not
 * sorted keeps the order of adding.
 *
 * Indexes outside 0..Count-1 raise the list-index error.
 */
class TItemList
{
public:
    explicit TItemList(bool sorted = false);

    bool Sorted() const { return m_sorted; }
    int Count() const { return static_cast<int>(m_items.size()); }
    const std::string& Item(int index) const;
    const std::vector<std::string>& Items() const { return m_items; }

    /** Index of the item equal to text by the lookup rule above; -1 when there is none. */
    int IndexOf(std::string_view text) const;
    bool Contains(std::string_view text) const { return IndexOf(text) >= 0; }

    /**
     * Adds text unless the list holds it already (lookup rule). A sorted list puts it in
     * its place, any other list at the end. The new item is unselected and carries the
     * given check mark. Returns its index, or -1 when nothing was added.
     */
    int Add(std::string text, bool checked = false);

    /**
     * Replaces every item by items as they stand, in their order (a sorted list sorts
     * them; equal items keep their relative order). Nothing is checked for duplicates:
     * this serves lists read back from a file edited by hand, and lists whose items the
     * caller has already made distinct. Selection and check marks are cleared.
     */
    void Assign(std::vector<std::string> items);

    void Clear();
    void Delete(int index);
    /** Removes every selected item at once; the others keep their order. */
    void DeleteSelected();
    /** Removes every checked item, whatever is selected. */
    void DeleteChecked();

    bool Selected(int index) const;
    void SetSelected(int index, bool selected);
    void ClearSelection();
    void SelectAll();
    int SelectedCount() const { return m_selectedCount; }
    std::vector<int> SelectedIndexes() const;

    bool Checked(int index) const;
    void SetChecked(int index, bool checked);
    void SetAllChecked(bool checked);
    /** The checked items, in list order. */
    std::vector<std::string> CheckedItems() const;

private:
    void Check(int index) const;
    void RemoveWhere(const std::vector<unsigned char>& flags);

    bool m_sorted;
    std::vector<std::string> m_items;
    std::vector<unsigned char> m_selected;
    std::vector<unsigned char> m_checked;
    int m_selectedCount = 0;
};

} // namespace lumo
