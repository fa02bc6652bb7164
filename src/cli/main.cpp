// lumoview-cli: lumoView's commands without the tray, for cron, scripts and tests.

#include "cli/CliCommon.h"
#include "records/Errors.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace {

const char* const kUsage = R"(usage: lumoview-cli COMMAND [ARGS] [--open]

Commands (files are read and written in the folder of this program):
  report LOGFILE           load a log text file and write the report pages and the overview
                           (index.html) into html/
  open PATH                copy a log (.txt) or extract an archive into Logs/, then report it,
                           and remember its folder as the "open" folder
  newest                   report the newest archive (*.zip) below the "open" folder
  login                    ask for the control panel's user name and password and save them
  download today|yesterday|week|month
                           fetch the log of that period from the control panel, extend
                           Logs/AllLog.txt and report it
  filter LOGFILE [--from Y-M-D] [--to Y-M-D] [--exclude ITEM]... [--squeeze ITEM]...
         [--no-analyser] [--no-crawlers]
                           write the report of the records that pass the filter; an ITEM is
                           U;user, H;host, I;address or A;page; --no-crawlers leaves out the
                           views of the crawlers listed in crawlers.txt

Options:
  --open                   open the newest day's page in the browser afterwards
  --help                   show this text

Exit status: 0 when the command ran to its end, 1 on an error, 2 on a usage error.
)";

struct TCommand
{
    const char* name;
    int (*run)(const std::vector<std::string>&);
};

const TCommand kCommands[] = {
    {"report", lumo::cli::RunReport}, {"open", lumo::cli::RunOpen},         {"newest", lumo::cli::RunNewest},
    {"login", lumo::cli::RunLogin},   {"download", lumo::cli::RunDownload}, {"filter", lumo::cli::RunFilter},
};

} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    std::vector<std::string> args(argv + 1, argv + argc);
    for (const auto& a : args) {
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return lumo::cli::kExitOk;
        }
    }
    if (args.empty()) {
        std::fputs(kUsage, stderr);
        return lumo::cli::kExitUsage;
    }
    const std::string name = args.front();
    args.erase(args.begin());
    for (const auto& command : kCommands) {
        if (name != command.name)
            continue;
        try {
            return command.run(args);
        } catch (const lumo::cli::EUsage& e) {
            std::fprintf(stderr, "lumoview-cli %s: %s\n(see lumoview-cli --help)\n", name.c_str(), e.what());
            return lumo::cli::kExitUsage;
        } catch (const lumo::ELumoError& e) {
            lumo::cli::PrintErr(e.what());
            return lumo::cli::kExitError;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return lumo::cli::kExitError;
        }
    }
    std::fprintf(stderr, "lumoview-cli: unknown command '%s'\n%s", name.c_str(), kUsage);
    return lumo::cli::kExitUsage;
}
