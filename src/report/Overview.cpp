#include "report/Overview.h"

#include "records/FileUtil.h"
#include "records/SjisString.h"
#include "report/HtmlText.h"
#include "report/SnapshotBytes.h"
#include "report/TextNumbers.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <type_traits>
#include <unordered_map>

namespace lumo {

namespace {

// Scrambles the bits of x so that keys differing in only a few bits land in spread-out slots. Both
// hash tables below use the low bits of the result as the slot.
std::uint64_t MixNumber(std::uint64_t x)
{
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

/**
 * A set of 64-bit keys below the largest value. Open addressing, at most three quarters
 * full: the sets of pairs are the largest part of an overview, and a probe past a taken
 * slot mostly stays in the same cache line.
 */
class TKeySet
{
public:
    /** Adds key; true when it was new. */
    bool Insert(std::uint64_t key)
    {
        // The table grows before it would pass three quarters full. An empty table first grows to
        // 64 slots; there the 48th key still fits and the 49th doubles the table to 128.
        if ((m_size + 1) * 4 > m_slots.size() * 3)
            Grow();
        // Keys are stored as key + 1 so that 0 can mark a free slot, which is why a key must be
        // below the largest 64-bit value.
        if (Place(m_slots, key + 1)) {
            ++m_size;
            return true;
        }
        return false;
    }
    size_t Size() const { return m_size; }
    /** Makes room for count keys at once, so that adding them never grows the table. */
    void Reserve(size_t count)
    {
        // Picks the smallest power of two from 64 up that keeps count at or below three quarters.
        // For example, 100 keys need 256 slots, because 128 slots hold only 96.
        size_t slots = 64;
        while (count * 4 > slots * 3)
            slots *= 2;
        // The table never shrinks. Keys already present are placed again because a key's slot
        // depends on the table size.
        if (slots > m_slots.size()) {
            std::vector<std::uint64_t> grown(slots);
            for (const std::uint64_t stored : m_slots) {
                if (stored)
                    Place(grown, stored);
            }
            m_slots.swap(grown);
        }
    }
    // Keys are visited in slot order, which depends on the hashes and the table size, not on the
    // order of insertion.
    template <typename F> void ForEach(F&& f) const
    {
        for (const std::uint64_t stored : m_slots) {
            if (stored)
                f(stored - 1);
        }
    }

private:
    static bool Place(std::vector<std::uint64_t>& slots, std::uint64_t stored)
    {
        // The mask works because the size is always a power of two. A collision moves on to the
        // next slot, wrapping at the end, and the load limit ensures a free slot ends the search.
        size_t slot = MixNumber(stored) & (slots.size() - 1);
        while (slots[slot]) {
            if (slots[slot] == stored)
                return false;
            slot = (slot + 1) & (slots.size() - 1);
        }
        slots[slot] = stored;
        return true;
    }
    void Grow()
    {
        std::vector<std::uint64_t> slots(std::max<size_t>(64, m_slots.size() * 2));
        for (const std::uint64_t stored : m_slots) {
            if (stored)
                Place(slots, stored);
        }
        m_slots.swap(slots);
    }

    std::vector<std::uint64_t> m_slots; // key + 1; 0 is a free slot
    size_t m_size = 0;
};

/** Numbers the distinct 64-bit keys it is given, as TTextNumbers does texts. */
class TKeyNumbers
{
public:
    // Returns the key's number and whether that number was just assigned. Numbers are dense from 0
    // in first-seen order, so they can index plain vectors.
    std::pair<std::uint32_t, bool> Number(std::uint64_t key)
    {
        // This table is kept at most half full; each slot holds number + 1, with 0 meaning free.
        if ((m_keys.size() + 1) * 2 > m_slots.size())
            Grow();
        size_t slot = MixNumber(key) & (m_slots.size() - 1);
        while (const std::uint32_t stored = m_slots[slot]) {
            if (m_keys[stored - 1] == key)
                return {stored - 1, false};
            slot = (slot + 1) & (m_slots.size() - 1);
        }
        const auto id = static_cast<std::uint32_t>(m_keys.size());
        m_slots[slot] = id + 1;
        m_keys.push_back(key);
        return {id, true};
    }
    size_t Size() const { return m_keys.size(); }
    std::uint64_t Key(std::uint32_t id) const { return m_keys[id]; }

private:
    // Rebuilds from m_keys rather than from the old slots. No equality checks are needed because
    // every key in m_keys is distinct.
    void Grow()
    {
        std::vector<std::uint32_t> slots(std::max<size_t>(64, m_slots.size() * 2));
        for (std::uint32_t id = 0; id < m_keys.size(); ++id) {
            size_t slot = MixNumber(m_keys[id]) & (slots.size() - 1);
            while (slots[slot])
                slot = (slot + 1) & (slots.size() - 1);
            slots[slot] = id + 1;
        }
        m_slots.swap(slots);
    }

    std::vector<std::uint32_t> m_slots;
    std::vector<std::uint64_t> m_keys;
};

/**
 * An address in its plain form (four numbers up to 255, no leading zeros) as a number;
 * false for any other text.
 */
bool PlainAddress(std::string_view text, std::uint32_t& value)
{
    value = 0;
    int groups = 0;
    size_t i = 0;
    while (groups < 4) {
        const size_t start = i;
        unsigned group = 0;
        // Up to four digits are read so that a group of four or more digits is seen and refused
        // rather than split.
        while (i < text.size() && i - start < 4 && text[i] >= '0' && text[i] <= '9')
            group = group * 10 + static_cast<unsigned>(text[i++] - '0');
        const size_t digits = i - start;
        // A group is refused when it is empty, longer than three digits, over 255 or zero-led; so
        // "01" fails while "0" passes.
        if (digits == 0 || digits > 3 || group > 255 || (digits > 1 && text[start] == '0'))
            return false;
        value = value << 8 | group;
        if (++groups < 4) {
            if (i >= text.size() || text[i] != '.')
                return false;
            ++i;
        }
    }
    return i == text.size();
}

/**
 * The days on which a user ID was seen. A log runs in time order, so a new day is nearly
 * always beyond the days seen so far and the list is searched only for the rare record out
 * of order.
 */
struct TUserDays
{
    std::int32_t previous = -1, low = 0, high = 0;
    std::vector<std::int32_t> days;

    /** Adds day; true when it was new. */
    bool Add(std::int32_t day)
    {
        // A repeat of the last day added is the common case, and it needs no search.
        if (day == previous)
            return false;
        previous = day;
        // A day outside low..high cannot be in the list yet. It is appended without a search and
        // the range is widened.
        if (days.empty() || day > high || day < low) {
            low = days.empty() ? day : std::min(low, day);
            high = days.empty() ? day : std::max(high, day);
            days.push_back(day);
            return true;
        }
        // Only a day inside the range seen so far costs a linear search of the list.
        if (std::find(days.begin(), days.end(), day) != days.end())
            return false;
        days.push_back(day);
        return true;
    }
};

/** A counter per number, growing as numbers come. */
template <typename T> T& At(std::vector<T>& counts, std::uint32_t id)
{
    // Grows counts with value-initialised elements up to id, so a value that has just been
    // numbered starts from zero.
    if (id >= counts.size())
        counts.resize(id + 1);
    return counts[id];
}

std::uint32_t ScreenNumber(std::string_view digits)
{
    // Empty text or text longer than nine characters gives 0xFFFFFFFF, which Figures shows as "?".
    // Nine digits keep the value below 2^32.
    if (digits.empty() || digits.size() > 9)
        return 0xFFFFFFFFU;
    std::uint32_t value = 0;
    for (const char c : digits)
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    return value;
}

// Marks a page that has no last user yet. User numbers start at 0, so 0 could not serve as this
// mark.
constexpr std::uint32_t kNoUser = 0xFFFFFFFFU;

bool Contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

/** Sorts by views (most first), then by name, and keeps the first kOverviewTop. */
TRanking Rank(std::vector<TCountedValue> values)
{
    TRanking out;
    // distinct counts every value before the list is cut to kOverviewTop. Ties in views are
    // ordered by name, so equal inputs always give the same list.
    out.distinct = static_cast<long long>(values.size());
    const size_t keep = std::min(values.size(), kOverviewTop);
    std::partial_sort(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(keep), values.end(),
                      [](const TCountedValue& a, const TCountedValue& b) {
                          return a.views != b.views ? a.views > b.views : a.name < b.name;
                      });
    values.resize(keep);
    out.top = std::move(values);
    return out;
}

TRanking RankCounts(const std::map<std::string, long long>& counts)
{
    std::vector<TCountedValue> values;
    values.reserve(counts.size());
    for (const auto& [name, views] : counts)
        values.push_back({name, views, 0, {}});
    return Rank(std::move(values));
}

} // namespace

/** The counts of one report; the numbers of the text tables index the vectors beside them. */
struct TOverview::TState
{
    explicit TState(TCrawlerList list)
        : crawlers(std::move(list))
    {
    }

