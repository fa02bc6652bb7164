/*
 * Runs "report LOGFILE": loads one log file and writes its report, opening it only with --open.
 */
#include "cli/CliCommon.h"

#include "cli/TTerminalProgress.h"
#include "records/TLog.h"
#include "records/XdgOpener.h"
#include "report/ReportWriter.h"

namespace lumo::cli {

int RunReport(const std::vector<std::string>& args)
{
    const TArgs parsed = ParseArgs(args, {});
    if (parsed.positional.size() != 1)
        throw EUsage("report takes one LOGFILE");
    TTerminalProgress progress;
    TlumoLogs logs;
    // Loading shows byte progress; WriteReport then gets a separate record-count progress.
    logs.LoadFromFile(parsed.positional[0], progress.Load());
    TXdgOpener shell;
    const TReportSummary summary = WriteReport(logs, parsed.open, shell, progress.Report());
    PrintReportSummary(logs.Count(), summary);
    return kExitOk;
}

} // namespace lumo::cli
