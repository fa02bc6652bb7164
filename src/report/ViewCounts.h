#pragma once

#include "report/RecordView.h"
#include "report/TextNumbers.h"

#include <string>
#include <string_view>
#include <vector>

namespace lumo {

/**
 * The view count of each record of a report: how many records up to it share its user ID.
 * Counted from the first record, or on from the counts of the first records taken back
 * from a snapshot (Restore). On the way the counts before one record are noted, for the
 * next report to take back (Snapshot).
 */
class TViewCounts
{
public:
    /**
     * Takes back the counts of the first records of a report from snapshot, which must be
     * of that many records. False, leaving the counts as new, when the bytes are not a
     * whole snapshot of as many records.
     */
    bool Restore(std::string_view snapshot, int records);
    /** How many records the counts taken back cover: Count goes on after them. */
    int Restored() const { return m_restored; }

    /**
     * Counts the records of records after those taken back (all, if none were) and notes
     * the counts before record keep on the way, unless keep lies among those taken back.
     */
    void Count(const TRecordView& records, int keep);
    /** For each record counted, its view count. */
    std::vector<int>& Views() { return m_views; }

    /** The counts of the records before keep, as Restore takes them back; "" when they were not noted. */
    std::string Snapshot() const;

private:
    std::vector<int> m_views;
    TTextNumbers m_users;
    std::vector<int> m_seen; // records so far, per user ID
    int m_restored = 0;
    int m_noted = -1; // the records before which the counts were noted
    std::vector<int> m_seenNoted; // m_seen then
};

} // namespace lumo
