/*
 * Implements the tray menu and filter-window commands on one set of long-lived objects.
 * OpenContext and DownloadContext bind the members by reference into the contexts the free command
 * functions take, so each call sees the current log, tick and progress. After a command loads a
 * log, Loaded turns its outcome into an information message or a new LastReport notice. The
 * connect settings are read again before the control panel's address or host is used.
 */
#include "commands/TLumoCommands.h"

#include "acquire/ConnectSettings.h"
#include "records/AppFolder.h"
#include "records/FileUtil.h"
#include "records/TAutostartEntry.h"
#include "report/Overview.h"

namespace lumo {

TLumoCommands::TLumoCommands(const TLumoPorts& ports)
    : m_ports(ports)
    , m_filter(ports.messenger)
    , m_autoLogin(ports.messenger, ports.shell, ports.loginDialog, ports.credentials)
{
    // The tray program's settings file is loaded before the auto-login module is started.
    m_settings.Loaded(kTrayProgramName);
    m_autoLogin.DataModuleCreate();
}

TOpenContext TLumoCommands::OpenContext()
{
    // The context holds references to members, so it must not outlive this object.
    return TOpenContext {m_loadedLog, m_arc, m_settings, m_afterOpenBrowser, m_ports.shell, m_progress};
}

TDownloadContext TLumoCommands::DownloadContext()
{
    return TDownloadContext {m_autoLogin,       m_arc,     m_loadedLog, m_afterOpenBrowser, m_ports.shell,
                             m_ports.messenger, m_progress};
}

bool TLumoCommands::ShowFilter()
{
    // The filter window needs at least one loaded record.
    if (m_loadedLog.Count() > 0)
        return true;
    m_ports.messenger.ShowInfo("先にログファイルを読みこんでください。");
    return false;
}

bool TLumoCommands::OpenLogFile(TOpenResult* result)
{
    TOpenResult done;
    if (!lumo::OpenLogFile(m_ports.fileDialog, OpenContext(), &done))
        return false;
    Loaded(done.recordsLoaded, done.summary, m_afterOpenBrowser);
    if (result)
        *result = std::move(done);
    return true;
}

void TLumoCommands::FindNewestArchive()
{
    m_newest.FindNewestArchive(m_settings);
}

TOpenResult TLumoCommands::ReportNewestArchive()
{
    TOpenResult done = lumo::ReportNewestArchive(m_newest.NewestArchive(), OpenContext());
    Loaded(done.recordsLoaded, done.summary, m_afterOpenBrowser);
    return done;
}

void TLumoCommands::EditLogin()
{
    m_autoLogin.EditUserSettings();
}

bool TLumoCommands::Download(TDownloadPeriod period, TDownloadResult* result)
{
    TDownloadResult done;
    if (!DownloadPeriod(period, DownloadContext(), &done))
        return false;
    Loaded(done.recordsLoaded, done.summary, m_afterOpenBrowser);
    if (result)
        *result = std::move(done);
    return true;
}

void TLumoCommands::Loaded(int records, const TReportSummary& summary, bool opened)
{
    // No record: the message tells whether an earlier log is still loaded, and LastReport stays
    // unchanged.
    if (records == 0) {
        std::string message = NoValidRecordMessage();
        if (m_loadedLog.Count() > 0)
            message += "\n前に読み込んだログはそのままです。";
        m_ports.messenger.ShowInfo(message);
        return;
    }
    // A load that wrote no page leaves the notice and its serial as they were.
    if (summary.pagesWritten == 0)
        return;
    // Callers can tell a new report by the serial changing since they last looked.
    ++m_lastReport.serial;
    m_lastReport.records = records;
    m_lastReport.pages = summary.pagesWritten;
    m_lastReport.newestPage = summary.newestPage;
    m_lastReport.opened = opened;
}

void TLumoCommands::OpenOverview()
{
    const std::string page = JoinPath(ReportDir(), kOverviewPageName);
    if (FileExists(page))
        m_ports.shell.ExecuteFile(page);
    else
        m_ports.messenger.ShowInfo("概要のページはまだありません。先にログファイルを読みこんでください。");
}

void TLumoCommands::OpenControlPanel()
{
    m_autoLogin.ReadConnectSettings();
    m_ports.shell.ExecuteFile(m_autoLogin.LoginURL);
}

std::string TLumoCommands::ControlPanelCaption()
{
    m_autoLogin.ReadConnectSettings();
    // Falls back to ControlPanelHost when the settings give no host.
    return m_autoLogin.BaseHost.empty() ? ControlPanelHost() : m_autoLogin.BaseHost;
}

namespace {

TAutostartEntry TrayAutostart()
{
    return TAutostartEntry(JoinPath(GetProgramDir(), kTrayProgramFile));
}

} // namespace

bool TLumoCommands::StartsAtLogin() const
{
    return TrayAutostart().Exists();
}

void TLumoCommands::SetStartAtLogin(bool on)
{
    if (on)
        TrayAutostart().Write();
    else
        TrayAutostart().Remove();
}

void TLumoCommands::OpenPage(const std::string& path)
{
    m_ports.shell.ExecuteFile(path);
}

void TLumoCommands::FilterShown()
{
    m_filter.OnShow(m_loadedLog, m_afterOpenBrowser);
}

void TLumoCommands::FilterRefill()
{
    m_filter.ClearLists();
    m_filter.FillLists(m_loadedLog);
    m_filter.UpdateCountLabels();
}

TFilterSummary TLumoCommands::WriteFilteredReport()
{
    // The window's tick is taken before the range check, so it changes even when nothing is
    // written.
    m_afterOpenBrowser = m_filter.RunBrowser();
    if (m_filter.RangeReversed()) {
        m_ports.messenger.ShowInfo("終了日が開始日より前になっています。期間を直してから「更新」を押してください。");
        return {};
    }
    TFilterSummary summary = m_filter.ApplyFilter(m_loadedLog, m_ports.shell, m_progress);
    // Loaded is skipped here, so LastReport keeps the previous report.
    if (summary.pagesWritten == 0) {
        m_ports.messenger.ShowInfo("条件に合う記録がありません。ページは書き出していません。");
        return summary;
    }
    // The notice counts the records that passed the filter, not all loaded ones.
    Loaded(summary.recordsSelected, summary, m_afterOpenBrowser);
    return summary;
}

void TLumoCommands::FilterClosed()
{
    m_filter.OnClose();
}

} // namespace lumo
