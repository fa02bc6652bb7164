#include "report/ReportWriter.h"

#include "records/AppFolder.h"
#include "records/BuildConfig.h"
#include "records/FileUtil.h"
#include "records/SjisString.h"
#include "records/Workers.h"
#include "report/HtmlText.h"
#include "report/Navigation.h"
#include "report/Overview.h"
#include "report/OverviewCache.h"
#include "report/RecordPrefixes.h"
#include "report/TextNumbers.h"
#include "report/ViewCounts.h"
#include "report/WrittenPages.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace lumo {

const char* const kSamplePageAddress = "http://www.example.com/index.html";

namespace {

const char* const kMarkerLine = "<!-- insert table -->";
const char* const kTimePlaceholder = "2005.01.01 00:00:00";
const char* const kHostPlaceholder = "ホスト名：";
const char* const kRefererPlaceholder = "参照元　：";
const char* const kBrowserPlaceholder = "ブラウザ：";
const char* const kViewsPlaceholder = "閲覧回数：";
const char* const kScreenPlaceholder = "画面：";
const char* const kTableEnd = "</TABLE>";
// Part of every page's fingerprint: change it with any change to how a page is made from
// its records that the program's version does not show.
const char* const kPageFormat = "day page 2";

/** What a table-template line becomes for each record. */
enum class TRow { kTime, kPage, kHost, kReferer, kBrowser, kViews, kScreen, kTableEnd, kPlain };

/**
 * A step of the table of one record: text kept as it is (kPlain), or where a value of the
 * record goes. The table template is analysed once per report into these steps, with the
 * texts between values joined, so that a record's table is a few appends.
 */
struct TTableStep
{
    TRow row = TRow::kPlain;
    std::string text;
};

// The text around each occurrence of placeholder in line; occurrences start on character
// boundaries and never overlap, as for JStrReplace.
std::vector<std::string> SplitAtPlaceholder(std::string_view line, std::string_view placeholder)
{
    std::vector<std::string> pieces(1);
    size_t pos = 0;
    while (pos < line.size()) {
        if (JStrPos(placeholder, line.substr(pos)) == 1) {
            pieces.emplace_back();
            pos += placeholder.size();
        } else {
            const size_t n = CharSize(line, pos);
            pieces.back().append(line.substr(pos, n));
            pos += n;
        }
    }
    return pieces;
}

std::vector<TTableStep> AnalyseTable(const std::vector<std::string>& lines)
{
    const std::pair<TRow, std::string_view> rows[] = {
        {TRow::kTime, kTimePlaceholder},       {TRow::kPage, kSamplePageAddress},     {TRow::kHost, kHostPlaceholder},
        {TRow::kReferer, kRefererPlaceholder}, {TRow::kBrowser, kBrowserPlaceholder}, {TRow::kViews, kViewsPlaceholder},
        {TRow::kScreen, kScreenPlaceholder},   {TRow::kTableEnd, kTableEnd},
    };
    std::vector<TTableStep> steps;
    auto text = [&](std::string_view t) {
        if (steps.empty() || steps.back().row != TRow::kPlain)
            steps.push_back({TRow::kPlain, {}});
        steps.back().text += t;
    };
    auto value = [&](TRow row) { steps.push_back({row, {}}); };
    for (const auto& line : lines) {
        TRow row = TRow::kPlain;
        std::string_view placeholder;
        for (const auto& [candidate, candidatePlaceholder] : rows) {
            if (JStrPos(candidatePlaceholder, line) > 0) {
                row = candidate;
                placeholder = candidatePlaceholder;
                break;
            }
        }
        switch (row) {
        case TRow::kPlain:
            text(line);
            break;
        case TRow::kViews:
            // The whole line is the views' cell.
            text("      <TD>");
            text(kViewsPlaceholder);
            value(row);
            text("</TD>");
            break;
        case TRow::kTableEnd:
            text(line);
            text("\r\n<br>");
            break;
        default: {
            const auto pieces = SplitAtPlaceholder(line, placeholder);
            text(pieces[0]);
            for (size_t i = 1; i < pieces.size(); ++i) {
                value(row);
                text(pieces[i]);
            }
        }
        }
        text("\r\n");
        if (row == TRow::kTableEnd)
            break; // lines after the table's end are never used
    }
    return steps;
}

/**
 * A page built in memory. Room is made for a piece at a time (a record's table, a line of
 * a template), into which its bytes are then written with no checks of their own.
 */
class TPageBuffer
{
public:
    /** Room for bytes more bytes at the end; returns where it starts. */
    char* Room(size_t bytes)
    {
        if (m_capacity - m_size < bytes) {
            const size_t capacity = std::max(m_capacity * 2, m_size + bytes + (size_t {1} << 16));
            auto grown = std::make_unique_for_overwrite<char[]>(capacity);
            if (m_size > 0)
                std::memcpy(grown.get(), m_data.get(), m_size);
            m_data = std::move(grown);
            m_capacity = capacity;
        }
        return m_data.get() + m_size;
    }
    /** Takes the bytes written into the room, up to end. */
    void Took(const char* end) { m_size = static_cast<size_t>(end - m_data.get()); }
    void Add(std::string_view text)
    {
        char* at = Room(text.size());
        if (!text.empty())
            std::memcpy(at, text.data(), text.size());
        Took(at + text.size());
    }
    void AddLine(std::string_view line)
    {
        Add(line);
        Add("\r\n");
    }
    std::string_view Bytes() const { return {m_data.get(), m_size}; }
    void Clear() { m_size = 0; }

private:
    std::unique_ptr<char[]> m_data;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

char* Put(char* out, std::string_view text)
{
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

char* PutNumber(char* out, long long value)
{
    return std::to_chars(out, out + 24, value).ptr;
}

/** The most bytes PutValue writes for a row of record. */
size_t ValueRoom(TRow row, const TLog& record)
{
    constexpr size_t kLabel = 64; // a placeholder and the marks around the value
    constexpr size_t kNumber = 24;
    switch (row) {
    case TRow::kTime:
        return TLog::kAccessTimeTextMax;
    case TRow::kPage:
        return LinkRoom(record.AnalysisPage().size());
    case TRow::kHost:
        return kLabel + EscapeRoom(record.HostName().size()) + EscapeRoom(record.IP().size())
            + EscapeRoom(record.UserID().size());
    case TRow::kReferer:
        return kLabel + LinkRoom(record.Referer().size());
    case TRow::kBrowser:
        return kLabel + EscapeRoom(record.Browser().size());
    case TRow::kViews:
        return kNumber;
    case TRow::kScreen:
        return kLabel + 3 * kNumber;
    default:
        return 0;
    }
}

/** Writes the value of a row for one record at out, which has ValueRoom bytes; returns the end. */
char* PutValue(char* out, TRow row, const TLog& record)
{
    switch (row) {
    case TRow::kTime:
        return record.PutAccessTimeText(out);
    case TRow::kPage:
        return PutLinkOrText(out, record.AnalysisPage(), JStrCutBytes(record.AnalysisPage(), 40));
    case TRow::kHost:
        out = Put(out, kHostPlaceholder);
        out = EscapeTo(out, record.HostName());
        out = Put(out, ":");
        out = EscapeTo(out, record.IP());
        out = Put(out, " (ID:");
        out = EscapeTo(out, record.UserID());
        return Put(out, ")");
    case TRow::kReferer:
        out = Put(out, kRefererPlaceholder);
        return PutLinkOrText(out, record.Referer(), record.Referer());
    case TRow::kBrowser:
        out = Put(out, kBrowserPlaceholder);
        return EscapeTo(out, record.Browser());
    case TRow::kScreen: {
        // A list's numbers are kept in plain decimal already; others are read.
        auto number = [&](std::string_view text) {
            return TLog::IsPlainNumber(text) ? Put(out, text) : PutNumber(out, TLog::ToInt32(text));
        };
        out = Put(out, kScreenPlaceholder);
        out = number(record.ScreenWidth());
        out = Put(out, "x");
        out = number(record.ScreenHeight());
        out = Put(out, " ");
        out = number(record.ColorBits());
        return Put(out, "bit");
    }
    default:
        return out;
    }
}

/** The table of one record: the template's steps, each text as it is and each value in its place. */
class TRecordTable
{
public:
    explicit TRecordTable(std::vector<TTableStep> steps)
        : m_steps(std::move(steps))
    {
        for (const auto& step : m_steps) {
            if (step.row == TRow::kPlain)
                m_textBytes += step.text.size();
            else
                ++m_valuesOf[static_cast<size_t>(step.row)];
        }
    }

    /** Adds the table of record with its view count to page. */
    void Add(TPageBuffer& page, const TLog& record, int views) const
    {
        // Room for each value the template holds, by its own texts alone: a long field costs
        // the room of its rows only.
        size_t room = m_textBytes;
        for (size_t row = 0; row < m_valuesOf.size(); ++row) {
            if (m_valuesOf[row] != 0)
                room += m_valuesOf[row] * ValueRoom(static_cast<TRow>(row), record);
        }
        char* out = page.Room(room);
        for (const auto& step : m_steps) {
            if (step.row == TRow::kPlain)
                out = Put(out, step.text);
            else if (step.row == TRow::kViews)
                out = PutNumber(out, views);
            else
                out = PutValue(out, step.row, record);
        }
        page.Took(out);
    }

private:
    std::vector<TTableStep> m_steps;
    size_t m_textBytes = 0; // of all the texts as they are
    std::array<size_t, static_cast<size_t>(TRow::kPlain)> m_valuesOf {}; // steps of each row that are values
};

/** One day's page: its records, newest first, the access time of the newest and its file. */
struct TDayPage
{
    std::vector<int> indexes;
    std::string timeText;
    std::string path;
    std::string name; // the file name of path
    const std::vector<std::string>* navigation = nullptr;
    std::string fingerprint; // of what the page is made of
    TFileIdentity identity; // of its file once the page is in place
};

enum class TPageOutcome { kWritten, kSame, kRecognised };

/**
 * The records of each day, newest first, in the order of the days' newest records, newest
 * first: a day occurring in separate runs of an unsorted list is one page all the same.
 */
std::vector<TDayPage> GroupDays(const TRecordView& records)
{
    std::vector<TDayPage> days;
    std::unordered_map<int, size_t> dayAt;
    int lastKey = 0;
    TDayPage* lastDay = nullptr;
    const int count = records.Count();
    for (int i = 0; i < count; ++i) {
        const int key = DayKey(records.Get(i));
        if (!lastDay || key != lastKey) {
            const auto [it, added] = dayAt.try_emplace(key, days.size());
            if (added)
                days.emplace_back();
            lastKey = key;
            lastDay = &days[it->second];
        }
        lastDay->indexes.push_back(i);
    }
    for (auto& day : days)
        std::reverse(day.indexes.begin(), day.indexes.end());
    std::sort(days.begin(), days.end(),
              [](const TDayPage& a, const TDayPage& b) { return a.indexes.front() > b.indexes.front(); });
    return days;
}

/** A flag one thread raises and others wait for. */
class TSignal
{
public:
    void Raise()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_raised = true;
        }
        m_raisedNow.notify_all();
    }
    void Wait()
    {
        std::unique_lock lock(m_mutex);
        m_raisedNow.wait(lock, [&] { return m_raised; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_raisedNow;
    bool m_raised = false;
};

/**
 * The day pages of one report: planned once from the records, their view counts and their
 * days, then each written, or recognised as unchanged, by whichever worker takes its day.
 */
class TDayPages
{
public:
    TDayPages(const TRecordView& records, const TRecordPrefixes& prefixes, const std::string& appDir,
              const std::string& htmlDir)
        : m_records(records)
        , m_prefixes(prefixes)
        , m_htmlDir(htmlDir)
        , m_tableLines(ReadLines(JoinPath(appDir, "tablehtml.ini")))
        , m_table(AnalyseTable(m_tableLines))
        , m_pageTemplate(ReadLines(JoinPath(appDir, "newpage.html")))
        , m_lastReport(JoinPath(appDir, TWrittenPages::kFileName), htmlDir)
    {
        while (m_marker < m_pageTemplate.size() && m_pageTemplate[m_marker] != kMarkerLine)
            ++m_marker;
        // What every page is made of besides its own records and navigation.
        m_common.Add(kPageFormat);
        m_common.Add(kVersion);
        for (const auto& lines : {m_tableLines, m_pageTemplate}) {
            m_common.Add(lines.size());
            for (const auto& line : lines)
                m_common.Add(line);
        }
    }

    const std::vector<std::string>& PageTemplate() const { return m_pageTemplate; }
    size_t Marker() const { return m_marker; }
    std::vector<TDayPage>& Days() { return m_days; }

    /**
     * Takes the records' view counts and days (GroupDays), gives each day its page's path
     * and navigation, and checks that every page may be written, the overview's too: a
     * page the user made read-only stops the report before any page changes.
     */
    void Plan(const std::vector<int>& views, std::vector<TDayPage> days)
    {
        m_views = &views;
        m_days = std::move(days);
        // The navigation blocks are built once per month, so that the writers only read them.
        const TNavigation navigation(m_records);
        for (auto& day : m_days) {
            day.timeText = m_records.Get(day.indexes.front()).AccessTimeText();
            day.name = DateTextDate(day.timeText) + ".html";
            day.path = JoinPath(m_htmlDir, day.name);
            auto [it, added] = m_blocks.try_emplace({DateTextYear(day.timeText), DateTextMonth(day.timeText)});
            if (added)
                navigation.Build(day.timeText, it->second);
            day.navigation = &it->second;
        }
        for (const auto& day : m_days)
            CheckWritable(day.path);
        CheckWritable(JoinPath(m_htmlDir, kOverviewPageName));
    }

    /**
     * Writes the page of day, built in page, unless the last report wrote it from the same
     * input and nobody touched it since, or it is already there with the same bytes.
     */
    TPageOutcome Write(TDayPage& day, TPageBuffer& page) const
    {
        // The records up to the day's last one fix the day's records and their view counts.
        day.fingerprint.clear();
        if (const auto records = m_prefixes.Through(day.indexes.front())) {
            TFingerprint fingerprint = m_common;
            fingerprint.Add(day.name);
            fingerprint.Add(day.navigation->size());
            for (const auto& line : *day.navigation)
                fingerprint.Add(line);
            fingerprint.Add(records->State()[0]);
            fingerprint.Add(records->State()[1]);
            day.fingerprint = fingerprint.Text();
            if (m_lastReport.Holds(day.name, day.fingerprint, day.identity))
                return TPageOutcome::kRecognised;
        }
        page.Clear();
        for (size_t k = 0; k < m_marker; ++k)
            page.AddLine(m_pageTemplate[k]);
        for (const auto& line : *day.navigation)
            page.AddLine(line);
        page.AddLine("<hr>");
        for (const int i : day.indexes)
            m_table.Add(page, m_records.Get(i), (*m_views)[static_cast<size_t>(i)]);
        page.AddLine("<hr>");
        for (const auto& line : *day.navigation)
            page.AddLine(line);
        for (size_t k = m_marker; k < m_pageTemplate.size(); ++k)
            page.AddLine(m_pageTemplate[k]);
        // A page can always be written again, so the rename alone makes it durable.
        return WriteFileIfChanged(day.path, page.Bytes(), &day.identity) ? TPageOutcome::kWritten : TPageOutcome::kSame;
    }

    /** Keeps what the pages were made of for the next report (see WrittenPages.h). */
    void Remember()
    {
        std::unordered_map<std::string, TWrittenPages::TEntry> written;
        for (auto& day : m_days) {
            if (day.identity.size >= 0 && !day.fingerprint.empty())
                written.insert_or_assign(day.name, TWrittenPages::TEntry {std::move(day.fingerprint), day.identity});
        }
        try {
            m_lastReport.Save(written);
        } catch (const std::exception&) {
            // Only a shortcut for the next report: the pages are written all the same.
        }
    }

private:
    const TRecordView& m_records;
    const TRecordPrefixes& m_prefixes;
    std::string m_htmlDir;
    std::vector<std::string> m_tableLines;
    TRecordTable m_table;
    std::vector<std::string> m_pageTemplate;
    size_t m_marker = 0;
    TFingerprint m_common;
    TWrittenPages m_lastReport;
    const std::vector<int>* m_views = nullptr; // for every record, how many records up to it share its user ID
    std::vector<TDayPage> m_days;
    std::map<std::pair<std::string, std::string>, std::vector<std::string>> m_blocks; // by year and month
};

/** The records before the run of the last record's day at the end: the ones whose counts are kept. */
int KeptRecords(const TRecordView& records)
{
    int keep = records.Count();
    if (keep == 0)
        return 0;
    const int lastDay = DayKey(records.Get(keep - 1));
    while (keep > 0 && DayKey(records.Get(keep - 1)) == lastDay)
        --keep;
    return keep;
}

/**
 * How many records the counts that the last report kept cover, when records begin with
 * those very records and the counts were made as they would be now; 0 otherwise. The
 * records must have been hashed.
 */
int CoveredRecords(const TOverviewCache& cache, const TRecordView& records, const TRecordPrefixes& prefixes,
                   const std::string& crawlersFingerprint)
{
    if (cache.Empty() || cache.Records() == 0 || cache.Records() > static_cast<std::uint64_t>(records.Count())
        || cache.CrawlersFingerprint() != crawlersFingerprint)
        return 0;
    const int covered = static_cast<int>(cache.Records());
    const auto hashed = prefixes.Through(covered - 1);
    return hashed && hashed->State() == cache.RecordsFingerprint().State() ? covered : 0;
}

/**
 * Feeds overview the records from from on (its counts cover those before). Just before
 * record keep, calls keepCounts. counted is told of the records done now and then and
 * returns false to stop.
 */
void CountOverview(const TRecordView& records, TOverview& overview, int from, int keep,
                   const std::function<void()>& keepCounts, const std::function<bool(int)>& counted)
{
    const int count = records.Count();
    if (from > 0 && !counted(from))
        return;
    constexpr int kStep = 0x10000;
    for (int start = from; start < count; start += kStep) {
        const int end = std::min(count, start + kStep);
        for (int i = start; i < end; ++i) {
            if (i == keep)
                keepCounts();
            overview.Add(records.Get(i));
        }
        if (!counted(end - start))
            break;
    }
}

} // namespace

std::string ReportDir()
{
    return JoinPath(GetAppDir(), "html");
}

std::string DateTextDate(std::string_view text)
{
    const auto blank = text.find(' ');
    return blank == std::string_view::npos ? std::string() : std::string(text.substr(0, blank));
}

int CountViews(const TRecordView& records, int index)
{
    const std::string_view user = records.Get(index).UserID();
    int count = 0;
    for (int i = 0; i <= index; ++i) {
        if (records.Get(i).UserID() == user)
            ++count;
    }
    return count;
}

TReportSummary WriteReport(const TRecordView& records, bool openAfter, TDesktopOpener& shell,
                           const TProgressFn& progress, unsigned workers)
{
    const std::string appDir = GetAppDir();
    const std::string htmlDir = ReportDir();
    ForceDirectory(htmlDir);
    TRecordPrefixes prefixes(records);
    TDayPages pages(records, prefixes, appDir, htmlDir);
    const TCrawlerList crawlers = TCrawlerList::Load();

    TReportSummary summary;
    const int count = records.Count();
    if (count == 0)
        return summary;

    // Two workers from the start, both hashing the records first (their fingerprints tell
    // which pages and which counts kept by the last report still stand). Then the first
    // works out the records' view counts and days and plans the pages, while the second
    // counts the overview's figures (one counter in record order costs less than one per
    // worker merged) and writes the overview page once the plan stands; then both write
    // day pages, taking the days in turn, newest first. Counts kept by the last report over
    // the records that begin this one's are taken up, and counting goes on after them.
    // Only the first worker reports progress, as the shell's progress display belongs to
    // its thread.
    const std::string cachePath = JoinPath(appDir, TOverviewCache::kFileName);
    const std::string crawlersFingerprint = TOverviewCache::FingerprintOf(crawlers);
    const int keep = KeptRecords(records);
    const unsigned workerCount = WorkerCount(workers);
    const unsigned overviewWorker = workerCount > 1 ? 1 : 0;
    std::optional<TOverviewCache> cache;
    std::once_flag cacheRead;
    auto keptCounts = [&]() -> const TOverviewCache& {
        std::call_once(cacheRead, [&] { cache.emplace(cachePath); });
        return *cache;
    };
    TViewCounts views;
    TSignal viewsCounted;
    TSignal planned;
    TOverview overview(crawlers);
    int overviewCounted = 0;
    std::vector<std::exception_ptr> failures; // one per day
    std::atomic<bool> failed {false};
    std::atomic<size_t> nextDay {0};
    std::atomic<std::uint64_t> done {0};
    std::atomic<int> unchanged {0};
    std::atomic<int> recognised {0};
    // Progress is told in records: each record is counted once for the overview and once
    // for its page, so the work done is half the sum.
    const auto total = static_cast<std::uint64_t>(count);

    auto countViews = [&] {
        prefixes.Hash();
        if (const int covered = CoveredRecords(keptCounts(), records, prefixes, crawlersFingerprint))
            views.Restore(keptCounts().Views(), covered);
        views.Count(records, keep);
    };
    auto planPages = [&] {
        pages.Plan(views.Views(), GroupDays(records));
        failures.resize(pages.Days().size());
    };
    auto countOverview = [&](unsigned worker) {
        keptCounts(); // read while the other worker starts hashing
        prefixes.Hash();
        int from = 0;
        if (const int covered = CoveredRecords(keptCounts(), records, prefixes, crawlersFingerprint);
            covered > 0 && overview.Restore(keptCounts().Snapshot(), covered))
            from = covered;
        // Counts taken up are kept again only once the records after them come to a
        // thirty-second of all: counting a few days more costs less than keeping anew.
        const bool keepAgain = from == 0 || keep - from > count / 32;
        auto keepCounts = [&] {
            if (!keepAgain || keep <= from)
                return;
            viewsCounted.Wait();
            if (failed)
                return;
            try {
                const std::string viewCounts = views.Snapshot();
                const auto hashed = prefixes.Through(keep - 1);
                if (!viewCounts.empty() && hashed)
                    TOverviewCache::Save(cachePath, crawlersFingerprint, static_cast<std::uint64_t>(keep), *hashed,
                                         overview.Snapshot(), viewCounts);
            } catch (const std::exception&) {
                // Only a shortcut for the next report: this one goes on without it.
            }
        };
        CountOverview(records, overview, from, keep, keepCounts, [&](int counted) {
            done += static_cast<std::uint64_t>(counted);
            if (worker == 0 && progress)
                progress(done / 2, total);
            return !failed;
        });
        overviewCounted = count - from;
    };
    auto writeDays = [&](unsigned worker) {
        std::vector<TDayPage>& days = pages.Days();
        TPageBuffer page;
        for (size_t d = nextDay++; d < days.size() && !failed; d = nextDay++) {
            try {
                const TPageOutcome outcome = pages.Write(days[d], page);
                if (outcome != TPageOutcome::kWritten)
                    ++unchanged;
                if (outcome == TPageOutcome::kRecognised)
                    ++recognised;
                done += days[d].indexes.size();
                if (worker == 0 && progress)
                    progress(done / 2, total);
            } catch (...) {
                failures[d] = std::current_exception();
                failed = true;
            }
        }
    };
    // Runs a step of a worker: a step that fails stops the others at their next step, and
    // the signal another worker may wait for is raised whatever happens.
    auto runStep = [&](auto&& job, TSignal* raiseAfter) {
        try {
            job();
        } catch (...) {
            failed = true;
            if (raiseAfter)
                raiseAfter->Raise();
            throw;
        }
        if (raiseAfter)
            raiseAfter->Raise();
    };
    const auto jobErrors = RunWorkers(workerCount, [&](unsigned worker) {
        if (worker == 0) {
            try {
                runStep(countViews, &viewsCounted);
            } catch (...) {
                planned.Raise();
                throw;
            }
            runStep(planPages, &planned);
        }
        if (worker == overviewWorker) {
            runStep([&] { countOverview(worker); }, nullptr);
            planned.Wait();
            cache.reset(); // both workers have taken up what they could
            if (!failed)
                runStep(
                    [&] {
                        summary.overviewPage
                            = WriteOverviewPage(overview.Figures(), pages.PageTemplate(), pages.Marker(), htmlDir);
                    },
                    nullptr);
        }
        planned.Wait();
        if (!failed)
            writeDays(worker);
    });
    // The plan and the overview come before any page; days are taken in order, so the
    // first failure among them is the one a single thread meets.
    for (const auto& failure : jobErrors) {
        if (failure)
            std::rethrow_exception(failure);
    }
    for (const auto& failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
    if (progress)
        progress(total, total);
    summary.pagesWritten = static_cast<int>(pages.Days().size());
    summary.pagesUnchanged = unchanged;
    summary.pagesRecognised = recognised;
    summary.overviewRecordsCounted = overviewCounted;
    pages.Remember();
    // The pages are in the order of their newest records: the first holds the last record.
    summary.newestPage = pages.Days().front().path;
    if (openAfter)
        shell.ExecuteFile(summary.newestPage);
    return summary;
}

} // namespace lumo
