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

/** Selects the rows of list for which choose(row) holds, in one change, as a user would. */
template <typename Choose> double TimeSelection(QAbstractItemView* list, Choose choose)
{
    QItemSelection selection;
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        if (choose(row))
            selection.select(list->model()->index(row, 0), list->model()->index(row, 0));
    }
    const auto start = std::chrono::steady_clock::now();
    list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    QApplication::processEvents();
    return lumo::bench::SecondsSince(start);
}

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
    auto start = std::chrono::steady_clock::now();
    commands.FilterShown();
    const double coreSeconds = lumo::bench::SecondsSince(start);
    start = std::chrono::steady_clock::now();
    window.show();
    QApplication::processEvents();
    const double fillSeconds = lumo::bench::SecondsSince(start);

    QAbstractItemView* users = window.List(TListId::lstUID);
    QAbstractItemView* addresses = window.List(TListId::lstIP);
    std::printf("log: %lld lines, %d records\n", lines, commands.LoadedLog().Count());
    std::printf("show (fill %d user IDs, %d hosts, %d addresses, %d pages): %.3f s, of which the core's lists %.3f s\n",
                Rows(users), Rows(window.List(TListId::lstHost)), Rows(addresses),
                Rows(window.List(TListId::lstAnalysis)), fillSeconds, coreSeconds);

    const struct
    {
        const char* what;
        QAbstractItemView* list;
        bool (*choose)(int row);
    } selections[] = {
        {"100 user IDs", users, [](int row) { return row < 100; }},
        {"every third user ID", users, [](int row) { return row % 3 == 0; }},
        {"every user ID", users, [](int) { return true; }},
        {"every other address", addresses, [](int row) { return row % 2 == 0; }},
    };
    double slowest = 0;
    for (const auto& selection : selections) {
        const double seconds = TimeSelection(selection.list, selection.choose);
        slowest = std::max(slowest, seconds);
        std::printf("cross-selection, %-20s %.3f s (%d addresses, %d hosts, %d user IDs, %d pages selected)\n",
                    (std::string(selection.what) + ":").c_str(), seconds, SelectedRows(addresses),
                    SelectedRows(window.List(TListId::lstHost)), SelectedRows(users),
                    SelectedRows(window.List(TListId::lstAnalysis)));
    }

    // After every other address, the other lists hold thousands of scattered selected runs.
    std::printf("scrolling the address list: %.1f ms a step; the user ID list: %.1f ms a step\n",
                TimeScrolling(addresses) * 1000.0, TimeScrolling(users) * 1000.0);

    const double limit = 1.0;
    std::printf("fill %.3f s, slowest cross-selection %.3f s: %s (each under %.0f s)\n", fillSeconds, slowest,
                fillSeconds < limit && slowest < limit ? "PASS" : "FAIL", limit);
    return fillSeconds < limit && slowest < limit ? 0 : 1;
}
