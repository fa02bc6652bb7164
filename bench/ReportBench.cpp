// Times loading and reporting a large synthetic log, each run beside the floor measured
// right after it: reading the log plus writing the report's bytes into one file, as cat
// would. Then the overview's pass alone; then it takes the log without its last day as
// yesterday's report and times the report once that day is added, when only the pages
// that change are written.
//
// Each timed step starts after the writes before it are on disk (sync); the medians of
// RUNS runs are shown.
//
//   lumo_bench_report [LINES [RUNS]]      (default 1000000 lines, 3 runs)

#include "BenchSupport.h"
#include "LogGenerator.h"
#include "records/AppFolder.h"
#include "records/FileUtil.h"
#include "records/TLog.h"
#include "report/Overview.h"
#include "report/OverviewCache.h"
#include "report/ReportWriter.h"
#include "report/WrittenPages.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

/**
 * Copies the file at path to out (or only reads it, when out is -1) in large blocks with
 * plain read and write calls, as cat does; the bytes copied.
 */
std::uint64_t CopyThrough(const std::string& path, int out, std::vector<char>& block)
{
    const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return 0;
    std::uint64_t total = 0;
    for (;;) {
        const ssize_t n = ::read(in, block.data(), block.size());
        if (n <= 0)
            break;
        for (ssize_t written = 0; out >= 0 && written < n;) {
            const ssize_t w = ::write(out, block.data() + written, static_cast<size_t>(n - written));
            if (w <= 0)
                break;
            written += w;
        }
        total += static_cast<std::uint64_t>(n);
    }
    ::close(in);
    return total;
}

/** Seconds to read the log and to write the pages' bytes into one file, as cat would. */
double FloorSeconds(const std::string& log, const std::string& htmlDir, const std::string& target,
                    std::uint64_t& pageBytes)
{
    std::vector<char> block(1 << 20);
    const auto start = std::chrono::steady_clock::now();
    CopyThrough(log, -1, block);
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    pageBytes = 0;
    for (const auto& entry : fs::directory_iterator(htmlDir))
        pageBytes += CopyThrough(entry.path(), out, block);
    ::close(out);
    const double seconds = lumo::bench::SecondsSince(start);
    fs::remove(target);
    return seconds;
}

/** Writes the lines of log before its last day to target. */
void WriteAllButLastDay(const lumo::TLogs& logs, const std::string& log, const std::string& target)
{
    const auto lastDay = logs.Get(logs.Count() - 1).AccessDate();
    int keep = logs.Count();
    while (keep > 0 && logs.Get(keep - 1).AccessDate() == lastDay)
        --keep;
    lumo::TLineReader reader(log);
    std::ofstream out(target, std::ios::binary);
    std::string line;
    for (int n = 0; n < keep && reader.Next(line); ++n)
        out << line << "\r\n";
}

/** Seconds of wall clock and of processor time (all threads) that job took. */
struct TTimes
{
    double wall = 0, processor = 0;
};

template <typename Job> TTimes Time(Job&& job)
{
    ::sync(); // the writes of what ran before do not slow this one down
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpu = std::clock();
    job();
    return {lumo::bench::SecondsSince(start), static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC};
}

