// lumoview-cli: lumoView's commands without the tray, for cron, scripts and tests.

#include "cli/CliCommon.h"
#include "records/AppFolder.h"
#include "records/BuildConfig.h"
#include "records/Errors.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace {

// Printed to stdout for --help and to stderr on a usage error, each time followed by the
// application folder's description.
const char* const kUsage = R"(usage: lumoview-cli COMMAND [ARGS] [--open]

Commands (files are read and written in the application folder, below):
  report LOGFILE           load a log text file and write the report pages and the overview
                           (index.html) into html/
  open PATH                copy a log (.txt) or extract an archive into Logs/, then report it,
                           and remember its folder as the "open" folder
  newest                   report the newest archive (*.zip) below the "open" folder
  login [--url URL]        ask for the control panel's login address (unless --url gives
                           it), user name and password and save them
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
  --version                show the version

Exit status: 0 when the command ran to its end, 1 on an error, 2 on a usage error.
)";

/** The usage and the application folder this run would use. */
void PrintUsage(std::FILE* to)
{
    std::fputs(kUsage, to);
    std::fputs(("\n" + lumo::DescribeAppFolder(lumo::CurrentAppFolder())).c_str(), to);
}

// Pairs a command word with its runner, which gets only the arguments after the word and returns
// the exit status.
struct TCommand
{
    const char* name;
    int (*run)(const std::vector<std::string>&);
};

// Searched in order by main; a word not listed ends as an unknown command.
const TCommand kCommands[] = {
    {"report", lumo::cli::RunReport}, {"open", lumo::cli::RunOpen},         {"newest", lumo::cli::RunNewest},
    {"login", lumo::cli::RunLogin},   {"download", lumo::cli::RunDownload}, {"filter", lumo::cli::RunFilter},
};

} // namespace

int main(int argc, char** argv)
{
    // Takes the locale from the environment for the C library's locale-dependent calls.
    std::setlocale(LC_ALL, "");
    std::vector<std::string> args(argv + 1, argv + argc);
    // --help and --version are looked for in every argument before the command word is taken, so
    // "report x --help" prints the usage and runs nothing; the first of them found wins.
    for (const auto& a : args) {
        if (a == "--help" || a == "-h") {
            PrintUsage(stdout);
            return lumo::cli::kExitOk;
        }
        if (a == "--version") {
            std::printf("lumoview-cli %s\n", lumo::kVersion);
            return lumo::cli::kExitOk;
        }
    }
    if (args.empty()) {
        PrintUsage(stderr);
        return lumo::cli::kExitUsage;
    }
    // Copied before the erase, so the runner gets only its own arguments.
    const std::string name = args.front();
    args.erase(args.begin());
    for (const auto& command : kCommands) {
        if (name != command.name)
            continue;
        try {
            // The folder is prepared only once a known command matched, so --help, --version and
            // unknown words never create it; its errors reach the handlers below.
            const lumo::TAppFolderPrepared prepared = lumo::PrepareAppFolder(lumo::CurrentAppFolder());
            if (prepared.created)
                lumo::cli::PrintErr("情報: " + lumo::AppFolderCreatedMessage(lumo::CurrentAppFolder().path));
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
    // Reached only when no table entry matched the word.
    std::fprintf(stderr, "lumoview-cli: unknown command '%s'\n", name.c_str());
    PrintUsage(stderr);
    return lumo::cli::kExitUsage;
}
