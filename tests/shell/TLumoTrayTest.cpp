// The tray menu: its items, and that each reaches the core with the right arguments.

#include "ShellFixture.h"

#include "acquire/ConnectSettings.h"
#include "records/Charset.h"
#include "shell/SjisText.h"
#include "shell/TCommandProgress.h"
#include "shell/TFilterWindow.h"
#include "shell/TMenuWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

using namespace lumo;
using namespace lumo::shelltest;
using lumo::shell::TMessageBox;

// Qt Test case for the tray menu. Each private slot is one test run by QTEST_MAIN, and a slot
// ending in _data supplies the rows for the slot of the same name without the suffix.
class TLumoTrayTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test function. It clears the recorded message boxes so one test's boxes
    // never show up in the next test's History() or ShownTexts() checks.
    void cleanup() { TMessageBox::ClearHistory(); }

    // Pins the menus as objectName=text pairs in order, so a renamed, reordered, added or removed
    // item fails the comparison.
    void menuItemsInOrder()
    {
        TTrayFixture f;
        QStringList top;
        for (QAction* action : f.Tray().Menu()->actions())
            top << action->objectName() + "=" + action->text();
        // The control-panel item's text depends on the configured panel, so it is computed from
        // ControlPanelHost() rather than written out.
        const QString host = shell::FromSjis(ControlPanelHost());
        QCOMPARE(top,
                 QStringList({"N2=絞り込み設定", "LogOpen1=ﾛｸﾞﾌｧｲﾙを開く", "AutoDownload=自動ダウンロード",
                              "NewArc=最新ｱｰｶｲﾌﾞ", "Overview=アクセス概要", "AfterOpenBrowser=処理後ﾌﾞﾗｳｻﾞを起動",
                              "StartAtLogin=ログイン時に起動", "OpenLumo=" + host, "N1=終了"}));

        QStringList download;
        for (QAction* action : f.Tray().Action("AutoDownload")->menu()->actions())
            download << action->objectName() + "=" + action->text();
        QCOMPARE(download,
                 QStringList({"UserConf=ﾕｰｻﾞｰ設定", "TodayLogGet=今日", "YesterdayLogGet=昨日", "WeekLogGet=一週間",
                              "MonthLogGet=一ヶ月"}));

        // Before its submenu is first opened, the newest-archive submenu holds exactly one
        // disabled item with this fixed text.
        const QList<QAction*> newest = f.Tray().Action("NewArc")->menu()->actions();
        QCOMPARE(newest.size(), 1);
        QCOMPARE(newest[0]->text(), QStringLiteral("xxxx.xx.xx xx:xx"));
        QVERIFY(!newest[0]->isEnabled());

        // The browser option starts ticked, so tests that must not open a browser untick it first.
        QAction* browser = f.Tray().Action("AfterOpenBrowser");
        QVERIFY(browser->isCheckable() && browser->isChecked());

        // The icon is our own, compiled in.
        QVERIFY(!shell::TLumoTray::AppIcon().pixmap(32, 32).isNull());
    }

    void openLogReportsAndOpensTheBrowserWhenTicked_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::newRow("ticked: the newest page opens") << true;
        QTest::newRow("unticked: pages written, no browser") << false;
    }

    // The sample log yields pages for 2005-1-31 and 2005-2-1. With the option ticked, only the
    // newer page is opened. The file dialog is expected to start in the application's Logs folder.
    void openLogReportsAndOpensTheBrowserWhenTicked()
    {
        QFETCH(bool, ticked);
        TTrayFixture f;
        f.Tray().Action("AfterOpenBrowser")->setChecked(ticked);
        QVERIFY(f.OpenSampleLog());
        // ShownTexts() being empty means no message box was shown during the open.
        QVERIFY(ShownTexts().isEmpty());
        QVERIFY(QFile::exists(f.AppDir() + "/html/2005-1-31.html"));
        QVERIFY(QFile::exists(f.AppDir() + "/html/2005-2-1.html"));
        QCOMPARE(shell::TQtFileDialog::LastInitialDir(), f.AppDir() + "/Logs");
        if (ticked)
            QCOMPARE(f.Shell().opened, std::vector<std::string>({f.AppPath("html/2005-2-1.html")}));
        else
            QVERIFY(f.Shell().opened.empty());
    }

    // setNextCancel makes the next file dialog cancel. Nothing may then be loaded, and neither the
    // html folder nor Lumoview.ini may be created.
    void cancelledOpenChangesNothing()
    {
        TTrayFixture f;
        shell::TQtFileDialog::setNextCancel();
        f.Tray().Action("LogOpen1")->trigger();
        QCOMPARE(f.Tray().Commands().LoadedLog().Count(), 0);
        QVERIFY(!QFile::exists(f.AppDir() + "/html"));
        QVERIFY(!QFile::exists(f.AppDir() + "/Lumoview.ini"));
        QVERIFY(ShownTexts().isEmpty());
    }

    // A missing file makes the command fail. The tray must show exactly one critical box with the
    // core's message, then leave the busy state and re-enable the item, so a later open still
    // works.
    void commandErrorShowsTheErrorBoxAndTheTrayGoesOn()
    {
        TTrayFixture f;
        shell::TQtFileDialog::setNextFileName(f.AppDir() + "/missing.txt");
        f.Tray().Action("LogOpen1")->trigger();
        QCOMPARE(TMessageBox::History().size(), 1);
        QCOMPARE(TMessageBox::History()[0].caption, QStringLiteral("lumoView"));
        QCOMPARE(TMessageBox::History()[0].icon, QMessageBox::Critical);
        // The message is the core's, decoded: it names the file.
        QVERIFY2(TMessageBox::History()[0].text.contains("missing.txt"), qPrintable(TMessageBox::History()[0].text));
        QVERIFY(!f.Tray().Busy());
        QVERIFY(f.Tray().Action("LogOpen1")->isEnabled());
        QVERIFY(f.OpenSampleLog());
    }

    // Without a loaded log, the filter item only shows an information box: the window stays hidden
    // and the item stays enabled.
    void filterWithoutLogShowsTheMessageOnly()
    {
        TTrayFixture f;
        f.Tray().Action("N2")->trigger();
        QCOMPARE(ShownTexts(), QStringList({"先にログファイルを読みこんでください。"}));
        QCOMPARE(TMessageBox::History()[0].caption, QStringLiteral("情報"));
        QCOMPARE(TMessageBox::History()[0].icon, QMessageBox::Information);
        QVERIFY(!f.Tray().FilterWindow()->isVisible());
        QVERIFY(f.Tray().Action("N2")->isEnabled());
    }

    // While the filter window is open, its item N2 is disabled. The first exit only closes the
    // window, re-enables N2 and saves the analyser list (count 0, since none was added), without
    // emitting exitRequested. The second exit emits it once.
    void exitClosesAnOpenFilterWindowFirst()
    {
        TTrayFixture f;
        QVERIFY(f.OpenSampleLog());
        QSignalSpy exits(&f.Tray(), &shell::TLumoTray::exitRequested);
        f.Tray().Action("N2")->trigger();
        QVERIFY(f.Tray().FilterWindow()->isVisible());
        QVERIFY(!f.Tray().Action("N2")->isEnabled());

        f.Tray().Action("N1")->trigger();
        QVERIFY(!f.Tray().FilterWindow()->isVisible());
        QVERIFY(f.Tray().Action("N2")->isEnabled());
        QCOMPARE(exits.count(), 0);
        // Closing saved the analyser list.
        QVERIFY(ReadBytes(f.AppDir() + "/Lumoview.ini").contains("ANAL.Count=0"));

        f.Tray().Action("N1")->trigger();
        QCOMPARE(exits.count(), 1);
    }

    // An exit before the filter window was ever shown must leave the stored analyser list alone,
    // so the preset one-entry list survives.
    void exitBeforeAnyShowingKeepsTheStoredAnalyserList()
    {
        TTrayFixture f;
        QFile ini(f.AppDir() + "/Lumoview.ini");
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[List]\r\nANAL.Count=1\r\nANAL.0=U;guest01\r\n");
        ini.close();
        QSignalSpy exits(&f.Tray(), &shell::TLumoTray::exitRequested);
        f.Tray().Action("N1")->trigger();
        QCOMPARE(exits.count(), 1);
        QVERIFY(ReadBytes(f.AppDir() + "/Lumoview.ini").contains("ANAL.0=U;guest01"));
    }

    // Before any log there is no overview page, so the item shows a box and opens nothing. After a
    // load with the browser option off, the only thing opened is html/index.html.
    void overviewItemOpensTheOverviewOnceThereIsOne()
    {
        TTrayFixture f;
        f.Tray().Action("Overview")->trigger();
        QCOMPARE(ShownTexts(), QStringList({"概要のページはまだありません。先にログファイルを読みこんでください。"}));
        QVERIFY(f.Shell().opened.empty());

        f.Tray().Action("AfterOpenBrowser")->setChecked(false);
        QVERIFY(f.OpenSampleLog());
        f.Tray().Action("Overview")->trigger();
        QCOMPARE(f.Shell().opened, std::vector<std::string>({f.AppPath("html/index.html")}));
    }

    // With no settings, the item opens ControlPanelLoginURL(). A fixture given ini text with a
    // [GETPRM] LoginURL uses that address instead.
    void controlPanelItemOpensTheLoginPage()
    {
        TTrayFixture f;
        f.Tray().Action("OpenLumo")->trigger();
        QCOMPARE(f.Shell().opened, std::vector<std::string>({ControlPanelLoginURL()}));

        // With the panel's address set, the item names and opens that panel.
        TTrayFixture mine("[GETPRM]\r\nLoginURL=https://cp.example.net:8443/login.php\r\n");
        // The item's text is the URL's host and port, without scheme or path.
        QCOMPARE(mine.Tray().Action("OpenLumo")->text(), QStringLiteral("cp.example.net:8443"));
        mine.Tray().Action("OpenLumo")->trigger();
        QCOMPARE(mine.Shell().opened, std::vector<std::string>({"https://cp.example.net:8443/login.php"}));
    }

    // Ticking the item writes a desktop entry with an Exec line under AppDir()/config/autostart.
    void startAtLoginWritesAndRemovesTheAutostartEntry()
    {
        TTrayFixture f;
        const QString entry = f.AppDir() + "/config/autostart/lumoview.desktop";
        QAction* item = f.Tray().Action("StartAtLogin");
        QVERIFY(item->isCheckable() && !item->isChecked());
        item->trigger();
        QVERIFY(item->isChecked());
        QVERIFY(ReadBytes(entry).contains("\nExec="));

        // Removed from outside: the tick follows when the menu opens again.
        QVERIFY(QFile::remove(entry));
        // Emitting aboutToShow stands for the menu opening; the tick is then re-read from whether
        // the entry exists.
        emit f.Tray().Menu()->aboutToShow();
        QVERIFY(!item->isChecked());

        // After the refresh the item is unticked. The first trigger ticks it and writes the entry;
        // the second unticks it and removes the entry.
        item->trigger();
        item->trigger();
        QVERIFY(!item->isChecked());
        QVERIFY(!QFile::exists(entry));
    }

    // ConnectIndo.txt edited on disk is read again when the menu opens. The item's text, the
    // address it opens and the login dialog's field all follow.
    void anEditedAddressTakesEffectAsTheMenuOpens()
    {
        TTrayFixture f;
        QFile file(f.AppDir() + "/ConnectIndo.txt");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[GETPRM]\r\nLoginURL=http://cp.example.org:8080/login.php\r\n");
        file.close();
        emit f.Tray().Menu()->aboutToShow();
        QCOMPARE(f.Tray().Action("OpenLumo")->text(), QStringLiteral("cp.example.org:8080"));
        f.Tray().Action("OpenLumo")->trigger();
        QCOMPARE(f.Shell().opened, std::vector<std::string>({"http://cp.example.org:8080/login.php"}));
        // The login dialog shows it too.
        shell::TQtLoginDialog::setNextAnswer(false);
        f.Tray().Action("UserConf")->trigger();
        QCOMPARE(f.LoginDialog().LoginURLEdit()->text(), QStringLiteral("http://cp.example.org:8080/login.php"));
    }

    // An accepted dialog stores the user name converted with Utf8ToSjis, and a password is kept.
    void userSettingsTakesTheDialogsEntries()
    {
        TTrayFixture f;
        QCOMPARE(f.LoginDialog().LoginURLEdit()->text(), shell::FromSjis(ControlPanelLoginURL()));
        f.LoginDialog().UserNameEdit()->setText(QStringLiteral("山田"));
        f.LoginDialog().PasswordEdit()->setText(QStringLiteral("secret"));
        shell::TQtLoginDialog::setNextAnswer(true);
        f.Tray().Action("UserConf")->trigger();
        QCOMPARE(f.Tray().Commands().AutoLogin().UserName, Utf8ToSjis("山田"));
        QVERIFY(f.Tray().Commands().AutoLogin().HasPassword());
        // Not ticked to keep, the address unchanged: nothing is written.
        QVERIFY(!QFile::exists(f.AppDir() + "/ConnectIndo.txt"));

        // The panel's address given in the dialog is written at once, and the menu names it.
        f.LoginDialog().LoginURLEdit()->setText(QStringLiteral(" http://127.0.0.1:8080/login.php "));
        // The surrounding spaces are trimmed. The address is written as both LoginURL and
        // LoginReferer, with CRLF line ends, and the menu shows its host and port once reopened.
        shell::TQtLoginDialog::setNextAnswer(true);
        f.Tray().Action("UserConf")->trigger();
        QCOMPARE(ReadBytes(f.AppDir() + "/ConnectIndo.txt"),
                 QByteArray("[GETPRM]\r\nLoginURL=http://127.0.0.1:8080/login.php\r\n"
                            "LoginReferer=http://127.0.0.1:8080/login.php\r\n"));
        emit f.Tray().Menu()->aboutToShow();
        QCOMPARE(f.Tray().Action("OpenLumo")->text(), QStringLiteral("127.0.0.1:8080"));
        QVERIFY(ShownTexts().isEmpty());
    }

    // A file without a valid line shows one information box and writes no pages. The log loaded
    // before stays loaded.
    void aLogWithoutAValidLineSaysSoAndKeepsTheLogLoadedBefore()
    {
        TTrayFixture f;
        QVERIFY(f.OpenSampleLog());
        QFile empty(f.AppDir() + "/empty.txt");
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.write("no\tvalid\tline\r\n");
        empty.close();
        shell::TQtFileDialog::setNextFileName(empty.fileName());
        f.Tray().Action("LogOpen1")->trigger();
        QCOMPARE(ShownTexts(),
                 QStringList({"有効な記録がありません。ページは書き出していません。\n"
                              "前に読み込んだログはそのままです。"}));
        QCOMPARE(TMessageBox::History()[0].caption, QStringLiteral("情報"));
        // 4 is the sample log's record count, the same number the notice text reports below.
        QCOMPARE(f.Tray().Commands().LoadedLog().Count(), 4);
        // So the filter window still opens on it.
        TMessageBox::ClearHistory();
        f.Tray().Action("N2")->trigger();
        QVERIFY(f.Tray().FilterWindow()->isVisible());
        QVERIFY(ShownTexts().isEmpty());
        f.Tray().FilterWindow()->close();
    }

    void aReportNoBrowserShowsIsAnnouncedAndItsClickOpensTheNewestPage_data()
    {
        QTest::addColumn<bool>("tray");
        QTest::newRow("tray message") << true;
        QTest::newRow("menu window line") << false;
    }

    // Start(tray) chooses between the tray icon and the menu window. With the option unticked,
    // finishing a load emits noticeShown with a title and a text giving the 4 records, 2 pages and
    // the newest page's name. Nothing opens until the notice is clicked.
    void aReportNoBrowserShowsIsAnnouncedAndItsClickOpensTheNewestPage()
    {
        QFETCH(bool, tray);
        TTrayFixture f;
        f.Tray().Start(tray);
        QSignalSpy notices(&f.Tray(), &shell::TLumoTray::noticeShown);

        QVERIFY(f.OpenSampleLog()); // ticked: the browser shows it, no notice
        QCOMPARE(notices.count(), 0);
        f.Tray().Action("AfterOpenBrowser")->setChecked(false);
        // Clearing the first load's open lets the last comparison see only what the click opened.
        f.Shell().opened.clear();
        QVERIFY(f.OpenSampleLog());
        QCOMPARE(notices.count(), 1);
        QCOMPARE(notices[0][0].toString(), QStringLiteral("レポートを書き出しました"));
        QCOMPARE(notices[0][1].toString(),
                 QStringLiteral("4 件の記録、2 ページ。クリックすると最新のページ (2005-2-1.html) を開きます。"));
        QVERIFY(f.Shell().opened.empty());

        if (tray) {
            emit f.Tray().TrayIcon()->messageClicked();
        } else {
            QLabel* line = f.Tray().MenuWindow()->NoticeLabel();
            QVERIFY(line->isVisible());
            QVERIFY(line->text().contains(QStringLiteral("4 件の記録")));
            emit line->linkActivated(QStringLiteral("notice"));
        }
        QCOMPARE(f.Shell().opened, std::vector<std::string>({f.AppPath("html/2005-2-1.html")}));
    }

    // The submenu searches again on every aboutToShow. With no archive, NewArcName shows the none
    // text and is disabled.
    void newestArchiveSubmenuSearchesEachTimeItOpens()
    {
        TTrayFixture f;
        QMenu* submenu = f.Tray().Action("NewArc")->menu();
        QAction* item = f.Tray().Action("NewArcName");
        emit submenu->aboutToShow();
        QCOMPARE(item->text(), QStringLiteral("なし"));
        QVERIFY(!item->isEnabled());

        QVERIFY(QDir(f.AppDir()).mkpath("Logs/old"));
        QFile zip(f.AppDir() + "/Logs/old/check.zip");
        QVERIFY(zip.open(QIODevice::WriteOnly));
        // A zip under Logs/old dated 2005-07-03 09:05:30 is shown as "2005.7.3 9:5": no zero
        // padding, and the seconds are dropped.
        QVERIFY(zip.setFileTime(QDateTime(QDate(2005, 7, 3), QTime(9, 5, 30)), QFileDevice::FileModificationTime));
        zip.close();
        emit submenu->aboutToShow();
        QCOMPARE(item->text(), QStringLiteral("2005.7.3 9:5"));
        QVERIFY(item->isEnabled());
    }

    // The rows pair activation reasons with the expected singleClicked count. A lone Trigger gives
    // 1, a Trigger followed by DoubleClick gives 0, and a Context click gives 0.
    void singleClickFiresAfterTheDoubleClickTimeAndADoubleClickFiresNone_data()
    {
        QTest::addColumn<QList<int>>("reasons");
        QTest::addColumn<int>("clicks");
        QTest::newRow("one click") << QList<int>({QSystemTrayIcon::Trigger}) << 1;
        QTest::newRow("double click") << QList<int>({QSystemTrayIcon::Trigger, QSystemTrayIcon::DoubleClick}) << 0;
        QTest::newRow("right button") << QList<int>({QSystemTrayIcon::Context}) << 0;
    }

    void singleClickFiresAfterTheDoubleClickTimeAndADoubleClickFiresNone()
    {
        QFETCH(QList<int>, reasons);
        QFETCH(int, clicks);
        TTrayFixture f;
        // Start(true) creates the tray icon, whose tooltip must be TipHelp.
        f.Tray().Start(true);
        QCOMPARE(f.Tray().TrayIcon()->toolTip(), QStringLiteral("TipHelp"));
        QSignalSpy spy(&f.Tray(), &shell::TLumoTray::singleClicked);
        for (int reason : reasons)
            emit f.Tray().TrayIcon()->activated(static_cast<QSystemTrayIcon::ActivationReason>(reason));
        // At 60 ms before SingleClickDelay() nothing may have fired yet. After 200 ms more, 140 ms
        // past the delay, the count must be final.
        QTest::qWait(shell::TLumoTray::SingleClickDelay() - 60);
        QCOMPARE(spy.count(), 0);
        QTest::qWait(200);
        QCOMPARE(spy.count(), clicks);
    }

    // Start(false) shows the menu window instead of a tray icon. Its button carries the same QMenu
    // as the tray, and closing the window emits exitRequested once.
    void withoutATrayTheMenuWindowOffersTheMenu()
    {
        TTrayFixture f;
        f.Tray().Start(false);
        shell::TMenuWindow* window = f.Tray().MenuWindow();
        QVERIFY(window && window->isVisible());
        QVERIFY(!f.Tray().TrayIcon());
        QCOMPARE(window->MenuButton()->menu(), f.Tray().Menu());
        // Its close box is the exit command.
        QSignalSpy exits(&f.Tray(), &shell::TLumoTray::exitRequested);
        window->close();
        QCOMPARE(exits.count(), 1);
    }

    void longCommandsRefuseEachOther()
    {
        TTrayFixture f;
        bool inner = true;
        bool quick = false;
        bool enabledMeanwhile = true;
        // While a Long run is going, an Exclusive run is refused and returns false, and a
        // default-kind run still goes ahead. The download items are disabled meanwhile and enabled
        // again afterwards.
        QVERIFY(f.Tray().Run(
            [&] {
                inner = f.Tray().Run([] {}, shell::TLumoTray::TRunKind::Exclusive);
                quick = f.Tray().Run([] {});
                enabledMeanwhile = f.Tray().Action("TodayLogGet")->isEnabled();
            },
            shell::TLumoTray::TRunKind::Long));
        QVERIFY(!inner);
        QVERIFY(quick);
        QVERIFY(!enabledMeanwhile);
        QVERIFY(f.Tray().Action("TodayLogGet")->isEnabled());
    }

    // The callback takes a Shift-JIS step text, the bytes received and the total, and returns
    // whether to go on. The dialog appears on the first call. A total of 0 shows only the bytes
    // received. For 1024 of 4096, the bar's value is 250, a quarter of 1000.
    void downloadProgressShowsTheStepAndCancels()
    {
        shell::TCommandProgress progress(QStringLiteral("自動ダウンロード"), 0);
        auto download = progress.DownloadCallback();
        QVERIFY(download(Utf8ToSjis("ログイン"), 2048, 0));
        QVERIFY(progress.Dialog() && progress.Dialog()->isVisible());
        QCOMPARE(progress.Dialog()->labelText(), QStringLiteral("ログイン\n2.0 KB 受信"));
        QVERIFY(download(Utf8ToSjis("ダウンロード"), 1024, 4096));
        QCOMPARE(progress.Dialog()->labelText(), QStringLiteral("ダウンロード\n1.0 / 4.0 KB 受信"));
        QCOMPARE(progress.Dialog()->value(), 250);

        QPushButton* cancel = progress.Dialog()->findChild<QPushButton*>();
        QVERIFY(cancel && cancel->text() == "キャンセル");
        QTest::mouseClick(cancel, Qt::LeftButton);
        // After the cancel button is clicked, the next callback returns false, which stops the
        // download.
        QVERIFY(!download(Utf8ToSjis("ダウンロード"), 2048, 4096));
        QVERIFY(progress.WasCancelled());
    }

    // In the rows, a total of 1000 stays in bytes and 1050 switches to KB with one decimal:
    // 599/1024 rounds to 0.6 and 1050/1024 to 1.0. Received bytes beyond the total are shown as
    // the total. With an unknown total, the received count is shown alone.
    void byteCounterReadsAsTheBarShows_data()
    {
        QTest::addColumn<qulonglong>("done");
        QTest::addColumn<qulonglong>("total");
        QTest::addColumn<QString>("counter");
        QTest::newRow("57 % of a small page") << 570ULL << 1000ULL << "570 / 1000 バイト 受信";
        QTest::newRow("57 % of 1 KB") << 599ULL << 1050ULL << "0.6 / 1.0 KB 受信";
        QTest::newRow("a third of 3 MB") << 1048576ULL << 3145728ULL << "1.0 / 3.0 MB 受信";
        QTest::newRow("more than announced") << 5000ULL << 4096ULL << "4.0 / 4.0 KB 受信";
        QTest::newRow("size unknown: received alone") << 1536ULL << 0ULL << "1.5 KB 受信";
        QTest::newRow("nothing yet") << 0ULL << 0ULL << "0 バイト 受信";
    }

    void byteCounterReadsAsTheBarShows()
    {
        QFETCH(qulonglong, done);
        QFETCH(qulonglong, total);
        QFETCH(QString, counter);
        // The text is the step, a line break, then the counter.
        QCOMPARE(shell::TCommandProgress::DownloadText(QStringLiteral("step"), done, total), "step\n" + counter);
    }

    // Counts Paint events reaching any QProgressDialog while the first callback runs. The command
    // keeps the event loop busy, so the dialog must be painted before the callback returns.
    void progressDialogIsPaintedAtOnceInTheMiddleOfTheScreen()
    {
        struct TPaintCounter : QObject
        {
            int paints = 0;
            bool eventFilter(QObject* watched, QEvent* event) override
            {
                if (event->type() == QEvent::Paint && qobject_cast<QProgressDialog*>(watched))
                    ++paints;
                // Returning false lets every event go on to its target unchanged.
                return false;
            }
        } counter;
        QApplication::instance()->installEventFilter(&counter);
        shell::TCommandProgress progress(QStringLiteral("自動ダウンロード"), 0);
        // The command goes on at once: no other chance for the dialog to be painted.
        QVERIFY(progress.DownloadCallback()(Utf8ToSjis("ログインページを開いています"), 0, 0));
        // Removed before the checks so the filter never outlives the local counter.
        QApplication::instance()->removeEventFilter(&counter);
        QVERIFY(progress.Dialog() && progress.Dialog()->isVisible());
        QVERIFY2(counter.paints > 0, "painted before the callback returned");

        // The dialog's frame must be centred on the primary screen's available area, within 4
        // pixels in Manhattan distance.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QPoint middle = progress.Dialog()->frameGeometry().center();
        QVERIFY2((middle - screen.center()).manhattanLength() <= 4,
                 qPrintable(QStringLiteral("%1,%2").arg(middle.x()).arg(middle.y())));
    }
};

// QTEST_MAIN creates the application and runs every test slot. The moc include is needed because
// the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TLumoTrayTest)
#include "TLumoTrayTest.moc"
