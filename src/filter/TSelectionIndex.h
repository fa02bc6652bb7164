#pragma once

#include "PartsItem.h"
#include "TItemList.h"
#include "TLog.h"

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lumo {

/**
 * What the four selection lists need from the loaded log, gathered in one pass when the
 * log is shown: the distinct values of each field in list order, and for every record the
 * value it holds in each field. Cross-selection then costs one pass over these numbers per
 * step, however many items are selected.
 *
 * Values are told apart byte for byte ("exact values"); the lists hold one item per group
 * of values that differ only in ASCII letter case, spelled as the group's earliest record.
 * The user-ID and page lists are sorted (TItemList order), the host and address lists keep
 * the order of first occurrence, and the empty host name is no item.
 */
class TSelectionIndex
{
public:
    /** Gathers the values of logs; the log need not outlive the index. */
    void Build(const TLogs& logs);
    void Clear();

    /** The items of the selection list of field, in list order. */
    std::vector<std::string> ListItems(TRecordField field) const;

    /**
     * Selects in target the items of targetField whose value occurs, in some record,
     * together with the exact text of an item selected in source (of sourceField). Does
     * nothing when source has no selected item; otherwise target's selection is cleared
     * first. Both lists must hold the items this index gave them.
     */
    void SelectRelated(TRecordField sourceField, const TItemList& source, TRecordField targetField,
                       TItemList& target) const;

    int RecordCount() const { return static_cast<int>(m_records.size()); }

private:
    struct TField
    {
        std::deque<std::string> values;                  // exact values by id; stable storage
        std::unordered_map<std::string_view, int> ids;   // exact value -> id
        std::unordered_map<std::string, int> groups;     // ASCII-lowered value -> group
        std::vector<int> groupOf;                        // exact id -> group
        std::vector<int> groupFirst;                     // group -> exact id of its first spelling
        std::vector<int> itemOfValue;                    // exact id -> list item, -1 for none
        std::vector<int> valueOfItem;                    // list item -> exact id
    };

    int IdOf(TField& field, std::string_view value);
    void Order(TRecordField which);

    std::array<TField, kRecordFieldCount> m_fields;
    std::vector<std::array<std::int32_t, kRecordFieldCount>> m_records; // exact ids per record
};

} // namespace lumo
