// Times loading and reporting a large synthetic log, beside the floor measured in the same
// run: reading the log plus writing the report's bytes into one file, and the overview's
// pass alone. Then it takes the log without its last day as yesterday's report and times
// the report once that day is added, when only the pages that change are written.
//
//   lumo_bench_report [LINES]      (default 1000000)

#include "BenchSupport.h"
#include "LogGenerator.h"
#include "records/AppFolder.h"
#include "records/FileUtil.h"
#include "records/TLog.h"
#include "report/Overview.h"
#include "report/ReportWriter.h"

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

/** Reads path through in large blocks; its size. */
std::uint64_t ReadThrough(const std::string& path, std::vector<char>& block)
{
    std::ifstream in(path, std::ios::binary);
    std::uint64_t total = 0;
    while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0)
        total += static_cast<std::uint64_t>(in.gcount());
    return total;
}

/** Seconds to read the log and to write the pages' bytes into one file, as cat would. */
double FloorSeconds(const std::string& log, const std::string& htmlDir, const std::string& target,
                    std::uint64_t& pageBytes)
{
    std::vector<char> block(1 << 20);
    const auto start = std::chrono::steady_clock::now();
    ReadThrough(log, block);
    std::ofstream out(target, std::ios::binary);
    pageBytes = 0;
    for (const auto& entry : fs::directory_iterator(htmlDir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
            out.write(block.data(), in.gcount());
            pageBytes += static_cast<std::uint64_t>(in.gcount());
        }
    }
    out.close();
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

} // namespace

int main(int argc, char** argv)
{
    const long long lines = argc > 1 ? std::atoll(argv[1]) : 1000000;
    const lumo::bench::TBenchFolder dir("report");
    const std::string log = dir / "bench.txt";
    const std::string htmlDir = lumo::ReportDir();

    lumo::bench::WriteSyntheticLog(log, lines);
    const double logMib = static_cast<double>(fs::file_size(log)) / (1024.0 * 1024.0);
    const long long before = lumo::bench::PeakMemoryBytes();

    auto start = std::chrono::steady_clock::now();
    lumo::TlumoLogs logs;
    logs.LoadFromFile(log);
    const double loadSeconds = lumo::bench::SecondsSince(start);
    const long long afterLoad = lumo::bench::PeakMemoryBytes();

    start = std::chrono::steady_clock::now();
    std::clock_t cpu = std::clock();
    lumo::bench::TQuiet shell;
    const auto full = lumo::WriteReport(logs, false, shell);
    const double reportSeconds = lumo::bench::SecondsSince(start);
    const double reportCpu = static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC;
    const long long afterReport = lumo::bench::PeakMemoryBytes();

    std::uint64_t pageBytes = 0;
    const double floorSeconds = FloorSeconds(log, htmlDir, dir / "floor.out", pageBytes);

    // The overview's cost: the same pass over the records and its page, alone.
    start = std::chrono::steady_clock::now();
    cpu = std::clock();
    lumo::TOverview overview(lumo::TCrawlerList::Load());
    for (const lumo::TLog& record : logs)
        overview.Add(record);
    const auto figures = overview.Figures();
    lumo::WriteOverviewPage(figures, lumo::ReadLines(dir / "newpage.html"), 0, htmlDir);
    const double overviewSeconds = lumo::bench::SecondsSince(start);
    const double overviewCpu = static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC;

    // Yesterday's report: the log without its last day, over the pages of the full report.
    const std::string yesterday = dir / "yesterday.txt";
    WriteAllButLastDay(logs, log, yesterday);
    logs.LoadFromFile(yesterday);
    const auto older = lumo::WriteReport(logs, false, shell);
    logs.LoadFromFile(log);
    start = std::chrono::steady_clock::now();
    cpu = std::clock();
    const auto added = lumo::WriteReport(logs, false, shell);
    const double addedSeconds = lumo::bench::SecondsSince(start);
    const double addedCpu = static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC;

    const double mib = 1024.0 * 1024.0;
    std::printf("log: %lld lines, %.1f MiB; pages: %.1f MiB\n", lines, logMib, static_cast<double>(pageBytes) / mib);
    std::printf("load:   %.2f s, %d records, peak memory %.0f MiB (%.2f x the file)\n", loadSeconds, logs.Count(),
                afterLoad / mib, (afterLoad - before) / mib / logMib);
    std::printf("report: %.2f s (processor %.2f s), %d pages, peak memory %.0f MiB (%.2f x the file)\n", reportSeconds,
                reportCpu, full.pagesWritten, afterReport / mib, (afterReport - before) / mib / logMib);
    std::printf("floor (read the log, write the pages' bytes): %.2f s; load + report = %.2f x the floor\n",
                floorSeconds, (loadSeconds + reportSeconds) / floorSeconds);
    std::printf("the overview's pass alone: %.2f s (processor %.2f s = %.1f %% of the report's), %lld views, "
                "%lld crawler views;\n  in the report one thread counts them while the other plans the pages\n",
                overviewSeconds, overviewCpu, 100.0 * overviewCpu / reportCpu, figures.views, figures.crawlerViews);
    std::printf("one day added to a report of %d pages: report %.2f s (%.2f x the full report; processor %.2f s = "
                "%.2f x the full report's), %d of %d pages unchanged, %d of them not even built\n",
                older.pagesWritten, addedSeconds, addedSeconds / reportSeconds, addedCpu, addedCpu / reportCpu,
                added.pagesUnchanged, added.pagesWritten, added.pagesRecognised);
    return 0;
}
