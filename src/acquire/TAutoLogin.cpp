/*
 * Fetches the log archive in a fixed chain of steps: OpenLoginPage sets the headers and opens the
 * login page, Login posts the credentials and finds the analysis link, OpenAnalysisPage optionally
 * moves on to the period's page and finds the download page link, OpenDownloadPage finds the
 * archive link and DownloadArchive streams the archive into an atomic file. Each page searched is
 * kept in m_challenge with m_challengePending set, and WriteChallengePage saves it to check.html
 * at the end of a run, on a missing link or on an error. Request prefixes each client failure with
 * its step's message; Step records the step name and lets the progress callback cancel.
 */
#include "acquire/TAutoLogin.h"

#include "acquire/ChallengePage.h"
#include "acquire/HtmlAnalysis.h"
#include "acquire/PrivateFiles.h"
#include "records/AppFolder.h"
#include "records/FileUtil.h"
#include "records/Limits.h"
#include "records/Ports.h"

#include <algorithm>
#include <cerrno>
#include <string.h>
#include <sys/stat.h>

namespace lumo {

namespace {

// Shown by Fail when a link is missing after login, on the analysis pages or on the download page
// respectively.
const char* const kLoginFailed = "自動ログインに失敗しました。チャレンジページを表示します。";
const char* const kAnalysisFailed = "解析ページへのアクセスに失敗しました。チャレンジページを表示します。";
const char* const kDownloadFailed = "ダウンロードページへのアクセスに失敗しました。チャレンジページを表示します。";

// A request that fails is named by its step; the client's own text follows on a line of its own.
const char* const kLoginPageUnreachable = "ログインページを開けませんでした。";
const char* const kLoginUnreachable = "ログイン情報を送信できませんでした。";
const char* const kAnalysisUnreachable = "解析ページを開けませんでした。";
const char* const kPeriodUnreachable = "期間の解析ページを開けませんでした。";
const char* const kDownloadPageUnreachable = "ダウンロードページを開けませんでした。";
const char* const kArchiveUnreachable = "ログの書庫をダウンロードできませんでした。";

std::string ChallengePath()
{
    return JoinPath(GetAppDir(), "check.html");
}

// explicit_bzero is not optimised away, so the secret's bytes are overwritten before the string is
// emptied.
void WipeString(std::string& s)
{
    if (!s.empty())
        explicit_bzero(s.data(), s.size());
    s.clear();
}

} // namespace

TAutoLogin::TAutoLogin(TMessenger& messenger, TDesktopOpener& opener, TLoginDialog& dialog, TCredentialStore& store)
    : m_messenger(messenger)
    , m_opener(opener)
    , m_dialog(dialog)
    , m_store(store)
{
    m_ini.SetDefaultDir(TIniDefaultDir::ddApplication);
    m_ini.SetFence(TIniFence::fnNone);
    // The client's progress is reported under the current step; with no callback set, transfers
    // always continue.
    m_http.SetProgress(
        [this](std::uint64_t done, std::uint64_t total) { return !m_progress || m_progress(m_step, done, total); });
}

TAutoLogin::~TAutoLogin()
{
    WipeString(m_password);
    WipeString(m_filledPassword);
}

// Cancellation and cut-offs are rethrown as they are, keeping their type; a cut-off gets its step
// named in GetLogArchive. Other exceptions, such as file errors, are not caught here.
template <typename TRequest> auto TAutoLogin::Request(const char* failure, TRequest&& request)
{
    try {
        return request();
    } catch (const EHttpCancelled&) {
        throw;
    } catch (const EHttpCutOff&) {
        throw;
    } catch (const EHttpError& e) {
        throw EHttpError(std::string(failure) + "\n" + e.what());
    }
}

bool TAutoLogin::GetLogArchive()
{
    // Cleared first, so a failed or cancelled run never reports an earlier archive or writes an
    // earlier page.
    m_archivePath.clear();
    m_challengePending = false;
    ReadConnectSettings();
    ReadCredentials();
    // Missing credentials open the dialog; Cancel there ends the run before any request.
    if (UserName.empty() || m_password.empty()) {
        if (EditUserSettings() != 1)
            return false;
    }
    // Limits are read on every run, so a changed settings file applies to the next run.
    m_limits = ReadLimits();
    m_http.SetPageLimits({m_limits.pageMaxBytes, m_limits.pageDeadline});
    try {
        try {
            OpenLoginPage();
            // The steps run in order and stop at the first false; Fail has already informed the
            // user by then.
            if (!Login() || !OpenAnalysisPage() || !OpenDownloadPage())
                return false;
            DownloadArchive();
        } catch (const EHttpCutOff& e) {
            // The step name is put in front, so a cut-off says which step was cut.
            throw EHttpCutOff("「" + m_step + "」の途中で" + e.what(), e.Reason());
        }
    } catch (const EHttpCancelled&) {
        // The pending page is dropped, so a cancelled run leaves check.html as it was.
        m_challengePending = false;
        return false;
    } catch (...) {
        // The page received last stays on disk for whoever looks into the failure.
        try {
            // A failure while writing is swallowed so that the original exception is the one that
            // propagates.
            WriteChallengePage();
        } catch (...) {
        }
        throw;
    }
    WriteChallengePage();
    return true;
}

void TAutoLogin::OpenLoginPage()
{
    Step("ログインページを開いています");
    THttpRequestSettings& r = m_http.Request;
    r.Accept = Accept;
    r.AcceptLanguage = AcceptLanguage;
    r.AcceptEncoding = AcceptEncoding;
    r.AcceptCharSet = AcceptCharSet;
    r.UserAgent = UserAgent;
    r.Referer = LoginReferer;
    // The fixed lines every run sends along, as the panel's own pages expect them.
    r.ExtraLines = {"Keep-Alive: 300"};
    // The fixed cookie is sent only when the settings give one.
    if (!FixedCookie.empty())
        r.ExtraLines.push_back("Cookie: " + FixedCookie);
    r.ExtraLines.push_back("Connection: keep-alive");
    // Cookies are bound to the login address.
    r.CookieSite = LoginURL;
    // The page's body is not examined; the request only has to succeed.
    Request(kLoginPageUnreachable, [this] { return m_http.Get(LoginURL); });
}

bool TAutoLogin::Login()
{
    Step("ログインしています");
    // The password is at index 1; that entry is wiped on both the normal and the throwing path.
    std::vector<std::string> fields
        = {"u=" + UserName, "password=" + m_password, "action=login2", "Submit=%A5%ED%A5%B0%A5%A4%A5%F3"};
    std::string body;
    try {
        body = Request(kLoginUnreachable, [&] { return m_http.Post(LoginURL, fields); });
    } catch (...) {
        WipeString(fields[1]);
        throw;
    }
    WipeString(fields[1]);
    auto lines = Lines(body);
    // The login address's scheme is passed, so relative links of an https login stay https.
    AnalysisURL = FindLinkByText(BaseHost, AnalysisKey, lines, SchemeOf(LoginURL));
    // Kept before the empty check, so Fail shows the page that lacked the link.
    KeepChallengePage(std::move(lines), LoginURL);
    if (AnalysisURL.empty())
        return Fail(kLoginFailed);
    KeepHttps(AnalysisURL);
    return true;
}

bool TAutoLogin::OpenAnalysisPage()
{
    Step("解析ページを開いています");
    const std::string scheme = SchemeOf(LoginURL);
    std::vector<std::string> lines = Lines(Request(kAnalysisUnreachable, [this] { return m_http.Get(AnalysisURL); }));
    KeepChallengePage(lines, AnalysisURL);

    YesterdayURL = FindLinkByText(BaseHost, YesterdayKey, lines, scheme);
    WeekURL = FindLinkByText(BaseHost, WeekKey, lines, scheme);
    MonthURL = FindLinkByText(BaseHost, MonthKey, lines, scheme);
    const std::string* periodURL = nullptr;
    // Example: Period 2 fetches WeekURL and searches that page for the download link; Period 0 or
    // an unknown value searches the analysis page itself.
    switch (Period) {
    case 1:
        periodURL = &YesterdayURL;
        break;
    case 2:
        periodURL = &WeekURL;
        break;
    case 3:
        periodURL = &MonthURL;
        break;
    default:
        break;
    }
    if (periodURL != nullptr) {
        // A missing period link ends the run here: the page the address would resolve to
        // is not the period's.
        if (periodURL->empty())
            return Fail(kAnalysisFailed);
        KeepHttps(*periodURL);
        Step("期間の解析ページを開いています");
        lines = Lines(Request(kPeriodUnreachable, [&] { return m_http.Get(*periodURL); }));
    }
    DownloadPageURL = FindLinkByText(BaseHost, DownloadKey, lines, scheme);
    if (DownloadPageURL.empty())
        return Fail(kAnalysisFailed);
    KeepHttps(DownloadPageURL);
    return true;
}

bool TAutoLogin::OpenDownloadPage()
{
    Step("ダウンロードページを開いています");
    m_http.Request.Referer = DownloadPageURL;
    // The same address serves as the Referer in DownloadArchive.
    const std::string pageURL = DownloadPageURL + "&action=download2";
    auto lines = Lines(Request(kDownloadPageUnreachable, [&] { return m_http.Get(pageURL); }));
    DownloadFileURL = FindLinkByText(BaseHost, DownloadFileTAG, lines, SchemeOf(LoginURL));
    KeepChallengePage(std::move(lines), pageURL);
    if (DownloadFileURL.empty())
        return Fail(kDownloadFailed);
    KeepHttps(DownloadFileURL);
    return true;
}

void TAutoLogin::DownloadArchive()
{
    Step("ログをダウンロードしています");
    m_http.Request.Referer = DownloadPageURL + "&action=download2";
    const std::string logs = JoinPath(GetAppDir(), "Logs");
    ForceDirectory(logs);
    const std::string path = JoinPath(logs, "check.zip");
    // The archive may take no more room than an extraction could: its cap, and the free
    // space of the disk less the reserve.
    const std::uint64_t room = WritableBytes(logs.c_str(), m_limits);
    m_http.SetFileLimits(
        {std::max<std::uint64_t>(1, std::min(m_limits.downloadMaxBytes, room)), m_limits.downloadDeadline});
    TAtomicFile file(path);
    Request(kArchiveUnreachable, [&] {
        try {
            // Bytes go straight into the atomic file; check.zip is replaced only by Commit, after
            // the whole transfer.
            m_http.Get(DownloadFileURL, [&file](std::string_view bytes) { file.Write(bytes); });
        } catch (const EHttpCutOff& e) {
            // The disk-space text is added only when the cap came from the free space rather than
            // from the archive cap.
            if (e.Reason() != EHttpCutOff::TReason::crCap || room >= m_limits.downloadMaxBytes)
                throw;
            throw EHttpCutOff(std::string(e.what()) + "ディスクの空き容量が足りません。", e.Reason());
        }
    });
    file.Commit();
    // Set only after Commit, so ArchivePath names a complete file.
    m_archivePath = path;
}

void TAutoLogin::KeepHttps(const std::string& url) const
{
    // Called on each found link before it is followed.
    if (LeavesHttps(LoginURL, url))
        throw EHttpError(
            "「" + m_step
            + "」の途中で中止しました。https のページのリンクが暗号化されない http のアドレスを指しています。("
            + BaseHostOf(url) + ")");
}

void TAutoLogin::Step(const std::string& name)
{
    m_step = name;
    // Each step is reported with 0 and 0 first; a false answer cancels before the step's request.
    if (m_progress && !m_progress(m_step, 0, 0))
        throw EHttpCancelled();
}

std::vector<std::string> TAutoLogin::Lines(const std::string& body) const
{
    std::vector<std::string> lines;
    SplitLines(body, lines);
    return lines;
}

void TAutoLogin::KeepChallengePage(std::vector<std::string> lines, const std::string& url)
{
    // The page is given its encoding declaration and its base address from the current response's
    // content type before it is kept.
    DeclareChallengePage(lines, url, m_http.ContentType());
    m_challenge = std::move(lines);
    m_challengePending = true;
}

void TAutoLogin::WriteChallengePage()
{
    if (!m_challengePending)
        return;
    // Cleared before writing, so the catch path in GetLogArchive never writes the same page twice.
    m_challengePending = false;
    // The panel's page may echo the user name or the password: it is kept private, and an
    // older copy readable by others loses their access before the replacement takes over
    // its permissions (the owner's own stay as they are).
    const std::string path = ChallengePath();
    // umask 077 while it lives, so a newly created check.html is readable by its owner only.
    TPrivateFiles privateFiles;
    struct stat st
    {
    };
    // A link standing there is replaced like the file, never followed: its target keeps
    // its permissions, and the replacement does not take them over.
    if (::lstat(path.c_str(), &st) == 0) {
        // A link is removed rather than followed; a regular file keeps only its owner's bits, so
        // 0644 becomes 0600. Other kinds of file are left as they are.
        if ((S_ISLNK(st.st_mode) && ::unlink(path.c_str()) != 0)
            || (S_ISREG(st.st_mode) && ::chmod(path.c_str(), st.st_mode & S_IRWXU) != 0))
            RaiseFileCreate(path, errno);
    }
    WriteLines(path, m_challenge);
}

bool TAutoLogin::Fail(const std::string& message)
{
    WriteChallengePage();
    m_messenger.ShowInfo(message);
    // The challenge page is written before the message, so the browser opens the current page.
    m_opener.ExecuteFile(ChallengePath());
    return false;
}

} // namespace lumo
