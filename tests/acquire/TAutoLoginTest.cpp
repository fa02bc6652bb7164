/*
 * Runs TAutoLogin end to end against a TFakePanel on the loopback address. Each test writes
 * ConnectIndo.txt with the panel's login address and credentials and calls GetLogArchive. It then
 * checks the requests the panel recorded, the archive under Logs, the challenge page check.html,
 * and what the recording messenger, shell and dialog received. Panel settings such as OmitLink,
 * FailPath, RedirectPath, StallPath and FloodPath break one step, and the test checks that the
 * message or the EHttpError text names that step. A missing link shows a message and opens the
 * challenge page, while a failed request throws EHttpError.
 */
#include "acquire/TAutoLogin.h"
#include "AcquireFakes.h"
#include "FakePanel.h"
#include "acquire/HtmlAnalysis.h"
#include "records/AppFolder.h"
#include "records/FileUtil.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace lumo::test {
namespace {

using namespace std::chrono_literals;

// Messenger texts expected when a page lacks the link that leads on, one for each step; each says
// the challenge page will be shown.
const char* const kLoginFailed = "自動ログインに失敗しました。チャレンジページを表示します。";
const char* const kAnalysisFailed = "解析ページへのアクセスに失敗しました。チャレンジページを表示します。";
const char* const kDownloadFailed = "ダウンロードページへのアクセスに失敗しました。チャレンジページを表示します。";

// Each test starts with a running panel whose credentials match the settings file and whose four
// period archives hold distinct texts, so a plain GetLogArchive succeeds.
class AutoLoginTest : public TAcquireTest
{
protected:
    void SetUp() override
    {
        m_panel.Start();
        // The password holds a blank and a percent sign, so the form body shows that both are
        // escaped.
        m_panel.SetCredentials("taro", "pa ss%");
        // Period n's archive names its own number, which tells a test which of the four archives
        // was fetched.
        for (int period = 0; period < 4; ++period)
            m_panel.SetArchive(period, "PK archive of period " + std::to_string(period));
        WriteSettings(m_panel.LoginURL(), "taro", "pa ss%");
    }

    // Writes the settings file that TAutoLogin reads, with CR LF line ends. The login address also
    // serves as the referer.
    void WriteSettings(const std::string& url, const std::string& user, const std::string& password)
    {
        WriteFile(m_dir / "ConnectIndo.txt",
                  "[GETPRM]\r\nLoginURL=" + url + "\r\nLoginReferer=" + url + "\r\n[UserInfo]\r\nUserName=" + user
                      + "\r\nPassword=" + password + "\r\n");
    }

    // Creates the client on first use only. Later runs in the same test share it, and with it
    // state such as cookies. DataModuleCreate runs right after construction, as it does in every
    // test here.
    TAutoLogin& Login()
    {
        if (!m_login) {
            m_login = std::make_unique<TAutoLogin>(m_messenger, m_shell, m_dialog, m_keyring);
            m_login->DataModuleCreate();
        }
        return *m_login;
    }

    // Turns the recorded requests into "METHOD target" strings, so a whole request sequence can be
    // compared at once.
    std::vector<std::string> Paths() const
    {
        std::vector<std::string> paths;
        for (const auto& r : m_panel.Requests())
            paths.push_back(r.method + " " + r.target);
        return paths;
    }

    // Where a successful run stores the archive; the challenge page below sits in the same test
    // folder.
    std::string ArchiveFile() const { return m_dir / "Logs/check.zip"; }
    std::string ChallengeFile() const { return m_dir / "check.html"; }

