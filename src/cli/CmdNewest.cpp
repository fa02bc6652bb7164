#include "CliCommon.h"

#include "Charset.h"
#include "OpenCommands.h"
#include "TIniGT.h"
#include "TNewestArchive.h"
#include "TXdgOpen.h"
#include "TlumoArc.h"

namespace lumo::cli {

int RunNewest(const std::vector<std::string>& args)
{
    const TArgs parsed = ParseArgs(args, {});
    if (!parsed.positional.empty())
        throw EUsage("newest takes no arguments");

    TIniGT ini;
    ini.Loaded(kTrayProgramName);
    TNewestArchive finder;
    finder.NewArcClick(ini);
    if (!finder.Enabled()) {
        PrintOut(finder.Caption());
        PrintErr("書庫 (*.zip) が見つかりません: " + PathText(finder.Folder()));
        return kExitError;
    }
    PrintOut(finder.Caption() + " " + PathText(finder.NewestArchive()));

    TlumoLogs logs;
    TlumoArc arc;
    TXdgOpen shell;
    const TOpenContext context {logs, arc, ini, parsed.open, shell, {}};
    const TOpenResult result = NewArcNameClick(finder.NewestArchive(), context);
    PrintReportSummary(logs.Count(), result.summary);
    return kExitOk;
}

} // namespace lumo::cli
