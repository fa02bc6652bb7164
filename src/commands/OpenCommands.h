#pragma once
// The open-and-report commands: take a log or an archive that is already on disk, bring
// its log into <appdir>/Logs, load it into the program's record list and write the report.

#include "records/Ports.h"
#include "records/TLog.h"
#include "report/ReportWriter.h"

#include <string>

namespace lumo {

class TIniFile;
class TLogArchive;

/**
 * What the commands work on. The tray program holds one of each for its whole life; the
 * command-line program makes them for one run.
 */
struct TOpenContext
{
    /** Replaced by the log that is opened; untouched when the command fails before loading. */
    TlumoLogs& loadedLog;
    /** Keeps the archive type between commands. */
    TLogArchive& arc;
    /** The shared settings file: section "LOG", key "OPENDIR" is the folder last opened. */
    const TIniFile& ini;
    /** Hand the newest page to shell after writing (the "open browser afterwards" item). */
    bool afterOpenBrowser;
    TDesktopOpener& shell;
    /** Progress of the load (bytes) and of the report (records); may be empty. */
    TProgressFn progress;
};

/** What an open command did. */
struct TOpenResult
{
    /** The file that was loaded, always inside <appdir>/Logs. */
    std::string loadedPath;
    /**
     * The records loaded; 0 when the file held no valid line: then the loaded log stays as
     * it was and nothing is written.
     */
    int recordsLoaded = 0;
    TReportSummary summary;
};

/**
 * Extracts the log of the archive at archivePath into <appdir>/Logs and returns its path.
 * An archive that gives none raises the archive error naming it.
 */
std::string ExtractArchiveLog(const std::string& archivePath, TLogArchive& arc);

/**
 * Loads the log at path into loadedLog and writes its report. A log without a valid line
 * leaves loadedLog as it was and writes nothing (recordsLoaded 0).
 */
TOpenResult LoadAndReport(const std::string& path, TlumoLogs& loadedLog, bool afterOpenBrowser, TDesktopOpener& shell,
                          const TProgressFn& progress);

/** What a command says of a log without a single valid line (Shift-JIS). */
std::string NoValidRecordMessage();

/**
 * Opens the log at chosen and reports it, as the file-open command does with the file the
 * user picked.
 *
 * A name ending in ".txt" (any letter case) is a text log; any other name is an archive
 * whose one .txt entry is extracted into <appdir>/Logs. A log outside <appdir>/Logs is
 * copied there (see StoreInLogs), and the file in Logs is loaded and reported. When the
 * log holds no valid line, the loaded log is kept and nothing is written (recordsLoaded
 * is 0); otherwise the folder of chosen is stored as "OPENDIR".
 *
 * Raises: the input/output error when Logs cannot be created; the file-open error when
 * chosen does not exist or the log cannot be read; the archive error when the archive
 * does not hold exactly one .txt log or cannot be read; the errors of the loader, the
 * report writer and the settings file. After an error before the load, the records, the
 * pages and "OPENDIR" are as they were.
 */
TOpenResult OpenLogPath(const std::string& chosen, const TOpenContext& context);

/**
 * The menu command "open log file": creates <appdir>/Logs when missing, shows dialog in
 * the folder stored as "OPENDIR" (default <appdir>/Logs) and runs OpenLogPath on the
 * chosen file. Returns false, having changed nothing, when the user cancels; else true
 * with what was done in result (when given).
 */
bool OpenLogFile(TFileDialog& dialog, const TOpenContext& context, TOpenResult* result = nullptr);

/**
 * The menu command that reports the newest archive the finder found (newestArchive):
 * extracts its log into <appdir>/Logs, loads and reports it. Does not touch "OPENDIR".
 * Raises like OpenLogPath.
 */
TOpenResult ReportNewestArchive(const std::string& newestArchive, const TOpenContext& context);

/**
 * Brings the text log at path into <appdir>/Logs and returns the path to load. A file
 * already in Logs is used where it stands. Otherwise it is copied to Logs under its own
 * name; when a different file already has that name, nothing in Logs is replaced and the
 * copy takes the first free name "name(2).txt", "name(3).txt", ...; a file in Logs with
 * the same content is used instead of a new copy. Raises the file-open error when path
 * cannot be read and the file-create error when the copy cannot be written.
 */
std::string StoreInLogs(const std::string& path);

} // namespace lumo
