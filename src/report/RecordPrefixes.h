#pragma once

#include "report/Fingerprint.h"
#include "report/RecordView.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace lumo {

/** The day of a record's access time, as a number of days. */
int DayKey(const TLog& record);

/**
 * The fingerprints of a report's records from the first one up to each record after which
 * the day changes (the last of a run of one day's records, and the last of all): a day
 * page is made of the records up to its day's last record (its own records and their view
 * counts), and the overview's kept counts of the records before a day. One pass over the
 * records gives both.
 *
 * The records are hashed in chunks of a fixed number, by as many workers as call Hash at
 * the same time; the fingerprints do not depend on how many did.
 */
class TRecordPrefixes
{
public:
    /** Records hashed by one worker at a time: part of what the fingerprints are. */
    static constexpr int kChunkRecords = 1 << 16;

    explicit TRecordPrefixes(TRecordView records, int chunkRecords = kChunkRecords);

    /**
     * Hashes chunks that no worker has taken yet until none is left, then waits until the
     * other workers are done with theirs. Throws what hashing any chunk threw.
     */
    void Hash();

    /**
     * The fingerprint of the records up to and with index, when the day changes after it
     * or it is the last record; nothing for any other index (after Hash).
     */
    std::optional<TFingerprint> Through(int index) const;

private:
    using TState = std::array<std::uint64_t, 2>;
    /** A chunk's fingerprint at the end of each of its runs, and at its end. */
    struct TChunk
    {
        std::vector<std::pair<int, TState>> runEnds;
        TState end {};
        TState before {}; // the fingerprint of the chunks before it
    };
    void HashChunk(size_t chunk);

    TRecordView m_records;
    int m_chunkRecords;
    std::vector<TChunk> m_chunks;
    std::atomic<size_t> m_next {0};
    std::mutex m_mutex;
    std::condition_variable m_allDone;
    size_t m_done = 0;
    std::exception_ptr m_failure;
};

} // namespace lumo
