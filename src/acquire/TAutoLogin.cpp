#include "acquire/TAutoLogin.h"

#include "acquire/HtmlAnalysis.h"
#include "records/AppFolder.h"
#include "records/FileUtil.h"
#include "records/Ports.h"

#include <string.h>

namespace lumo {

namespace {

const char* const kLoginFailed = "自動ログインに失敗しました。チャレンジページを表示します。";
const char* const kAnalysisFailed = "解析ページへのアクセスに失敗しました。チャレンジページを表示します。";
const char* const kDownloadFailed = "ダウンロードページへのアクセスに失敗しました。チャレンジページを表示します。";

std::string ChallengePath()
{
    return JoinPath(GetAppDir(), "check.html");
}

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
    m_http.SetProgress(
        [this](std::uint64_t done, std::uint64_t total) { return !m_progress || m_progress(m_step, done, total); });
}

TAutoLogin::~TAutoLogin()
{
    WipeString(m_password);
}

bool TAutoLogin::GetLogArchive()
{
    m_archivePath.clear();
    m_challengePending = false;
    if (UserName.empty() || m_password.empty()) {
        if (EditUserSettings() != 1)
            return false;
    }
    try {
        OpenLoginPage();
        if (!Login() || !OpenAnalysisPage() || !OpenDownloadPage())
            return false;
        DownloadArchive();
    } catch (const EHttpCancelled&) {
        m_challengePending = false;
        return false;
    } catch (...) {
        // The page received last stays on disk for whoever looks into the failure.
        try {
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
    if (!FixedCookie.empty())
        r.ExtraLines.push_back("Cookie: " + FixedCookie);
    r.ExtraLines.push_back("Connection: keep-alive");
    m_http.Get(LoginURL);
}

bool TAutoLogin::Login()
{
    Step("ログインしています");
    std::vector<std::string> fields
        = {"u=" + UserName, "password=" + m_password, "action=login2", "Submit=%A5%ED%A5%B0%A5%A4%A5%F3"};
    std::string body;
    try {
        body = m_http.Post(LoginURL, fields);
    } catch (...) {
        WipeString(fields[1]);
        throw;
    }
    WipeString(fields[1]);
    auto lines = Lines(body);
    AnalysisURL = FindLinkByText(BaseHost, AnalysisKey, lines, SchemeOf(LoginURL));
    KeepChallengePage(std::move(lines));
    if (AnalysisURL.empty())
        return Fail(kLoginFailed);
    return true;
}

bool TAutoLogin::OpenAnalysisPage()
{
    Step("解析ページを開いています");
    const std::string scheme = SchemeOf(LoginURL);
    std::vector<std::string> lines = Lines(m_http.Get(AnalysisURL));
    KeepChallengePage(lines);

    YesterdayURL = FindLinkByText(BaseHost, YesterdayKey, lines, scheme);
    WeekURL = FindLinkByText(BaseHost, WeekKey, lines, scheme);
    MonthURL = FindLinkByText(BaseHost, MonthKey, lines, scheme);
    const std::string* periodURL = nullptr;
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
        Step("期間の解析ページを開いています");
        lines = Lines(m_http.Get(*periodURL));
    }
    DownloadPageURL = FindLinkByText(BaseHost, DownloadKey, lines, scheme);
    if (DownloadPageURL.empty())
        return Fail(kAnalysisFailed);
    return true;
}

bool TAutoLogin::OpenDownloadPage()
{
    Step("ダウンロードページを開いています");
    m_http.Request.Referer = DownloadPageURL;
    auto lines = Lines(m_http.Get(DownloadPageURL + "&action=download2"));
    DownloadFileURL = FindLinkByText(BaseHost, DownloadFileTAG, lines, SchemeOf(LoginURL));
    KeepChallengePage(std::move(lines));
    if (DownloadFileURL.empty())
        return Fail(kDownloadFailed);
    return true;
}

void TAutoLogin::DownloadArchive()
{
    Step("ログをダウンロードしています");
    m_http.Request.Referer = DownloadPageURL + "&action=download2";
    const std::string logs = JoinPath(GetAppDir(), "Logs");
    ForceDirectory(logs);
    const std::string path = JoinPath(logs, "check.zip");
    TAtomicFile file(path);
    m_http.Get(DownloadFileURL, [&file](std::string_view bytes) { file.Write(bytes); });
    file.Commit();
    m_archivePath = path;
}

void TAutoLogin::Step(const std::string& name)
{
    m_step = name;
    if (m_progress && !m_progress(m_step, 0, 0))
        throw EHttpCancelled();
}

std::vector<std::string> TAutoLogin::Lines(const std::string& body) const
{
    std::vector<std::string> lines;
    SplitLines(body, lines);
    return lines;
}

void TAutoLogin::KeepChallengePage(std::vector<std::string> lines)
{
    m_challenge = std::move(lines);
    m_challengePending = true;
}

void TAutoLogin::WriteChallengePage()
{
    if (!m_challengePending)
        return;
    m_challengePending = false;
    WriteLines(ChallengePath(), m_challenge);
}

bool TAutoLogin::Fail(const std::string& message)
{
    WriteChallengePage();
    m_messenger.ShowInfo(message);
    m_opener.ExecuteFile(ChallengePath());
    return false;
}

} // namespace lumo
