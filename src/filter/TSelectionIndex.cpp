#include "filter/TSelectionIndex.h"

#include "filter/Collation.h"
#include "records/Workers.h"

#include <algorithm>
#include <atomic>
#include <string_view>

namespace lumo {

void TSelectionIndex::Clear()
{
    m_itemCounts = {};
    m_records.clear();
    m_records.shrink_to_fit();
}

namespace {

/**
 * The groups of one field's values (SameListText), found through an open-addressing table
 * of hash and group number. The groups' first spellings are copied one after another, so
 * that a lookup touches one slot and, on a hash match, bytes close to the other spellings
 * rather than a record anywhere in memory.
 *
 * A lookup waits for memory three times in a row: the slot, where the group's spelling
 * starts, the spelling. The Prefetch steps ask for each of these ahead, so that lookups of
 * a batch of values wait for memory all at once instead of one after another.
 */
class TGroupTable
{
public:
    static std::uint32_t Hash(std::string_view value) { return static_cast<std::uint32_t>(HashListText(value)); }

    /** The group of value, a new one when it has none yet; exact tells whether value is its first spelling. */
    std::uint32_t GroupOf(std::string_view value, std::uint32_t hash, bool& exact)
    {
        if ((m_starts.size() + 1) * 2 > m_slots.size())
            Grow();
        for (size_t at = hash & m_mask;; at = (at + 1) & m_mask) {
            const std::uint64_t slot = m_slots[at];
            if (slot == 0) {
                const auto group = static_cast<std::uint32_t>(m_starts.size());
                m_starts.push_back(m_text.size());
                m_text.append(value);
                m_slots[at] = (static_cast<std::uint64_t>(hash) << 32) | (group + 1);
                exact = true;
                return group;
            }
            if (static_cast<std::uint32_t>(slot >> 32) == hash) {
                const auto group = static_cast<std::uint32_t>(slot) - 1;
                const std::string_view first = Spelling(group);
                exact = first == value;
                if (exact || SameListText(first, value))
                    return group;
            }
        }
    }

    /** Step 1 of 3 ahead of GroupOf(value, hash): the slot. */
    void PrefetchSlot(std::uint32_t hash) const
    {
        if (!m_slots.empty())
            __builtin_prefetch(&m_slots[hash & m_mask]);
    }
    /** Step 2 of 3, once the slot has come: where the spelling of its group starts. */
    void PrefetchStart(std::uint32_t hash) const
    {
        if (const std::uint32_t group = GroupInSlot(hash); group != kNone)
            __builtin_prefetch(&m_starts[group]);
    }
    /** Step 3 of 3, once that has come: the spelling. */
    void PrefetchSpelling(std::uint32_t hash) const
    {
        if (const std::uint32_t group = GroupInSlot(hash); group != kNone)
            __builtin_prefetch(m_text.data() + m_starts[group]);
    }

    std::uint32_t Count() const { return static_cast<std::uint32_t>(m_starts.size()); }
    std::string_view Spelling(std::uint32_t group) const
    {
        const size_t start = m_starts[group];
        const size_t end = group + 1 < m_starts.size() ? m_starts[group + 1] : m_text.size();
        return std::string_view(m_text).substr(start, end - start);
    }

private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    /** The group in the first slot that hash looks at, when that slot holds the same hash. */
    std::uint32_t GroupInSlot(std::uint32_t hash) const
    {
        if (m_slots.empty())
            return kNone;
        const std::uint64_t slot = m_slots[hash & m_mask];
        if (slot == 0 || static_cast<std::uint32_t>(slot >> 32) != hash)
            return kNone;
        return static_cast<std::uint32_t>(slot) - 1;
    }

    void Grow()
    {
        std::vector<std::uint64_t> old = std::move(m_slots);
        m_slots.assign(std::max<size_t>(1024, old.size() * 2), 0);
        m_mask = m_slots.size() - 1;
        for (const std::uint64_t slot : old) {
            if (slot == 0)
                continue;
            size_t at = (slot >> 32) & m_mask;
            while (m_slots[at] != 0)
                at = (at + 1) & m_mask;
            m_slots[at] = slot;
        }
    }

