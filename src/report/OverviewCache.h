#pragma once

#include "report/CrawlerList.h"
#include "report/Fingerprint.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace lumo {

/**
 * The overview's counts and the view counts over the first records of the last report,
 * kept in the application folder's "ReportOverview.bin", so that the next report of the
 * same records and more (the continuous log a day longer) counts only the records that
 * follow. With the counts: how many records they cover, the fingerprint of those records
 * in their order, and the fingerprint of the crawler list they were counted with. The
 * file is only a shortcut: a missing, damaged or foreign one costs the time of counting
 * everything again, never a wrong figure.
 */
class TOverviewCache
{
public:
    static constexpr const char* kFileName = "ReportOverview.bin";
    /** A larger file is not read; nor is a file whose head does not tell its size. */
    static constexpr std::uint64_t kMaxBytes = std::uint64_t {1} << 30;

    /** Reads the file at path; anything but a whole cache of ours reads as empty. */
    explicit TOverviewCache(const std::string& path);

    bool Empty() const { return m_snapshot.empty(); }
    /** How many records the counts cover: the first of a report's records. */
    std::uint64_t Records() const { return m_records; }
    /** The fingerprint of those records (each fed with TFingerprint::Add(record)), in order. */
    const TFingerprint& RecordsFingerprint() const { return m_recordsFingerprint; }
    const std::string& CrawlersFingerprint() const { return m_crawlers; }
    /** The counts, for TOverview::Restore. */
    std::string_view Snapshot() const { return m_snapshot; }
    /** The view counts of the same records, for TViewCounts::Restore. */
    std::string_view Views() const { return m_views; }

    /** Writes a cache to path, beside and renamed (no sync: it can always be made again). */
    static void Save(const std::string& path, const std::string& crawlersFingerprint, std::uint64_t records,
                     const TFingerprint& recordsFingerprint, std::string_view snapshot, std::string_view views);

    /**
     * The fingerprint of what the counts depend on besides the records, as a cache holds
     * it: the crawler list and the program's version.
     */
    static std::string FingerprintOf(const TCrawlerList& crawlers);

private:
    std::uint64_t m_records = 0;
    TFingerprint m_recordsFingerprint;
    std::string m_crawlers;
    std::string m_snapshot;
    std::string m_views;
};

} // namespace lumo
