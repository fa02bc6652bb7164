/*
 * Builds the tray's menu of named actions, sends each item to one call of the core through Run,
 * and brings the items, the filter window and the report notice into line with the core after
 * every call. Run is the one gate: every kind but Quick sets m_busy, which disables the items of
 * kCommandItems and refuses other such calls, and Long and Download also hand a progress dialog's
 * callbacks to the core for the call's duration. AfterCommand compares the loaded log's generation
 * to reload an open filter window and announces a new report. A timer tells single clicks on the
 * icon from double clicks.
 */
#include "shell/TLumoTray.h"

#include "records/Charset.h"
#include "records/Errors.h"
#include "records/FileUtil.h"
#include "shell/SjisText.h"
#include "shell/TCommandProgress.h"
#include "shell/TFilterWindow.h"
#include "shell/TMenuWindow.h"
#include "shell/TMessageBox.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>

#include <optional>

// The icon is compiled into this static library; its resources must be registered by hand.
static void InitShellResources()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, hence this free function outside
    // lumo::shell.
    Q_INIT_RESOURCE(lumoview);
}

namespace lumo::shell {

namespace {

// How long the notice of a written report stays.
constexpr int kNoticeMs = 10000;

// Items run only while no long command runs; the others stay usable throughout.
const char* const kCommandItems[]
    = {"N2", "LogOpen1", "UserConf", "TodayLogGet", "YesterdayLogGet", "WeekLogGet", "MonthLogGet", "NewArcName", "N1"};

QString ErrorText(const std::exception& error)
{
    // Core errors are decoded with FromSjis; any other exception's message is read as local 8-bit
    // text.
    if (dynamic_cast<const ELumoError*>(&error))
        return FromSjis(error.what());
    return QString::fromLocal8Bit(error.what());
}

} // namespace

TLumoTray::TLumoTray(const TLumoPorts& ports, QObject* parent)
    : QObject(parent)
    , m_commands(std::make_unique<TLumoCommands>(ports))
    , m_menu(std::make_unique<QMenu>())
{
    BuildMenu();
    // The window's long flag maps onto Long, otherwise Quick; the progress dialog is titled with
    // the window's caption.
    m_filterWindow = new TFilterWindow(*m_commands, [this](const std::function<void()>& call, bool longCall) {
        return Run(call, longCall ? TRunKind::Long : TRunKind::Quick, QStringLiteral("絞り込み設定"));
    });
    m_filterWindow->setWindowIcon(AppIcon());
    // The filter item comes back when the window closes, unless a long command still runs.
    connect(m_filterWindow, &TFilterWindow::closing, this,
            [this] { Action(QStringLiteral("N2"))->setEnabled(!m_busy); });

    m_clickTimer.setSingleShot(true);
    connect(&m_clickTimer, &QTimer::timeout, this, &TLumoTray::OnSingleClickTimer);
}

TLumoTray::~TLumoTray()
{
    // These three have no Qt parent and are deleted here, before the member m_menu that they show
    // is destroyed; the QPointer is null if the window is already gone.
    delete m_filterWindow.data();
    delete m_menuWindow;
    delete m_tray;
}

TFilterWindow* TLumoTray::FilterWindow() const
{
    return m_filterWindow;
}

QIcon TLumoTray::AppIcon()
{
    InitShellResources();
    return QIcon(QStringLiteral(":/lumoview/lumoview.png"));
}

int TLumoTray::SingleClickDelay()
{
    // For a 400 ms double-click interval the delay is 450 ms.
    return QApplication::doubleClickInterval() + 50;
}

QAction* TLumoTray::Action(const QString& name) const
{
    // Searches the top menu's children recursively and returns null for an unknown name;
    // UpdateItems uses the result unchecked, so every name in kCommandItems has to be created in
    // BuildMenu.
    return m_menu->findChild<QAction*>(name);
}

QAction* TLumoTray::AddItem(QMenu* menu, const char* name, const QString& caption)
{
    // Actions are children of the top menu, so Action() finds those of the submenus too.
    auto* action = new QAction(caption, m_menu.get());
    action->setObjectName(QString::fromLatin1(name));
    menu->addAction(action);
    return action;
}

void TLumoTray::BuildMenu()
{
    QMenu* menu = m_menu.get();
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    connect(menu, &QMenu::aboutToShow, this, &TLumoTray::OnMenuAboutToShow);
    connect(AddItem(menu, "N2", QStringLiteral("絞り込み設定")), &QAction::triggered, this, &TLumoTray::ShowFilter);
    connect(AddItem(menu, "LogOpen1", QStringLiteral("ﾛｸﾞﾌｧｲﾙを開く")), &QAction::triggered, this,
            &TLumoTray::OpenLogFile);

    auto* download = new QMenu(QStringLiteral("自動ダウンロード"), menu);
    // The submenu's own entry gets an object name too, so it can be looked up like the items.
    download->menuAction()->setObjectName(QStringLiteral("AutoDownload"));
    menu->addMenu(download);
    connect(AddItem(download, "UserConf", QStringLiteral("ﾕｰｻﾞｰ設定")), &QAction::triggered, this,
            &TLumoTray::EditLogin);
    const struct
    {
        const char* name;
        const char* caption;
        int period;
    } periods[] = {{"TodayLogGet", "今日", kToday},
                   {"YesterdayLogGet", "昨日", kYesterday},
                   {"WeekLogGet", "一週間", kWeek},
                   {"MonthLogGet", "一ヶ月", kMonth}};
    for (const auto& period : periods) {
        // The period is copied into the lambda because the periods array is gone by the time an
        // item is triggered.
        const int value = period.period;
        connect(AddItem(download, period.name, QString::fromUtf8(period.caption)), &QAction::triggered, this,
                [this, value] { StartDownload(value); });
    }

    auto* newest = new QMenu(QStringLiteral("最新ｱｰｶｲﾌﾞ"), menu);
    newest->menuAction()->setObjectName(QStringLiteral("NewArc"));
    menu->addMenu(newest);
    // Starts with the core's current caption and state; FindNewestArchive refreshes both each time
    // the submenu opens.
    QAction* newestItem = AddItem(newest, "NewArcName", FromSjis(m_commands->Newest().Caption()));
    newestItem->setEnabled(m_commands->Newest().Enabled());
    connect(newest, &QMenu::aboutToShow, this, &TLumoTray::FindNewestArchive);
    connect(newestItem, &QAction::triggered, this, &TLumoTray::ReportNewestArchive);

    connect(AddItem(menu, "Overview", QStringLiteral("アクセス概要")), &QAction::triggered, this,
            &TLumoTray::OpenOverview);

    QAction* browser = AddItem(menu, "AfterOpenBrowser", QStringLiteral("処理後ﾌﾞﾗｳｻﾞを起動"));
    browser->setCheckable(true);
    browser->setChecked(m_commands->AfterOpenBrowser());
    // setChecked in AfterCommand fires toggled only when the tick changes, and then hands the core
    // the value it already holds.
    connect(browser, &QAction::toggled, this, [this](bool on) { m_commands->SetAfterOpenBrowser(on); });

    QAction* atLogin = AddItem(menu, "StartAtLogin", QStringLiteral("ログイン時に起動"));
    atLogin->setCheckable(true);
    atLogin->setChecked(m_commands->StartsAtLogin());
    // Connected to triggered, not toggled, so the setChecked calls in OnMenuAboutToShow and
    // SetStartAtLogin never write the autostart entry back.
    connect(atLogin, &QAction::triggered, this, &TLumoTray::SetStartAtLogin);

    connect(AddItem(menu, "OpenLumo", FromSjis(m_commands->ControlPanelCaption())), &QAction::triggered, this,
            &TLumoTray::OpenControlPanel);
    connect(AddItem(menu, "N1", QStringLiteral("終了")), &QAction::triggered, this, &TLumoTray::Quit);
}

void TLumoTray::Start(bool trayAvailable)
{
    if (trayAvailable) {
        m_tray = new QSystemTrayIcon(AppIcon());
        m_tray->setToolTip(QStringLiteral("TipHelp"));
        m_tray->setContextMenu(m_menu.get());
        connect(m_tray, &QSystemTrayIcon::activated, this, &TLumoTray::OnActivated);
        connect(m_tray, &QSystemTrayIcon::messageClicked, this, &TLumoTray::OpenNoticePage);
        m_tray->show();
        return;
    }
    m_menuWindow = new TMenuWindow(m_menu.get(), AppIcon());
    connect(m_menuWindow, &TMenuWindow::closeRequested, this, &TLumoTray::Quit);
    connect(m_menuWindow, &TMenuWindow::noticeClicked, this, &TLumoTray::OpenNoticePage);
    m_menuWindow->show();
}

bool TLumoTray::Run(const std::function<void()>& call, TRunKind kind, const QString& title)
{
    // Every kind but Quick runs alone: it is refused while m_busy is set and sets it for its own
    // duration.
    const bool alone = kind != TRunKind::Quick;
    if (alone && m_busy)
        return false;
    std::optional<TCommandProgress> progress;
    if (alone) {
        m_busy = true;
        UpdateItems();
    }
    // Exclusive runs alone but without a dialog; only Long and Download get one, and only Download
    // also feeds the login's progress.
    if (kind == TRunKind::Long || kind == TRunKind::Download) {
        progress.emplace(title.isEmpty() ? QStringLiteral("lumoView") : title);
        m_commands->SetProgress(progress->WorkCallback());
        if (kind == TRunKind::Download)
            m_commands->AutoLogin().SetProgress(progress->DownloadCallback());
    }

    // Taken before the call, so AfterCommand can tell whether the call loaded another log.
    const unsigned logGeneration = m_commands->LoadedLog().Generation();
    // Stays a null QString unless something was caught; the isNull test below relies on that.
    QString error;
    try {
        call();
    } catch (const std::exception& e) {
        error = ErrorText(e);
    }

    if (progress) {
        // The callbacks are cleared before the dialog is destroyed, so the core keeps none that
        // points into it.
        m_commands->SetProgress({});
        m_commands->AutoLogin().SetProgress({});
        progress.reset();
    }
    if (alone) {
        // m_busy is cleared before the error box opens, so the items are usable again while it
        // shows.
        m_busy = false;
        UpdateItems();
    }
    // Runs after a failed call as well, since a failing command may still have loaded a log or
    // changed a setting.
    AfterCommand(logGeneration);
    if (error.isNull())
        return true;
    TMessageBox::Error(nullptr, error);
    return false;
}

void TLumoTray::UpdateItems()
{
    for (const char* name : kCommandItems)
        Action(QString::fromLatin1(name))->setEnabled(!m_busy);
    // The filter item stays disabled while the window shows, even when nothing is busy.
    if (m_filterWindow && m_filterWindow->isVisible())
        Action(QStringLiteral("N2"))->setEnabled(false);
    // The newest-archive item stays disabled while the core offers nothing, whatever m_busy says.
    if (!m_commands->Newest().Enabled())
        Action(QStringLiteral("NewArcName"))->setEnabled(false);
}

void TLumoTray::AfterCommand(unsigned logGeneration)
{
    Action(QStringLiteral("AfterOpenBrowser"))->setChecked(m_commands->AfterOpenBrowser());
    // A log loaded while the filter window is open, even one whose report then failed,
    // replaces what the window shows.
    if (m_commands->LoadedLog().Generation() != logGeneration && m_filterWindow && m_filterWindow->isVisible())
        m_filterWindow->Reload();
    NoticeReport();
}

void TLumoTray::NoticeReport()
{
    const TReportNotice& report = m_commands->LastReport();
    // Comparing serials announces each report at most once, also across the commands that write
    // none.
    if (report.serial == m_noticedReport)
        return;
    m_noticedReport = report.serial;
    // A report already opened in the browser gets no notice, though its serial is still recorded.
    if (report.opened)
        return;
    m_noticePage = report.newestPage;
    const QString title = QStringLiteral("レポートを書き出しました");
    const QString text = QStringLiteral("%1 件の記録、%2 ページ。クリックすると最新のページ (%3) を開きます。")
                             .arg(report.records)
                             .arg(report.pages)
                             .arg(FromSjis(PathText(ExtractFileName(report.newestPage))));
    // A tray balloon where there is a tray, otherwise a line in the menu window; noticeShown is
    // emitted either way.
    if (m_tray)
        m_tray->showMessage(title, text, AppIcon(), kNoticeMs);
    else if (m_menuWindow)
        m_menuWindow->ShowNotice(title + QStringLiteral("。") + text);
    emit noticeShown(title, text);
}

void TLumoTray::OpenNoticePage()
{
    // Before the first notice there is no page to open.
    if (m_noticePage.empty())
        return;
    Run([this] { m_commands->OpenPage(m_noticePage); });
}

void TLumoTray::OnMenuAboutToShow()
{
    // What the items show lives in files that may have changed since: look again each time.
    // The autostart entry can be removed from outside (the desktop's settings).
    Action(QStringLiteral("StartAtLogin"))->setChecked(m_commands->StartsAtLogin());
    // The panel's address may have been edited: the item names the one in force.
    QAction* item = Action(QStringLiteral("OpenLumo"));
    try {
        item->setText(FromSjis(m_commands->ControlPanelCaption()));
    } catch (const std::exception&) {
        // An unreadable settings file keeps the caption; the commands that need it say why.
    }
}

// --- The menu's commands ------------------------------------------------------------------

void TLumoTray::ShowFilter()
{
    // A window already shown is only brought forward; the core is not asked again.
    if (m_filterWindow->isVisible()) {
        m_filterWindow->raise();
        m_filterWindow->activateWindow();
        return;
    }
    bool mayShow = false;
    // The window shows only when the core's check ran through and returned true.
    if (!Run([&] { mayShow = m_commands->ShowFilter(); }, TRunKind::Exclusive) || !mayShow)
        return;
    Action(QStringLiteral("N2"))->setEnabled(false);
    m_filterWindow->show();
    m_filterWindow->raise();
    m_filterWindow->activateWindow();
}

void TLumoTray::OpenLogFile()
{
    Run([this] { m_commands->OpenLogFile(); }, TRunKind::Long, QStringLiteral("ﾛｸﾞﾌｧｲﾙを開く"));
}

void TLumoTray::FindNewestArchive()
{
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    // While the search runs, the core's idle callback lets events through at most about every 20
    // ms so the menu keeps repainting; it captures a local timer, so it is cleared as soon as Run
    // returns.
    m_commands->Newest().SetOnIdle([&sinceEvents] {
        if (sinceEvents.elapsed() >= 20) {
            QCoreApplication::processEvents();
            sinceEvents.restart();
        }
    });
    Run([this] { m_commands->FindNewestArchive(); }, TRunKind::Exclusive);
    m_commands->Newest().SetOnIdle({});
    QAction* item = Action(QStringLiteral("NewArcName"));
    item->setText(FromSjis(m_commands->Newest().Caption()));
    // When another long command is running, Run refused the search, and the item must stay
    // disabled with the others.
    item->setEnabled(m_commands->Newest().Enabled() && !m_busy);
}

void TLumoTray::ReportNewestArchive()
{
    Run([this] { m_commands->ReportNewestArchive(); }, TRunKind::Long, QStringLiteral("最新ｱｰｶｲﾌﾞ"));
}

void TLumoTray::EditLogin()
{
    Run([this] { m_commands->EditLogin(); }, TRunKind::Exclusive);
}

void TLumoTray::StartDownload(int period)
{
    // Capturing by reference is sound because Run calls the lambda before returning.
    Run([&] { m_commands->Download(static_cast<TDownloadPeriod>(period)); }, TRunKind::Download,
        QStringLiteral("自動ダウンロード"));
}

void TLumoTray::OpenOverview()
{
    Run([this] { m_commands->OpenOverview(); });
}

void TLumoTray::SetStartAtLogin(bool on)
{
    Run([this, on] { m_commands->SetStartAtLogin(on); });
    // The tick is read back from the core, so a failed change leaves it showing the entry's real
    // state.
    Action(QStringLiteral("StartAtLogin"))->setChecked(m_commands->StartsAtLogin());
}

void TLumoTray::OpenControlPanel()
{
    Run([this] { m_commands->OpenControlPanel(); });
}

void TLumoTray::Quit()
{
    // Exit is ignored while a long command runs.
    if (m_busy)
        return;
    Action(QStringLiteral("N2"))->setEnabled(true);
    // Closing the open window takes the place of exiting: it saves the analyser list, the program
    // keeps running, and a second exit is needed.
    if (m_filterWindow->isVisible()) {
        m_filterWindow->close();
        return;
    }
    // The analyser list was written when the window last closed: nothing is left to save.
    emit exitRequested();
}

// --- The icon's clicks --------------------------------------------------------------------

void TLumoTray::OnActivated(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        // A second Trigger before the timer fires cancels the pending click, so two quick clicks
        // never count as a single one, even where no DoubleClick is reported.
        if (!m_clickPending) {
            m_clickPending = true;
            m_clickTimer.start(SingleClickDelay());
        } else {
            m_clickPending = false;
        }
        break;
    case QSystemTrayIcon::DoubleClick:
        // The click the double click began is not a single click.
        m_clickPending = false;
        break;
    default:
        break;
    }
}

void TLumoTray::OnSingleClickTimer()
{
    // A double click or a second click in the meantime has cleared the flag.
    if (!m_clickPending)
        return;
    m_clickPending = false;
    // A single click also brings an open filter window forward before the signal goes out.
    if (m_filterWindow->isVisible()) {
        m_filterWindow->raise();
        m_filterWindow->activateWindow();
    }
    emit singleClicked();
}

} // namespace lumo::shell
