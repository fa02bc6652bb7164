/*
 * Runs the automatic download. The auto-login module fetches an archive, its log is extracted and
 * appended to the continuous log, and the file that AppendContinuousLog returns goes to
 * LoadAndReport. DownloadPeriod only sets the module's Period before doing the same.
 */
#include "commands/DownloadCommands.h"

#include "acquire/TAutoLogin.h"
#include "archive/ContinuousLog.h"
#include "commands/OpenCommands.h"

namespace lumo {

bool DownloadAndReport(const TDownloadContext& context, TDownloadResult* result)
{
    TAutoLogin& autoLogin = context.autoLogin;
    // Either a failed fetch or an empty archive path ends the run here, before anything is
    // extracted or appended.
    if (!autoLogin.GetLogArchive())
        return false;
    if (autoLogin.ArchivePath().empty())
        return false;

    const std::string extracted = ExtractArchiveLog(autoLogin.ArchivePath(), context.arc);

    // The file loaded is the one AppendContinuousLog returns, not the freshly extracted log.
    const std::string loadPath = AppendContinuousLog(extracted, context.messenger);
    // A log without a valid line is not reported: the log loaded before stays.
    const TOpenResult loaded
        = LoadAndReport(loadPath, context.loadedLog, context.afterOpenBrowser, context.shell, context.progress);
    // The result is filled and true returned even when recordsLoaded is 0, that is, when nothing
    // was loaded or written.
    if (result)
        *result = TDownloadResult {loaded.loadedPath, loaded.recordsLoaded, loaded.summary};
    return true;
}

bool DownloadPeriod(TDownloadPeriod period, const TDownloadContext& context, TDownloadResult* result)
{
    // Period stays set on the shared auto-login module after this call returns.
    context.autoLogin.Period = period;
    return DownloadAndReport(context, result);
}

} // namespace lumo
