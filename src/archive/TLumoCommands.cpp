/*
 * Carries out the tray program's menu and filter-window commands on one shared state: the loaded
 * log, the archive, the settings, the browser choice and the progress hook. The constructor loads
 * the settings and has the auto-login read its stored login before any command runs. Open and
 * download commands go to free functions through OpenContext and DownloadContext, which are built
 * afresh for each call from the current members. Filter commands forward to m_filter.
 * BtnUpdateClick records the filter window's browser choice in m_afterOpenBrowser, and later
 * contexts carry it.
 */
#include "TLumoCommands.h"

#include "ConnectSettings.h"

namespace lumo {

TLumoCommands::TLumoCommands(const TLumoPorts& ports)
    : m_ports(ports)
    , m_filter(ports.messenger)
    , m_autoLogin(ports.messenger, ports.shell, ports.loginDialog, ports.credentials)
{
    // Settings are read under the tray program's name, the same store the command line's open and
    // newest commands load.
    m_settings.Loaded(kTrayProgramName);
    // Loads the stored login into m_autoLogin once, so menu commands find UserName and the
    // password already set.
    m_autoLogin.DataModuleCreate();
}

TOpenContext TLumoCommands::OpenContext()
{
    // Built per call, so a browser choice changed by BtnUpdateClick is seen by the next open.
    return TOpenContext {m_loadedLog, m_arc, m_settings, m_afterOpenBrowser, m_ports.shell, m_progress};
}

TDownloadContext TLumoCommands::DownloadContext()
{
    return TDownloadContext {m_autoLogin,       m_arc,     m_loadedLog, m_afterOpenBrowser, m_ports.shell,
                             m_ports.messenger, m_progress};
}

bool TLumoCommands::N2Click()
{
    // True only when a log with at least one record is loaded; otherwise tells the user to load a
    // log first and returns false.
    if (m_loadedLog.Count() > 0)
        return true;
    m_ports.messenger.ShowInfo("先にログファイルを読みこんでください。");
    return false;
}

bool TLumoCommands::LogOpen1Click(TOpenResult* result)
{
    return lumo::LogOpen1Click(m_ports.fileDialog, OpenContext(), result);
}

void TLumoCommands::NewArcClick()
{
    m_newest.NewArcClick(m_settings);
}

TOpenResult TLumoCommands::NewArcNameClick()
{
    return lumo::NewArcNameClick(m_newest.NewestArchive(), OpenContext());
}

void TLumoCommands::UserConfClick()
{
    m_autoLogin.EditUserSettings();
}

bool TLumoCommands::TodayLogGetClick(TDownloadResult* result)
{
    return DownloadPeriod(kToday, DownloadContext(), result);
}

bool TLumoCommands::YesterdayLogGetClick(TDownloadResult* result)
{
    return DownloadPeriod(kYesterday, DownloadContext(), result);
}

bool TLumoCommands::WeekLogGetClick(TDownloadResult* result)
{
    return DownloadPeriod(kWeek, DownloadContext(), result);
}

bool TLumoCommands::MonthLogGetClick(TDownloadResult* result)
{
    return DownloadPeriod(kMonth, DownloadContext(), result);
}

void TLumoCommands::OpenLumoClick()
{
    m_ports.shell.ExecuteFile(m_autoLogin.LoginURL);
}

std::string TLumoCommands::OpenLumoCaption() const
{
    // Falls back to ControlPanelHost when no base host has been set.
    return m_autoLogin.BaseHost.empty() ? ControlPanelHost() : m_autoLogin.BaseHost;
}

void TLumoCommands::FilterShown()
{
    m_filter.OnShow(m_loadedLog, m_afterOpenBrowser);
}

void TLumoCommands::FilterRefill()
{
    // Clears before filling so entries from a previously loaded log do not stay in the lists.
    m_filter.ClearLists();
    m_filter.FillLists(m_loadedLog);
    m_filter.UpdateCountLabels();
}

TFilterSummary TLumoCommands::BtnUpdateClick()
{
    // Stored before filtering, so later opens and downloads follow the same browser choice the
    // user made here.
    m_afterOpenBrowser = m_filter.RunBrowser();
    return m_filter.ApplyFilter(m_loadedLog, m_ports.shell, m_progress);
}

void TLumoCommands::FilterClosed()
{
    m_filter.OnClose();
}

} // namespace lumo
