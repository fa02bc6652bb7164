// The automatic download end to end: the fake control panel, the archive, the continuous
// log, the load and the report; through the core and once through lumoview-cli.

#include "ArchiveBuilder.h"
#include "FakePanel.h"
#include "acquire/TCredentialStore.h"
#include "acquire/TLoginDialog.h"
#include "commands/TLumoCommands.h"
#include "records/AppFolder.h"
#include "records/Errors.h"
#include "records/FileUtil.h"
#include "support/CliRunner.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace lumo;
using namespace lumo::test;

namespace {

// Only the time and the user vary; every other field is fixed, so two lines differ only in these
// two values.
std::string Line(long long time, const std::string& user = "guest")
{
    return LogLine({std::to_string(time), "1", user, "192.168.0.1", "h.example.jp", "http://www.example.com/a.html", "",
                    "Mozilla/5.0", "1024", "768", "32", ""})
        + "\r\n";
}

// 2025-12-13 09:00 JST and on, one line a minute.
std::string Lines(int from, int to)
{
    std::string text;
    for (int i = from; i <= to; ++i)
        text += Line(1765584000 + 60LL * i, "u" + std::to_string(i));
    return text;
}

// Builds the archive in a temporary folder and returns its bytes, ready to be served by the fake
// panel.
std::string Zip(const std::vector<TEntrySpec>& entries)
{
    TTempDir dir;
    WriteArchive(dir / "a.zip", entries);
    return ReadFile(dir / "a.zip");
}

std::string Zip(const std::string& log)
{
    return Zip({{"log.txt", log}});
}

/** Answers the login dialog with Cancel, and no keyring answers. */
class TCancelDialog : public TLoginDialog
{
public:
    void SetFields(const std::string&, const std::string&) override { }
    // Counts each showing and answers as Cancel does.
    bool Execute() override
    {
        ++shown;
        return false;
    }
    std::string UserName() const override { return {}; }
    std::string Password() const override { return {}; }
    bool KeepSettings() const override { return false; }
    int shown = 0;
};

// Finds no password and stores none, so credentials come only from ConnectIndo.txt or the dialog.
class TNoKeyring : public TCredentialStore
{
public:
    bool Lookup(const std::string&, const std::string&, std::string&) override { return false; }
    bool Store(const std::string&, const std::string&, const std::string&) override { return false; }
};

// The login page doubles as the referer. Without withLogin no user name or password is stored,
// which leaves the dialog as the only source.
std::string ConnectSettings(const TFakePanel& panel, bool withLogin)
{
    std::string text = "[GETPRM]\r\nLoginURL=" + panel.LoginURL() + "\r\nLoginReferer=" + panel.LoginURL() + "\r\n";
    if (withLogin)
        text += "[UserInfo]\r\nUserName=user\r\nPassword=secret\r\n";
    return text;
}

class DownloadTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Copies the files the report needs into the temporary application folder.
        for (const char* name : {"tablehtml.ini", "newpage.html"})
            std::filesystem::copy(std::string(LUMO_APP_DIR) + "/" + name, m_dir / name);
        m_panel.Start();
    }

    /** The commands of a freshly started program (ConnectIndo.txt is read at start). */
    std::unique_ptr<TLumoCommands> Start(bool withLogin = true)
    {
        WriteFile(m_dir / "ConnectIndo.txt", ConnectSettings(m_panel, withLogin));
        auto commands
            = std::make_unique<TLumoCommands>(TLumoPorts {m_messenger, m_shell, m_fileDialog, m_dialog, m_keyring});
        // Reports do not open the browser, so m_shell.opened stays empty unless a test turns this
        // on.
        commands->SetAfterOpenBrowser(false);
        return commands;
    }

    std::string AllLog() { return ReadFile(m_dir / "Logs/AllLog.txt"); }

    TTempDir m_dir;
    // Declared after m_dir, so it is built with the temporary folder's path.
    TAppDirOverride m_appDir {m_dir.Path()};
    TFakePanel m_panel;
    TRecordingMessenger m_messenger;
    TRecordingShell m_shell;
    TScriptedFileDialog m_fileDialog;
    TCancelDialog m_dialog;
    TNoKeyring m_keyring;
};

