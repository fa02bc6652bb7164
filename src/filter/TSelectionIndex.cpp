#include "filter/TSelectionIndex.h"

#include "filter/Collation.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace lumo {

void TSelectionIndex::Clear()
{
    m_itemCounts = {};
    m_records.clear();
    m_records.shrink_to_fit();
}

TSelectionIndex::TListItems TSelectionIndex::Build(const TLogs& logs)
{
    Clear();
    // While gathering, values are views into the records: nothing is copied but the items.
    struct TGather
    {
        std::unordered_map<std::string_view, std::uint32_t, TListTextHash, TListTextEqual> groups;
        std::vector<std::string_view> spellings; // group -> its first spelling
    };
    std::array<TGather, kRecordFieldCount> gather;
    m_records.reserve(static_cast<size_t>(logs.Count()));
    for (const TLog& record : logs) {
        std::array<std::uint32_t, kRecordFieldCount> ids {};
        for (size_t f = 0; f < kRecordFieldCount; ++f) {
            TGather& g = gather[f];
            const std::string_view value = FieldOf(record, static_cast<TRecordField>(f));
            const auto [it, added] = g.groups.try_emplace(value, static_cast<std::uint32_t>(g.spellings.size()));
            if (added)
                g.spellings.push_back(value);
            ids[f] = it->second | (value == g.spellings[it->second] ? 0u : kVariant);
        }
        m_records.push_back(ids);
    }

    TListItems items;
    std::array<std::vector<std::uint32_t>, kRecordFieldCount> itemOfGroup;
    for (size_t f = 0; f < kRecordFieldCount; ++f) {
        const auto field = static_cast<TRecordField>(f);
        TGather& g = gather[f];
        g.groups = {};
        std::vector<std::uint32_t> order;
        order.reserve(g.spellings.size());
        for (std::uint32_t group = 0; group < g.spellings.size(); ++group) {
            if (field == TRecordField::HostName && g.spellings[group].empty())
                continue;
            order.push_back(group);
        }
        if (field == TRecordField::UserID || field == TRecordField::AnalysisPage) {
            std::sort(order.begin(), order.end(), [&g](std::uint32_t a, std::uint32_t b) {
                return CompareListText(g.spellings[a], g.spellings[b]) < 0;
            });
        }
        itemOfGroup[f].assign(g.spellings.size(), kNoItem);
        items[f].reserve(order.size());
        for (std::uint32_t i = 0; i < order.size(); ++i) {
            itemOfGroup[f][order[i]] = i;
            items[f].emplace_back(g.spellings[order[i]]);
        }
        m_itemCounts[f] = static_cast<int>(order.size());
    }
    for (auto& ids : m_records) {
        for (size_t f = 0; f < kRecordFieldCount; ++f)
            ids[f] = itemOfGroup[f][ids[f] & ~kVariant] | (ids[f] & kVariant);
    }
    return items;
}

void TSelectionIndex::SelectRelated(TRecordField sourceField, const TItemList& source, TRecordField targetField,
                                    TItemList& target) const
{
    const auto s = static_cast<size_t>(sourceField);
    const auto t = static_cast<size_t>(targetField);
    if (source.SelectedCount() == 0)
        return;
    if (source.Count() != m_itemCounts[s] || target.Count() != m_itemCounts[t])
        return; // lists not filled from this index
    target.ClearSelection();
    std::vector<unsigned char> wanted(static_cast<size_t>(source.Count()), 0);
    for (const int item : source.SelectedIndexes())
        wanted[static_cast<size_t>(item)] = 1;
    for (const auto& ids : m_records) {
        const std::uint32_t from = ids[s];
        if (from == kNoItem || (from & kVariant) || !wanted[from])
            continue;
        const std::uint32_t to = ids[t] & ~kVariant;
        if (to != kNoItem)
            target.SetSelected(static_cast<int>(to), true);
    }
}

} // namespace lumo
