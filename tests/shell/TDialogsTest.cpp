// The login dialog, the file-open dialog and the message boxes.

#include "ShellFixture.h"

#include "records/Charset.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace lumo;
using lumo::shell::TMessageBox;
using lumo::shell::TQtFileDialog;
using lumo::shell::TQtLoginDialog;

// QTEST_MAIN runs each private slot as one test; a slot ending in _data fills the rows for the
// slot of the same name, which reads them with QFETCH once per row.
class TDialogsTest : public QObject
{
    Q_OBJECT

private slots:
    void loginDialogCaptionsAndMaskedPassword()
    {
        TQtLoginDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("ログイン設定"));
        // Every QLabel child is collected and only membership is checked, so the order of the
        // labels and any extra labels do not affect the result.
        QStringList labels;
        for (QLabel* label : dialog.findChildren<QLabel*>())
            labels << label->text();
        QVERIFY(labels.contains("ログインページ") && labels.contains("ユーザ名") && labels.contains("パスワード"));
        QCOMPARE(dialog.KeepBox()->text(), QStringLiteral("ログイン設定を保存する"));
        QVERIFY(!dialog.KeepBox()->isChecked());
        QCOMPARE(dialog.PasswordEdit()->echoMode(), QLineEdit::Password);
        QCOMPARE(dialog.OkButton()->text(), QStringLiteral("OK"));
        QCOMPARE(dialog.CancelButton()->text(), QStringLiteral("Cancel"));
    }

    // Return on the user name field and keypad Enter on the password field must both leave the
    // dialog shown, so neither acts as OK; Escape then hides it with the Rejected result.
    void enterDoesNotCloseTheLoginDialogAndEscCancels()
    {
        TQtLoginDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::keyClick(dialog.UserNameEdit(), Qt::Key_Return);
        QTest::keyClick(dialog.PasswordEdit(), Qt::Key_Enter);
        QVERIFY(dialog.isVisible());
        QTest::keyClick(dialog.PasswordEdit(), Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    // Rows pair an address with whether OK accepts it: a scheme is required, an empty field is
    // refused, and blanks around an address are dropped, as the accepted check compares against
    // url.trimmed().
    void loginDialogRefusesAnAddressThatIsNone_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("the panel's page") << "http://127.0.0.1:8080/login.php" << true;
        QTest::newRow("blanks around it are dropped") << "  https://cp.example.net/login.php " << true;
        QTest::newRow("no scheme") << "cp.example.net/login.php" << false;
        QTest::newRow("empty") << "" << false;
    }

    void loginDialogRefusesAnAddressThatIsNone()
    {
        QFETCH(QString, url);
        QFETCH(bool, accepted);
        // History is emptied first so the count checked below holds only what this row's OK click
        // recorded.
        TMessageBox::ClearHistory();
        TMessageBox::setNonInteractive(true);
        TQtLoginDialog dialog;
        // A valid address is set and read back first, so each row's text replaces an existing
        // value instead of filling an empty field.
        dialog.SetLoginURL("http://panel.example.com/login.php");
        QCOMPARE(dialog.LoginURLEdit()->text(), QStringLiteral("http://panel.example.com/login.php"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.LoginURLEdit()->setText(url);
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
        // Accepted: the dialog closes and no box is recorded. Refused: it stays open and exactly
        // one box is recorded, whose text begins with the address message.
        QCOMPARE(dialog.isVisible(), !accepted);
        QCOMPARE(TMessageBox::History().size(), accepted ? 0 : 1);
        if (accepted)
            QCOMPARE(dialog.LoginURL(), url.trimmed().toStdString());
        else
            QVERIFY(TMessageBox::History()[0].text.startsWith("コントロールパネルのログインページのアドレスは"));
        TMessageBox::setNonInteractive(false);
    }

    void loginDialogKeepsItsFieldsAndHandsOutShiftJis()
    {
        TQtLoginDialog dialog;
        // SetFields takes Shift-JIS bytes, and the edit shows them decoded to the same characters.
        dialog.SetFields(Utf8ToSjis("山田"), "old");
        QCOMPARE(dialog.UserNameEdit()->text(), QStringLiteral("山田"));
        dialog.PasswordEdit()->setText(QStringLiteral("新しい"));
        dialog.KeepBox()->setChecked(true);
        // setNextAnswer sets what the next Execute returns without waiting for a user: false here,
        // as for Cancel, then true for OK.
        TQtLoginDialog::setNextAnswer(false);
        QVERIFY(!dialog.Execute());
        // After a Cancel the typed text is still there for the next showing.
        TQtLoginDialog::setNextAnswer(true);
        QVERIFY(dialog.Execute());
        QCOMPARE(dialog.UserName(), Utf8ToSjis("山田"));
        // UserName and Password hand back Shift-JIS bytes of what the edits hold, including the
        // password typed as Unicode text after SetFields.
        QCOMPARE(dialog.Password(), Utf8ToSjis("新しい"));
        QVERIFY(dialog.KeepSettings());
    }

    void fileDialogOffersTextLogsFirstAndAnswersItsHook()
    {
        QCOMPARE(TQtFileDialog::NameFilters(), QStringList({"ﾃｷｽﾄ (*.txt)", "書庫 (*.zip)"}));
        TQtFileDialog dialog;
        // The sentinel shows that a cancelled Execute leaves the output string untouched while
        // still recording the initial folder.
        std::string chosen = "unchanged";
        TQtFileDialog::setNextCancel();
        QVERIFY(!dialog.Execute("/tmp/logs", chosen));
        QCOMPARE(chosen, std::string("unchanged"));
        QCOMPARE(TQtFileDialog::LastInitialDir(), QStringLiteral("/tmp/logs"));
        // A UTF-8 folder name passes through as the file system's bytes.
        TQtFileDialog::setNextFileName(QStringLiteral("/tmp/ログ/a.txt"));
        QVERIFY(dialog.Execute("/tmp", chosen));
        QCOMPARE(chosen, std::string("/tmp/ログ/a.txt"));
    }

    void messageBoxesCaptionsAndIcons_data()
    {
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("icon");
        // The icon is stored as an int so one column serves both rows; ShowInfo gives 情報 with
        // Information, Error gives lumoView with Critical.
        QTest::newRow("information") << false << "情報" << int(QMessageBox::Information);
        QTest::newRow("error") << true << "lumoView" << int(QMessageBox::Critical);
    }

    void messageBoxesCaptionsAndIcons()
    {
        QFETCH(bool, error);
        QFETCH(QString, caption);
        QFETCH(int, icon);
        TMessageBox::ClearHistory();
        TMessageBox::setNextAnswer(QMessageBox::Ok);
        // Error takes a QString while ShowInfo takes Shift-JIS bytes; both must record the same
        // Unicode text, so ShowInfo's text is decoded on the way.
        if (error)
            TMessageBox::Error(nullptr, QStringLiteral("メッセージ"));
        else
            shell::TQtMessenger().ShowInfo(Utf8ToSjis("メッセージ"));
        QCOMPARE(TMessageBox::History().size(), 1);
        QCOMPARE(TMessageBox::History()[0].caption, caption);
        QCOMPARE(int(TMessageBox::History()[0].icon), icon);
        QCOMPARE(TMessageBox::History()[0].text, QStringLiteral("メッセージ"));
    }
};

// QTEST_MAIN creates the application and runs the slots; the moc include is needed because this
// Q_OBJECT class is declared in the .cpp file.
QTEST_MAIN(TDialogsTest)
#include "TDialogsTest.moc"