TEST_F(DownloadTest, FirstThenOverlappingThenGap)
{
    auto commands = Start();

    // The first download starts the continuous log and reports the download.
    m_panel.SetArchive(0, Zip(Lines(0, 9)));
    TDownloadResult result;
    // The panel's archive slot 0 answers the request for today.
    ASSERT_TRUE(commands->Download(kToday, &result));
    EXPECT_EQ(AllLog(), Lines(0, 9));
    // A first download is loaded from its own file, since the continuous log holds nothing more.
    EXPECT_EQ(result.loadedPath, m_dir / "Logs/log.txt");
    EXPECT_EQ(commands->LoadedLog().Count(), 10);
    EXPECT_EQ(result.summary.pagesWritten, 1);
    EXPECT_TRUE(FileExists(m_dir / "html/2025-12-13.html"));

    // A month that overlaps: only the new lines are appended, the whole log is reported.
    m_panel.SetArchive(3, Zip(Lines(5, 14)));
    ASSERT_TRUE(commands->Download(kMonth, &result));
    EXPECT_EQ(AllLog(), Lines(0, 14));
    EXPECT_EQ(result.loadedPath, m_dir / "Logs/AllLog.txt");
    EXPECT_EQ(commands->LoadedLog().Count(), 15);

    // Yesterday after a long pause: a gap, the message, the download alone is reported.
    m_panel.SetArchive(1, Zip(Lines(100, 104)));
    ASSERT_TRUE(commands->Download(kYesterday, &result));
    EXPECT_EQ(AllLog(), Lines(0, 14));
    EXPECT_EQ(m_messenger.messages,
              std::vector<std::string> {"所得ログ期間が不適切です。継続ログへの追記を省略します。"});
    EXPECT_EQ(result.loadedPath, m_dir / "Logs/log.txt");
    EXPECT_EQ(commands->LoadedLog().Count(), 5);
    EXPECT_TRUE(m_shell.opened.empty()); // the browser tick is off
}

TEST_F(DownloadTest, AnArchiveWithTwoFilesIsAnErrorAndChangesNoLog)
{
    auto commands = Start();
    m_panel.SetArchive(0, Zip(Lines(0, 3)));
    ASSERT_TRUE(commands->Download(kToday));
    // The second archive holds a second file besides the log.
    m_panel.SetArchive(0, Zip({{"log.txt", Lines(3, 6)}, {"readme.txt", "hello"}}));
    try {
        commands->Download(kToday);
        FAIL() << "no error";
    } catch (const EArchiveError& e) {
        // The error names the file where the archive was saved.
        EXPECT_NE(std::string(e.what()).find(m_dir / "Logs/check.zip"), std::string::npos) << e.what();
    }
    // Neither the continuous log nor the loaded log takes any of the new lines.
    EXPECT_EQ(AllLog(), Lines(0, 3));
    EXPECT_EQ(commands->LoadedLog().Count(), 4);
}

TEST_F(DownloadTest, ADamagedArchiveSaysSo)
{
    auto commands = Start();
    // A page served in place of an archive must be reported as a damaged archive.
    m_panel.SetArchive(0, "<html>maintenance</html>"); // a page where the archive should be
    try {
        commands->Download(kToday);
        FAIL() << "no error";
    } catch (const EArchiveError& e) {
        EXPECT_EQ(std::string(e.what()), DamagedArchiveMessage(m_dir / "Logs/check.zip"));
    }
    // The first download failed, so no continuous log was ever started.
    EXPECT_FALSE(FileExists(m_dir / "Logs/AllLog.txt"));
}

TEST_F(DownloadTest, AnArchiveCannotReplaceTheContinuousLog)
{
    auto commands = Start();
    m_panel.SetArchive(0, Zip(Lines(0, 3)));
    ASSERT_TRUE(commands->Download(kToday));
    // An entry named like the continuous log is refused, whether at the top or in a subfolder, and
    // the continuous log is left unchanged each time.
    for (const char* name : {"AllLog.txt", "sub/AllLog.txt"}) {
        m_panel.SetArchive(0, Zip({{name, "nothing"}}));
        EXPECT_THROW(commands->Download(kToday), EArchiveError) << name;
        EXPECT_EQ(AllLog(), Lines(0, 3)) << name;
    }
}

