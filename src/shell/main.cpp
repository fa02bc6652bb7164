// lumoView, the tray program.

#include "acquire/TCredentialStore.h"
#include "records/AppFolder.h"
#include "records/BuildConfig.h"
#include "records/Errors.h"
#include "records/XdgOpener.h"
#include "shell/SjisText.h"
#include "shell/TLumoTray.h"
#include "shell/TMessageBox.h"
#include "shell/TQtFileDialog.h"
#include "shell/TQtLoginDialog.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QSystemTrayIcon>
#include <QTranslator>

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

namespace {

const char* const kUsage = R"(usage: lumoview [--help] [--version] [Qt options]

lumoView's tray program: its menu is in the icon in the desktop's notification area, or
in a small window where the desktop has none. lumoview-cli runs the same commands in a
terminal (lumoview-cli --help).

)";

/** --help and --version, answered before any window: true when one was given. */
bool AnsweredOption(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("lumoview %s\n", lumo::kVersion);
            return true;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            std::fputs(lumo::DescribeAppFolder(lumo::CurrentAppFolder()).c_str(), stdout);
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    if (AnsweredOption(argc, argv))
        return 0;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lumoView"));
    QApplication::setApplicationDisplayName(QStringLiteral("lumoView"));
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(lumo::shell::TLumoTray::AppIcon());

    // The program speaks Japanese, so Qt's own texts (file dialog, Cancel buttons) do too
    // where the translation is installed.
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    lumo::shell::TQtMessenger messenger;
    lumo::TXdgOpener opener;
    lumo::shell::TQtFileDialog fileDialog;
    lumo::shell::TQtLoginDialog loginDialog;
    lumo::TSecretServiceStore credentials;

    std::unique_ptr<lumo::shell::TLumoTray> tray;
    try {
        // An installed program keeps its files in the user's data folder, made on first use.
        if (lumo::PrepareAppFolder(lumo::CurrentAppFolder()).created)
            messenger.ShowInfo(lumo::AppFolderCreatedMessage(lumo::CurrentAppFolder().path));
        tray = std::make_unique<lumo::shell::TLumoTray>(
            lumo::TLumoPorts {messenger, opener, fileDialog, loginDialog, credentials});
    } catch (const lumo::ELumoError& e) {
        // Without its settings the program cannot start; say why before ending.
        lumo::shell::TMessageBox::Error(nullptr, lumo::shell::FromSjis(e.what()));
        return 1;
    } catch (const std::exception& e) {
        lumo::shell::TMessageBox::Error(nullptr, QString::fromLocal8Bit(e.what()));
        return 1;
    }
    QObject::connect(tray.get(), &lumo::shell::TLumoTray::exitRequested, &app, &QApplication::quit);
    tray->Start(QSystemTrayIcon::isSystemTrayAvailable());
    return QApplication::exec();
}
