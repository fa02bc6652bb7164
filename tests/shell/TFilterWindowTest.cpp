// The filter window over a loaded sample log: filling, gestures and the ways it closes.

#include "ShellFixture.h"

#include "records/Charset.h"
#include "shell/TFilterWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace lumo;
using namespace lumo::shelltest;
using lumo::shell::TFilterWindow;
using lumo::shell::TLumoListView;
using lumo::shell::TMessageBox;

// Registering TListId with the meta-type system lets it be a QTest data column and a QFETCH type.
Q_DECLARE_METATYPE(lumo::TListId)

namespace {

// Display text of column 0 of every row, in model order; an empty model gives an empty list.
QStringList Texts(const QAbstractItemView* list)
{
    QStringList texts;
    for (int i = 0; i < list->model()->rowCount(); ++i)
        texts << list->model()->index(i, 0).data().toString();
    return texts;
}

// Only rows marked in the view's selection model, in row order, whatever order they were selected
// in.
QStringList SelectedTexts(const QAbstractItemView* list)
{
    QStringList texts;
    for (int i = 0; i < list->model()->rowCount(); ++i)
        if (list->selectionModel()->isSelected(list->model()->index(i, 0)))
            texts << list->model()->index(i, 0).data().toString();
    return texts;
}

/** Selects the items with these texts as a user would, in one change. */
void SelectTexts(QAbstractItemView* list, const QStringList& texts)
{
    // All matches go into one QItemSelection applied with ClearAndSelect, so any earlier selection
    // is dropped and the list sees a single change; texts that match no row are skipped.
    QItemSelection selection;
    for (int i = 0; i < list->model()->rowCount(); ++i)
        if (texts.contains(list->model()->index(i, 0).data().toString()))
            selection.select(list->model()->index(i, 0), list->model()->index(i, 0));
    list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

int Count(const QAbstractItemView* list)
{
    return list->model()->rowCount();
}

// A row with no check state yields an invalid QVariant, whose toInt() is 0, that is Qt::Unchecked.
Qt::CheckState CheckState(const QAbstractItemView* list, int row)
{
    return static_cast<Qt::CheckState>(list->model()->index(row, 0).data(Qt::CheckStateRole).toInt());
}

/**
 * Drags onto target and drops there, as if dragged from source (null: from outside the
 * window's lists). True when the list took the drop.
 */
bool Drop(QAbstractItemView* target, QObject* source)
{
    // The list views read the drag's origin from this setting during the test; it is put back to
    // null before returning so the next Drop does not inherit it.
    TLumoListView::setTestDropSource(source);
    QMimeData mime;
    mime.setText(QStringLiteral("dragged"));
    // The application delivers a drop to the widget that accepted the drag's entry.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target->viewport(), &enter);
    bool dropped = false;
    // A drop is sent only after an accepted entry, so a refused drag enter makes Drop return false
    // without any drop event.
    if (enter.isAccepted()) {
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target->viewport(), &drop);
        dropped = drop.isAccepted();
    }
    TLumoListView::setTestDropSource(nullptr);
    return dropped;
}

/** Stores two analyser items, opens the sample log and the window; the analyser list, or null. */
QAbstractItemView* ShowWithTwoAnalyserItems(TTrayFixture& f)
{
    // The settings file is written before the log is opened, with CRLF line ends and two analyser
    // items, one user and one address; a failure returns null so the caller's QVERIFY stops the
    // test.
    QFile ini(f.AppDir() + "/Lumoview.ini");
    if (!ini.open(QIODevice::WriteOnly))
        return nullptr;
    ini.write("[List]\r\nANAL.Count=2\r\nANAL.0=U;guest01\r\nANAL.1=I;10.0.0.1\r\n");
    ini.close();
    if (!f.OpenSampleLog())
        return nullptr;
    // Triggering the N2 action shows the filter window, as the tests check through isVisible.
    f.Tray().Action("N2")->trigger();
    return f.Tray().FilterWindow()->List(TListId::lstAnalyserDiscrimination);
}

// Owns a fixture with the sample log loaded and the filter window opened through N2; window stays
// null when the log cannot be opened, so each test checks it before calling List, which
// dereferences it.
struct TOpenWindow
{
    TTrayFixture fixture;
    TFilterWindow* window = nullptr;

