#include "TSelectionIndex.h"

#include "jString.h"

#include <algorithm>

namespace lumo {

void TSelectionIndex::Clear()
{
    for (auto& field : m_fields)
        field = TField();
    m_records.clear();
}

int TSelectionIndex::IdOf(TField& field, std::string_view value)
{
    if (const auto it = field.ids.find(value); it != field.ids.end())
        return it->second;
    const int id = static_cast<int>(field.values.size());
    field.values.emplace_back(value);
    field.ids.emplace(field.values.back(), id);
    const auto [group, isNew] = field.groups.try_emplace(JLowerAscii(value), static_cast<int>(field.groupFirst.size()));
    if (isNew)
        field.groupFirst.push_back(id);
    field.groupOf.push_back(group->second);
    return id;
}

void TSelectionIndex::Build(const TLogs& logs)
{
    Clear();
    m_records.reserve(static_cast<size_t>(logs.Count()));
    for (const TLog& record : logs) {
        std::array<std::int32_t, kRecordFieldCount> ids {};
        for (int f = 0; f < kRecordFieldCount; ++f)
            ids[static_cast<size_t>(f)] = IdOf(m_fields[static_cast<size_t>(f)], FieldOf(record, static_cast<TRecordField>(f)));
        m_records.push_back(ids);
    }
    for (int f = 0; f < kRecordFieldCount; ++f)
        Order(static_cast<TRecordField>(f));
}

void TSelectionIndex::Order(TRecordField which)
{
    TField& field = m_fields[static_cast<size_t>(which)];
    std::vector<int> items; // exact ids of the list items, in list order
    items.reserve(field.groupFirst.size());
    for (const int id : field.groupFirst) {
        if (which == TRecordField::HostName && field.values[static_cast<size_t>(id)].empty())
            continue;
        items.push_back(id);
    }
    if (which == TRecordField::UserID || which == TRecordField::AnalysisPage) {
        std::sort(items.begin(), items.end(), [&field](int a, int b) {
            return JCompareText(field.values[static_cast<size_t>(a)], field.values[static_cast<size_t>(b)]) < 0;
        });
    }
    std::vector<int> itemOfGroup(field.groupFirst.size(), -1);
    for (size_t i = 0; i < items.size(); ++i)
        itemOfGroup[static_cast<size_t>(field.groupOf[static_cast<size_t>(items[i])])] = static_cast<int>(i);
    field.itemOfValue.resize(field.values.size());
    for (size_t id = 0; id < field.values.size(); ++id)
        field.itemOfValue[id] = itemOfGroup[static_cast<size_t>(field.groupOf[id])];
    field.valueOfItem = std::move(items);
    field.groups.clear(); // only needed while gathering
}

std::vector<std::string> TSelectionIndex::ListItems(TRecordField which) const
{
    const TField& field = m_fields[static_cast<size_t>(which)];
    std::vector<std::string> out;
    out.reserve(field.valueOfItem.size());
    for (const int id : field.valueOfItem)
        out.push_back(field.values[static_cast<size_t>(id)]);
    return out;
}

void TSelectionIndex::SelectRelated(TRecordField sourceField, const TItemList& source, TRecordField targetField,
                                    TItemList& target) const
{
    const TField& from = m_fields[static_cast<size_t>(sourceField)];
    const TField& to = m_fields[static_cast<size_t>(targetField)];
    if (source.SelectedCount() == 0)
        return;
    if (static_cast<size_t>(source.Count()) != from.valueOfItem.size()
        || static_cast<size_t>(target.Count()) != to.valueOfItem.size())
        return; // lists not filled from this index
    target.ClearSelection();
    // An item is compared with records by its own exact text, so an item spelled Guest
    // finds the records of Guest, not those of guest.
    std::vector<unsigned char> wanted(from.values.size(), 0);
    for (const int item : source.SelectedIndexes())
        wanted[static_cast<size_t>(from.valueOfItem[static_cast<size_t>(item)])] = 1;
    const auto s = static_cast<size_t>(sourceField);
    const auto t = static_cast<size_t>(targetField);
    for (const auto& ids : m_records) {
        if (!wanted[static_cast<size_t>(ids[s])])
            continue;
        const int item = to.itemOfValue[static_cast<size_t>(ids[t])];
        if (item >= 0)
            target.SetSelected(item, true);
    }
}

} // namespace lumo
