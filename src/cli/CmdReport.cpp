#include "CliCommon.h"

#include "ReportWriter.h"
#include "TLog.h"
#include "TXdgOpen.h"

namespace lumo::cli {

int RunReport(const std::vector<std::string>& args)
{
    const TArgs parsed = ParseArgs(args, {});
    if (parsed.positional.size() != 1)
        throw EUsage("report takes one LOGFILE");
    TlumoLogs logs;
    logs.LoadFromFile(parsed.positional[0]);
    TXdgOpen shell;
    const TReportSummary summary = WriteReport(logs, parsed.open, shell);
    PrintReportSummary(logs.Count(), summary);
    return kExitOk;
}

} // namespace lumo::cli
