/*
 * Builds and reads parts items and tests records against them. SplitPartsItem cuts an item at its
 * first ';' and FieldOfPrefix maps its one-letter prefix to a field index. TPartsMatcher keeps its
 * own copy of the items and files each value in a per-field hash set of views into that copy, so
 * Matches costs one lookup per field that has values. MatchesParts and PassesSqueeze build a new
 * matcher on every call.
 */
#include "filter/PartsItem.h"

namespace lumo {

namespace {

// The order must follow TRecordField, because a field's index is its position here.
constexpr std::array<char, kRecordFieldCount> kPrefixes = {'U', 'H', 'I', 'A'};

int FieldOfPrefix(std::string_view prefix)
{
    // Only a single character can name a field, so "u" or "UU" names nothing.
    if (prefix.size() != 1)
        return -1;
    for (int i = 0; i < kRecordFieldCount; ++i) {
        if (prefix[0] == kPrefixes[static_cast<size_t>(i)])
            return i;
    }
    return -1;
}

} // namespace

std::string_view FieldOf(const TLog& record, TRecordField field)
{
    switch (field) {
    case TRecordField::UserID:
        return record.UserID();
    case TRecordField::HostName:
        return record.HostName();
    case TRecordField::IP:
        return record.IP();
    case TRecordField::AnalysisPage:
        return record.AnalysisPage();
    }
    return {};
}

char PrefixOf(TRecordField field)
{
    return kPrefixes[static_cast<size_t>(field)];
}

std::string MakePartsItem(TRecordField field, std::string_view value)
{
    std::string item(1, PrefixOf(field));
    item += ';';
    item += value;
    return item;
}

TPartsItemView SplitPartsItem(std::string_view item)
{
    const auto semi = item.find(';');
    if (semi == std::string_view::npos)
        return {item, {}};
    return {item.substr(0, semi), item.substr(semi + 1)};
}

TPartsMatcher::TPartsMatcher(const std::vector<std::string>& items)
    : m_items(items)
{
    // m_items is complete before any view into it is taken and never changes afterwards.
    for (const auto& item : m_items) {
        const auto parts = SplitPartsItem(item);
        const int field = FieldOfPrefix(parts.prefix);
        if (field >= 0)
            m_values[static_cast<size_t>(field)].insert(parts.value);
    }
}

bool TPartsMatcher::Matches(const TLog& record) const
{
    for (int i = 0; i < kRecordFieldCount; ++i) {
        const auto& values = m_values[static_cast<size_t>(i)];
        if (!values.empty() && values.count(FieldOf(record, static_cast<TRecordField>(i))) != 0)
            return true;
    }
    return false;
}

bool MatchesParts(const TLog& record, const std::vector<std::string>& items)
{
    return TPartsMatcher(items).Matches(record);
}

bool PassesSqueeze(const TLog& record, const std::vector<std::string>& items)
{
    return items.empty() || MatchesParts(record, items);
}

} // namespace lumo
