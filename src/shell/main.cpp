// lumoView, the tray program.

#include "acquire/TCredentialStore.h"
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

#include <exception>
#include <memory>

int main(int argc, char* argv[])
{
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
