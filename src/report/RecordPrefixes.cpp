/*
 * Fingerprints every prefix of the records that ends where the day changes, so that later checks
 * can tell whether a day's records, and everything before them, are still the same. The records
 * are split into fixed-size chunks that workers hash independently, each keeping its running state
 * at every day change inside it and at its end. The last chunk to finish chains the chunks' end
 * states in chunk order into each chunk's "before" state. Through then joins a chunk's before
 * state, the record count and the run-end state into one fingerprint, so Hash must have returned
 * before Through is used.
 */
#include "report/RecordPrefixes.h"

#include <algorithm>
#include <chrono>

namespace lumo {

int DayKey(const TLog& record)
{
    return std::chrono::floor<std::chrono::days>(record.AccessTime()).time_since_epoch().count();
}

TRecordPrefixes::TRecordPrefixes(TRecordView records, int chunkRecords)
    : m_records(records)
    , m_chunkRecords(std::max(1, chunkRecords))
    , m_chunks((static_cast<size_t>(records.Count()) + static_cast<size_t>(m_chunkRecords) - 1)
               / static_cast<size_t>(m_chunkRecords))
{
}

void TRecordPrefixes::HashChunk(size_t chunk)
{
    TChunk& out = m_chunks[chunk];
    const int start = static_cast<int>(chunk) * m_chunkRecords;
    const int end = std::min(m_records.Count(), start + m_chunkRecords);
    TFingerprint f;
    int day = DayKey(m_records.Get(start));
    for (int i = start; i < end; ++i) {
        f.Add(m_records.Get(i));
        // The last record counts as followed by a new day, so it always ends a run. A chunk's end
        // is not a run end unless the day changes there.
        const int nextDay = i + 1 < m_records.Count() ? DayKey(m_records.Get(i + 1)) : day + 1;
        if (nextDay != day)
            out.runEnds.emplace_back(i, f.State());
        day = nextDay;
    }
    out.end = f.State();
}

void TRecordPrefixes::Hash()
{
    // The atomic increment hands each chunk index to exactly one worker.
    for (size_t chunk = m_next++; chunk < m_chunks.size(); chunk = m_next++) {
        std::exception_ptr failure;
        try {
            HashChunk(chunk);
        } catch (...) {
            failure = std::current_exception();
        }
        const std::lock_guard lock(m_mutex);
        if (failure && !m_failure)
            m_failure = failure;
        // Failed chunks are counted as done too, so the wait below ends even after a failure.
        if (++m_done == m_chunks.size()) {
            // The last chunk done: each chunk's fingerprint of the chunks before it.
            TFingerprint before;
            // Chaining in chunk order rather than finishing order keeps the results the same for
            // any number of workers.
            for (auto& c : m_chunks) {
                c.before = before.State();
                before.Add(c.end[0]);
                before.Add(c.end[1]);
            }
            m_allDone.notify_all();
        }
    }
    std::unique_lock lock(m_mutex);
    m_allDone.wait(lock, [&] { return m_done == m_chunks.size(); });
    if (m_failure)
        std::rethrow_exception(m_failure);
}

std::optional<TFingerprint> TRecordPrefixes::Through(int index) const
{
    if (index < 0 || index >= m_records.Count())
        return std::nullopt;
    const TChunk& chunk = m_chunks[static_cast<size_t>(index / m_chunkRecords)];
    // runEnds is sorted by index because HashChunk appends in rising order, which binary search
    // needs.
    const auto runEnd = std::lower_bound(chunk.runEnds.begin(), chunk.runEnds.end(), index,
                                         [](const std::pair<int, TState>& e, int i) { return e.first < i; });
    if (runEnd == chunk.runEnds.end() || runEnd->first != index)
        return std::nullopt;
    TFingerprint f = TFingerprint::Resume(chunk.before);
    // Mixes in the record count, index + 1, alongside the chunk's before state and the run's
    // state.
    f.Add(static_cast<std::uint64_t>(index) + 1);
    f.Add(runEnd->second[0]);
    f.Add(runEnd->second[1]);
    return f;
}

} // namespace lumo
