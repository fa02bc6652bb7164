/*
 * Holds a list's texts in m_items with two parallel flag vectors, m_selected and m_checked, which
 * every insert, erase and compaction changes at the same offset so that index i means the same
 * item in all three. m_selectedCount caches the number of set selection flags, so each path that
 * changes m_selected also adjusts or recounts it. Sorted lists keep their order through binary
 * search on CompareListText. Index arguments pass through Check before any vector is touched.
 */
#include "filter/TItemList.h"

#include "filter/Collation.h"
#include "records/Errors.h"

#include <algorithm>

namespace lumo {

namespace {

bool LessText(const std::string& a, const std::string& b)
{
    // Strict weak order for the sort and search calls below: a comes before b only when
    // CompareListText puts it strictly first.
    return CompareListText(a, b) < 0;
}

} // namespace

TItemList::TItemList(bool sorted)
    : m_sorted(sorted)
{
}

void TItemList::Check(int index) const
{
    // Both -1 and Count() fail here, so callers may then index the vectors without their own
    // bounds test.
    if (index < 0 || index >= Count())
        RaiseListIndex(index);
}

const std::string& TItemList::Item(int index) const
{
    Check(index);
    return m_items[static_cast<size_t>(index)];
}

int TItemList::IndexOf(std::string_view text) const
{
    if (m_sorted) {
        // The order agrees with the lookup's equality, so equal texts sit together.
        const auto it
            = std::lower_bound(m_items.begin(), m_items.end(), text, [](const std::string& item, std::string_view key) {
                  return CompareListText(item, key) < 0;
              });
        // lower_bound yields the first item not ordered before text, which is the only candidate
        // the equality test needs to check.
        if (it != m_items.end() && SameListText(*it, text))
            return static_cast<int>(it - m_items.begin());
        return -1;
    }
    // Unsorted lists fall back to a linear scan, so the earliest matching item wins.
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (SameListText(m_items[i], text))
            return static_cast<int>(i);
    }
    return -1;
}

int TItemList::Add(std::string text, bool checked)
{
    if (Contains(text))
        return -1;
    auto pos = m_items.end();
    // upper_bound places text after any items that compare equal to it; with items "A","C", adding
    // "B" gives offset 1.
    if (m_sorted)
        pos = std::upper_bound(m_items.begin(), m_items.end(), text, LessText);
    const auto offset = pos - m_items.begin();
    m_items.insert(pos, std::move(text));
    // The flag vectors get their entries at the same offset so the three vectors stay aligned.
    m_selected.insert(m_selected.begin() + offset, 0);
    m_checked.insert(m_checked.begin() + offset, checked ? 1 : 0);
    return static_cast<int>(offset);
}

void TItemList::Assign(std::vector<std::string> items)
{
    // Input that is already in order skips the sort; stable_sort keeps equal items in their given
    // order.
    if (m_sorted && !std::is_sorted(items.begin(), items.end(), LessText))
        std::stable_sort(items.begin(), items.end(), LessText);
    m_items = std::move(items);
    m_selected.assign(m_items.size(), 0);
    m_checked.assign(m_items.size(), 0);
    m_selectedCount = 0;
}

void TItemList::Clear()
{
    m_items.clear();
    m_selected.clear();
    m_checked.clear();
    m_selectedCount = 0;
}

void TItemList::Delete(int index)
{
    Check(index);
    const auto i = static_cast<size_t>(index);
    // The cached count drops before the flag is erased, while the flag can still be read.
    if (m_selected[i])
        --m_selectedCount;
    m_items.erase(m_items.begin() + index);
    m_selected.erase(m_selected.begin() + index);
    m_checked.erase(m_checked.begin() + index);
}

void TItemList::RemoveWhere(const std::vector<unsigned char>& flags)
{
    // A copy is needed because DeleteSelected passes m_selected itself, which the loop overwrites
    // while it runs.
    const std::vector<unsigned char> remove = flags; // flags may be one of the vectors compacted below
    size_t out = 0;
    // Compacts in place: with flags 0,1,0, item 0 stays, item 1 is skipped, item 2 moves to slot
    // 1, and out ends at 2.
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (remove[i])
            continue;
        if (out != i) {
            m_items[out] = std::move(m_items[i]);
            m_selected[out] = m_selected[i];
            m_checked[out] = m_checked[i];
        }
        ++out;
    }
    m_items.resize(out);
    m_selected.resize(out);
    m_checked.resize(out);
    // The count is taken again because the kept items' flags are not tallied during the loop.
    m_selectedCount = static_cast<int>(std::count(m_selected.begin(), m_selected.end(), 1));
}

void TItemList::DeleteSelected()
{
    RemoveWhere(m_selected);
}

void TItemList::DeleteChecked()
{
    RemoveWhere(m_checked);
}

bool TItemList::Selected(int index) const
{
    Check(index);
    return m_selected[static_cast<size_t>(index)] != 0;
}

void TItemList::SetSelected(int index, bool selected)
{
    Check(index);
    auto& flag = m_selected[static_cast<size_t>(index)];
    // Setting the state an item already has returns early, so the cached count is not changed
    // twice.
    if ((flag != 0) == selected)
        return;
    flag = selected ? 1 : 0;
    m_selectedCount += selected ? 1 : -1;
}

void TItemList::ClearSelection()
{
    std::fill(m_selected.begin(), m_selected.end(), 0);
    m_selectedCount = 0;
}

void TItemList::SelectAll()
{
    std::fill(m_selected.begin(), m_selected.end(), 1);
    // Every flag is now 1, so the count equals the item count.
    m_selectedCount = Count();
}

std::vector<int> TItemList::SelectedIndexes() const
{
    std::vector<int> out;
    // The cached count gives the exact size, so push_back never reallocates.
    out.reserve(static_cast<size_t>(m_selectedCount));
    for (size_t i = 0; i < m_selected.size(); ++i) {
        if (m_selected[i])
            out.push_back(static_cast<int>(i));
    }
    return out;
}

bool TItemList::Checked(int index) const
{
    Check(index);
    return m_checked[static_cast<size_t>(index)] != 0;
}

void TItemList::SetChecked(int index, bool checked)
{
    Check(index);
    // Check marks have no cached count to keep, so the flag is simply overwritten.
    m_checked[static_cast<size_t>(index)] = checked ? 1 : 0;
}

void TItemList::SetAllChecked(bool checked)
{
    std::fill(m_checked.begin(), m_checked.end(), checked ? 1 : 0);
}

std::vector<std::string> TItemList::CheckedItems() const
{
    std::vector<std::string> out;
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_checked[i])
            out.push_back(m_items[i]);
    }
    return out;
}

} // namespace lumo
