// Times loading and reporting a large synthetic log and shows the peak memory.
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
#include <string>

int main(int argc, char** argv)
{
    const long long lines = argc > 1 ? std::atoll(argv[1]) : 1000000;
    namespace fs = std::filesystem;
    const lumo::bench::TBenchFolder dir("report");
    const std::string log = dir / "bench.txt";

    lumo::bench::WriteSyntheticLog(log, lines);
    const double mib = static_cast<double>(fs::file_size(log)) / (1024.0 * 1024.0);
    const long long before = lumo::bench::PeakMemoryBytes();

    auto start = std::chrono::steady_clock::now();
    lumo::TlumoLogs logs;
    logs.LoadFromFile(log);
    const double loadSeconds = lumo::bench::SecondsSince(start);
    const long long afterLoad = lumo::bench::PeakMemoryBytes();

    start = std::chrono::steady_clock::now();
    std::clock_t cpu = std::clock();
    lumo::bench::TQuiet shell;
    const auto summary = lumo::WriteReport(logs, false, shell);
    const double reportSeconds = lumo::bench::SecondsSince(start);
    const double reportCpu = static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC;
    const long long afterReport = lumo::bench::PeakMemoryBytes();

    // The overview's cost: the same pass over the records and its page, alone.
    start = std::chrono::steady_clock::now();
    cpu = std::clock();
    lumo::TOverview overview(lumo::TCrawlerList::Load());
    for (const lumo::TLog& record : logs)
        overview.Add(record);
    const auto figures = overview.Figures();
    lumo::WriteOverviewPage(figures, lumo::ReadLines(dir / "newpage.html"), 0, lumo::ReportDir());
    const double overviewSeconds = lumo::bench::SecondsSince(start);
    const double overviewCpu = static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC;

    std::printf("log: %lld lines, %.1f MiB\n", lines, mib);
    std::printf("load:   %.2f s, %d records, peak memory %.0f MiB (%.2f x the file)\n", loadSeconds, logs.Count(),
                afterLoad / 1048576.0, (afterLoad - before) / 1048576.0 / mib);
    std::printf("report: %.2f s (processor %.2f s), %d pages, peak memory %.0f MiB\n", reportSeconds, reportCpu,
                summary.pagesWritten, afterReport / 1048576.0);
    std::printf("the overview's pass alone: %.2f s (processor %.2f s = %.1f %% of the report's), %lld views, "
                "%lld crawler views;\n  in the report it runs on a thread of its own beside the page writing\n",
                overviewSeconds, overviewCpu, 100.0 * overviewCpu / reportCpu, figures.views, figures.crawlerViews);
    return 0;
}
