#pragma once

#include "acquire/TAutoLogin.h"
#include "archive/LogArchive.h"
#include "archive/TNewestArchive.h"
#include "commands/DownloadCommands.h"
#include "commands/OpenCommands.h"
#include "filter/TFilterState.h"
#include "records/IniFile.h"
#include "records/Ports.h"
#include "records/TLog.h"

#include <string>

namespace lumo {

class TCredentialStore;
class TLoginDialog;

/** The desktop services the commands reach through; the tray program and the tests provide them. */
struct TLumoPorts
{
    TMessenger& messenger;
    TDesktopOpener& shell;
    TFileDialog& fileDialog;
    TLoginDialog& loginDialog;
    TCredentialStore& credentials;
};

/** What the last command that wrote a report did, for a notice when no browser shows it. */
struct TReportNotice
{
    /** Counts the reports written in this run; 0 before the first. */
    unsigned serial = 0;
    int records = 0;
    int pages = 0;
    /** The page of the newest day. */
    std::string newestPage;
    /** Whether the report was handed to the browser. */
    bool opened = false;
};

/**
 * The long-lived objects of a run and the commands of the tray menu, free of any widget:
 * the loaded log, the "open the browser afterwards" tick, the shared settings file, the
 * archive module, the auto-login module, the newest-archive search and the filter state.
 * The tray program holds one for its whole life and maps each menu item and each filter
 * window event to one method. Commands raise their errors to the caller, which shows them.
 */
class TLumoCommands
{
public:
    /** Creates everything in start-up order; the auto-login module reads ConnectIndo.txt. */
    explicit TLumoCommands(const TLumoPorts& ports);
    TLumoCommands(const TLumoCommands&) = delete;
    TLumoCommands& operator=(const TLumoCommands&) = delete;

    const TlumoLogs& LoadedLog() const { return m_loadedLog; }
    const TIniFile& Settings() const { return m_settings; }
    TAutoLogin& AutoLogin() { return m_autoLogin; }
    const TAutoLogin& AutoLogin() const { return m_autoLogin; }
    TNewestArchive& Newest() { return m_newest; }
    TFilterState& Filter() { return m_filter; }
    TLogArchive& Archive() { return m_arc; }

    /** The check item "処理後ﾌﾞﾗｳｻﾞを起動": set at start, read by every command that reports. */
    bool AfterOpenBrowser() const { return m_afterOpenBrowser; }
    void SetAfterOpenBrowser(bool value) { m_afterOpenBrowser = value; }

    /** Progress of loading (bytes) and reporting (records) for every command; may be empty. */
    void SetProgress(TProgressFn progress) { m_progress = std::move(progress); }

    // --- The tray menu -------------------------------------------------------------------

    /**
     * "絞り込み設定": true when the filter window may be shown; without a loaded record the
     * message "先にログファイルを読みこんでください。" is shown instead and false returned.
     */
    bool ShowFilter();
    /**
     * "ﾛｸﾞﾌｧｲﾙを開く": false when the dialog was cancelled. A log without a valid line is
     * said so in the information box and the log loaded before stays (as with every
     * command that loads a log).
     */
    bool OpenLogFile(TOpenResult* result = nullptr);
    /** The "最新ｱｰｶｲﾌﾞ" submenu opens: searches for the newest archive (see Newest()). */
    void FindNewestArchive();
    /** The newest archive's item: reports the archive the last search found. */
    TOpenResult ReportNewestArchive();
    /** "ﾕｰｻﾞｰ設定": the login dialog; the result is not needed. */
    void EditLogin();
    /** "今日", "昨日", "一週間", "一ヶ月": false when the run stopped before extraction. */
    bool Download(TDownloadPeriod period, TDownloadResult* result = nullptr);
    /**
     * "アクセス概要": opens the overview page (html/index.html) of the last report in the
     * browser; when there is none yet, says so instead.
     */
    void OpenOverview();
    /** The control panel's item: opens its login page (LoginURL of ConnectIndo.txt, read afresh) in the browser. */
    void OpenControlPanel();
    /** The caption of that item: the control panel's host (Shift-JIS), from ConnectIndo.txt read afresh. */
    std::string ControlPanelCaption();

    /** What the last report did (see TReportNotice). */
    const TReportNotice& LastReport() const { return m_lastReport; }
    /** Hands a report page to the browser (the notice of a report was clicked). */
    void OpenPage(const std::string& path);
    /** The check item "ログイン時に起動": whether the desktop's autostart entry is there. */
    bool StartsAtLogin() const;
    /** Writes the autostart entry for the tray program beside this program, or removes it. */
    void SetStartAtLogin(bool on);

    // --- The filter window ---------------------------------------------------------------

    /** The window is shown: fills the filter state from the loaded log. */
    void FilterShown();
    /**
     * Another log was loaded while the window is open: the date range and the lists are
     * filled from it anew; the analyser list and its check marks stay as the user left them.
     */
    void FilterRefill();
    /**
     * "更新": the browser tick of the window becomes the menu's tick, then the filtered
     * report is written. An end date before the start date, or a filter that no record
     * passes, is said in the information box and nothing is written (pagesWritten 0: the
     * window stays open). On an error the window stays open with its settings as they are.
     */
    TFilterSummary WriteFilteredReport();
    /**
     * The window closes (any way): saves the analyser list; raises when it cannot be written.
     * ("終了" with no window open has nothing to save: the list was written when the window
     * last closed, and one never read in this run is left as it is stored.)
     */
    void FilterClosed();

private:
    TOpenContext OpenContext();
    TDownloadContext DownloadContext();
    /** After a command that loaded a log: the notice of its report, or the word that it held no record. */
    void Loaded(int records, const TReportSummary& summary, bool opened);

    TLumoPorts m_ports;
    TIniFile m_settings;
    TlumoLogs m_loadedLog;
    bool m_afterOpenBrowser = true;
    TNewestArchive m_newest;
    TFilterState m_filter;
    TLogArchive m_arc;
    TAutoLogin m_autoLogin;
    TProgressFn m_progress;
    TReportNotice m_lastReport;
};

} // namespace lumo
