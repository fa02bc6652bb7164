#pragma once

#include "records/Ports.h"
#include "records/TLog.h"
#include "report/ReportWriter.h"

#include <string>

namespace lumo {

class TAutoLogin;
class TLogArchive;

/** The periods of the automatic download, as the control panel offers them. */
enum TDownloadPeriod : int { kToday = 0, kYesterday = 1, kWeek = 2, kMonth = 3 };

/** What the download commands work on; the tray program holds one of each for its whole life. */
struct TDownloadContext
{
    TAutoLogin& autoLogin;
    /** Keeps the archive type between commands. */
    TLogArchive& arc;
    /** Replaced by the log that is reported. */
    TlumoLogs& loadedLog;
    /** Hand the newest page to shell after writing. */
    bool afterOpenBrowser;
    TDesktopOpener& shell;
    /** The information box (the continuous log's period message). */
    TMessenger& messenger;
    /** Progress of the load (bytes) and of the report (records); may be empty. */
    TProgressFn progress;
};

/** What a download did. */
struct TDownloadResult
{
    /** The file loaded: the continuous log, or the downloaded log alone. */
    std::string loadedPath;
    /** The records loaded; 0 when that file held no valid line (nothing loaded or written). */
    int recordsLoaded = 0;
    TReportSummary summary;
};

/**
 * The automatic download: fetches the archive of the auto-login module's Period, extracts
 * its log into <appdir>/Logs, extends the continuous log, loads the result into loadedLog
 * and writes the report.
 *
 * Returns false, having changed no file, when the login dialog was cancelled, a page of
 * the control panel lacked its link (the module has shown its message and the challenge
 * page) or the run was cancelled from the progress callback; true once the report is
 * written, or once the log to load turned out to hold no valid line (loadedLog then stays
 * as it was). Raises the archive error naming the archive when it does not hold exactly one
 * .txt log (the continuous log is then unchanged), and passes on the errors of the HTTP
 * client, the archive reader, the continuous log, the loader and the report writer.
 */
bool DownloadAndReport(const TDownloadContext& context, TDownloadResult* result = nullptr);

/** Sets the period and runs DownloadAndReport: the four period commands of the menu. */
bool DownloadPeriod(TDownloadPeriod period, const TDownloadContext& context, TDownloadResult* result = nullptr);

} // namespace lumo