/** The run with the median wall time. */
TTimes Median(std::vector<TTimes> runs)
{
    std::sort(runs.begin(), runs.end(), [](const TTimes& a, const TTimes& b) { return a.wall < b.wall; });
    return runs[runs.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const long long lines = argc > 1 ? std::atoll(argv[1]) : 1000000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const lumo::bench::TBenchFolder dir("report");
    const std::string log = dir / "bench.txt";
    const std::string htmlDir = lumo::ReportDir();

    lumo::bench::WriteSyntheticLog(log, lines);
    const double logMib = static_cast<double>(fs::file_size(log)) / (1024.0 * 1024.0);
    const long long before = lumo::bench::PeakMemoryBytes();

    // Runs of a full report from the file, each beside the floor: loading the log, the
    // report into an empty folder with nothing known of earlier reports, then reading the
    // log and writing the pages' bytes into one file as cat would. The machine's speed at
    // writing drifts, so each run's ratio is taken against its own floor.
    lumo::TlumoLogs logs;
    lumo::bench::TQuiet shell;
    std::vector<TTimes> loadRuns, fullRuns;
    std::vector<double> floorRuns, ratios;
    lumo::TReportSummary full;
    long long afterLoad = 0;
    std::uint64_t pageBytes = 0;
    for (int run = 0; run < runs; ++run) {
        fs::remove_all(htmlDir);
        fs::remove(dir / lumo::TWrittenPages::kFileName);
        fs::remove(dir / lumo::TOverviewCache::kFileName);
        loadRuns.push_back(Time([&] { logs.LoadFromFile(log); }));
        if (run == 0)
            afterLoad = lumo::bench::PeakMemoryBytes();
        fullRuns.push_back(Time([&] { full = lumo::WriteReport(logs, false, shell); }));
        ::sync();
        floorRuns.push_back(FloorSeconds(log, htmlDir, dir / "floor.out", pageBytes));
        ratios.push_back((loadRuns.back().wall + fullRuns.back().wall) / floorRuns.back());
    }
    const TTimes load = Median(loadRuns);
    const TTimes report = Median(fullRuns);
    const long long afterReport = lumo::bench::PeakMemoryBytes();
    std::sort(floorRuns.begin(), floorRuns.end());
    std::sort(ratios.begin(), ratios.end());
    const double floorSeconds = floorRuns[floorRuns.size() / 2];

    // The overview's cost: the same pass over the records and its page, alone.
    lumo::TOverviewFigures figures;
    const TTimes overviewTimes = Time([&] {
        lumo::TOverview overview(lumo::TCrawlerList::Load());
        for (const lumo::TLog& record : logs)
            overview.Add(record);
        figures = overview.Figures();
        lumo::WriteOverviewPage(figures, lumo::ReadLines(dir / "newpage.html"), 0, htmlDir);
    });

    // Yesterday's report: the log without its last day, over the pages of the full report;
    // then the report once the day is added.
    const std::string yesterday = dir / "yesterday.txt";
    WriteAllButLastDay(logs, log, yesterday);
    std::vector<TTimes> addedRuns;
    lumo::TReportSummary older, added;
    for (int run = 0; run < runs; ++run) {
        logs.LoadFromFile(yesterday);
        older = lumo::WriteReport(logs, false, shell);
        logs.LoadFromFile(log);
        addedRuns.push_back(Time([&] { added = lumo::WriteReport(logs, false, shell); }));
    }
    const TTimes addedTimes = Median(addedRuns);

    const double mib = 1024.0 * 1024.0;
    std::printf("log: %lld lines, %.1f MiB; pages: %.1f MiB; medians of %d runs\n", lines, logMib,
                static_cast<double>(pageBytes) / mib, runs);
    std::printf("load:   %.2f s, %d records, peak memory %.0f MiB (%.2f x the file)\n", load.wall, logs.Count(),
                afterLoad / mib, (afterLoad - before) / mib / logMib);
    std::printf("report: %.2f s (processor %.2f s), %d pages, peak memory %.0f MiB (%.2f x the file)\n", report.wall,
                report.processor, full.pagesWritten, afterReport / mib, (afterReport - before) / mib / logMib);
    std::printf("floor (read the log, write the pages' bytes): %.2f s; load + report = %.2f x the floor "
                "(each run against its own floor: %.2f to %.2f)\n",
                floorSeconds, ratios[ratios.size() / 2], ratios.front(), ratios.back());
    std::printf("the overview's pass alone: %.2f s (processor %.2f s = %.1f %% of the report's), %lld views, "
                "%lld crawler views;\n  in the report one thread counts them while the other plans the pages\n",
                overviewTimes.wall, overviewTimes.processor, 100.0 * overviewTimes.processor / report.processor,
                figures.views, figures.crawlerViews);
    std::printf("one day added to a report of %d pages: report %.2f s (%.2f x the full report; processor %.2f s = "
                "%.2f x the full report's), %d of %d pages unchanged, %d of them not even built\n",
                older.pagesWritten, addedTimes.wall, addedTimes.wall / report.wall, addedTimes.processor,
                addedTimes.processor / report.processor, added.pagesUnchanged, added.pagesWritten,
                added.pagesRecognised);
    return 0;
}
