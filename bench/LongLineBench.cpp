// Times loading a log that holds one line without a break of MIB mebibytes between two
// records, with the default line limit and without one, and shows the peak memory.
//
//   lumo_bench_long_line [MIB]      (default 256)

#include "BenchSupport.h"
#include "LogGenerator.h"
#include "records/TLog.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

void Load(const char* what, const std::string& log)
{
    const auto start = std::chrono::steady_clock::now();
    lumo::TlumoLogs logs;
    logs.LoadFromFile(log);
    std::printf("%-28s %6.2f s, %d records, peak memory %lld MiB\n", what, lumo::bench::SecondsSince(start),
                logs.Count(), lumo::bench::PeakMemoryBytes() / (1024 * 1024));
}

} // namespace

int main(int argc, char** argv)
{
    const long long mib = argc > 1 ? std::atoll(argv[1]) : 256;
    const lumo::bench::TBenchFolder dir("long-line");
    const std::string log = dir / "long.txt";
    {
        const std::string record = "1104850800\t1\tguest\t10.0.0.1\th\t/a\t\tMozilla\t1024\t768\t32\t\r\n";
        std::ofstream out(log, std::ios::binary);
        out << record;
        const std::string block(1 << 20, 'x');
        for (long long i = 0; i < mib; ++i)
            out << block;
        out << "\r\n" << record;
    }
    Load("default limit (1 MiB):", log);
    std::ofstream(dir / "Lumoview.ini", std::ios::binary) << "[Limits]\r\nLineMaxKiB=4194304\r\n";
    Load("no practical limit:", log);
    return 0;
}
