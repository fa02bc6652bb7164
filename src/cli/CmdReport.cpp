#include "cli/CliCommon.h"

#include "records/TLog.h"
#include "records/XdgOpener.h"
#include "report/ReportWriter.h"

namespace lumo::cli {

int RunReport(const std::vector<std::string>& args)
{
    const TArgs parsed = ParseArgs(args, {});
    if (parsed.positional.size() != 1)
        throw EUsage("report takes one LOGFILE");
    TlumoLogs logs;
    logs.LoadFromFile(parsed.positional[0]);
    TXdgOpener shell;
    const TReportSummary summary = WriteReport(logs, parsed.open, shell);
    PrintReportSummary(logs.Count(), summary);
    return kExitOk;
}

} // namespace lumo::cli
