// Times what a download costs once the archive is on disk: appending a downloaded log to a
// large continuous log, then loading and reporting the result.
//
//   lumo_bench_download [CONTINUOUS_LINES [DOWNLOADED_LINES]]   (default 1000000 10000)

#include "BenchSupport.h"
#include "LogGenerator.h"
#include "archive/ContinuousLog.h"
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
    const long long stored = argc > 1 ? std::atoll(argv[1]) : 1000000;
    const long long downloaded = argc > 2 ? std::atoll(argv[2]) : 10000;
    namespace fs = std::filesystem;
    const lumo::bench::TBenchFolder dir("download");
    fs::create_directories(dir / "Logs");

    // One long log, cut into the stored part and a download that overlaps it by 100 lines.
    const std::string whole = dir / "whole.txt";
    lumo::bench::WriteSyntheticLog(whole, stored + downloaded - 100);
    {
        lumo::TLineReader reader(whole);
        lumo::TAtomicFile all(dir / "Logs/AllLog.txt");
        lumo::TAtomicFile fresh(dir / "Logs/log.txt");
        std::string line;
        for (long long n = 0; reader.Next(line); ++n) {
            if (n < stored)
                all.WriteLine(line);
            if (n >= stored - 100)
                fresh.WriteLine(line);
        }
        all.Commit();
        fresh.Commit();
    }
    fs::remove(whole);

    lumo::bench::TQuiet quiet;
    auto start = std::chrono::steady_clock::now();
    const std::string load = lumo::AppendContinuousLog(dir / "Logs/log.txt", quiet);
    const double appendSeconds = lumo::bench::SecondsSince(start);

    start = std::chrono::steady_clock::now();
    lumo::TlumoLogs logs;
    logs.LoadFromFile(load);
    const double loadSeconds = lumo::bench::SecondsSince(start);

    start = std::chrono::steady_clock::now();
    const auto summary = lumo::WriteReport(logs, false, quiet);
    const double reportSeconds = lumo::bench::SecondsSince(start);

    std::printf("continuous log %lld lines + download %lld lines (100 overlapping)\n", stored, downloaded);
    std::printf("append: %.2f s   load: %.2f s (%d records)   report: %.2f s (%d pages)   peak memory %.0f MiB\n",
                appendSeconds, loadSeconds, logs.Count(), reportSeconds, summary.pagesWritten,
                lumo::bench::PeakMemoryBytes() / 1048576.0);
    return 0;
}
