#pragma once

#include "records/TLog.h"

#include <array>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace lumo {

// A parts item names one value of one record field: a prefix letter, ";" and the value,
// such as U;guest01 or I;192.168.0.10. "U" is the user ID, "H" the host name, "I" the IP
// address and "A" the analysed page. Items come from the filter window or from the
// settings file as typed by hand, so any text is an item; one that names no field
// matches nothing.

/** The record fields that parts items and the selection lists speak of. */
enum class TRecordField : unsigned char { UserID, HostName, IP, AnalysisPage };

inline constexpr int kRecordFieldCount = 4;

/** The field's value in record. */
std::string_view FieldOf(const TLog& record, TRecordField field);

/** The prefix letter of a field ('U', 'H', 'I', 'A'). */
char PrefixOf(TRecordField field);

/** The parts item that names value in field: prefix, ";", value. */
std::string MakePartsItem(TRecordField field, std::string_view value);

/**
 * The two halves of an item: the text before its first ";" (the whole item when it has
 * none) and the text after that ";" to the end (empty when nothing follows or there is
 * no ";"). The value may itself hold ";".
 */
struct TPartsItemView
{
    std::string_view prefix;
    std::string_view value;
};
TPartsItemView SplitPartsItem(std::string_view item);

/**
 * Tests records against a list of parts items. A record matches when, for some item, the
 * item's prefix is one of the four letters (case counts) and its value equals that field
 * of the record byte for byte. Built once per filter run, the test costs a few hash
 * lookups per record however many items there are.
 */
class TPartsMatcher
{
public:
    explicit TPartsMatcher(const std::vector<std::string>& items);
    TPartsMatcher(const TPartsMatcher&) = delete;
    TPartsMatcher& operator=(const TPartsMatcher&) = delete;

    /** True when the list had no item at all (not even one that names no field). */
    bool Empty() const { return m_items.empty(); }
    bool Matches(const TLog& record) const;

private:
    std::vector<std::string> m_items; // the values below point into these
    std::array<std::unordered_set<std::string_view>, kRecordFieldCount> m_values;
};

/** True when record matches at least one item of items; false for an empty list. */
bool MatchesParts(const TLog& record, const std::vector<std::string>& items);

/** True when items is empty, else MatchesParts. */
bool PassesSqueeze(const TLog& record, const std::vector<std::string>& items);

} // namespace lumo
