/*
 * Runs "newest": finds the newest archive under the folder stored in the tray program's settings,
 * prints its caption and path, and reports it.
 */
#include "cli/CliCommon.h"

#include "archive/LogArchive.h"
#include "archive/TNewestArchive.h"
#include "cli/TTerminalProgress.h"
#include "commands/OpenCommands.h"
#include "records/Charset.h"
#include "records/IniFile.h"
#include "records/XdgOpener.h"

namespace lumo::cli {

int RunNewest(const std::vector<std::string>& args)
{
    const TArgs parsed = ParseArgs(args, {});
    if (!parsed.positional.empty())
        throw EUsage("newest takes no arguments");

    TIniFile ini;
    ini.Loaded(kTrayProgramName);
    TNewestArchive finder;
    finder.FindNewestArchive(ini);
    // When none is found, the "なし" caption still goes to standard output and the folder searched
    // to standard error, with exit status 1.
    if (!finder.Enabled()) {
        PrintOut(finder.Caption());
        PrintErr("書庫 (*.zip) が見つかりません: " + PathText(finder.Folder()));
        return kExitError;
    }
    PrintOut(finder.Caption() + " " + PathText(finder.NewestArchive()));

    TlumoLogs logs;
    TLogArchive arc;
    TXdgOpener shell;
    TTerminalProgress progress;
    // The settings loaded above go into the context, so the open step uses the same store the
    // search read.
    const TOpenContext context {logs, arc, ini, parsed.open, shell, progress.LoadAndReport()};
    const TOpenResult result = ReportNewestArchive(finder.NewestArchive(), context);
    PrintReportSummary(logs.Count(), result.summary);
    return kExitOk;
}

} // namespace lumo::cli
