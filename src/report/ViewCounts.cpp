/*
 * Works out, for each record, how many records up to and including it share its user ID, numbering
 * the IDs with TTextNumbers and keeping one tally per ID in m_seen. Restore takes back the counts
 * and tallies of the first records from a snapshot, so Count goes on after them; Restore must
 * therefore come before Count. Snapshot writes the tallies noted before record keep, in the layout
 * Restore reads.
 */
#include "report/ViewCounts.h"

#include "report/SnapshotBytes.h"

namespace lumo {

namespace {

/**
 * How many records ahead the count asks for their user IDs: the text of the records lies
 * apart from the records, and waiting for it is most of the pass.
 */
constexpr int kReadAhead = 16;

} // namespace

bool TViewCounts::Restore(std::string_view snapshot, int records)
{
    TSnapshotReader in(snapshot);
    std::uint64_t count = 0;
    // The count is checked against the bytes left at four bytes per record, so a damaged count
    // cannot allocate more than the snapshot holds.
    if (records < 0 || !in.GetCount(count, sizeof(std::uint32_t)) || count != static_cast<std::uint64_t>(records))
        return false;
    std::vector<int> views(static_cast<size_t>(count));
    for (size_t i = 0; i < views.size(); ++i) {
        std::uint32_t value = 0;
        // A record counts itself, and it can share its ID with at most all earlier records: the
        // third record (i = 2) has 1 to 3.
        if (!in.Get(value) || value < 1 || value > i + 1)
            return false;
        views[i] = static_cast<int>(value);
    }
    std::uint64_t userCount = 0;
    if (!in.GetCount(userCount, sizeof(std::uint64_t) + sizeof(std::uint32_t)))
        return false;
    TTextNumbers users;
    std::vector<int> seen;
    seen.reserve(static_cast<size_t>(userCount));
    std::uint64_t total = 0;
    for (std::uint64_t u = 0; u < userCount; ++u) {
        std::string_view user;
        std::uint32_t seenOf = 0;
        // A user ID met twice in the snapshot fails here, because Number reports it as not new.
        if (!in.GetText(user) || !in.Get(seenOf) || seenOf < 1 || !users.Number(user).second)
            return false;
        seen.push_back(static_cast<int>(seenOf));
        total += seenOf;
    }
    // Every record counts once, for its user ID.
    if (!in.AtEnd() || total != count)
        return false;
    // The members change only once every check has passed, so a failure leaves the counts as new.
    m_views = std::move(views);
    m_users = std::move(users);
    m_seen = std::move(seen);
    m_restored = records;
    return true;
}

void TViewCounts::Count(const TRecordView& records, int keep)
{
    const int count = records.Count();
    m_views.resize(static_cast<size_t>(count));
    for (int i = m_restored; i < count; ++i) {
        if (i == keep) {
            m_noted = keep;
            m_seenNoted = m_seen;
        }
        if (i + kReadAhead < count)
            __builtin_prefetch(records.Get(i + kReadAhead).UserID().data());
        const auto [number, added] = m_users.Number(records.Get(i).UserID());
        if (added)
            m_seen.push_back(0);
        // The third record seen with an ID gets 3.
        m_views[static_cast<size_t>(i)] = ++m_seen[number];
    }
    // The loop never reaches i == count, so noting before a keep one past the last record happens
    // here.
    if (keep == count && keep >= m_restored) {
        m_noted = keep;
        m_seenNoted = m_seen;
    }
}

std::string TViewCounts::Snapshot() const
{
    if (m_noted < 0)
        return {};
    std::string out;
    out.reserve(16 + static_cast<size_t>(m_noted) * 4 + m_seenNoted.size() * 24);
    TSnapshotWriter put(out);
    put.Put<std::uint64_t>(static_cast<std::uint64_t>(m_noted));
    for (int i = 0; i < m_noted; ++i)
        put.Put<std::uint32_t>(static_cast<std::uint32_t>(m_views[static_cast<size_t>(i)]));
    put.Put<std::uint64_t>(m_seenNoted.size());
    // Numbers go in order of first coming, so ids 0 to m_seenNoted.size() - 1 are exactly the IDs
    // met before keep.
    for (std::uint32_t u = 0; u < m_seenNoted.size(); ++u) {
        put.PutText(m_users.Text(u));
        put.Put<std::uint32_t>(static_cast<std::uint32_t>(m_seenNoted[u]));
    }
    return out;
}

} // namespace lumo
