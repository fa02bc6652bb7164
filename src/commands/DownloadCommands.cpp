#include "commands/DownloadCommands.h"

#include "acquire/TAutoLogin.h"
#include "archive/ContinuousLog.h"
#include "commands/OpenCommands.h"

namespace lumo {

bool DownloadAndReport(const TDownloadContext& context, TDownloadResult* result)
{
    TAutoLogin& autoLogin = context.autoLogin;
    if (!autoLogin.GetLogArchive())
        return false;
    if (autoLogin.ArchivePath().empty())
        return false;

    const std::string extracted = ExtractArchiveLog(autoLogin.ArchivePath(), context.arc);

    const std::string loadPath = AppendContinuousLog(extracted, context.messenger);
    TDownloadResult done;
    done.loadedPath = loadPath;
    if (!TlumoLogs::HoldsRecord(loadPath)) {
        // Nothing to report: the log loaded before stays.
        if (result)
            *result = std::move(done);
        return true;
    }
    context.loadedLog.LoadFromFile(loadPath, context.progress);
    done.recordsLoaded = context.loadedLog.Count();
    done.summary = WriteReport(context.loadedLog, context.afterOpenBrowser, context.shell, context.progress);
    if (result)
        *result = std::move(done);
    return true;
}

bool DownloadPeriod(TDownloadPeriod period, const TDownloadContext& context, TDownloadResult* result)
{
    context.autoLogin.Period = period;
    return DownloadAndReport(context, result);
}

} // namespace lumo
