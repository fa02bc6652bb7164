/*
 * Runs "login": reads the user name and password on the terminal and stores them, with an optional
 * login URL from --url.
 */
#include "cli/CliCommon.h"

#include "acquire/ConnectSettings.h"
#include "acquire/TAutoLogin.h"
#include "acquire/TCredentialStore.h"
#include "acquire/TTerminalLoginDialog.h"
#include "records/Charset.h"
#include "records/XdgOpener.h"

namespace lumo::cli {

int RunLogin(const std::vector<std::string>& args)
{
    const TArgs parsed = ParseArgs(args, {"--url"});
    // --open is refused here as well, since nothing is opened.
    if (!parsed.positional.empty() || parsed.open)
        throw EUsage("login takes no arguments but --url URL");

    TTerminalLoginDialog dialog(true); // saved as with "ログイン設定を保存する" ticked
    for (const auto& [name, value] : parsed.options) {
        const std::string url = TerminalToSjis(value);
        // An unusable URL stops the command with exit status 2 before any login setting is read or
        // written.
        if (const std::string problem = LoginURLProblem(url); !problem.empty()) {
            PrintErr(problem);
            return kExitUsage;
        }
        dialog.GiveLoginURL(url);
    }

    TCliMessenger messenger;
    TXdgOpener shell;
    TSecretServiceStore keyring;
    TAutoLogin login(messenger, shell, dialog, keyring);
    login.DataModuleCreate();
    // Only a result of 1 counts as saved; anything else leaves the settings unchanged and exits
    // with 1.
    if (login.EditUserSettings() != 1) {
        PrintErr("ログイン設定は変更しませんでした。");
        return kExitError;
    }
    PrintOut("ログイン設定を保存しました。");
    return kExitOk;
}

} // namespace lumo::cli
