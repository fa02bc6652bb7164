#pragma once

#include "records/TCustomDate.h"

#include <string>
#include <string_view>
#include <vector>

namespace lumo {

/**
 * One editable drop-down field of the date range: a list of items and a text that the
 * user may type freely or take from an item. The filter reads only the text.
 */
class TDateField
{
public:
    TDateField() = default;
    TDateField(std::vector<std::string> items, std::string text);

    const std::string& Text() const { return m_text; }
    /** Typed text; the item whose text equals it becomes the current item (or none). */
    void SetText(std::string text);

    const std::vector<std::string>& Items() const { return m_items; }
    /** Replaces the items; the text stays and the current item follows it. */
    void SetItems(std::vector<std::string> items);

    /** Index of the current item, -1 for none. */
    int ItemIndex() const { return m_itemIndex; }
    /** Makes item index current and takes its text; -1 (or any index out of range) empties the text. */
    void SetItemIndex(int index);

    /**
     * Makes the item whose text equals text current. When there is none the field is left
     * with no current item and an empty text. Returns whether an item was found.
     */
    bool SelectText(std::string_view text);

private:
    std::vector<std::string> m_items;
    std::string m_text;
    int m_itemIndex = -1;
};

/** The decimal texts from first to last, both included ("1" to "12"). */
std::vector<std::string> NumberTexts(int first, int last);

/** The inclusive bounds of the date range. */
struct TFilterBounds
{
    TDateTime start;
    TDateTime end;
};

/**
 * The bounds from the texts of the six date fields: Start is the start day at 0:00:00,
 * End the end day at 23:59:59, so that every access of the end day is inside. The start
 * texts are read first, then the end texts, each as a decimal integer; a text that is no
 * integer raises the conversion error naming it, integers that form no date raise the
 * date conversion error naming the attempted date and time.
 */
TFilterBounds ReadBounds(std::string_view startYear, std::string_view startMonth, std::string_view startDay,
                         std::string_view endYear, std::string_view endMonth, std::string_view endDay);

} // namespace lumo