    std::vector<std::uint64_t> m_slots; // hash << 32 | group + 1; 0 is empty
    size_t m_mask = 0;
    std::string m_text; // the first spellings, one after another
    std::vector<size_t> m_starts; // group -> where its spelling starts in m_text
};

} // namespace

TSelectionIndex::TListItems TSelectionIndex::Build(const TLogs& logs)
{
    Clear();
    m_records.assign(static_cast<size_t>(logs.Count()), {});
    TListItems items;
    // The fields are independent: the workers take one at a time, and each writes only its
    // own field's numbers of the records.
    std::atomic<size_t> nextField {0};
    const auto errors = RunWorkers(WorkerCount(), [&](unsigned) {
        for (size_t f = nextField++; f < kRecordFieldCount; f = nextField++)
            BuildField(logs, static_cast<TRecordField>(f), items[f]);
    });
    for (const auto& error : errors) {
        if (error) {
            Clear();
            std::rethrow_exception(error);
        }
    }
    return items;
}

void TSelectionIndex::BuildField(const TLogs& logs, TRecordField field, std::vector<std::string>& items)
{
    const auto f = static_cast<size_t>(field);
    TGroupTable groups;
    // Batches of values: each batch's memory is asked for ahead in steps (the records' text
    // a batch before, then the table's parts), and the lookups come last.
    constexpr size_t kBatch = 16;
    std::array<std::string_view, kBatch> values;
    std::array<std::uint32_t, kBatch> hashes {};
    // The records themselves lie in blocks of a few each, so they are asked for two batches
    // ahead, their text one batch ahead.
    auto ids = m_records.begin();
    auto next = logs.begin();
    const auto end = logs.end();
    auto recordAhead = next;
    auto textAhead = next;
    const auto prefetchAhead = [&](size_t records, size_t texts) {
        for (size_t k = 0; k < records && recordAhead != end; ++k, ++recordAhead)
            __builtin_prefetch(&*recordAhead);
        for (size_t k = 0; k < texts && textAhead != end; ++k, ++textAhead)
            __builtin_prefetch(FieldOf(*textAhead, field).data());
    };
    prefetchAhead(2 * kBatch, kBatch);
    while (next != end) {
        prefetchAhead(kBatch, kBatch);
        size_t count = 0;
        for (; count < kBatch && next != end; ++count, ++next) {
            values[count] = FieldOf(*next, field);
            hashes[count] = TGroupTable::Hash(values[count]);
            groups.PrefetchSlot(hashes[count]);
        }
        for (size_t k = 0; k < count; ++k)
            groups.PrefetchStart(hashes[k]);
        for (size_t k = 0; k < count; ++k)
            groups.PrefetchSpelling(hashes[k]);
        for (size_t k = 0; k < count; ++k) {
            bool exact = true;
            const std::uint32_t group = groups.GroupOf(values[k], hashes[k], exact);
            (*ids++)[f] = group | (exact ? 0u : kVariant);
        }
    }

    std::vector<std::uint32_t> order;
    order.reserve(groups.Count());
    for (std::uint32_t group = 0; group < groups.Count(); ++group) {
        if (field == TRecordField::HostName && groups.Spelling(group).empty())
            continue;
        order.push_back(group);
    }
    if (field == TRecordField::UserID || field == TRecordField::AnalysisPage) {
        std::sort(order.begin(), order.end(), [&groups](std::uint32_t a, std::uint32_t b) {
            return CompareListText(groups.Spelling(a), groups.Spelling(b)) < 0;
        });
    }
    std::vector<std::uint32_t> itemOfGroup(groups.Count(), kNoItem);
    items.reserve(order.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) {
        itemOfGroup[order[i]] = i;
        items.emplace_back(groups.Spelling(order[i]));
    }
    m_itemCounts[f] = static_cast<int>(order.size());
    for (auto& record : m_records)
        record[f] = itemOfGroup[record[f] & ~kVariant] | (record[f] & kVariant);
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
