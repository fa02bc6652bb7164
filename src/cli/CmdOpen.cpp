#include "cli/CliCommon.h"

#include "archive/LogArchive.h"
#include "cli/TTerminalProgress.h"
#include "commands/OpenCommands.h"
#include "records/IniFile.h"
#include "records/XdgOpener.h"

#include <filesystem>

namespace lumo::cli {

int RunOpen(const std::vector<std::string>& args)
{
    const TArgs parsed = ParseArgs(args, {});
    if (parsed.positional.size() != 1)
        throw EUsage("open takes one PATH");
    // The folder is remembered as a full path, as the file dialog would give it.
    const std::string path = std::filesystem::absolute(parsed.positional[0]).lexically_normal().string();

    TIniFile ini;
    ini.Loaded(kTrayProgramName);
    TlumoLogs logs;
    TLogArchive arc;
    TXdgOpener shell; // asked only with --open
    TTerminalProgress progress;
    const TOpenContext context {logs, arc, ini, parsed.open, shell, progress.LoadAndReport()};
    const TOpenResult result = OpenLogPath(path, context);
    PrintReportSummary(logs.Count(), result.summary);
    return kExitOk;
}

} // namespace lumo::cli
