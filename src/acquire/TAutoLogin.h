#pragma once

#include "acquire/ConnectSettings.h"
#include "acquire/THttpClient.h"
#include "records/IniFile.h"
#include "records/Limits.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lumo {

class TCredentialStore;
class TLoginDialog;
class TMessenger;
class TDesktopOpener;

/**
 * Logs in to the control panel and fetches the access log archive of a period, steering
 * by link texts (see HtmlAnalysis.h). One instance lives for the whole program: its HTTP
 * client keeps the session cookies from one run to the next.
 *
 * ConnectIndo.txt is read afresh whenever it is used (every run, the login dialog, the
 * control panel's menu item), so an edit takes effect at once. Credentials entered in the
 * dialog without saving them are kept for the rest of the run instead.
 *
 * When a link is missing, the user is told which step failed and the last page received,
 * saved as check.html in the application directory (the challenge page), is opened in the
 * browser. The saved page declares its encoding and carries the address it came from as
 * its base, so the browser shows it as the panel sent it. A failed request raises an
 * EHttpError whose message names the step before the client's own text; file errors pass
 * unchanged. A run cancelled from the progress callback ends with false, shows nothing and
 * changes no file.
 *
 * Every run is bounded by the limits of the shared settings file (see TLimits): each page
 * and the archive have a cap and a deadline besides the stall rule, and the archive may
 * not fill the disk beyond the reserve. A transfer cut off by one of them raises
 * EHttpCutOff naming the step; a link of an https session that leads to plain http raises
 * EHttpError naming the step. The fixed cookies go to the login address's host only.
 *
 * The password lives in the desktop keyring when one answers, else in ConnectIndo.txt
 * (readable by its owner only); it is never shown, logged or put into a message.
 */
class TAutoLogin : public TConnectSettings
{
public:
    /**
     * Progress of a run: the step in words (Shift-JIS), bytes received in the current
     * request and the total when known (0 otherwise). Returning false cancels the run.
     */
    using TProgress = std::function<bool(const std::string& step, std::uint64_t done, std::uint64_t total)>;

    TAutoLogin(TMessenger& messenger, TDesktopOpener& opener, TLoginDialog& dialog, TCredentialStore& store);
    ~TAutoLogin();
    TAutoLogin(const TAutoLogin&) = delete;
    TAutoLogin& operator=(const TAutoLogin&) = delete;

    /** Reads ConnectIndo.txt (application directory) and fills the dialog's fields. */
    void DataModuleCreate();

    /** Reads the connection settings (sections GETPRM and TAGSEARCHKEY) afresh. */
    void ReadConnectSettings();

    /**
     * Reads the settings afresh and shows the login dialog; on OK takes its entries over for
     * this run and, when the dialog's tick asks for it, saves the credentials. A login
     * address entered in the dialog that differs from the one in force is written at once
     * as LoginURL and LoginReferer (after LoginURLProblem, which raises ELumoError when it
     * is refused). Returns 1 on OK, else 0 (nothing changes).
     */
    int EditUserSettings();

    /**
     * Fetches the archive of Period into Logs/check.zip. True when it was written
     * completely (ArchivePath names it); false when the dialog was cancelled, a link was
     * missing (after the message and the challenge page) or the run was cancelled.
     */
    bool GetLogArchive();

    /** 0 today, 1 yesterday, 2 one week, 3 one month; other values act as 0. */
    int Period = 0;
    /** Set only once the archive is complete; emptied at the start of every run. */
    const std::string& ArchivePath() const { return m_archivePath; }

    std::string UserName;
    /** Whether a password is held (it is never handed out). */
    bool HasPassword() const { return !m_password.empty(); }

    // The addresses found by the last run, for callers that want to show them.
    std::string AnalysisURL;
    std::string YesterdayURL;
    std::string WeekURL;
    std::string MonthURL;
    std::string DownloadPageURL;
    std::string DownloadFileURL;

    void SetProgress(TProgress progress) { m_progress = std::move(progress); }
    /** The HTTP client, for time-outs and certificate settings (tests set short time-outs). */
    THttpClient& Http() { return m_http; }

    /** The path of ConnectIndo.txt. */
    const std::string& SettingsPath() const { return m_ini.Path(); }

    // The steps of GetLogArchive; each returns false after a failure has been presented.
    void OpenLoginPage();
    bool Login();
    bool OpenAnalysisPage();
    bool OpenDownloadPage();
    void DownloadArchive();

private:
    void ReadCredentials();
    void FillDialog();
    void SaveLoginURL(const std::string& url);
    void SavePassword();
    void Step(const std::string& name);
    /** Raises when url would take an https session to plain http. */
    void KeepHttps(const std::string& url) const;
    /**
     * Runs one request of the step; a failure other than a cut-off (which names its step
     * itself) is raised with failure in front of the client's message.
     */
    template <typename TRequest> auto Request(const char* failure, TRequest&& request);
    std::vector<std::string> Lines(const std::string& body) const;
    void KeepChallengePage(std::vector<std::string> lines, const std::string& url);
    void WriteChallengePage();
    bool Fail(const std::string& message);

    TMessenger& m_messenger;
    TDesktopOpener& m_opener;
    TLoginDialog& m_dialog;
    TCredentialStore& m_store;
    TIniFile m_ini;
    THttpClient m_http;
    TProgress m_progress;
    TLimits m_limits;
    std::string m_step;
    std::string m_password;
    std::string m_archivePath;
    std::vector<std::string> m_challenge;
    bool m_challengePending = false;
    /** The credentials were entered in the dialog without saving: the file no longer decides them. */
    bool m_credentialsTyped = false;
    // What the dialog was last filled with, so that a refill replaces only a changed setting
    // and what the user typed before a Cancel stays otherwise.
    bool m_dialogFilled = false;
    std::string m_filledUser;
    std::string m_filledPassword;
    std::string m_filledURL;
};

} // namespace lumo
