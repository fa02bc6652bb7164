// Times loading and reporting a large synthetic log and shows the peak memory.
//
//   lumo_bench_report [LINES]      (default 1000000)

#include "BenchSupport.h"
#include "LogGenerator.h"
#include "records/AppFolder.h"
#include "records/FileUtil.h"
#include "records/TLog.h"
#include "report/ReportWriter.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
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
    lumo::bench::TQuiet shell;
    const auto summary = lumo::WriteReport(logs, false, shell);
    const double reportSeconds = lumo::bench::SecondsSince(start);
    const long long afterReport = lumo::bench::PeakMemoryBytes();

    std::printf("log: %lld lines, %.1f MiB\n", lines, mib);
    std::printf("load:   %.2f s, %d records, peak memory %.0f MiB (%.2f x the file)\n", loadSeconds, logs.Count(),
                afterLoad / 1048576.0, (afterLoad - before) / 1048576.0 / mib);
    std::printf("report: %.2f s, %d pages, peak memory %.0f MiB\n", reportSeconds, summary.pagesWritten,
                afterReport / 1048576.0);
    return 0;
}
