/*
 * Runs "download PERIOD": fetches the log for one period with the login stored by "login", without
 * ever showing a dialog, then writes and summarises the report. The auto-login is given a shell
 * that prints the challenge page's path unless --open is given. The report pages are opened
 * through the real desktop opener.
 */
#include "cli/CliCommon.h"

#include "acquire/TAutoLogin.h"
#include "acquire/TCredentialStore.h"
#include "acquire/TLoginDialog.h"
#include "archive/LogArchive.h"
#include "cli/TTerminalProgress.h"
#include "commands/DownloadCommands.h"
#include "records/Charset.h"
#include "records/Errors.h"
#include "records/XdgOpener.h"

#include <map>

namespace lumo::cli {

namespace {

/** A command line run from cron never waits for a dialog: the login must be stored. */
class TNoLoginDialog : public TLoginDialog
{
public:
    void SetFields(const std::string&, const std::string&) override { }
    // Declines every dialog request, so a missing or rejected login fails instead of waiting for
    // input.
    bool Execute() override { return false; }
    std::string UserName() const override { return {}; }
    std::string Password() const override { return {}; }
    bool KeepSettings() const override { return false; }
};

/**
 * Where the challenge page goes: to the browser with --open, else its path is printed
 * (a run from cron has no browser to show it in).
 */
class TChallengeShell : public TDesktopOpener
{
public:
    TChallengeShell(TDesktopOpener& browser, bool open)
        : m_browser(browser)
        , m_open(open)
    {
    }
    long ExecuteFile(const std::string& fileName) override
    {
        // Forwards to the browser only with --open; otherwise prints the path and returns 0.
        if (m_open)
            return m_browser.ExecuteFile(fileName);
        PrintErr("チャレンジページ: " + PathText(fileName));
        return 0;
    }

private:
    TDesktopOpener& m_browser;
    bool m_open;
};

TDownloadPeriod ParsePeriod(const std::string& name)
{
    // Names must match exactly, in lower case; anything else is a usage error.
    static const std::map<std::string, TDownloadPeriod> periods
        = {{"today", kToday}, {"yesterday", kYesterday}, {"week", kWeek}, {"month", kMonth}};
    const auto it = periods.find(name);
    if (it == periods.end())
        throw EUsage("the period is one of today, yesterday, week, month");
    return it->second;
}

} // namespace

int RunDownload(const std::vector<std::string>& args)
{
    // No valued options, so --open is the only option accepted.
    const TArgs parsed = ParseArgs(args, {});
    if (parsed.positional.size() != 1)
        throw EUsage("download takes one period: today, yesterday, week or month");
    const TDownloadPeriod period = ParsePeriod(parsed.positional[0]);

    TTerminalProgress progress;
    TCliMessenger messenger;
    TXdgOpener shell;
    TChallengeShell challengeShell(shell, parsed.open);
    TNoLoginDialog dialog;
    TSecretServiceStore store;
    TAutoLogin autoLogin(messenger, challengeShell, dialog, store);
    autoLogin.DataModuleCreate();
    // Checked before any network access, so a run without a stored user name or password stops
    // with a clear error.
    if (autoLogin.UserName.empty() || !autoLogin.HasPassword())
        throw ELumoError(
            "ログイン設定が保存されていません。先に lumoview-cli login でユーザ名とパスワードを保存してください。");

    // Download steps show byte progress under the step name; loading and report progress come from
    // LoadAndReport.
    autoLogin.SetProgress(progress.Download());
    TLogArchive arc;
    TlumoLogs loadedLog;
    const TDownloadContext context {autoLogin, arc, loadedLog, parsed.open, shell, messenger, progress.LoadAndReport()};
    TDownloadResult result;
    // On failure a message goes to standard error and the exit status is 1; no summary is printed.
    if (!DownloadPeriod(period, context, &result)) {
        PrintErr("ログをダウンロードできませんでした。");
        return kExitError;
    }
    PrintReportSummary(loadedLog.Count(), result.summary);
    return kExitOk;
}

} // namespace lumo::cli
