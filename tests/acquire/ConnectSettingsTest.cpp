/*
 * Tests the connection settings: first the URL helpers BaseHostOf, SchemeOf and LoginURLProblem on
 * their own, then TAutoLogin reading and saving its settings file against the fakes of
 * TAcquireTest. Each fixture test starts with DataModuleCreate, which reads the file and fills the
 * scripted dialog. It then drives EditUserSettings through the dialog's scripted answers and
 * checks the fields, the file's exact bytes and permissions, the keyring and the messages. Where a
 * later start of the program matters, a second TAutoLogin with a fresh dialog reads what the first
 * one wrote.
 */
#include "acquire/ConnectSettings.h"
#include "AcquireFakes.h"
#include "acquire/TAutoLogin.h"
#include "records/AppFolder.h"
#include "records/FileUtil.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

namespace lumo::test {
namespace {

// The host is what lies between "//" and the next "/", port included; without "//" there is no
// host.
TEST(BaseHostOf, TakesTheHostPartWithItsPort)
{
    const struct
    {
        const char* url;
        const char* host;
    } cases[] = {
        {"http://HOST/login.php", "HOST"},
        {"http://HOST:8080/login.php", "HOST:8080"},
        {"http://HOST", "HOST"},
        {"https://panel.example.com/a/b", "panel.example.com"},
        {"HOST/login.php", ""}, // no "//"
        {"http://", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BaseHostOf(c.url), c.host) << c.url;
}

// The scheme comes back lowercased, and an address without one counts as http.
TEST(SchemeOf, HttpsInAnyCase)
{
    EXPECT_EQ(SchemeOf("https://h/x"), "https");
    EXPECT_EQ(SchemeOf("HTTPS://h/x"), "https");
    EXPECT_EQ(SchemeOf("http://h/x"), "http");
    EXPECT_EQ(SchemeOf("h/x"), "http");
}

// Accepted means LoginURLProblem returns an empty message. Refused are a missing or non-http
// scheme, an empty host, a blank or line break in the address, and a 2000-character path.
TEST(LoginURLProblem, AcceptsWholeHttpAddressesOnly)
{
    const struct
    {
        std::string url;
        bool accepted;
    } cases[] = {
        {"http://panel.example.com/login.php", true},
        {"HTTPS://cp.example.net:8443/login.php", true},
        {"http://127.0.0.1:8080", true},
        {"", false},
        {"panel.example.com/login.php", false},
        {"ftp://panel.example.com/login.php", false},
        {"http://", false},
        {"http:///login.php", false},
        {"http://panel example.com/", false},
        {"http://panel.example.com/\r\nX: 1", false},
        {"http://h/" + std::string(2000, 'a'), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoginURLProblem(c.url).empty(), c.accepted) << c.url;
}

class ConnectSettingsTest : public TAcquireTest
{
protected:
    // The settings file inside the test's private application folder.
    std::string SettingsFile() const { return m_dir / "ConnectIndo.txt"; }

    // Constructed after the base class members, so the fakes it is given already exist.
    TAutoLogin m_login {m_messenger, m_shell, m_dialog, m_keyring};
};

// With no file, every value comes from its built-in default, the dialog is filled once with empty
// credentials, and nothing is written.
TEST_F(ConnectSettingsTest, WithoutAFileEveryDefaultApplies)
{
    m_login.DataModuleCreate();
    EXPECT_EQ(m_login.Accept,
              "text/xml,application/xml,application/xhtml+xml,text/html;q=0.9,text/plain;q=0.8,image/png,*/*;q=0.5");
    EXPECT_EQ(m_login.AcceptLanguage, "ja,en-us;q=0.7,en;q=0.3");
    EXPECT_EQ(m_login.AcceptEncoding, "gzip, deflate");
    EXPECT_EQ(m_login.AcceptCharSet, "Shift_JIS,utf-8;q=0.7,*;q=0.7");
    EXPECT_EQ(m_login.UserAgent,
              "Mozilla/5.0 (Windows; U; Windows NT 5.0; ja-JP; rv:1.7.8) Gecko/20050511 Firefox/1.0.4");
    EXPECT_EQ(m_login.LoginURL, "http://panel.example.com/login.php");
    EXPECT_EQ(m_login.LoginReferer, ControlPanelLoginURL());
    EXPECT_EQ(ControlPanelHost(), "panel.example.com");
    EXPECT_EQ(m_login.BaseHost, "panel.example.com");
    EXPECT_EQ(m_login.FixedCookie,
              "131226520X=160618376; 486365235Z=9-2545300622-2550574501-9636038971-; "
              "848473469V=3-9310754901-4875621592-0137333964-");
    EXPECT_EQ(m_login.AnalysisKey, "[解析画面]");
    EXPECT_EQ(m_login.YesterdayKey, "昨日");
    EXPECT_EQ(m_login.WeekKey, "1週");
    EXPECT_EQ(m_login.MonthKey, "1ヶ月");
    EXPECT_EQ(m_login.DownloadKey, "ダウンロード");
    EXPECT_EQ(m_login.DownloadFileTAG, "ここからZIPファイルをダウンロードして下さい");
    EXPECT_EQ(m_login.UserName, "");
    EXPECT_FALSE(m_login.HasPassword());
    EXPECT_EQ(m_dialog.filled, 1);
    EXPECT_EQ(m_dialog.user, "");
    EXPECT_EQ(m_dialog.pass, "");
    EXPECT_FALSE(FileExists(SettingsFile())) << "reading never creates the file";
}

TEST_F(ConnectSettingsTest, ReadsTheFileWithItsJapaneseKeys)
{
    // Keys left out here keep their defaults, as the LoginReferer and MonthKey checks show.
    WriteFile(SettingsFile(),
              "[GETPRM]\r\nLoginURL=http://h.example:8080/login.php\r\nAccept=  text/html  \r\nCookie=a=1\r\n"
              "[UserInfo]\r\nUserName=taro\r\nPassword=old\r\n"
              "[TAGSEARCHKEY]\r\n解析画面=[解析]\r\n1週=週間\r\nDownloadFileTAG=ZIP\r\n");
    m_login.DataModuleCreate();
    EXPECT_EQ(m_login.LoginURL, "http://h.example:8080/login.php");
    EXPECT_EQ(m_login.BaseHost, "h.example:8080");
    EXPECT_EQ(m_login.LoginReferer, ControlPanelLoginURL()) << "each key has its own default";
    EXPECT_EQ(m_login.Accept, "text/html") << "blanks at both ends are dropped";
    EXPECT_EQ(m_login.FixedCookie, "a=1");
    EXPECT_EQ(m_login.AnalysisKey, "[解析]");
    EXPECT_EQ(m_login.WeekKey, "週間");
    EXPECT_EQ(m_login.MonthKey, "1ヶ月");
    EXPECT_EQ(m_login.DownloadFileTAG, "ZIP");
    EXPECT_EQ(m_login.UserName, "taro");
    EXPECT_TRUE(m_login.HasPassword()) << "a password of an earlier installation is still read";
    EXPECT_EQ(m_dialog.user, "taro");
    EXPECT_EQ(m_dialog.pass, "old");
    // A password found in the file means the keyring is never asked.
    EXPECT_EQ(m_keyring.lookups, 0);
}

TEST_F(ConnectSettingsTest, ThePasswordComesFromTheKeyring)
{
    WriteFile(SettingsFile(), "[UserInfo]\r\nUserName=taro\r\n");
    // Keyring entries are keyed by login address and user name; with no LoginURL in the file, the
    // address is the default one.
    m_keyring.entries[{ControlPanelLoginURL(), "taro"}] = "kept";
    m_login.DataModuleCreate();
    EXPECT_TRUE(m_login.HasPassword());
    EXPECT_EQ(m_dialog.pass, "kept");
}

TEST_F(ConnectSettingsTest, CancelChangesNothing)
{
    WriteFile(SettingsFile(), "[UserInfo]\r\nUserName=taro\r\n");
    m_login.DataModuleCreate();
    m_dialog.answerOk = false;
    // 0 is the result for Cancel, and the file stays byte for byte as written.
    EXPECT_EQ(m_login.EditUserSettings(), 0);
    EXPECT_EQ(m_login.UserName, "taro");
    EXPECT_FALSE(m_login.HasPassword());
    EXPECT_EQ(ReadFile(SettingsFile()), "[UserInfo]\r\nUserName=taro\r\n");
}

TEST_F(ConnectSettingsTest, OkWithoutTheTickHoldsTheEntriesForThisRunOnly)
{
    m_login.DataModuleCreate();
    m_dialog.typedUser = "hanako";
    m_dialog.typedPassword = "pw";
    // 1 is the result for OK; without the tick, the entries live only in this TAutoLogin.
    EXPECT_EQ(m_login.EditUserSettings(), 1);
    EXPECT_EQ(m_login.UserName, "hanako");
    EXPECT_TRUE(m_login.HasPassword());
    EXPECT_FALSE(FileExists(SettingsFile()));
    EXPECT_TRUE(m_keyring.entries.empty());
}

TEST_F(ConnectSettingsTest, SavingMovesThePasswordIntoTheKeyring)
{
    WriteFile(SettingsFile(), "[UserInfo]\r\nUserName=taro\r\nPassword=old\r\n");
    m_login.DataModuleCreate();
    m_dialog.typedUser = "hanako";
    m_dialog.typedPassword = "new pw";
    m_dialog.keep = true;
    EXPECT_EQ(m_login.EditUserSettings(), 1);
    // Saving rewrites the file without its Password line, because the password now lives in the
    // keyring.
    EXPECT_EQ(ReadFile(SettingsFile()), "[UserInfo]\r\nUserName=hanako\r\n");
    EXPECT_EQ((m_keyring.entries[{ControlPanelLoginURL(), "hanako"}]), "new pw");
    EXPECT_TRUE(m_messenger.messages.empty());

    // The next start finds it again.
    TScriptedLoginDialog dialog;
    // A second TAutoLogin with a fresh dialog plays the next start of the program.
    TAutoLogin next(m_messenger, m_shell, dialog, m_keyring);
    next.DataModuleCreate();
    EXPECT_EQ(next.UserName, "hanako");
    EXPECT_EQ(dialog.pass, "new pw");
}

TEST_F(ConnectSettingsTest, WithoutAKeyringThePasswordGoesToAPrivateFile)
{
    m_keyring.available = false;
    m_login.DataModuleCreate();
    m_dialog.typedUser = "hanako";
    m_dialog.typedPassword = "s3cr3t";
    m_dialog.keep = true;
    EXPECT_EQ(m_login.EditUserSettings(), 1);
    // With no keyring, the password is written quoted into the file, and the file is left readable
    // by its owner only.
    EXPECT_EQ(ReadFile(SettingsFile()), "[UserInfo]\r\nUserName=hanako\r\nPassword=\"s3cr3t\"\r\n");
    struct stat st = {};
    ASSERT_EQ(::stat(SettingsFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(m_messenger.messages.size(), 1u);
    EXPECT_NE(m_messenger.messages[0].find(SettingsFile()), std::string::npos) << "the user is told where it went";
    EXPECT_EQ(m_messenger.messages[0].find("s3cr3t"), std::string::npos) << "the password is never shown";

    TScriptedLoginDialog dialog;
    TAutoLogin next(m_messenger, m_shell, dialog, m_keyring);
    next.DataModuleCreate();
    EXPECT_EQ(dialog.pass, "s3cr3t");
}

TEST_F(ConnectSettingsTest, APasswordInTheFileComesBackByteForByte)
{
    m_keyring.available = false;
    m_login.DataModuleCreate();
    // Blanks at either end and quotes of both kinds, alone or mixed, must survive the quoting;
    // each round saves and then reads back with a new instance.
    for (const char* password : {" lead", "trail ", "\"quoted\"", "'single'", "\"", " \" '"}) {
        m_dialog.typedUser = "hanako";
        m_dialog.typedPassword = password;
        m_dialog.keep = true;
        EXPECT_EQ(m_login.EditUserSettings(), 1);
        TScriptedLoginDialog dialog;
        TAutoLogin next(m_messenger, m_shell, dialog, m_keyring);
        next.DataModuleCreate();
        EXPECT_EQ(dialog.pass, password);
    }
}

TEST_F(ConnectSettingsTest, AReadOnlyFileIsRefusedAndKept)
{
    m_keyring.available = false;
    const std::string before = "[UserInfo]\r\nUserName=taro\r\n";
    WriteFile(SettingsFile(), before);
    // Read-only for everyone, so the write must fail without touching the file or its mode.
    ASSERT_EQ(::chmod(SettingsFile().c_str(), 0444), 0);
    m_login.DataModuleCreate();
    m_dialog.typedUser = "hanako";
    m_dialog.typedPassword = "pw";
    m_dialog.keep = true;
    try {
        m_login.EditUserSettings();
        FAIL() << "no error";
    } catch (const ELumoError& e) {
        // The error names the file, followed by a fixed Japanese phrase.
        EXPECT_NE(std::string(e.what()).find(SettingsFile() + " に書き込めません"), std::string::npos);
    }
    EXPECT_EQ(ReadFile(SettingsFile()), before);
    struct stat st = {};
    ASSERT_EQ(::stat(SettingsFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
}

TEST_F(ConnectSettingsTest, EmptyEntriesAreSavedToo)
{
    m_login.DataModuleCreate();
    m_dialog.keep = true;
    EXPECT_EQ(m_login.EditUserSettings(), 1);
    // An empty user name is still written, and the keyring gets an entry under an empty user.
    EXPECT_EQ(ReadFile(SettingsFile()), "[UserInfo]\r\nUserName=\r\n");
    EXPECT_EQ((m_keyring.entries[{ControlPanelLoginURL(), ""}]), "");
}

TEST_F(ConnectSettingsTest, TheDialogGivesThePanelsAddress)
{
    // A fresh folder: the dialog shows the placeholder address, the user enters the panel's.
    m_login.DataModuleCreate();
    // An https address with a port, so both the scheme and the port are carried through.
    m_dialog.typedURL = "https://cp.example.net:8443/login.php";
    m_dialog.typedUser = "taro";
    m_dialog.typedPassword = "pw";
    EXPECT_EQ(m_login.EditUserSettings(), 1);
    // The dialog was opened with the default placeholder address before the user typed a new one.
    EXPECT_EQ(m_dialog.shownURL, ControlPanelLoginURL());
    EXPECT_EQ(m_login.LoginURL, "https://cp.example.net:8443/login.php");
    // The referer follows the new login address, and the host is taken from it with its port.
    EXPECT_EQ(m_login.LoginReferer, "https://cp.example.net:8443/login.php");
    EXPECT_EQ(m_login.BaseHost, "cp.example.net:8443");
    // The address is saved even without the tick (the credentials are not).
    EXPECT_EQ(ReadFile(SettingsFile()),
              "[GETPRM]\r\nLoginURL=https://cp.example.net:8443/login.php\r\n"
              "LoginReferer=https://cp.example.net:8443/login.php\r\n");
    EXPECT_TRUE(m_keyring.entries.empty());

    // The password is filed under the new address.
    m_dialog.typedURL = "http://panel2.example.org/login.php";
    m_dialog.keep = true;
    EXPECT_EQ(m_login.EditUserSettings(), 1);
    // With the tick set, the password is filed under the address just typed, not the earlier one.
    EXPECT_EQ((m_keyring.entries[{"http://panel2.example.org/login.php", "taro"}]), "pw");

    // An address that cannot be one is refused and nothing is written.
    const std::string before = ReadFile(SettingsFile());
    m_dialog.typedURL = "panel3.example.org";
    // An address without a scheme makes EditUserSettings throw, leaving the stored address and the
    // file as they were.
    EXPECT_THROW(m_login.EditUserSettings(), ELumoError);
    EXPECT_EQ(m_login.LoginURL, "http://panel2.example.org/login.php");
    EXPECT_EQ(ReadFile(SettingsFile()), before);
}

TEST_F(ConnectSettingsTest, TheDialogShowsTheFileAsItIsNowAndKeepsWhatWasTypedOtherwise)
{
    WriteFile(SettingsFile(), "[UserInfo]\r\nUserName=taro\r\nPassword=pw\r\n");
    m_login.DataModuleCreate();

    // Typed, then cancelled: the next showing presents the typed text again.
    m_dialog.answerOk = false;
    m_dialog.typedURL = "http://typed.example/login.php";
    // Setting user directly plays text typed into the field before Cancel.
    m_dialog.user = "typed";
    EXPECT_EQ(m_login.EditUserSettings(), 0);
    // The second showing presents what the first one left in the fields, since the file has not
    // changed.
    EXPECT_EQ(m_login.EditUserSettings(), 0);
    EXPECT_EQ(m_dialog.shownURL, "http://typed.example/login.php");
    EXPECT_EQ(m_dialog.shownUser, "typed");

    // The file edited meanwhile: the dialog shows what it holds now.
    m_dialog.typedURL.clear();
    WriteFile(
        SettingsFile(),
        "[GETPRM]\r\nLoginURL=http://edited.example/login.php\r\n[UserInfo]\r\nUserName=hanako\r\nPassword=pw\r\n");
    // Cancelled again, yet the fresh read of the file still sets LoginURL.
    EXPECT_EQ(m_login.EditUserSettings(), 0);
    EXPECT_EQ(m_dialog.shownURL, "http://edited.example/login.php");
    EXPECT_EQ(m_dialog.shownUser, "hanako");
    EXPECT_EQ(m_login.LoginURL, "http://edited.example/login.php");
}

TEST_F(ConnectSettingsTest, CredentialsEnteredWithoutSavingOutliveAReadOfTheFile)
{
    WriteFile(SettingsFile(), "[UserInfo]\r\nUserName=taro\r\nPassword=pw\r\n");
    m_login.DataModuleCreate();
    m_dialog.typedUser = "hanako";
    m_dialog.typedPassword = "for now";
    EXPECT_EQ(m_login.EditUserSettings(), 1);
    WriteFile(SettingsFile(),
              "[GETPRM]\r\nLoginURL=http://edited.example/login.php\r\n[UserInfo]\r\nUserName=jiro\r\n");
    // Rereading the file replaces the address but keeps the unsaved user name and password.
    m_login.ReadConnectSettings();
    m_dialog.answerOk = false;
    // Cancelled, so only the reread and the earlier OK shape what is checked.
    EXPECT_EQ(m_login.EditUserSettings(), 0);
    EXPECT_EQ(m_login.UserName, "hanako");
    EXPECT_TRUE(m_login.HasPassword());
    EXPECT_EQ(m_login.LoginURL, "http://edited.example/login.php") << "the address is still read afresh";
}

TEST_F(ConnectSettingsTest, AFailedWriteRaisesAfterTakingTheEntries)
{
    m_login.DataModuleCreate();
    std::filesystem::create_directory(SettingsFile()); // nothing can be renamed onto a folder
    m_dialog.typedUser = "hanako";
    m_dialog.keep = true;
    EXPECT_THROW(m_login.EditUserSettings(), EIniFileException);
    // The entries are taken before the write, so UserName already holds the new name when the
    // exception arrives.
    EXPECT_EQ(m_login.UserName, "hanako");
}

} // namespace
} // namespace lumo::test
