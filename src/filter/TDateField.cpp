/*
 * Keeps an editable drop-down field's text and current item in step, and turns the six date texts
 * into filter bounds. SetText, SetItems and SelectText all search the items in order, so the first
 * equal item becomes current, and no match leaves -1. SetItemIndex is the one path that takes the
 * text from an item rather than the reverse.
 */
#include "filter/TDateField.h"

#include "records/TLog.h"

namespace lumo {

TDateField::TDateField(std::vector<std::string> items, std::string text)
    : m_items(std::move(items))
{
    SetText(std::move(text));
}

void TDateField::SetText(std::string text)
{
    m_text = std::move(text);
    m_itemIndex = -1;
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i] == m_text) {
            m_itemIndex = static_cast<int>(i);
            break;
        }
    }
}

void TDateField::SetItems(std::vector<std::string> items)
{
    m_items = std::move(items);
    // The text is moved into the parameter and straight back into m_text, so it is kept and only
    // the index is searched again in the new items.
    SetText(std::move(m_text));
}

void TDateField::SetItemIndex(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_items.size()) {
        m_itemIndex = -1;
        m_text.clear();
        return;
    }
    m_itemIndex = index;
    m_text = m_items[static_cast<size_t>(index)];
}

bool TDateField::SelectText(std::string_view text)
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i] == text) {
            SetItemIndex(static_cast<int>(i));
            return true;
        }
    }
    // On a miss the field ends up empty rather than keeping its old text, so FillLists never
    // leaves a stale date in a field.
    SetItemIndex(-1);
    return false;
}

std::vector<std::string> NumberTexts(int first, int last)
{
    std::vector<std::string> out;
    for (int n = first; n <= last; ++n)
        out.push_back(std::to_string(n));
    return out;
}

TFilterBounds ReadBounds(std::string_view startYear, std::string_view startMonth, std::string_view startDay,
                         std::string_view endYear, std::string_view endMonth, std::string_view endDay)
{
    TFilterBounds bounds;
    const int sy = TLog::ToInt32(startYear);
    const int sm = TLog::ToInt32(startMonth);
    const int sd = TLog::ToInt32(startDay);
    bounds.start = EncodeDateTime(sy, sm, sd);
    const int ey = TLog::ToInt32(endYear);
    const int em = TLog::ToInt32(endMonth);
    const int ed = TLog::ToInt32(endDay);
    bounds.end = EncodeDateTime(ey, em, ed, 23, 59, 59);
    return bounds;
}

} // namespace lumo
