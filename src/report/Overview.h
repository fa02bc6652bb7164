#pragma once
// The overview page html/index.html: the traffic of a report's records at a glance.
//
// TOverview is fed every record of a report once, in any order, and keeps only counts per
// distinct value (views per day, per page, per browser text, ...) and views into the
// records' own texts: the records must outlive it. Figures() turns the counts into the
// figures the page shows; WriteOverviewPage writes them into the page template.

#include "records/TLog.h"
#include "report/CrawlerList.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lumo {

/** A value with its views and, where counted, its visitors (distinct user IDs). */
struct TCountedValue
{
    std::string name;
    long long views = 0;
    long long visitors = 0;
    /** For a crawler: the pattern of the crawler list that its browser text matched. */
    std::string pattern;
};

/** The most viewed values of a kind, and how many distinct values there were. */
struct TRanking
{
    std::vector<TCountedValue> top;
    long long distinct = 0;
};

struct TDayFigures
{
    std::chrono::sys_days day;
    long long views = 0; // visitors' views
    long long visitors = 0;
    long long crawlerViews = 0;
};

struct TMonthFigures
{
    std::chrono::year_month month;
    long long views = 0;
    long long visitors = 0;
    int days = 0; // days with at least one record
};

/**
 * What the overview shows. Crawlers' views are counted apart: every figure but those of
 * the crawlers counts the visitors' views only.
 */
struct TOverviewFigures
{
    long long records = 0;
    long long views = 0;
    long long visitors = 0; // distinct user IDs
    long long addresses = 0; // distinct IP addresses
    long long crawlerViews = 0;
    long long withoutReferrer = 0;
    long long withoutHostName = 0; // no host name, or only the address as host name
    bool crawlerListMissing = false;
    /** Days with records, oldest first. */
    std::vector<TDayFigures> days;
    /** Months with records, oldest first. */
    std::vector<TMonthFigures> months;
    TRanking pages; // with visitors
    TRanking referrers; // not of the site's own hosts
    TRanking hostDomains;
    TRanking browsers;
    TRanking systems;
    TRanking screens;
    TRanking crawlers; // by browser text
};

/** The number of values a ranking of the overview shows. */
inline constexpr size_t kOverviewTop = 20;

/**
 * The domain a host name counts for: its last two labels, or three when the second-last
 * label is a common second-level label of a country (example.ne.jp, example.co.uk),
 * lower-cased. "" for an empty host name or one that is an address.
 */
std::string HostDomain(std::string_view hostName);

/** The lower-cased host of an http or https address; "" for anything else. */
std::string AddressHost(std::string_view address);

/** The browser family of a browser text ("Chrome", "Firefox", ... or "その他"). */
std::string BrowserFamily(std::string_view browser);
/** The operating system family of a browser text ("Windows", "iOS", ... or "その他"). */
std::string SystemFamily(std::string_view browser);

class TOverview
{
public:
    explicit TOverview(TCrawlerList crawlers);
    ~TOverview();
    TOverview(const TOverview&) = delete;
    TOverview& operator=(const TOverview&) = delete;

    /** Counts one record; its texts must stay in place until Figures has run. */
    void Add(const TLog& record);
    TOverviewFigures Figures() const;
    /** How many records it has counted. */
    long long Records() const;

    /**
     * The counts so far as bytes that Restore takes back, for an overview of the same
     * crawler list: a report keeps them to count only the records that follow next time.
     * The bytes hold copies of the texts and depend on nothing else.
     */
    std::string Snapshot() const;
    /**
     * Replaces the counts of this overview, which must not have counted anything yet, by
     * those of a snapshot. False, leaving it as new, when the bytes are not a whole
     * snapshot, or not one of as many records as records tells (when it tells).
     */
    bool Restore(std::string_view snapshot, std::optional<long long> records = std::nullopt);

private:
    struct TState;
    std::unique_ptr<TState> m_state;
};

/** The page name of a day: 2005-1-5.html. */
std::string DayPageName(std::chrono::sys_days day);

/**
 * The overview's HTML lines (what goes where a day page's tables go). Links to the day
 * pages of the days in figures.
 */
std::vector<std::string> OverviewLines(const TOverviewFigures& figures);

/**
 * Writes <htmlDir>/index.html: pageTemplate up to its marker line, the overview, then the
 * rest of the template from the marker (marker is the marker line's index, the template's
 * size when it has none). Written as a day page is (WriteFileIfChanged); returns its path.
 */
std::string WriteOverviewPage(const TOverviewFigures& figures, const std::vector<std::string>& pageTemplate,
                              size_t marker, const std::string& htmlDir);

/** The overview's file name in html/. */
inline constexpr const char* kOverviewPageName = "index.html";

} // namespace lumo