    TOpenWindow()
    {
        if (!fixture.OpenSampleLog())
            return;
        fixture.Tray().Action(QStringLiteral("N2"))->trigger();
        window = fixture.Tray().FilterWindow();
    }
    QAbstractItemView* List(TListId id) const { return window->List(id); }
};

} // namespace

class TFilterWindowTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test function; emptying the history keeps one test's message boxes out of
    // the next test's counts.
    void cleanup() { TMessageBox::ClearHistory(); }

    void filledFromTheLoadedLog()
    {
        TOpenWindow w;
        QVERIFY(w.window && w.window->isVisible());
        QCOMPARE(w.window->windowTitle(), QStringLiteral("絞り込み設定"));
        QCOMPARE(Texts(w.List(TListId::lstUID)), QStringList({"guest01", "guest02", "山田"}));
        // The empty host name of 山田's record is no item.
        QCOMPARE(Texts(w.List(TListId::lstHost)),
                 QStringList({"p1.example.ne.jp", "p2.example.ne.jp", "p3.example.ne.jp"}));
        QCOMPARE(Texts(w.List(TListId::lstIP)),
                 QStringList({"192.168.0.10", "10.0.0.1", "192.168.0.11", "192.168.1.5"}));
        QCOMPARE(Texts(w.List(TListId::lstAnalysis)).size(), 3);
        // Items keep their Shift-JIS bytes.
        QCOMPARE(w.List(TListId::lstUID)->model()->index(2, 0).data(Qt::UserRole).toByteArray(),
                 QByteArray::fromStdString(Utf8ToSjis("山田")));

        // Each count label reads name (selected/total); nothing is selected yet, so 0 of the 3
        // users.
        QCOMPARE(w.window->CountLabel(TListId::lstUID)->text(), QStringLiteral("ﾕｰｻﾞID (0/3)"));
        QCOMPARE(w.window->CountLabel(TListId::lstHost)->text(), QStringLiteral("ﾎｽﾄ名 (0/3)"));
        QCOMPARE(w.window->CountLabel(TListId::lstIP)->text(), QStringLiteral("IP (0/4)"));
        QCOMPARE(w.window->CountLabel(TListId::lstAnalysis)->text(), QStringLiteral("解析ページ (0/3)"));

        // The six date combos in index order: start year, month and day, then end year, month and
        // day, the first and last days of the sample log.
        const QStringList expected = {"2005", "1", "31", "2005", "2", "1"};
        for (int i = 0; i < kDateFieldCount; ++i)
            QCOMPARE(w.window->DateCombo(static_cast<TDateFieldId>(i))->currentText(), expected[i]);
        // The label names what a click on it will do; it starts as UnCheck ALL.
        QCOMPARE(w.window->CheckAllLabel()->text(), QStringLiteral("UnCheck ALL"));
        QVERIFY(w.window->RunBrowserBox()->isChecked());
        QVERIFY(!w.window->ExcludeCrawlersBox()->isChecked());
    }

    // The chain runs from the selected user to that user's addresses and on to their hosts, while
    // the user list keeps only the user clicked.
    void selectingAUserSelectsRelatedValuesThroughTheAddresses()
    {
        TOpenWindow w;
        QVERIFY(w.window);
        SelectTexts(w.List(TListId::lstUID), {"guest01"});
        QCOMPARE(SelectedTexts(w.List(TListId::lstIP)), QStringList({"192.168.0.10", "192.168.1.5"}));
        QCOMPARE(SelectedTexts(w.List(TListId::lstHost)), QStringList({"p1.example.ne.jp", "p3.example.ne.jp"}));
        QCOMPARE(SelectedTexts(w.List(TListId::lstUID)), QStringList({"guest01"}));
        QCOMPARE(w.window->CountLabel(TListId::lstUID)->text(), QStringLiteral("ﾕｰｻﾞID (1/3)"));
        QCOMPARE(w.window->CountLabel(TListId::lstIP)->text(), QStringLiteral("IP (2/4)"));
    }

    void dropOfSelectedValuesOnAPartsList_data()
    {
        QTest::addColumn<TListId>("source");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<TListId>("target");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("two hosts onto the exclusion list, sorted")
            << TListId::lstHost << QStringList({"p3.example.ne.jp", "p1.example.ne.jp"}) << TListId::lstException
            << QStringList({"H;p1.example.ne.jp", "H;p3.example.ne.jp"});
        QTest::newRow("an address onto the squeeze list")
            << TListId::lstIP << QStringList({"10.0.0.1"}) << TListId::lstSqueeze << QStringList({"I;10.0.0.1"});
        QTest::newRow("a Japanese user onto the analyser list")
            << TListId::lstUID << QStringList({"山田"}) << TListId::lstAnalyserDiscrimination
            << QStringList({"U;山田"});
    }

    void dropOfSelectedValuesOnAPartsList()
    {
        QFETCH(TListId, source);
        QFETCH(QStringList, selected);
        QFETCH(TListId, target);
        QFETCH(QStringList, expected);
        TOpenWindow w;
        QVERIFY(w.window);
        SelectTexts(w.List(source), selected);
        // The drop comes from the list whose items were selected, so they are what gets added.
        QVERIFY(Drop(w.List(target), w.List(source)));
        QCOMPARE(Texts(w.List(target)), expected);
        // The filter model behind the view must hold the same count, and its first item must be
        // the Shift-JIS bytes of the expected text, which the 山田 row exercises.
        const TItemList& model = w.fixture.Tray().Commands().Filter().List(target);
        QCOMPARE(model.Count(), expected.size());
        QCOMPARE(QByteArray::fromStdString(model.Item(0)),
                 QByteArray::fromStdString(Utf8ToSjis(expected[0].toStdString())));
        // Dropped analyser items come in unchecked, unlike items loaded from the settings file,
        // which come in checked.
        if (target == TListId::lstAnalyserDiscrimination)
            QCOMPARE(CheckState(w.List(target), 0), Qt::Unchecked);
        QVERIFY(TMessageBox::History().isEmpty());
    }

    void dropFromAnythingButASelectionListIsIgnored()
    {
        TOpenWindow w;
        QVERIFY(w.window);
        SelectTexts(w.List(TListId::lstIP), {"10.0.0.1"});
        // A drop from a selection list onto a parts list is accepted first, so the refusals below
        // are not due to the setup.
        QVERIFY(Drop(w.List(TListId::lstSqueeze), w.List(TListId::lstIP)));
        // From a parts list, from another widget, from outside the program.
        QVERIFY(!Drop(w.List(TListId::lstException), w.List(TListId::lstSqueeze)));
        QVERIFY(!Drop(w.List(TListId::lstException), w.window->UpdateButton()));
        QVERIFY(!Drop(w.List(TListId::lstException), nullptr));
        // None of the refused drops added an item to the exclusion list.
        QCOMPARE(Count(w.List(TListId::lstException)), 0);
        // A selection list takes no drops either.
        QVERIFY(!Drop(w.List(TListId::lstUID), w.List(TListId::lstIP)));
    }

    void overlapWithTheOtherPartsListShowsTheMessageOnce()
    {
        TOpenWindow w;
        QVERIFY(w.window);
        SelectTexts(w.List(TListId::lstIP), {"10.0.0.1"});
        QVERIFY(Drop(w.List(TListId::lstException), w.List(TListId::lstIP)));
        SelectTexts(w.List(TListId::lstIP), {"10.0.0.1", "192.168.0.11", "192.168.1.5"});
        QVERIFY(Drop(w.List(TListId::lstSqueeze), w.List(TListId::lstIP)));
        QCOMPARE(Texts(w.List(TListId::lstSqueeze)), QStringList({"I;192.168.0.11", "I;192.168.1.5"}));
        QCOMPARE(ShownTexts(), QStringList({"除外と絞り込みが重複しているものは省略されました。"}));
    }

    void deleteKeyReleaseInEachPartsList_data()
    {
        QTest::addColumn<TListId>("target");
        QTest::addColumn<QStringList>("remaining");
        // Two items are added and the first is selected; only exclusion and squeeze look at the selection.
        QTest::newRow("exclusion: selected items") << TListId::lstException << QStringList({"I;192.168.0.11"});
        QTest::newRow("squeeze: selected items") << TListId::lstSqueeze << QStringList({"I;192.168.0.11"});
        // Items dropped on the analyser list arrive unchecked, so Delete finds nothing to remove
        // there.
        QTest::newRow("analyser: checked items, here none")
            << TListId::lstAnalyserDiscrimination << QStringList({"I;10.0.0.1", "I;192.168.0.11"});
    }

    void deleteKeyReleaseInEachPartsList()
    {
        QFETCH(TListId, target);
        QFETCH(QStringList, remaining);
        TOpenWindow w;
        QVERIFY(w.window);
        SelectTexts(w.List(TListId::lstIP), {"10.0.0.1", "192.168.0.11"});
        QVERIFY(Drop(w.List(target), w.List(TListId::lstIP)));
        SelectTexts(w.List(target), {"I;10.0.0.1"});
        QTest::keyPress(w.List(target), Qt::Key_Delete);
        QCOMPARE(Count(w.List(target)), 2); // nothing happens before the key is released
        // Release of Delete triggers the removal; the filter model behind the view must lose the
        // same items.
        QTest::keyRelease(w.List(target), Qt::Key_Delete);
        QCOMPARE(Texts(w.List(target)), remaining);
        QCOMPARE(int(w.fixture.Tray().Commands().Filter().List(target).Count()), remaining.size());
    }

    // Items loaded from the settings file arrive checked, so Delete right after showing finds both
    // checked and removes the whole list.
    void deleteInTheAnalyserListRightAfterShowingRemovesEverything()
    {
        TTrayFixture f;
        QAbstractItemView* analyser = ShowWithTwoAnalyserItems(f);
        QVERIFY(analyser);
        QCOMPARE(Texts(analyser), QStringList({"U;guest01", "I;10.0.0.1"}));
        QCOMPARE(CheckState(analyser, 0), Qt::Checked);
        QCOMPARE(CheckState(analyser, 1), Qt::Checked);
        QTest::keyClick(analyser, Qt::Key_Delete);
        QCOMPARE(Texts(analyser), QStringList());
    }

    void deleteInTheAnalyserListKeepsTheUncheckedItems()
    {
        TTrayFixture f;
        QAbstractItemView* analyser = ShowWithTwoAnalyserItems(f);
        QVERIFY(analyser);
        // Unchecking the second row through the model leaves only the first checked, so Delete
        // removes U;guest01 and keeps I;10.0.0.1.
        analyser->model()->setData(analyser->model()->index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
        QTest::keyClick(analyser, Qt::Key_Delete);
        QCOMPARE(Texts(analyser), QStringList({"I;10.0.0.1"}));
    }

    // With one analyser item loaded, each click on the label flips every item's check and flips
    // the label to the opposite action.
    void checkAllLabelToggles()
    {
        TTrayFixture f;
        QFile ini(f.AppDir() + "/Lumoview.ini");
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[List]\r\nANAL.Count=1\r\nANAL.0=U;guest01\r\n");
        ini.close();
        QVERIFY(f.OpenSampleLog());
        f.Tray().Action("N2")->trigger();
        TFilterWindow* window = f.Tray().FilterWindow();
        QTest::mouseClick(window->CheckAllLabel(), Qt::LeftButton);
        QCOMPARE(window->CheckAllLabel()->text(), QStringLiteral("Check ALL"));
        QCOMPARE(CheckState(window->List(TListId::lstAnalyserDiscrimination), 0), Qt::Unchecked);
        QTest::mouseClick(window->CheckAllLabel(), Qt::LeftButton);
        QCOMPARE(window->CheckAllLabel()->text(), QStringLiteral("UnCheck ALL"));
        QCOMPARE(CheckState(window->List(TListId::lstAnalyserDiscrimination), 0), Qt::Checked);
    }

    void clipboardSearchOnCtrlVOnly_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QStringList>("selected");
        // Only Ctrl+V exactly starts the search; an extra Shift or no modifier leaves the
        // selection empty.
        QTest::newRow("Ctrl+V searches") << int(Qt::ControlModifier) << QStringList({"192.168.0.10", "192.168.0.11"});
        QTest::newRow("Ctrl+Shift+V does not") << int(Qt::ControlModifier | Qt::ShiftModifier) << QStringList();
        QTest::newRow("plain V does not") << int(Qt::NoModifier) << QStringList();
    }

    void clipboardSearchOnCtrlVOnly()
    {
        QFETCH(int, modifiers);
        QFETCH(QStringList, selected);
        TOpenWindow w;
        QVERIFY(w.window);
        QGuiApplication::clipboard()->setText(QStringLiteral("192.168.0.1\r\nsecond line"));
        QTest::keyClick(w.List(TListId::lstIP), Qt::Key_V, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(SelectedTexts(w.List(TListId::lstIP)), selected);
        if (!selected.isEmpty()) {
            // The IP list's chain ran: the users of those addresses are selected.
            QCOMPARE(SelectedTexts(w.List(TListId::lstUID)), QStringList({"guest01", "guest02"}));
            QCOMPARE(w.window->CountLabel(TListId::lstIP)->text(), QStringLiteral("IP (2/4)"));
        }
    }

    void popUpMenusOfTheLists()
    {
        TOpenWindow w;
        QVERIFY(w.window);
        // Each of the four selection lists has a menu with the clipboard search as its only entry.
        for (TListId id : {TListId::lstUID, TListId::lstHost, TListId::lstIP, TListId::lstAnalysis}) {
            QVERIFY(w.window->List(id)->PopupMenu());
            QCOMPARE(w.window->List(id)->PopupMenu()->actions().size(), 1);
            QCOMPARE(w.window->List(id)->PopupMenu()->actions()[0]->text(), QStringLiteral("クリップボードサーチ"));
        }
        // The exclusion and squeeze menus start with 削除, which removes the selected items.
        QCOMPARE(w.window->List(TListId::lstException)->PopupMenu()->actions()[0]->text(), QStringLiteral("削除"));
        QCOMPARE(w.window->List(TListId::lstSqueeze)->PopupMenu()->actions()[0]->text(), QStringLiteral("削除"));

        // The user list's search with a Japanese key.
        QGuiApplication::clipboard()->setText(QStringLiteral("山"));
        // Triggering the entry searches the clipboard text 山, selects 山田, and the user list's
        // chain then selects that user's address 10.0.0.1.
        w.window->List(TListId::lstUID)->PopupMenu()->actions()[0]->trigger();
        QCOMPARE(SelectedTexts(w.List(TListId::lstUID)), QStringList({"山田"}));
        QCOMPARE(SelectedTexts(w.List(TListId::lstIP)), QStringList({"10.0.0.1"}));

        // "削除" removes the selected items of the squeeze list.
        QVERIFY(Drop(w.List(TListId::lstSqueeze), w.List(TListId::lstIP)));
        SelectTexts(w.List(TListId::lstSqueeze), {"I;10.0.0.1"});
        w.window->List(TListId::lstSqueeze)->PopupMenu()->actions()[0]->trigger();
        QCOMPARE(Count(w.List(TListId::lstSqueeze)), 0);
    }

    void updateWritesTheFilteredReportAndCloses()
    {
        TOpenWindow w;
        QVERIFY(w.window);
        // Exclude guest01 and untick the browser.
        SelectTexts(w.List(TListId::lstUID), {"guest01"});
        QVERIFY(Drop(w.List(TListId::lstException), w.List(TListId::lstUID)));
        w.window->RunBrowserBox()->setChecked(false);
        w.window->ExcludeCrawlersBox()->setChecked(true);
        // The html folder and the shell's record of opened items are emptied so that the checks
        // below see only what this Update click writes and opens.
        QDir(w.fixture.AppDir() + "/html").removeRecursively();
        w.fixture.Shell().opened.clear();
        QSignalSpy notices(&w.fixture.Tray(), &shell::TLumoTray::noticeShown);

        // Update closes the window; with the browser unticked, one noticeShown signal carries a
        // summary of two records on two pages as its second argument, printed if the check fails.
        QTest::mouseClick(w.window->UpdateButton(), Qt::LeftButton);
        QVERIFY(!w.window->isVisible());
        // No browser shows it, so a notice does.
        QCOMPARE(notices.count(), 1);
        QVERIFY2(notices[0][1].toString().startsWith("2 件の記録、2 ページ。"), qPrintable(notices[0][1].toString()));
        // N2 is enabled again once the window is closed, and the browser tick has been copied to
        // the AfterOpenBrowser action.
        QVERIFY(w.fixture.Tray().Action("N2")->isEnabled());
        QVERIFY(!w.fixture.Tray().Action("AfterOpenBrowser")->isChecked());
        QVERIFY(w.fixture.Shell().opened.empty());
        // Pages are named year-month-day without zero padding, one per day of the log, and hold
        // Shift-JIS text, so 山田 is searched as its Shift-JIS bytes.
        const QByteArray first = ReadBytes(w.fixture.AppDir() + "/html/2005-1-31.html");
        const QByteArray second = ReadBytes(w.fixture.AppDir() + "/html/2005-2-1.html");
        QVERIFY(first.contains(QByteArray::fromStdString(Utf8ToSjis("山田"))));
        QVERIFY(!first.contains("guest01"));
        QVERIFY(second.contains("guest02"));
        QVERIFY(!second.contains("guest01"));
        // ANAL.Count=0: Update saves the analyser list even when it is empty.
        QVERIFY(ReadBytes(w.fixture.AppDir() + "/Lumoview.ini").contains("ANAL.Count=0"));
        // The crawler tick is kept for the next showing.
        QVERIFY(ReadBytes(w.fixture.AppDir() + "/Lumoview.ini").contains("ExcludeCrawlers=1"));
        QVERIFY(QFile::exists(w.fixture.AppDir() + "/html/index.html"));
    }

    void updateWithABadDateShowsTheErrorAndStaysOpen()
    {
        TOpenWindow w;
        QVERIFY(w.window);
        // A non-number day makes Update show an error box quoting the text, keep the window open
        // and leave N2 disabled, as it stays while the window is open.
        w.window->DateCombo(TDateFieldId::StartDay)->lineEdit()->setText(QStringLiteral("abc"));
        QTest::mouseClick(w.window->UpdateButton(), Qt::LeftButton);
        QVERIFY(w.window->isVisible());
        QCOMPARE(TMessageBox::History().size(), 1);
        QCOMPARE(TMessageBox::History()[0].caption, QStringLiteral("lumoView"));
        QCOMPARE(TMessageBox::History()[0].text, QStringLiteral("'abc' は整数ではありません"));
        QVERIFY(!w.fixture.Tray().Action("N2")->isEnabled());
    }

    // Two ways Update writes no page: a period whose end precedes its start, and every user
    // excluded; each shows an information box and keeps the window open.
    void updateThatWritesNothingSaysWhyAndStaysOpen_data()
    {
        QTest::addColumn<bool>("reversed");
        QTest::addColumn<QString>("message");
        QTest::newRow("the end before the start")
            << true << "終了日が開始日より前になっています。期間を直してから「更新」を押してください。";
        QTest::newRow("every user excluded") << false << "条件に合う記録がありません。ページは書き出していません。";
    }

    void updateThatWritesNothingSaysWhyAndStaysOpen()
    {
        QFETCH(bool, reversed);
        QFETCH(QString, message);
        TOpenWindow w;
        QVERIFY(w.window);
        QDir(w.fixture.AppDir() + "/html").removeRecursively();
        if (reversed) {
            // The log runs from 2005-1-31 to 2005-2-1.
            w.window->DateCombo(TDateFieldId::StartMonth)->lineEdit()->setText(QStringLiteral("2"));
            w.window->DateCombo(TDateFieldId::StartDay)->lineEdit()->setText(QStringLiteral("1"));
            w.window->DateCombo(TDateFieldId::EndMonth)->lineEdit()->setText(QStringLiteral("1"));
            w.window->DateCombo(TDateFieldId::EndDay)->lineEdit()->setText(QStringLiteral("31"));
        } else {
            // Every user is selected and dropped on the exclusion list, so no record is left to
            // write.
            SelectTexts(w.List(TListId::lstUID), Texts(w.List(TListId::lstUID)));
            QVERIFY(Drop(w.List(TListId::lstException), w.List(TListId::lstUID)));
        }
        QTest::mouseClick(w.window->UpdateButton(), Qt::LeftButton);
        QCOMPARE(ShownTexts(), QStringList({message}));
        QCOMPARE(TMessageBox::History()[0].caption, QStringLiteral("情報"));
        QVERIFY(w.window->isVisible());
        // The html folder was removed beforehand, so an empty or missing folder proves no page was
        // written.
        QVERIFY(QDir(w.fixture.AppDir() + "/html").entryList(QDir::Files).isEmpty());
        QVERIFY(!w.fixture.Tray().Action("N2")->isEnabled());
    }

    void closeBoxSavesTheAnalyserList()
    {
        TOpenWindow w;
        QVERIFY(w.window);
        SelectTexts(w.List(TListId::lstUID), {"山田"});
        QVERIFY(Drop(w.List(TListId::lstAnalyserDiscrimination), w.List(TListId::lstUID)));
        // close() returns true when the window accepts the close, after saving the analyser list;
        // the item is stored as U; followed by Shift-JIS bytes.
        QVERIFY(w.window->close());
        QVERIFY(!w.window->isVisible());
        const QByteArray ini = ReadBytes(w.fixture.AppDir() + "/Lumoview.ini");
        QVERIFY(ini.contains("ANAL.Count=1"));
        QVERIFY(ini.contains("ANAL.0=U;" + QByteArray::fromStdString(Utf8ToSjis("山田"))));
        QVERIFY(w.fixture.Tray().Action("N2")->isEnabled());
    }

    // In both cases a second log, with guest0 renamed other0, is opened through LogOpen1 while the
    // window is open; the user list is refilled from it but the dropped analyser item stays.
    void aLogLoadedWhileOpenRefillsTheListsButKeepsTheAnalyserList()
    {
        const struct
        {
            const char* why;
            bool reportFails;
        } cases[] = {{"the report is written", false}, {"the report fails after the load", true}};
        for (const auto& c : cases) {
            TOpenWindow w;
            QVERIFY(w.window);
            SelectTexts(w.List(TListId::lstUID), {"山田"});
            QVERIFY(Drop(w.List(TListId::lstAnalyserDiscrimination), w.List(TListId::lstUID)));

            std::string other = SampleLog();
            // other0 has the same length as guest0, so positions stay valid and the next search
            // starts at the replaced text, which no longer matches.
            for (size_t at = other.find("guest0"); at != std::string::npos; at = other.find("guest0", at))
                other.replace(at, 6, "other0");
            QFile file(w.fixture.AppDir() + "/other.txt");
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray::fromStdString(other));
            file.close();
            // Without tablehtml.ini the report after the load fails, which shows as one message
            // box while the window still stays open.
            if (c.reportFails)
                QVERIFY(QFile::remove(w.fixture.AppDir() + "/tablehtml.ini"));
            // The file dialog hook answers the open dialog with this path, so no user is needed.
            shell::TQtFileDialog::setNextFileName(file.fileName());
            w.fixture.Tray().Action("LogOpen1")->trigger();

            QVERIFY2(w.window->isVisible(), c.why);
            QCOMPARE(Texts(w.List(TListId::lstUID)), QStringList({"other01", "other02", "山田"}));
            QCOMPARE(Texts(w.List(TListId::lstAnalyserDiscrimination)), QStringList({"U;山田"}));
            QCOMPARE(TMessageBox::History().size(), c.reportFails ? 1 : 0);
            // cleanup only runs after the whole function, so each case clears the history itself.
            TMessageBox::ClearHistory();
        }
    }

    // Even when Update fails on a bad date, the unticked browser box is carried to the commands
    // and to the AfterOpenBrowser menu action.
    void aFailedUpdateStillCarriesTheBrowserTickToTheMenu()
    {
        TOpenWindow w;
        QVERIFY(w.window);
        w.window->RunBrowserBox()->setChecked(false);
        w.window->DateCombo(TDateFieldId::StartDay)->lineEdit()->setText(QStringLiteral("abc"));
        QTest::mouseClick(w.window->UpdateButton(), Qt::LeftButton);
        QCOMPARE(TMessageBox::History().size(), 1);
        QVERIFY(!w.fixture.Tray().Commands().AfterOpenBrowser());
        QVERIFY(!w.fixture.Tray().Action("AfterOpenBrowser")->isChecked());
    }

    void failedSaveKeepsTheWindowOpen()
    {
        TOpenWindow w;
        QVERIFY(w.window);
        // A folder where the settings file should be cannot be written.
        QVERIFY(QFile::remove(w.fixture.AppDir() + "/Lumoview.ini"));
        QVERIFY(QDir(w.fixture.AppDir()).mkdir("Lumoview.ini"));
        // The failed save refuses the close: close() returns false, the window stays open and one
        // lumoView box names the file.
        QVERIFY(!w.window->close());
        QVERIFY(w.window->isVisible());
        QCOMPARE(TMessageBox::History().size(), 1);
        QCOMPARE(TMessageBox::History()[0].caption, QStringLiteral("lumoView"));
        QVERIFY(TMessageBox::History()[0].text.contains("Lumoview.ini"));
        // "終了" cannot end the program either while the window cannot close.
        QSignalSpy exits(&w.fixture.Tray(), &shell::TLumoTray::exitRequested);
        // Triggering N1 emits no exitRequested while the window still refuses to close.
        w.fixture.Tray().Action("N1")->trigger();
        QVERIFY(w.window->isVisible());
        QCOMPARE(exits.count(), 0);

        // Once the window is closed, the list was saved: "終了" has nothing left to write.
        QVERIFY(QDir(w.fixture.AppDir()).rmdir("Lumoview.ini"));
        QVERIFY(w.window->close());
        // The folder is put back after the successful close, so any further write of the settings
        // file would fail with a box; N1 then exits with none.
        QVERIFY(QFile::remove(w.fixture.AppDir() + "/Lumoview.ini"));
        QVERIFY(QDir(w.fixture.AppDir()).mkdir("Lumoview.ini"));
        TMessageBox::ClearHistory();
        w.fixture.Tray().Action("N1")->trigger();
        QCOMPARE(exits.count(), 1);
        QCOMPARE(TMessageBox::History().size(), 0);
    }
};

// QTEST_MAIN creates the application and runs every slot; the moc include is needed for a Q_OBJECT
// class declared in this .cpp file.
QTEST_MAIN(TFilterWindowTest)
#include "TFilterWindowTest.moc"