TEST_F(DownloadTest, AnArchiveThatClaimsMoreThanItHoldsWritesNothing)
{
    auto commands = Start();
    m_panel.SetArchive(0, Zip(Lines(0, 3)));
    ASSERT_TRUE(commands->Download(kToday));
    // The archive's header claims more than it holds.
    m_panel.SetArchive(0, LyingZip(0xC0000000));
    try {
        commands->Download(kToday);
        FAIL() << "no error";
    } catch (const EArchiveError& e) {
        EXPECT_EQ(std::string(e.what()), DamagedArchiveMessage(m_dir / "Logs/check.zip"));
    }
    EXPECT_EQ(AllLog(), Lines(0, 3));
    // The failed download overwrote neither log.txt nor the continuous log.
    EXPECT_EQ(ReadFile(m_dir / "Logs/log.txt"), Lines(0, 3)) << "the log of the last download stays";
}

TEST_F(DownloadTest, ACancelledLoginChangesNoFile)
{
    // No stored credentials, so the dialog is shown and cancelled, and Download returns false.
    auto commands = Start(false);
    const auto before = std::distance(std::filesystem::directory_iterator(m_dir.Path()), {});
    EXPECT_FALSE(commands->Download(kToday));
    EXPECT_EQ(m_dialog.shown, 1);
    // The cancel comes before any request reaches the panel.
    EXPECT_TRUE(m_panel.Requests().empty());
    EXPECT_TRUE(m_messenger.messages.empty());
    // The application folder holds as many entries as before.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.Path()), {}), before);
}

TEST_F(DownloadTest, ALogWithoutAValidLineSaysSoAndKeepsTheLogLoadedBefore)
{
    auto commands = Start();
    WriteFile(m_dir / "earlier.txt", Lines(0, 4));
    m_fileDialog.nextAnswer = m_dir / "earlier.txt";
    // Opening a log writes a report, which makes this report serial 1.
    ASSERT_TRUE(commands->OpenLogFile());
    const unsigned generation = commands->LoadedLog().Generation();
    EXPECT_EQ(commands->LastReport().serial, 1u);

    m_panel.SetArchive(0, Zip("a header line only\r\n"));
    TDownloadResult result;
    // An archive with only a header still counts as a download, with no record loaded.
    ASSERT_TRUE(commands->Download(kToday, &result));
    EXPECT_EQ(result.recordsLoaded, 0);
    EXPECT_EQ(m_messenger.messages,
              std::vector<std::string> {"有効な記録がありません。ページは書き出していません。\n"
                                        "前に読み込んだログはそのままです。"});
    // Neither the log loaded before nor its generation changes, and no new report notice is made.
    EXPECT_EQ(commands->LoadedLog().Count(), 5);
    EXPECT_EQ(commands->LoadedLog().Generation(), generation);
    EXPECT_EQ(commands->LastReport().serial, 1u) << "no report, no notice";
}

TEST_F(DownloadTest, TheLastReportTellsWhetherTheBrowserShowedIt)
{
    auto commands = Start();
    m_panel.SetArchive(0, Zip(Lines(0, 9)));
    ASSERT_TRUE(commands->Download(kToday));
    // The notice remembers that the browser was not opened, as the browser tick is off.
    const TReportNotice unseen = commands->LastReport();
    EXPECT_EQ(unseen.serial, 1u);
    EXPECT_EQ(unseen.records, 10);
    EXPECT_EQ(unseen.pages, 1);
    EXPECT_EQ(unseen.newestPage, m_dir / "html/2025-12-13.html");
    EXPECT_FALSE(unseen.opened);

    commands->SetAfterOpenBrowser(true);
    ASSERT_TRUE(commands->Download(kToday));
    // Each report raises the serial by one.
    EXPECT_EQ(commands->LastReport().serial, 2u);
    EXPECT_TRUE(commands->LastReport().opened);

    // A page from an earlier notice can still be opened afterwards.
    commands->OpenPage(unseen.newestPage);
    EXPECT_EQ(m_shell.opened.back(), unseen.newestPage);
}