    TCrawlerList crawlers;
    long long records = 0;

    TTextNumbers browsers;
    std::vector<long long> browserViews;
    std::vector<std::string_view> browserPattern; // "" for a visitor's browser
    std::vector<std::uint8_t> browserIsCrawler;

    TTextNumbers users;
    std::vector<TUserDays> userDays;

    TKeySet plainAddresses; // most addresses, as numbers
    TTextNumbers otherAddresses; // the rest, as texts

    TTextNumbers pages;
    std::vector<long long> pageViews;
    std::vector<long long> pageVisitors;
    std::vector<std::uint32_t> pageLastUser;
    TKeySet pageUsers;

    TTextNumbers referrers;
    std::vector<long long> referrerViews;

    TTextNumbers hosts;
    std::vector<long long> hostViews;

    TKeyNumbers screens; // width << 32 | height
    std::vector<long long> screenViews;

    std::unordered_map<std::int32_t, TDayFigures> days;
    std::int32_t lastDayKey = 0;
    TDayFigures* lastDay = nullptr;

    // Remembers the last day looked up, because records mostly come in time order and most calls
    // then skip the hash lookup. The pointer stays valid because unordered_map does not move its
    // elements when it inserts or rehashes.
    TDayFigures& Day(std::int32_t key)
    {
        if (lastDay && key == lastDayKey)
            return *lastDay;
        auto [it, added] = days.try_emplace(key);
        if (added)
            it->second.day = std::chrono::sys_days(std::chrono::days(key));
        lastDayKey = key;
        lastDay = &it->second;
        return *lastDay;
    }
};

TOverview::TOverview(TCrawlerList crawlers)
    : m_state(std::make_unique<TState>(std::move(crawlers)))
{
}

TOverview::~TOverview() = default;

void TOverview::Add(const TLog& record)
{
    TState& s = *m_state;
    ++s.records;
    // The key is the access time floored to whole days, so a time before midnight belongs to the
    // earlier day, even before the epoch.
    const auto dayKey = static_cast<std::int32_t>(
        std::chrono::floor<std::chrono::days>(record.AccessTime()).time_since_epoch().count());
    TDayFigures& day = s.Day(dayKey);

    const auto [browser, newBrowser] = s.browsers.Number(record.Browser());
    // The crawler match is made once per distinct browser text and kept under that text's number.
    if (newBrowser) {
        const std::string_view pattern = s.crawlers.Match(record.Browser());
        At(s.browserPattern, browser) = pattern;
        At(s.browserIsCrawler, browser) = pattern.empty() ? 0 : 1;
    }
    ++At(s.browserViews, browser);
    // A crawler's record stops here. It counts only toward its browser and the day's crawler
    // views, not toward users, addresses, pages, referrers, hosts or screens.
    if (s.browserIsCrawler[browser]) {
        ++day.crawlerViews;
        return;
    }
    ++day.views;

    const std::uint32_t user = s.users.Number(record.UserID()).first;
    // A day's visitor is a user seen on that day for the first time, so a user seen on three days
    // counts once on each of them.
    if (At(s.userDays, user).Add(dayKey))
        ++day.visitors;

    // Addresses that parse to a number go into the compact key set and the rest are kept as texts.
    // Only the number of distinct addresses is used later.
    if (std::uint32_t address; PlainAddress(record.IP(), address))
        s.plainAddresses.Insert(address);
    else
        s.otherAddresses.Number(record.IP());

    const auto [page, newPage] = s.pages.Number(record.AnalysisPage());
    if (newPage)
        At(s.pageLastUser, page) = kNoUser;
    ++At(s.pageViews, page);
    // Consecutive records of one user on one page skip the set lookup. Otherwise the pair page <<
    // 32 | user is added, and a pair not seen before raises the page's visitor count.
    if (s.pageLastUser[page] != user) {
        s.pageLastUser[page] = user;
        if (s.pageUsers.Insert((static_cast<std::uint64_t>(page) << 32) | user))
            ++At(s.pageVisitors, page);
    }

    ++At(s.referrerViews, s.referrers.Number(record.Referer()).first);
    ++At(s.hostViews, s.hosts.Number(record.HostName()).first);
    // Width and height each become a 32-bit number, 0xFFFFFFFF when unreadable, and are packed
    // into one key.
    ++At(s.screenViews,
         s.screens
             .Number((static_cast<std::uint64_t>(ScreenNumber(record.ScreenWidth())) << 32)
                     | ScreenNumber(record.ScreenHeight()))
             .first);
}

namespace {

const char* const kSnapshotMagic = "lumoView overview 1\n";

/**
 * More records than a snapshot may claim: far more than any log holds, and few enough
 * that the page's arithmetic on counts (sums over days, scales) cannot overflow.
 */
constexpr long long kMostRecords = 1LL << 36;

/** Whether key can be the day of an access time: its seconds are 0 to 2147483647 past the base. */
bool PossibleDay(std::int32_t key)
{
    using namespace std::chrono;
    // These are the first and last days that a non-negative 32-bit count of seconds can reach from
    // kTimeBase.
    const auto first = floor<days>(kTimeBase).time_since_epoch().count();
    const auto last
        = floor<days>(kTimeBase + seconds(std::numeric_limits<std::int32_t>::max())).time_since_epoch().count();
    return key >= first && key <= last;
}

} // namespace

std::string TOverview::Snapshot() const
{
    const TState& s = *m_state;
    // Every snapshot starts with this text, and Restore refuses bytes that do not.
    std::string out = kSnapshotMagic;
    // Room for it all at once: the texts and a few numbers for each value.
    size_t size = s.days.size() * 28 + (s.plainAddresses.Size() + s.pageUsers.Size()) * 8 + s.screens.Size() * 16;
    for (const TTextNumbers* texts : {&s.browsers, &s.users, &s.otherAddresses, &s.pages, &s.referrers, &s.hosts})
        size += texts->Bytes() + texts->Size() * 32;
    for (const TUserDays& user : s.userDays)
        size += user.days.size() * 4;
    out.reserve(out.size() + size);
    TSnapshotWriter w(out);
    // Restore reads the fields back in this exact order: the record count, days, browsers with
    // their views, and users with their days. Then come plain addresses, other addresses, pages
    // with views, visitors and last user, page-user pairs, referrers, hosts and screens.
    w.Put<std::int64_t>(s.records);
    w.Put<std::uint64_t>(s.days.size());
    // Days are written in hash-map order. Restore needs no particular order, only that each key
    // appears once. Each day takes 28 bytes: a 4-byte key and three 8-byte counts.
    for (const auto& [key, day] : s.days) {
        w.Put<std::int32_t>(key);
        w.Put<std::int64_t>(day.views);
        w.Put<std::int64_t>(day.visitors);
        w.Put<std::int64_t>(day.crawlerViews);
    }
    w.PutTexts(s.browsers);
    for (std::uint32_t id = 0; id < s.browsers.Size(); ++id)
        w.Put<std::int64_t>(s.browserViews[id]);
    w.PutTexts(s.users);
    for (std::uint32_t id = 0; id < s.users.Size(); ++id) {
        const TUserDays& user = s.userDays[id];
        // previous, low and high are saved with the days, so that Add after Restore behaves as if
        // the counting had never stopped.
        w.Put<std::int32_t>(user.previous);
        w.Put<std::int32_t>(user.low);
        w.Put<std::int32_t>(user.high);
        w.Put<std::uint64_t>(user.days.size());
        for (const std::int32_t day : user.days)
            w.Put<std::int32_t>(day);
    }
    w.Put<std::uint64_t>(s.plainAddresses.Size());
    s.plainAddresses.ForEach([&](std::uint64_t key) { w.Put<std::uint64_t>(key); });
    w.PutTexts(s.otherAddresses);
    w.PutTexts(s.pages);
    for (std::uint32_t id = 0; id < s.pages.Size(); ++id) {
        w.Put<std::int64_t>(s.pageViews[id]);
        w.Put<std::int64_t>(s.pageVisitors[id]);
        // The last user is saved so that a restored overview keeps skipping repeated records the
        // same way as before.
        w.Put<std::uint32_t>(s.pageLastUser[id]);
    }
    w.Put<std::uint64_t>(s.pageUsers.Size());
    s.pageUsers.ForEach([&](std::uint64_t key) { w.Put<std::uint64_t>(key); });
    w.PutTexts(s.referrers);
    for (std::uint32_t id = 0; id < s.referrers.Size(); ++id)
        w.Put<std::int64_t>(s.referrerViews[id]);
    w.PutTexts(s.hosts);
    for (std::uint32_t id = 0; id < s.hosts.Size(); ++id)
        w.Put<std::int64_t>(s.hostViews[id]);
    w.Put<std::uint64_t>(s.screens.Size());
    for (std::uint32_t id = 0; id < s.screens.Size(); ++id) {
        w.Put<std::uint64_t>(s.screens.Key(id));
        w.Put<std::int64_t>(s.screenViews[id]);
    }
    return out;
}

bool TOverview::Restore(std::string_view snapshot, std::optional<long long> records)
{
    // A new state is built and swapped in only at the end, so any failed check leaves the current
    // counts untouched. The crawler list is carried over from the current state.
    auto restored = std::make_unique<TState>(m_state->crawlers);
    TState& s = *restored;
    const std::string_view magic = kSnapshotMagic;
    if (snapshot.substr(0, magic.size()) != magic)
        return false;
    TSnapshotReader r(snapshot.substr(magic.size()));
    std::uint64_t count = 0;
    // Every later count is bounded by the record count, which is itself bounded by kMostRecords.
    // When records is given, the snapshot must match it exactly.
    if (!r.Get(s.records) || s.records < 0 || s.records > kMostRecords || !r.GetCount(count, 28))
        return false;
    for (std::uint64_t i = 0; i < count; ++i) {
        std::int32_t key = 0;
        // Each day key must be a possible day and must appear only once.
        if (!r.Get(key) || !PossibleDay(key) || s.days.count(key))
            return false;
        TDayFigures& day = s.Day(key);
        if (!r.GetViews(day.views, s.records) || !r.GetViews(day.visitors, s.records)
            || !r.GetViews(day.crawlerViews, s.records))
            return false;
    }
    if (!r.GetTexts(s.browsers))
        return false;
    s.browserViews.resize(s.browsers.Size());
    for (std::uint32_t id = 0; id < s.browsers.Size(); ++id) {
        // Whether a browser is a crawler's is the crawler list's to tell.
        s.browserPattern.push_back(s.crawlers.Match(s.browsers.Text(id)));
        s.browserIsCrawler.push_back(s.browserPattern.back().empty() ? 0 : 1);
        if (!r.GetViews(s.browserViews[id], s.records))
            return false;
    }
    if (!r.GetTexts(s.users))
        return false;
    s.userDays.resize(s.users.Size());
    for (TUserDays& user : s.userDays) {
        if (!r.Get(user.previous) || !r.Get(user.low) || !r.Get(user.high) || !r.GetCount(count, 4))
            return false;
        // Four bytes per day, matching the 32-bit values the writer puts.
        user.days.resize(static_cast<size_t>(count));
        for (std::int32_t& day : user.days) {
            if (!r.Get(day) || !PossibleDay(day))
                return false;
        }
    }
    if (!r.GetCount(count, 8))
        return false;
    // Reserving first means the inserts that follow never regrow the table.
    s.plainAddresses.Reserve(static_cast<size_t>(count));
    for (std::uint64_t i = 0, key = 0; i < count; ++i) {
        // Keys must fit in 32 bits, as addresses do, and must be distinct. Insert returns false
        // for a repeat, which rejects the snapshot.
        if (!r.Get(key) || key > 0xFFFFFFFFU || !s.plainAddresses.Insert(key))
            return false;
    }
    if (!r.GetTexts(s.otherAddresses) || !r.GetTexts(s.pages))
        return false;
    const size_t pages = s.pages.Size(), users = s.users.Size();
    s.pageViews.resize(pages);
    s.pageVisitors.resize(pages);
    s.pageLastUser.resize(pages);
    for (size_t id = 0; id < pages; ++id) {
        if (!r.GetViews(s.pageViews[id], s.records) || !r.GetViews(s.pageVisitors[id], s.records)
            || !r.Get(s.pageLastUser[id]) || (s.pageLastUser[id] != kNoUser && s.pageLastUser[id] >= users))
            return false;
    }
    if (!r.GetCount(count, 8))
        return false;
    s.pageUsers.Reserve(static_cast<size_t>(count));
    for (std::uint64_t i = 0, key = 0; i < count; ++i) {
        // The high half must be a page number and the low half a user number, as Add builds them.
        // A repeated pair rejects the snapshot.
        if (!r.Get(key) || (key >> 32) >= pages || (key & 0xFFFFFFFFU) >= users || !s.pageUsers.Insert(key))
            return false;
    }
    // A table of texts, then the views of each.
    auto textsWithViews = [&](TTextNumbers& texts, std::vector<long long>& views) {
        if (!r.GetTexts(texts))
            return false;
        views.resize(texts.Size());
        for (long long& each : views) {
            if (!r.GetViews(each, s.records))
                return false;
        }
        return true;
    };
    if (!textsWithViews(s.referrers, s.referrerViews) || !textsWithViews(s.hosts, s.hostViews))
        return false;
    if (!r.GetCount(count, 16))
        return false;
    for (std::uint64_t i = 0, key = 0; i < count; ++i) {
        // A key seen before gets false as its second value, which rejects the snapshot. Numbers
        // are assigned in read order, which matches the writer's id order.
        if (!r.Get(key) || !s.screens.Number(key).second)
            return false;
        s.screenViews.emplace_back();
        if (!r.GetViews(s.screenViews.back(), s.records))
            return false;
    }
    // Bytes left over after the last field also reject the snapshot.
    if (!r.AtEnd() || (records && s.records != *records))
        return false;
    m_state = std::move(restored);
    return true;
}

long long TOverview::Records() const
{
    return m_state->records;
}

TOverviewFigures TOverview::Figures() const
{
    using namespace std::chrono;
    const TState& s = *m_state;
    TOverviewFigures out;
    out.records = s.records;
    // Overall visitors are the distinct user IDs among non-crawler records.
    out.visitors = static_cast<long long>(s.users.Size());
    out.addresses = static_cast<long long>(s.plainAddresses.Size() + s.otherAddresses.Size());
    out.crawlerListMissing = s.crawlers.Missing();

    for (const auto& [key, day] : s.days) {
        out.days.push_back(day);
        out.views += day.views;
        out.crawlerViews += day.crawlerViews;
    }
    // Days come out of a hash map, so they are sorted by date here.
    std::sort(out.days.begin(), out.days.end(), [](const auto& a, const auto& b) { return a.day < b.day; });

    std::map<year_month, TMonthFigures> months;
    for (const auto& day : out.days) {
        const year_month_day ymd(day.day);
        TMonthFigures& month = months[ymd.year() / ymd.month()];
        month.month = ymd.year() / ymd.month();
        month.views += day.views;
        // A month's days include days that had only crawler records, because Add creates the day
        // before it checks for crawlers.
        ++month.days;
    }
    // A month's visitors: the users with a day in it, from the days of each user.
    std::vector<year_month> userMonths;
    // Each user's days are mapped to months and deduplicated, so a user seen on five days of one
    // month adds one visitor to that month.
    for (const TUserDays& user : s.userDays) {
        userMonths.clear();
        for (const std::int32_t day : user.days) {
            const year_month_day ymd {sys_days(days(day))};
            userMonths.push_back(ymd.year() / ymd.month());
        }
        std::sort(userMonths.begin(), userMonths.end());
        userMonths.erase(std::unique(userMonths.begin(), userMonths.end()), userMonths.end());
        for (const year_month month : userMonths)
            ++months[month].visitors;
    }
    for (const auto& [key, month] : months)
        out.months.push_back(month);

    std::vector<TCountedValue> values;
    std::set<std::string> ownHosts;
    for (std::uint32_t id = 0; id < s.pages.Size(); ++id) {
        values.push_back({std::string(s.pages.Text(id)), s.pageViews[id], s.pageVisitors[id], {}});
        // The hosts of the pages themselves are collected so that referrers from the same site can
        // be left out below.
        const std::string host = AddressHost(s.pages.Text(id));
        if (!host.empty())
            ownHosts.insert(host);
    }
    out.pages = Rank(std::move(values));

    values.clear();
    for (std::uint32_t id = 0; id < s.referrers.Size(); ++id) {
        const std::string_view referrer = s.referrers.Text(id);
        if (referrer.empty()) {
            out.withoutReferrer += s.referrerViews[id];
            continue;
        }
        // Referrers from the site's own pages are dropped from the ranking and are not counted
        // anywhere.
        if (ownHosts.count(AddressHost(referrer)))
            continue;
        values.push_back({std::string(referrer), s.referrerViews[id], 0, {}});
    }
    out.referrers = Rank(std::move(values));

    std::map<std::string, long long> counts;
    for (std::uint32_t id = 0; id < s.hosts.Size(); ++id) {
        // Host names are grouped by domain. An empty name, or one that is an address, counts
        // toward withoutHostName.
        const std::string domain = HostDomain(s.hosts.Text(id));
        if (domain.empty())
            out.withoutHostName += s.hostViews[id];
        else
            counts[domain] += s.hostViews[id];
    }
    out.hostDomains = RankCounts(counts);

    counts.clear();
    std::map<std::string, long long> systems;
    values.clear();
    for (std::uint32_t id = 0; id < s.browsers.Size(); ++id) {
        const std::string_view browser = s.browsers.Text(id);
        // Crawler browsers are ranked by their own text together with the matched pattern. All
        // other browsers are grouped into browser and system families.
        if (s.browserIsCrawler[id]) {
            values.push_back({std::string(browser), s.browserViews[id], 0, std::string(s.browserPattern[id])});
            continue;
        }
        counts[BrowserFamily(browser)] += s.browserViews[id];
        systems[SystemFamily(browser)] += s.browserViews[id];
    }
    out.crawlers = Rank(std::move(values));
    out.browsers = RankCounts(counts);
    out.systems = RankCounts(systems);

    values.clear();
    for (std::uint32_t id = 0; id < s.screens.Size(); ++id) {
        const std::uint64_t key = s.screens.Key(id);
        const long long views = s.screenViews[id];
        std::string name;
        const auto width = static_cast<std::uint32_t>(key >> 32), height = static_cast<std::uint32_t>(key);
        // When either part is unreadable, the size is shown as "?".
        if (width == 0xFFFFFFFFU || height == 0xFFFFFFFFU) {
            name = "?";
        } else {
            AppendNumber(name, width);
            name += "x";
            AppendNumber(name, height);
        }
        values.push_back({name, views, 0, {}});
    }
    out.screens = Rank(std::move(values));
    return out;
}

std::string AddressHost(std::string_view address)
{
    if (!IsWebAddress(address))
        return {};
    // IsWebAddress ensures that "//" is present, so this find cannot miss.
    std::string_view rest = address.substr(address.find("//") + 2);
    rest = rest.substr(0, rest.find_first_of("/?#\\"));
    if (const auto at = rest.rfind('@'); at != std::string_view::npos)
        rest = rest.substr(at + 1);
    if (const auto colon = rest.find(':'); colon != std::string_view::npos)
        rest = rest.substr(0, colon);
    while (!rest.empty() && rest.back() == '.')
        rest.remove_suffix(1);
    return JLowerAscii(rest);
}

std::string HostDomain(std::string_view hostName)
{
    std::string host = JLowerAscii(hostName);
    while (!host.empty() && host.back() == '.')
        host.pop_back();
    if (host.find_first_not_of("0123456789.") == std::string::npos || host.find(':') != std::string::npos)
        return {}; // empty, or an address in place of a name
    std::vector<size_t> dots;
    for (size_t i = 0; i < host.size(); ++i) {
        if (host[i] == '.')
            dots.push_back(i);
    }
    // With fewer than two dots the host is already a domain, as in "example.com" or "localhost".
    if (dots.size() < 2)
        return host;
    // The label before a two-letter country code is often a second-level label of that
    // country (ne.jp, co.jp, co.uk, com.au): then the domain is one label longer.
    static const std::set<std::string_view> kSecondLevel
        = {"ac", "ad", "co", "com", "ed", "edu", "go", "gov", "gr", "lg", "ne", "net", "or", "org"};
    const std::string_view view(host);
    const std::string_view top = view.substr(dots.back() + 1);
    const std::string_view second = view.substr(dots[dots.size() - 2] + 1, dots.back() - dots[dots.size() - 2] - 1);
    size_t labels = 2;
    if (top.size() == 2 && kSecondLevel.count(second))
        labels = 3;
    // When the host has no more labels than needed, as in "x.co.jp", the whole host is the domain.
    if (labels > dots.size())
        return host;
    return host.substr(dots[dots.size() - labels] + 1);
}

std::string BrowserFamily(std::string_view b)
{
    // The tests run from the most specific family down. Edge, Opera and Samsung Internet texts
    // commonly also contain "Chrome/" and "Safari/", so they must be caught first.
    if (Contains(b, "Edg/") || Contains(b, "Edge/") || Contains(b, "EdgA/") || Contains(b, "EdgiOS/"))
        return "Edge";
    if (Contains(b, "OPR/") || Contains(b, "Opera"))
        return "Opera";
    if (Contains(b, "SamsungBrowser/"))
        return "Samsung Internet";
    if (Contains(b, "Chrome/") || Contains(b, "CriOS/") || Contains(b, "Chromium/"))
        return "Chrome";
    if (Contains(b, "Firefox/") || Contains(b, "FxiOS/"))
        return "Firefox";
    if (Contains(b, "MSIE ") || Contains(b, "Trident/"))
        return "Internet Explorer";
    if (Contains(b, "Safari/") || Contains(b, "AppleWebKit/"))
        return "Safari";
    if (Contains(b, "Netscape") || Contains(b, "Mozilla/4."))
        return "Netscape";
    return "その他";
}

std::string SystemFamily(std::string_view b)
{
    // Windows Phone is tested before Windows, and iOS and Android before macOS and Linux. Their
    // texts commonly also name the later systems: Android texts contain "Linux" and iOS texts
    // contain "Mac OS X".
    if (Contains(b, "Windows Phone"))
        return "Windows Phone";
    if (Contains(b, "Windows"))
        return "Windows";
    if (Contains(b, "iPhone") || Contains(b, "iPad") || Contains(b, "iPod"))
        return "iOS";
    if (Contains(b, "Android"))
        return "Android";
    if (Contains(b, "CrOS"))
        return "ChromeOS";
    if (Contains(b, "Mac OS X") || Contains(b, "Macintosh"))
        return "macOS";
    if (Contains(b, "Linux") || Contains(b, "X11"))
        return "Linux";
    return "その他";
}

} // namespace lumo