    TFakePanel m_panel; // declared before the client: its connections close before the panel stops
    std::unique_ptr<TAutoLogin> m_login;
};

// Period 0 takes the download link straight from the page reached after login. Periods 1 to 3
// first open that period's analysis page, which adds one request.
TEST_F(AutoLoginTest, FetchesTheArchiveOfEachPeriod)
{
    const struct
    {
        int period;
        std::vector<std::string> requests;
    } cases[] = {
        {0,
         {"GET /login.php", "POST /login.php", "GET /analysis.php?from=menu",
          "GET /download.php?term=today&action=download2", "GET /files/log_today.zip"}},
        {1,
         {"GET /login.php", "POST /login.php", "GET /analysis.php?from=menu", "GET /analysis.php?term=yesterday",
          "GET /download.php?term=yesterday&action=download2", "GET /files/log_yesterday.zip"}},
        {2,
         {"GET /login.php", "POST /login.php", "GET /analysis.php?from=menu", "GET /analysis.php?term=week",
          "GET /download.php?term=week&action=download2", "GET /files/log_week.zip"}},
        {3,
         {"GET /login.php", "POST /login.php", "GET /analysis.php?from=menu", "GET /analysis.php?term=month",
          "GET /download.php?term=month&action=download2", "GET /files/log_month.zip"}},
        // Any other value fetches today's log.
        {7,
         {"GET /login.php", "POST /login.php", "GET /analysis.php?from=menu",
          "GET /download.php?term=today&action=download2", "GET /files/log_today.zip"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.period);
        // Only the panel's log is cleared. The client is reused, so later cases run with the
        // cookies of the first.
        m_panel.ClearRequests();
        Login().Period = c.period;
        ASSERT_TRUE(Login().GetLogArchive());
        EXPECT_EQ(Paths(), c.requests);
        EXPECT_EQ(Login().ArchivePath(), ArchiveFile());
        // c.period % 7 maps the unknown period 7 to 0, today's archive, and leaves 0..3 unchanged.
        EXPECT_EQ(ReadFile(ArchiveFile()), "PK archive of period " + std::to_string(c.period % 7));
        // After a successful run the challenge page holds the download page, as received.
        const std::string page = ReadFile(ChallengeFile());
        EXPECT_NE(page.find(SjisToEuc("ここからZIPファイルをダウンロードして下さい")), std::string::npos);
        // The saved page keeps the CR LF line ends it was served with.
        EXPECT_NE(page.find("</p>\r\n"), std::string::npos) << "lines end with CR LF";
    }
    EXPECT_TRUE(m_messenger.messages.empty());
    EXPECT_TRUE(m_shell.opened.empty());
    EXPECT_EQ(m_dialog.shown, 0);
}

// For period 2, the first four requests carry the login address as referer. The download request
// carries the period's download page, and the archive request carries that address plus
// &action=download2.
TEST_F(AutoLoginTest, SendsTheRefererTheHeadersAndTheLoginForm)
{
    Login().Period = 2;
    ASSERT_TRUE(Login().GetLogArchive());
    const auto requests = m_panel.Requests();
    ASSERT_EQ(requests.size(), 6u);
    const std::string base = "http://" + m_panel.Host();
    const std::string downloadPage = base + "/download.php?term=week";
    const std::string referers[] = {m_panel.LoginURL(), m_panel.LoginURL(), m_panel.LoginURL(),
                                    m_panel.LoginURL(), downloadPage,       downloadPage + "&action=download2"};
    for (size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(requests[i].target);
        EXPECT_EQ(requests[i].Header("Referer"), referers[i]);
        // Only the login POST, index 1, is sent as HTTP/1.0.
        EXPECT_EQ(requests[i].version, i == 1 ? "HTTP/1.0" : "HTTP/1.1");
        EXPECT_EQ(requests[i].Header("Keep-Alive"), "300");
        EXPECT_EQ(requests[i].Header("Connection"), "keep-alive");
        // The same three fixed cookies go with every request to the login host.
        EXPECT_EQ(requests[i].Cookie("131226520X"), "160618376");
        EXPECT_EQ(requests[i].Cookie("486365235Z"), "9-2545300622-2550574501-9636038971-");
        EXPECT_EQ(requests[i].Cookie("848473469V"), "3-9310754901-4875621592-0137333964-");
        EXPECT_EQ(requests[i].Header("Accept-Language"), "ja,en-us;q=0.7,en;q=0.3");
        EXPECT_EQ(requests[i].Header("User-Agent"),
                  "Mozilla/5.0 (Windows; U; Windows NT 5.0; ja-JP; rv:1.7.8) Gecko/20050511 Firefox/1.0.4");
    }
    // The form body is compared byte for byte: the blank in the password becomes + and % becomes
    // %25, and the field order is fixed.
    EXPECT_EQ(requests[1].body,
              "u=taro&password=pa+ss%25&action=login2&Submit=%25A5%25ED%25A5%25B0%25A5%25A4%25A5%25F3");
    // After a run the client keeps the addresses it found in public fields.
    EXPECT_EQ(Login().DownloadPageURL, downloadPage);
    EXPECT_EQ(Login().DownloadFileURL, base + "/files/log_week.zip");
}

// The session cookie set at login must come back on the first request of the next run, in a single
// Cookie header together with the fixed cookies.
TEST_F(AutoLoginTest, ASecondRunSendsTheCookiesOfTheFirst)
{
    ASSERT_TRUE(Login().GetLogArchive());
    const std::string session = m_panel.Requests().at(1).Cookie(TFakePanel::SessionCookie());
    ASSERT_FALSE(session.empty());
    m_panel.ClearRequests();
    ASSERT_TRUE(Login().GetLogArchive());
    const auto second = m_panel.Requests();
    EXPECT_EQ(second.at(0).Cookie(TFakePanel::SessionCookie()), session);
    EXPECT_EQ(second.at(0).Cookie("131226520X"), "160618376");
    EXPECT_EQ(second.at(0).HeaderValues("Cookie").size(), 1u);
}

// The panel answers a wrong password with its error page. The run stops after two requests, and
// that answer becomes the challenge page.
TEST_F(AutoLoginTest, WrongCredentialsShowTheAnswerToTheLogin)
{
    m_panel.SetCredentials("taro", "other");
    EXPECT_FALSE(Login().GetLogArchive());
    EXPECT_EQ(m_messenger.messages, std::vector<std::string> {kLoginFailed});
    EXPECT_EQ(m_shell.opened, std::vector<std::string> {ChallengeFile()});
    EXPECT_NE(ReadFile(ChallengeFile()).find(SjisToEuc("パスワードが違います")), std::string::npos);
    EXPECT_EQ(Login().ArchivePath(), "");
    EXPECT_FALSE(FileExists(ArchiveFile()));
    EXPECT_EQ(m_panel.Requests().size(), 2u);
}

// Each case has its own panel and recorders, so the messenger and the shell hold that case's
// single entry. The request count shows how far the run got before the link was missing.
TEST_F(AutoLoginTest, AMissingLinkEndsTheRunWithItsMessage)
{
    const struct
    {
        const char* why;
        TPanelLink omitted;
        int period;
        const char* message;
        std::string challengeHolds; // Shift-JIS, found in the EUC-JP page
        size_t requests;
    } cases[] = {
        {"no analysis link after the login", TPanelLink::Analysis, 0, kLoginFailed, "ようこそ", 2},
        {"no download link on today's page", TPanelLink::Download, 0, kAnalysisFailed, "アクセス解析 (今日)", 3},
        {"no download link on a period page: the analysis page is shown", TPanelLink::Download, 2, kAnalysisFailed,
         "アクセス解析 (今日)", 4},
        {"no link of the period: no request for it", TPanelLink::Month, 3, kAnalysisFailed, "アクセス解析 (今日)", 3},
        {"no archive link on the download page", TPanelLink::DownloadFile, 1, kDownloadFailed,
         "ログファイルの準備ができました", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        TFakePanel panel;
        panel.Start();
        panel.SetCredentials("taro", "pa ss%");
        panel.OmitLink(c.omitted);
        WriteSettings(panel.LoginURL(), "taro", "pa ss%");
        TRecordingMessenger messenger;
        TRecordingShell shell;
        TAutoLogin login(messenger, shell, m_dialog, m_keyring);
        login.DataModuleCreate();
        login.Period = c.period;
        EXPECT_FALSE(login.GetLogArchive());
        EXPECT_EQ(messenger.messages, std::vector<std::string> {c.message});
        EXPECT_EQ(shell.opened, std::vector<std::string> {ChallengeFile()});
        EXPECT_NE(ReadFile(ChallengeFile()).find(SjisToEuc(c.challengeHolds)), std::string::npos);
        EXPECT_EQ(panel.Requests().size(), c.requests);
        EXPECT_EQ(login.ArchivePath(), "");
        EXPECT_FALSE(FileExists(ArchiveFile()));
    }
}

// A failed request throws EHttpError. Its text starts with the step's message and a line break,
// followed by the client's own text, such as the status line or, for port 1, the address.
TEST_F(AutoLoginTest, AFailedRequestNamesItsStepBeforeTheClientsText)
{
    const struct
    {
        const char* why;
        std::string failed; // what the panel fails (see FailPath); "" for an address nobody answers
        bool redirect;
        int period;
        const char* message;
        const char* detail;
    } cases[] = {
        {"nobody answers at the address", "", false, 0, "ログインページを開けませんでした。", "127.0.0.1"},
        {"the login page", "GET /login.php", false, 0, "ログインページを開けませんでした。",
         "HTTP/1.1 500 Internal Server Error"},
        {"the login", "POST /login.php", false, 0, "ログイン情報を送信できませんでした。", "500 Internal Server Error"},
        {"a redirect instead of the analysis page", "/analysis.php", true, 0, "解析ページを開けませんでした。",
         "HTTP/1.1 302 Found"},
        {"the period page", "/analysis.php?term=week", false, 2, "期間の解析ページを開けませんでした。",
         "HTTP/1.1 500 Internal Server Error"},
        {"the download page", "/download.php", false, 0, "ダウンロードページを開けませんでした。",
         "HTTP/1.1 500 Internal Server Error"},
        {"the archive", "/files/log_month.zip", false, 3, "ログの書庫をダウンロードできませんでした。",
         "HTTP/1.1 500 Internal Server Error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        TFakePanel panel;
        panel.Start();
        panel.SetCredentials("taro", "pa ss%");
        if (c.redirect)
            panel.RedirectPath(c.failed, "/login.php");
        else if (!c.failed.empty())
            panel.FailPath(c.failed, 500);
        // Port 1 of the loopback interface: nothing listens there.
        WriteSettings(c.failed.empty() ? "http://127.0.0.1:1/login.php" : panel.LoginURL(), "taro", "pa ss%");
        TAutoLogin login(m_messenger, m_shell, m_dialog, m_keyring);
        login.DataModuleCreate();
        login.Period = c.period;
        try {
            login.GetLogArchive();
            ADD_FAILURE() << "no error";
        } catch (const EHttpError& e) {
            const std::string text = e.what();
            // rfind with position 0 can match only at the start, so this checks that the text
            // begins with the message.
            EXPECT_EQ(text.rfind(std::string(c.message) + "\n", 0), 0u) << text;
            EXPECT_NE(text.find(c.detail), std::string::npos) << text;
        }
        EXPECT_EQ(login.ArchivePath(), "");
        EXPECT_FALSE(FileExists(ArchiveFile()));
    }
    // Thrown errors never reach the messenger.
    EXPECT_TRUE(m_messenger.messages.empty());
}

// The challenge page is the panel's answer with a meta tag and a base element put right after
// <html>. The base names the address the page came from, so the page's relative links lead back to
// the panel.
TEST_F(AutoLoginTest, TheChallengePageDeclaresItsEncodingAndLeadsToThePanel)
{
    // The panel names its encoding only in the answer's header, as EUC-JP.
    m_panel.SetCredentials("taro", "other");
    EXPECT_FALSE(Login().GetLogArchive());
    const std::string page = ReadFile(ChallengeFile());
    const std::string added = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=EUC-JP\">"
                              "<base href=\""
        + m_panel.LoginURL() + "\">";
    const size_t at = page.find(added);
    ASSERT_NE(at, std::string::npos) << page;
    EXPECT_EQ(page.substr(0, at), "<html>") << "right after the html tag, as the page has no head";
    // Everything else is the page's own bytes.
    std::string rest = page;
    // Taking the insertion out must leave exactly the bytes that were served, CR LF line ends
    // included.
    rest.erase(at, added.size());
    EXPECT_EQ(rest,
              SjisToEuc("<html><body>\r\n<font color=red>ユーザー名またはパスワードが違います。</font><br>\r\n"
                        "<a href=\"login.php\">ログイン画面へ戻る</a>\r\n</body></html>\r\n"));

    // The download page carries its own address, & written as in any attribute.
    m_panel.OmitLink(TPanelLink::DownloadFile);
    m_panel.SetCredentials("taro", "pa ss%");
    EXPECT_FALSE(Login().GetLogArchive());
    EXPECT_NE(ReadFile(ChallengeFile())
                  .find("<base href=\"http://" + m_panel.Host() + "/download.php?term=today&amp;action=download2\">"),
              std::string::npos);
}

TEST_F(AutoLoginTest, EveryRunReadsTheSettingsAfresh)
{
    // Started before the panel's address was known.
    WriteSettings("http://127.0.0.1:1/login.php", "taro", "pa ss%");
    // A refused connection throws before any request reaches the panel.
    EXPECT_THROW(Login().GetLogArchive(), EHttpError);
    EXPECT_TRUE(m_panel.Requests().empty());

    // The address and the credentials edited in the file take effect at the next run.
    m_panel.SetCredentials("hanako", "new");
    WriteSettings(m_panel.LoginURL(), "hanako", "new");
    ASSERT_TRUE(Login().GetLogArchive());
    // BaseHost follows the address read in this run, not the one read in the first.
    EXPECT_EQ(Login().BaseHost, m_panel.Host());
    EXPECT_EQ(m_panel.Requests().at(0).Header("Referer"), m_panel.LoginURL());
    EXPECT_EQ(m_dialog.shown, 0);
}

TEST_F(AutoLoginTest, AStalledAnswerEndsWithAnError)
{
    m_panel.StallPath("/analysis.php", 30s);
    // These limits end the wait long before the panel's 30 s stall, and the check allows up to 10
    // s.
    Login().Http().SetTimeouts(2000ms, 1s);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(Login().GetLogArchive(), EHttpError);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_FALSE(FileExists(ArchiveFile()));
}

// A control panel that never ends its answer: the run stops at the limits of the settings
// file, names its step and leaves the archive of the last run as it was.
TEST_F(AutoLoginTest, EndlessAnswersEndTheRunAtTheLimits)
{
    // Pages may take 64 KiB and 1 s, and downloads 1 MiB and 1 s; each case trips one of these
    // limits.
    WriteFile(m_dir / "Lumoview.ini",
              "[Limits]\r\nPageMaxKiB=64\r\nPageSeconds=1\r\nDownloadMaxMiB=1\r\nDownloadSeconds=1\r\n");
    const struct
    {
        const char* path;
        std::chrono::milliseconds every;
        const char* message;
    } cases[] = {
        {"/analysis.php", 0ms, "「解析ページを開いています」の途中で受信が上限の 64 KiB を超えた"},
        {"/download.php", 200ms, "「ダウンロードページを開いています」の途中で応答が 1 秒以内に終わらなかった"},
        {"/files/log_today.zip", 0ms, "「ログをダウンロードしています」の途中で受信が上限の 1 MiB を超えた"},
        {"/files/log_today.zip", 200ms, "「ログをダウンロードしています」の途中で応答が 1 秒以内に終わらなかった"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        WriteFile(ArchiveFile(), "old archive");
        TFakePanel panel;
        panel.Start();
        panel.SetCredentials("taro", "pa ss%");
        // A zero interval with 4096 trips the size limit, and 200 ms with 1 trips the one-second
        // limit, as the expected messages show.
        panel.FloodPath(c.path, c.every, c.every.count() == 0 ? 4096 : 1);
        WriteSettings(panel.LoginURL(), "taro", "pa ss%");
        TAutoLogin login(m_messenger, m_shell, m_dialog, m_keyring);
        login.DataModuleCreate();
        // These timeouts are longer than the one-second limits in the file, so the limits end the
        // slow cases first.
        login.Http().SetTimeouts(2000ms, 5s);
        const auto start = std::chrono::steady_clock::now();
        try {
            login.GetLogArchive();
            ADD_FAILURE() << "no error";
        } catch (const EHttpError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
        // The old archive stays and Logs holds only that file, so no partial download is left
        // beside it.
        EXPECT_EQ(ReadFile(ArchiveFile()), "old archive");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir / "Logs"), {}), 1) << "temporary left";
    }

    // The archive never takes the disk's last free space (here the reserve exceeds any disk).
    WriteFile(m_dir / "Lumoview.ini", "[Limits]\r\nDiskReserveMiB=1099511627776\r\n");
    WriteSettings(m_panel.LoginURL(), "taro", "pa ss%");
    try {
        Login().GetLogArchive();
        ADD_FAILURE() << "no error";
    } catch (const EHttpError& e) {
        EXPECT_NE(std::string(e.what()).find("ディスクの空き容量が足りません。"), std::string::npos) << e.what();
    }
    // The disk check also leaves the previous archive as it was.
    EXPECT_EQ(ReadFile(ArchiveFile()), "old archive");
}

// The panel serves TLS, and SetCaFile makes its certificate accepted. The archive link on the
// download page uses plain http, so the run stops during the download-page step.
TEST_F(AutoLoginTest, AnHttpsSessionRefusesAPlainHttpLink)
{
    const std::string data = LUMO_ACQUIRE_DATA;
    TFakePanel panel(data + "/panel-cert.pem", data + "/panel-key.pem");
    panel.Start();
    panel.SetCredentials("taro", "pa ss%");
    panel.SetFileAddress("http://" + panel.Host());
    WriteSettings(panel.LoginURL(), "taro", "pa ss%");
    TAutoLogin login(m_messenger, m_shell, m_dialog, m_keyring);
    login.DataModuleCreate();
    login.Http().SetCaFile(data + "/panel-cert.pem");
    try {
        login.GetLogArchive();
        ADD_FAILURE() << "no error";
    } catch (const EHttpError& e) {
        EXPECT_NE(std::string(e.what()).find("「ダウンロードページを開いています」の途中で中止しました。"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_EQ(panel.Requests().size(), 4u) << "the archive is not asked for";
    EXPECT_FALSE(FileExists(ArchiveFile()));
}

// The result is true only when the first address is https and the second is absolute with a
// different scheme. Letter case of the scheme does not count, and an empty target never leaves.
TEST(LeavesHttps, OnlyAnAbsolutePlainAddressLeaves)
{
    EXPECT_TRUE(LeavesHttps("https://panel.example/login.php", "http://panel.example/x.zip"));
    EXPECT_TRUE(LeavesHttps("HTTPS://panel.example/login.php", "HTTP://panel.example/x.zip"));
    EXPECT_TRUE(LeavesHttps("https://panel.example/login.php", "ftp://panel.example/x.zip"));
    EXPECT_FALSE(LeavesHttps("https://panel.example/login.php", "Https://other.example/x.zip"));
    EXPECT_FALSE(LeavesHttps("http://panel.example/login.php", "http://panel.example/x.zip"));
    EXPECT_FALSE(LeavesHttps("https://panel.example/login.php", ""));
}

// The archive is served from localhost instead of the login host. The archive request then carries
// no Cookie header at all, while the analysis requests keep the fixed cookies.
TEST_F(AutoLoginTest, TheFixedCookiesStayWithTheLoginHost)
{
    m_panel.SetFileAddress("http://localhost:" + std::to_string(m_panel.Port()));
    EXPECT_THROW(Login().GetLogArchive(), EHttpError); // the session cookie stays behind as well
    const auto archive = m_panel.RequestsFor("/files/log_today.zip");
    ASSERT_EQ(archive.size(), 1u);
    EXPECT_EQ(archive[0].Header("Cookie"), "");
    for (const auto& request : m_panel.RequestsFor("/analysis.php"))
        EXPECT_EQ(request.Cookie("131226520X"), "160618376");
}

// Every write gives the challenge page mode 0600, even over a file with wider bits. A symbolic
// link at its path is replaced by a regular file, not followed.
TEST_F(AutoLoginTest, TheChallengePageIsReadableByItsOwnerOnly)
{
    m_panel.OmitLink(TPanelLink::Analysis);
    // Keeps only the permission bits of the challenge file.
    const auto mode = [this] {
        struct stat st
        {
        };
        ::stat(ChallengeFile().c_str(), &st);
        return st.st_mode & 0777;
    };
    EXPECT_FALSE(Login().GetLogArchive());
    EXPECT_EQ(mode(), 0600u);
    ::chmod(ChallengeFile().c_str(), 0644); // left by an earlier version
    EXPECT_FALSE(Login().GetLogArchive());
    EXPECT_EQ(mode(), 0600u);
    // A link put in its place is replaced, and what it pointed at is left alone.
    const std::string other = m_dir / "other.html";
    WriteFile(other, "someone else's page");
    ::chmod(other.c_str(), 0644);
    std::filesystem::remove(ChallengeFile());
    std::filesystem::create_symlink(other, ChallengeFile());
    EXPECT_FALSE(Login().GetLogArchive());
    EXPECT_EQ(mode(), 0600u);
    EXPECT_FALSE(std::filesystem::is_symlink(ChallengeFile()));
    EXPECT_EQ(ReadFile(other), "someone else's page");
    EXPECT_EQ(std::filesystem::status(other).permissions() & std::filesystem::perms::all, std::filesystem::perms(0644));
}

// The progress callback cancels the run by returning false once the archive step reports bytes.
// The step names are recorded without repeats; for period 0 they show no period page. Nothing on
// disk changes and nothing is reported.
TEST_F(AutoLoginTest, ACancelledDownloadChangesNoFile)
{
    WriteFile(ArchiveFile(), "old archive");
    WriteFile(ChallengeFile(), "old page");
    m_panel.SetArchive(0, std::string(200000, 'z'));
    m_panel.StallPath("/files/log_today.zip", 30s, 1000);
    std::vector<std::string> steps;
    Login().SetProgress([&steps](const std::string& step, std::uint64_t done, std::uint64_t) {
        if (steps.empty() || steps.back() != step)
            steps.push_back(step);
        return !(step == "ログをダウンロードしています" && done > 0);
    });
    EXPECT_FALSE(Login().GetLogArchive());
    EXPECT_EQ(
        steps,
        (std::vector<std::string> {"ログインページを開いています", "ログインしています", "解析ページを開いています",
                                   "ダウンロードページを開いています", "ログをダウンロードしています"}));
    EXPECT_EQ(ReadFile(ArchiveFile()), "old archive");
    EXPECT_EQ(ReadFile(ChallengeFile()), "old page");
    EXPECT_EQ(Login().ArchivePath(), "");
    EXPECT_TRUE(m_messenger.messages.empty());
    EXPECT_TRUE(m_shell.opened.empty());
    // Logs must hold only the old archive.
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(m_dir / "Logs"))
        ++files;
    EXPECT_EQ(files, 1u) << "no temporary file stays behind";
}

// An empty password sends the run to the dialog before any request, and cancelling ends the run
// quietly. On the second run the dialog count reaches 2, so that run asked again, and the typed
// credentials let it succeed.
TEST_F(AutoLoginTest, MissingCredentialsAskTheDialogFirst)
{
    WriteSettings(m_panel.LoginURL(), "taro", "");
    m_dialog.answerOk = false;
    EXPECT_FALSE(Login().GetLogArchive());
    EXPECT_EQ(m_dialog.shown, 1);
    EXPECT_TRUE(m_panel.Requests().empty());
    EXPECT_TRUE(m_messenger.messages.empty());

    m_dialog.answerOk = true;
    m_dialog.typedUser = "taro";
    m_dialog.typedPassword = "pa ss%";
    EXPECT_TRUE(Login().GetLogArchive());
    EXPECT_EQ(m_dialog.shown, 2);
}

// Over TLS the period addresses keep the https scheme, and the run takes the same six requests as
// over http.
TEST_F(AutoLoginTest, AnHttpsLoginStaysOnHttps)
{
    const std::string data = LUMO_ACQUIRE_DATA;
    TFakePanel panel(data + "/panel-cert.pem", data + "/panel-key.pem");
    panel.Start();
    panel.SetCredentials("taro", "pa ss%");
    panel.SetArchive("zip over tls");
    WriteSettings(panel.LoginURL(), "taro", "pa ss%");
    TAutoLogin login(m_messenger, m_shell, m_dialog, m_keyring);
    login.DataModuleCreate();
    login.Http().SetCaFile(data + "/panel-cert.pem");
    login.Period = 3;
    ASSERT_TRUE(login.GetLogArchive());
    EXPECT_EQ(ReadFile(ArchiveFile()), "zip over tls");
    EXPECT_EQ(login.MonthURL, "https://" + panel.Host() + "/analysis.php?term=month");
    EXPECT_EQ(panel.Requests().size(), 6u);
}

} // namespace
} // namespace lumo::test
