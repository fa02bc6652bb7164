#pragma once
// What the tray program's tests share: a private application folder, fakes behind the
// core's desktop interfaces, and a small log with Japanese values.

#include "acquire/TCredentialStore.h"
#include "records/AppFolder.h"
#include "shell/TLumoTray.h"
#include "shell/TMessageBox.h"
#include "shell/TQtFileDialog.h"
#include "shell/TQtLoginDialog.h"
#include "support/TestSupport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

namespace lumo::shelltest {

/** Records what would be opened instead of starting a browser. */
using TFakeShell = lumo::test::TRecordingShell;

/** A keyring that holds nothing and keeps nothing. */
class TNoKeyring : public TCredentialStore
{
public:
    bool Lookup(const std::string&, const std::string&, std::string&) override { return false; }
    bool Store(const std::string&, const std::string&, const std::string&) override { return false; }
};

/**
 * A tray program over a fresh application folder (templates copied in), with
 * XDG_CONFIG_HOME pointing into it (folder "config"), with the real
 * Qt dialogs answered by their hooks and every message box answered without showing.
 */
class TTrayFixture
{
public:
    /** connectSettings, when given, is written as ConnectIndo.txt before the program starts. */
    explicit TTrayFixture(const QByteArray& connectSettings = {});
    ~TTrayFixture();

    QString AppDir() const { return m_dir.path(); }
    std::string AppPath(const QString& name) const;
    /** Writes the sample log to name in the application folder and returns its path. */
    QString WriteSampleLog(const QString& name = QStringLiteral("sample.txt")) const;
    /** Opens the sample log through "ﾛｸﾞﾌｧｲﾙを開く"; true when it loaded. */
    bool OpenSampleLog();

    shell::TLumoTray& Tray() { return *m_tray; }
    TFakeShell& Shell() { return m_shell; }
    shell::TQtLoginDialog& LoginDialog() { return m_login; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TAppDirOverride> m_appDir;
    shell::TQtMessenger m_messenger;
    TFakeShell m_shell;
    shell::TQtFileDialog m_fileDialog;
    shell::TQtLoginDialog m_login;
    TNoKeyring m_keyring;
    std::unique_ptr<shell::TLumoTray> m_tray;
};

/** The sample log's lines (Shift-JIS): four records over two days, one user ID in Japanese. */
std::string SampleLog();

/** The file's bytes, empty when it cannot be read. */
QByteArray ReadBytes(const QString& path);

/** The texts of the message boxes shown since the last ClearHistory. */
QStringList ShownTexts();

} // namespace lumo::shelltest