TEST_F(DownloadTest, ThePanelsAddressIsReadWhenUsed)
{
    // Started while ConnectIndo.txt still pointed elsewhere.
    WriteFile(m_dir / "ConnectIndo.txt", "[GETPRM]\r\nLoginURL=http://127.0.0.1:1/login.php\r\n");
    TLumoCommands commands(TLumoPorts {m_messenger, m_shell, m_fileDialog, m_dialog, m_keyring});
    commands.SetAfterOpenBrowser(false);
    // The caption shows the host and port of the settings read so far.
    EXPECT_EQ(commands.ControlPanelCaption(), "127.0.0.1:1");

    WriteFile(m_dir / "ConnectIndo.txt", ConnectSettings(m_panel, true));
    // After the file is rewritten, the same commands object shows the new host, so the file is
    // read each time it is used.
    EXPECT_EQ(commands.ControlPanelCaption(), m_panel.Host());
    commands.OpenControlPanel();
    EXPECT_EQ(m_shell.opened, std::vector<std::string> {m_panel.LoginURL()});
    m_panel.SetArchive(0, Zip(Lines(0, 9)));
    EXPECT_TRUE(commands.Download(kToday));
    EXPECT_EQ(commands.LoadedLog().Count(), 10);
}

TEST(DownloadCli, ThePanelsAddressIsGivenAtLogin)
{
    // No keyring here: the password goes into ConnectIndo.txt.
    const char* const bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // The bus is disabled so that no keyring answers, and the old value is restored at the end.
    const std::string savedBus = bus ? bus : "";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);

    TCliRunner cli;
    TFakePanel panel;
    panel.Start();
    panel.SetArchive(0, Zip(Lines(0, 9)));
    ASSERT_FALSE(FileExists(cli.App() + "/ConnectIndo.txt"));

    // Asked for: the address first, then the user name and the password.
    TCliRun run = cli.Run("login", "http://127.0.0.1:1/login.php\nuser\nsecret\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("コントロールパネルのログインページのアドレス [http://panel.example.com/login.php]"),
              std::string::npos)
        << run.err;
    const std::string settings = ReadFile(cli.App() + "/ConnectIndo.txt");
    // The address given is stored both as the login page and as the referer.
    EXPECT_NE(settings.find("LoginURL=http://127.0.0.1:1/login.php\r\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("LoginReferer=http://127.0.0.1:1/login.php\r\n"), std::string::npos) << settings;

    // Nobody answers there: the failure names the step, in Japanese, with the library's text after it.
    run = cli.Run("download today");
    EXPECT_EQ(run.status, 1);
    // rfind from position 0 tests that the error begins with this message.
    EXPECT_EQ(run.err.rfind("ログインページを開けませんでした。\n", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("127.0.0.1"), std::string::npos) << run.err;

    // Given on the command line, only the credentials are asked for; an address that is none is refused.
    EXPECT_EQ(cli.Run("login --url panel.example.com", "user\nsecret\n").status, 2);
    // The address comes from --url, so only the credentials are asked for; blank answers still let
    // the login succeed.
    run = cli.Run("login --url " + panel.LoginURL(), "\n\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("アドレス"), std::string::npos) << run.err;
    run = cli.Run("download today");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile(cli.App() + "/Logs/AllLog.txt"), Lines(0, 9));

    if (bus)
        ::setenv("DBUS_SESSION_BUS_ADDRESS", savedBus.c_str(), 1);
    else
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

TEST(DownloadCli, DownloadsThroughTheProgram)
{
    TCliRunner cli;
    TFakePanel panel;
    panel.Start();
    panel.SetArchive(0, Zip(Lines(0, 9)));

    // Without stored credentials it never waits for a dialog.
    WriteFile(cli.App() + "/ConnectIndo.txt", ConnectSettings(panel, false));
    // Without stored credentials the program fails at once and points to the login command, never
    // waiting on a dialog.
    TCliRun run = cli.Run("download today");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("lumoview-cli login"), std::string::npos) << run.err;

    WriteFile(cli.App() + "/ConnectIndo.txt", ConnectSettings(panel, true));
    run = cli.Run("download today --open");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile(cli.App() + "/Logs/AllLog.txt"), Lines(0, 9));
    EXPECT_NE(run.out.find("2025-12-13.html"), std::string::npos) << run.out;
    // With --open, the newest day page is what gets opened.
    EXPECT_EQ(cli.Opened(true), cli.App() + "/html/2025-12-13.html\n");

    // A missing link: the message, the challenge page's path, exit status 1.
    panel.OmitLink(TPanelLink::Download);
    run = cli.Run("download week");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("解析ページへのアクセスに失敗しました。"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(cli.App() + "/check.html"), std::string::npos) << run.err;

    // An unknown period is a usage error.
    EXPECT_EQ(cli.Run("download tomorrow").status, 2);
}

} // namespace
