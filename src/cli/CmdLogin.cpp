#include "cli/CliCommon.h"

#include "acquire/TAutoLogin.h"
#include "acquire/TCredentialStore.h"
#include "acquire/TTerminalLoginDialog.h"
#include "records/XdgOpener.h"

namespace lumo::cli {

int RunLogin(const std::vector<std::string>& args)
{
    const TArgs parsed = ParseArgs(args, {});
    if (!parsed.positional.empty() || parsed.open)
        throw EUsage("login takes no arguments");

    TCliMessenger messenger;
    TXdgOpener shell;
    TTerminalLoginDialog dialog(true); // saved as with "ログイン設定を保存する" ticked
    TSecretServiceStore keyring;
    TAutoLogin login(messenger, shell, dialog, keyring);
    login.DataModuleCreate();
    if (login.EditUserSettings() != 1) {
        PrintErr("ログイン設定は変更しませんでした。");
        return kExitError;
    }
    PrintOut("ログイン設定を保存しました。");
    return kExitOk;
}

} // namespace lumo::cli
