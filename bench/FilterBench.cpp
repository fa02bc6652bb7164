// Times the filter window's work on a large synthetic log: filling the lists, a
// cross-selection after selecting 100 user IDs, a clipboard search, and a filter run with
// a few parts items (choosing the records, then writing their report).
//
//   lumo_bench_filter [LINES]      (default 1000000)

#include "BenchSupport.h"
#include "LogGenerator.h"
#include "filter/TFilterState.h"
#include "records/AppFolder.h"
#include "records/TLog.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    using lumo::TListId;
    // atoll gives 0 for an argument that is not a number, which asks for an empty log.
    const long long lines = argc > 1 ? std::atoll(argv[1]) : 1000000;
    const lumo::bench::TBenchFolder dir("filter");
    const std::string log = dir / "bench.txt";
    lumo::bench::WriteSyntheticLog(log, lines);

    lumo::TlumoLogs logs;
    logs.LoadFromFile(log);
    // Peak memory is a high-water mark, so each reading covers everything up to that point and not
    // only the step just run.
    const long long afterLoad = lumo::bench::PeakMemoryBytes();

    lumo::bench::TQuiet messenger;
    lumo::TFilterState state(messenger);
    auto start = std::chrono::steady_clock::now();
    // Filling the lists from the loaded log is the first timed step, and every later step reads
    // the lists it leaves.
    state.OnShow(logs, false);
    const double fillSeconds = lumo::bench::SecondsSince(start);
    const long long afterFill = lumo::bench::PeakMemoryBytes();

    // At most 100 rows are selected; a log with fewer user IDs has all of them selected, and users
    // keeps the number for the printout.
    const int users = std::min(100, state.List(TListId::lstUID).Count());
    for (int i = 0; i < users; ++i)
        state.SetSelected(TListId::lstUID, i, true);
    start = std::chrono::steady_clock::now();
    // Only this call is timed, so setting the rows one by one above stays outside the measured
    // cross-selection; the selected counts of the other lists are read right after it.
    state.SelectionChanged(TListId::lstUID);
    const double chainSeconds = lumo::bench::SecondsSince(start);
    const int chainIps = state.List(TListId::lstIP).SelectedCount();
    const int chainHosts = state.List(TListId::lstHost).SelectedCount();
    const int chainPages = state.List(TListId::lstAnalysis).SelectedCount();

    start = std::chrono::steady_clock::now();
    // The search runs on the address list as the cross-selection left it, and its selected count
    // is read from that state when the results are printed.
    state.ClipboardSearch(TListId::lstIP, "10.1.");
    const double clipboardSeconds = lumo::bench::SecondsSince(start);

    // A few parts items: two users out, the pages of one host kept, one analyser checked.
    const auto& uid = state.List(TListId::lstUID);
    // These items need at least two user IDs, one host and two addresses in the filled lists.
    state.AddPartsItems({"U;" + uid.Item(0), "U;" + uid.Item(1)}, TListId::lstException);
    state.AddPartsItems({"H;" + state.List(TListId::lstHost).Item(0), "I;" + state.List(TListId::lstIP).Item(0),
                         "I;" + state.List(TListId::lstIP).Item(1)},
                        TListId::lstSqueeze);
    start = std::chrono::steady_clock::now();
    // SelectRecords only chooses the records; choosing plus writing the report is timed separately
    // by ApplyFilter below.
    const lumo::TFilterSelection selection = state.SelectRecords(logs);
    const double selectSeconds = lumo::bench::SecondsSince(start);

    // Squeezing nothing but excluding two users: most of the log goes to the writer.
    lumo::TFilterState wide(messenger);
    // A second state with its own lists, shown on the same log, so the exclusion of two users runs
    // without the squeeze items and selections made on state.
    wide.OnShow(logs, false);
    wide.AddPartsItems({"U;" + uid.Item(0), "U;" + uid.Item(1)}, TListId::lstException);
    start = std::chrono::steady_clock::now();
    const lumo::TFilterSelection wideSelection = wide.SelectRecords(logs);
    const double wideSeconds = lumo::bench::SecondsSince(start);

    lumo::bench::TQuiet shell;
    start = std::chrono::steady_clock::now();
    // ApplyFilter runs on the first state with its five parts items, and its summary gives the
    // record and page counts printed below.
    const lumo::TFilterSummary summary = state.ApplyFilter(logs, shell);
    const double applySeconds = lumo::bench::SecondsSince(start);

    std::printf("log: %lld lines, %d records, peak memory after load %.0f MiB\n", lines, logs.Count(),
                afterLoad / 1048576.0);
    std::printf("fill lists:      %.3f s (%d user IDs, %d hosts, %d addresses, %d pages), peak memory %.0f MiB\n",
                fillSeconds, state.List(TListId::lstUID).Count(), state.List(TListId::lstHost).Count(),
                state.List(TListId::lstIP).Count(), state.List(TListId::lstAnalysis).Count(), afterFill / 1048576.0);
    std::printf("chain, %d users:  %.3f s (%d addresses, %d hosts, %d pages selected)\n", users, chainSeconds, chainIps,
                chainHosts, chainPages);
    std::printf("clipboard search: %.3f s (%d addresses selected)\n", clipboardSeconds,
                state.List(TListId::lstIP).SelectedCount());
    std::printf("select, 5 items: %.3f s (%zu records)\n", selectSeconds, selection.records.size());
    std::printf("select, 2 out:   %.3f s (%zu records)\n", wideSeconds, wideSelection.records.size());
    std::printf("apply (select + report): %.3f s (%d records, %d pages)\n", applySeconds, summary.recordsSelected,
                summary.pagesWritten);
    // A last reading after every step, the report included, gives the peak of the whole run.
    std::printf("peak memory: %.0f MiB\n", lumo::bench::PeakMemoryBytes() / 1048576.0);
    return 0;
}
