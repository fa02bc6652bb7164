// Times the filter window itself on a large synthetic log: showing it (the lists filled),
// cross-selections made in its user ID and address lists, and scrolling through its lists.
// Ends with PASS when showing and the slowest cross-selection each took under a second
// (exit status 0), otherwise FAIL (exit status 1).
//
//   QT_QPA_PLATFORM=offscreen lumo_bench_filter_window [LINES]      (default 1000000)

#include "BenchSupport.h"
#include "LogGenerator.h"
#include "acquire/TCredentialStore.h"
#include "acquire/TLoginDialog.h"
#include "commands/TLumoCommands.h"
#include "shell/TFilterWindow.h"

#include <QApplication>
#include <QItemSelection>
#include <QScrollBar>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

using lumo::TListId;

/** Chooses the one log and answers nothing else. */
class TBenchPorts : public lumo::TFileDialog, public lumo::TLoginDialog, public lumo::TCredentialStore
{
public:
    explicit TBenchPorts(std::string log)
        : m_log(std::move(log))
    {
    }
    bool Execute(const std::string&, std::string& chosen) override
    {
        chosen = m_log;
        return true;
    }
    void SetFields(const std::string&, const std::string&) override { }
    bool Execute() override { return false; }
    std::string UserName() const override { return {}; }
    std::string Password() const override { return {}; }
    bool KeepSettings() const override { return false; }
    bool Lookup(const std::string&, const std::string&, std::string&) override { return false; }
    bool Store(const std::string&, const std::string&, const std::string&) override { return false; }

private:
    std::string m_log;
};

/** The rows of list for which choose(row) holds, each a range of its own. */
QItemSelection Rows(const QAbstractItemView* list, bool (*choose)(int row))
{
    QItemSelection selection;
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        if (choose(row))
            selection.select(list->model()->index(row, 0), list->model()->index(row, 0));
    }
    return selection;
}

/** Wall and processor seconds of what happened since it was made. */
class TStopwatch
{
public:
    double Wall() const { return lumo::bench::SecondsSince(m_start); }
    double Processor() const { return static_cast<double>(std::clock() - m_cpuStart) / CLOCKS_PER_SEC; }

private:
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    std::clock_t m_cpuStart = std::clock();
};

/** The mean time of a step of scrolling through list a page at a time, each step painted. */
double TimeScrolling(QAbstractItemView* list)
{
    QScrollBar* bar = list->verticalScrollBar();
    const int steps = 200;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; ++i) {
        bar->setValue(bar->maximum() / steps * i);
        list->viewport()->repaint();
    }
    return lumo::bench::SecondsSince(start) / steps;
}

int Rows(const QAbstractItemView* list)
{
    return list->model()->rowCount();
}

int SelectedRows(const QAbstractItemView* list)
{
    int rows = 0;
    for (const QItemSelectionRange& range : list->selectionModel()->selection())
        rows += range.height();
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const long long lines = argc > 1 ? std::atoll(argv[1]) : 1000000;
    const lumo::bench::TBenchFolder dir("filterwindow");
    const std::string log = dir / "bench.txt";
    lumo::bench::WriteSyntheticLog(log, lines);

    lumo::bench::TQuiet quiet;
    TBenchPorts ports(log);
    lumo::TLumoCommands commands(lumo::TLumoPorts {quiet, quiet, ports, ports, ports});
    commands.SetAfterOpenBrowser(false);
    commands.OpenLogFile();

    lumo::shell::TFilterWindow window(commands, [](const std::function<void()>& call, bool) {
        call();
        return true;
    });
    // The core's part of the filling alone, then the whole showing.
    TStopwatch core;
    commands.FilterShown();
    const double coreSeconds = core.Wall();
    TStopwatch fill;
    window.show();
    QApplication::processEvents();
    const double fillSeconds = fill.Wall();
    const double fillProcessor = fill.Processor();

    QAbstractItemView* users = window.List(TListId::lstUID);
    QAbstractItemView* addresses = window.List(TListId::lstIP);
    std::printf("log: %lld lines, %d records\n", lines, commands.LoadedLog().Count());
    std::printf("show (fill %d user IDs, %d hosts, %d addresses, %d pages): %.3f s (processor %.3f s); "
                "the core's lists alone %.3f s\n",
                Rows(users), Rows(window.List(TListId::lstHost)), Rows(addresses),
                Rows(window.List(TListId::lstAnalysis)), fillSeconds, fillProcessor, coreSeconds);

    // Gestures in the order given, each one change of the selection, as a click, Ctrl+A or
    // a search would make it; each starts a cross-selection from the list it changes.
    const struct
    {
        const char* what;
        QAbstractItemView* list;
        bool (*choose)(int row); // null: Ctrl+A
    } gestures[] = {
        {"100 user IDs", users, [](int row) { return row < 100; }},
        {"every third user ID", users, [](int row) { return row % 3 == 0; }},
        {"every user ID, one by one", users, [](int) { return true; }},
        {"every other address", addresses, [](int row) { return row % 2 == 0; }},
        {"then all addresses (Ctrl+A)", addresses, nullptr},
        {"then one user ID (a click)", users, [](int row) { return row == 7; }},
    };
    double slowest = 0;
    for (const auto& gesture : gestures) {
        const QItemSelection selection = gesture.choose ? Rows(gesture.list, gesture.choose) : QItemSelection();
        TStopwatch watch;
        if (gesture.choose)
            gesture.list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        else
            gesture.list->selectAll();
        QApplication::processEvents();
        const double seconds = watch.Wall();
        slowest = std::max(slowest, seconds);
        std::printf("cross-selection, %-30s %.3f s (%d addresses, %d hosts, %d user IDs, %d pages selected)\n",
                    (std::string(gesture.what) + ":").c_str(), seconds, SelectedRows(addresses),
                    SelectedRows(window.List(TListId::lstHost)), SelectedRows(users),
                    SelectedRows(window.List(TListId::lstAnalysis)));
        if (std::string(gesture.what) == "every other address") {
            // Now the lists hold thousands of scattered selected runs, the most to paint.
            std::printf("scrolling with %d selected runs of addresses: %.1f ms a step; with %d runs of user IDs: "
                        "%.1f ms a step\n",
                        static_cast<int>(addresses->selectionModel()->selection().size()),
                        TimeScrolling(addresses) * 1000.0,
                        static_cast<int>(users->selectionModel()->selection().size()), TimeScrolling(users) * 1000.0);
        }
    }

    const double limit = 1.0;
    const bool pass = fillSeconds < limit && slowest < limit;
    std::printf("show %.3f s, slowest cross-selection %.3f s: %s (each under %.0f s)\n", fillSeconds, slowest,
                pass ? "PASS" : "FAIL", limit);
    return pass ? 0 : 1;
}
