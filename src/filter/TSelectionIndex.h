#pragma once

#include "filter/PartsItem.h"
#include "filter/TItemList.h"
#include "records/TLog.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace lumo {

/**
 * What cross-selection needs from the loaded log, gathered in one pass when the log is
 * shown: the items of the four selection lists, and for every record, in each field, the
 * list item its value belongs to and whether the value is that item's own spelling.
 * Cross-selection then costs one pass over these numbers per step, however many items are
 * selected, and no text of the log is kept beyond the list items.
 *
 * A list holds one item per group of values that differ only in ASCII letter case
 * (SameListText), spelled as the group's earliest record. The user-ID and page lists are
 * sorted (TItemList order), the host and address lists keep the order of first
 * occurrence, and the empty host name is no item.
 */
class TSelectionIndex
{
public:
    using TListItems = std::array<std::vector<std::string>, kRecordFieldCount>;

    /** Gathers logs and returns the items of the four lists (indexed by TRecordField). */
    TListItems Build(const TLogs& logs);
    void Clear();

    /**
     * Selects in target the items of targetField whose value occurs, in some record,
     * together with the exact text of an item selected in source (of sourceField): an
     * item spelled Guest finds the records of Guest, not those of guest. Does nothing when
     * source has no selected item; otherwise target's selection is cleared first. Both
     * lists must hold the items that Build gave them.
     */
    void SelectRelated(TRecordField sourceField, const TItemList& source, TRecordField targetField,
                       TItemList& target) const;

    int RecordCount() const { return static_cast<int>(m_records.size()); }

private:
    /** Gathers one field: its items, its item count, and its number in every record. */
    void BuildField(const TLogs& logs, TRecordField field, std::vector<std::string>& items);

    // Per record and field: the item index, kNoItem for none; kVariant when the record
    // spells the value otherwise than the item does.
    static constexpr std::uint32_t kVariant = 0x80000000u;
    static constexpr std::uint32_t kNoItem = 0x7FFFFFFFu;

    std::array<int, kRecordFieldCount> m_itemCounts {};
    std::vector<std::array<std::uint32_t, kRecordFieldCount>> m_records;
};

} // namespace lumo
