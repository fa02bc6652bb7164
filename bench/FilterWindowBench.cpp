// Times the filter window itself on a large synthetic log: showing it (the lists filled),
// cross-selections made in its user ID list, and scrolling through its address list.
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

#include <chrono>
#include <cstdio>
#include <cstdlib>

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
template <typename Choose> double TimeSelection(QListWidget* list, Choose choose)
{
    QItemSelection selection;
    for (int row = 0; row < list->count(); ++row) {
        if (choose(row))
            selection.select(list->model()->index(row, 0), list->model()->index(row, 0));
    }
    const auto start = std::chrono::steady_clock::now();
    list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    QApplication::processEvents();
    return lumo::bench::SecondsSince(start);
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

    QListWidget* users = window.List(TListId::lstUID);
    QListWidget* addresses = window.List(TListId::lstIP);
    const double hundredSeconds = TimeSelection(users, [](int row) { return row < 100; });
    const double scatteredSeconds = TimeSelection(users, [](int row) { return row % 3 == 0; });
    const double allSeconds = TimeSelection(users, [](int) { return true; });

    // Scrolling a page at a time through the address list, each step painted.
    QScrollBar* bar = addresses->verticalScrollBar();
    const int steps = 200;
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; ++i) {
        bar->setValue(bar->maximum() / steps * i);
        addresses->viewport()->repaint();
    }
    const double scrollSeconds = lumo::bench::SecondsSince(start) / steps;

    std::printf("log: %lld lines, %d records\n", lines, commands.LoadedLog().Count());
    std::printf("show (fill %d user IDs, %d hosts, %d addresses, %d pages): %.3f s, of which the core's lists %.3f s\n",
                users->count(), window.List(TListId::lstHost)->count(), addresses->count(),
                window.List(TListId::lstAnalysis)->count(), fillSeconds, coreSeconds);
    std::printf("cross-selection, 100 user IDs:       %.3f s (%d addresses selected)\n", hundredSeconds,
                static_cast<int>(addresses->selectionModel()->selection().size()));
    std::printf("cross-selection, every third user ID: %.3f s\n", scatteredSeconds);
    std::printf("cross-selection, every user ID:       %.3f s\n", allSeconds);
    std::printf("scrolling the address list: %.1f ms a step\n", scrollSeconds * 1000.0);
    return 0;
}
