#pragma once

#include "commands/TLumoCommands.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

class QAction;
class QMenu;

namespace lumo::shell {

class TFilterWindow;
class TMenuWindow;

/**
 * The tray program: the icon in the notification area (or, where the desktop has none,
 * a small window of its own), its pop-up menu, and the mapping of each menu item to one
 * command of the core. It holds the commands' long-lived objects for the whole run.
 *
 * Every command runs on the GUI thread inside Run, the one place where errors are caught:
 * what a command raises is shown in the error box and the program goes back to waiting.
 * Long commands show their progress and let events run, so the menu repaints; meanwhile
 * the other long commands are refused and their items disabled. A report that no browser
 * shows is announced by a notice (the tray's message, or a line in the menu window) whose
 * click opens the newest page.
 */
class TLumoTray : public QObject
{
    Q_OBJECT

public:
    /** How a call runs: briefly, alone (no other long call meanwhile), alone with progress, or as a download. */
    enum class TRunKind { Quick, Exclusive, Long, Download };

    explicit TLumoTray(const TLumoPorts& ports, QObject* parent = nullptr);
    ~TLumoTray() override;

    /** Shows the tray icon, or the menu window when trayAvailable is false. */
    void Start(bool trayAvailable);

    /**
     * Runs call, showing what it raises in the error box. Returns false when it raised,
     * or when it is not Quick and another such call is running (then it does not run).
     */
    bool Run(const std::function<void()>& call, TRunKind kind = TRunKind::Quick, const QString& title = {});
    bool Busy() const { return m_busy; }

    TLumoCommands& Commands() { return *m_commands; }
    QMenu* Menu() const { return m_menu.get(); }
    /** The menu item of the given object name (N2, LogOpen1, ..., N1), or null. */
    QAction* Action(const QString& name) const;
    QSystemTrayIcon* TrayIcon() const { return m_tray; }
    TMenuWindow* MenuWindow() const { return m_menuWindow; }
    TFilterWindow* FilterWindow() const;
    static QIcon AppIcon();

    /** The interval after a click before it counts as a single click: the double-click time plus 50 ms. */
    static int SingleClickDelay();

    /** The page the last notice leads to (file-system bytes; "" before the first). */
    const std::string& NoticePage() const { return m_noticePage; }

signals:
    /** A single click on the icon (a double click fires none). */
    void singleClicked();
    /** The exit command ran through: the program should end. */
    void exitRequested();
    /** A notice of a written report was shown. */
    void noticeShown(const QString& title, const QString& text);

public slots:
    void ShowFilter();
    void OpenLogFile();
    void FindNewestArchive();
    void ReportNewestArchive();
    void EditLogin();
    void StartDownload(int period);
    void OpenOverview();
    void SetStartAtLogin(bool on);
    void OpenControlPanel();
    void Quit();
    /** The notice was clicked: the newest page of its report goes to the browser. */
    void OpenNoticePage();

private:
    void BuildMenu();
    QAction* AddItem(QMenu* menu, const char* name, const QString& caption);
    void OnMenuAboutToShow();
    void OnActivated(QSystemTrayIcon::ActivationReason reason);
    void OnSingleClickTimer();
    void UpdateItems();
    /** After every command, also one that failed: the menu's tick and the filter window follow the core. */
    void AfterCommand(unsigned logGeneration);
    /** Announces the last report when it opened no browser. */
    void NoticeReport();

    std::unique_ptr<TLumoCommands> m_commands;
    std::unique_ptr<QMenu> m_menu;
    QSystemTrayIcon* m_tray = nullptr;
    TMenuWindow* m_menuWindow = nullptr;
    QPointer<TFilterWindow> m_filterWindow;
    QTimer m_clickTimer;
    bool m_clickPending = false;
    bool m_busy = false;
    unsigned m_noticedReport = 0;
    std::string m_noticePage;
};

} // namespace lumo::shell
