/*
 * Provides what the tray tests share: a sample log written as Shift-JIS tab-separated lines,
 * helpers for reading files and the texts of shown message boxes, and a fixture that sets up a
 * private application folder before starting the tray. The fixture copies the templates and the
 * optional settings file first, then makes the folder override, points the autostart settings into
 * the folder, makes message boxes non-interactive, and only then builds the tray. OpenSampleLog
 * needs that tray; it supplies the file name to the dialog before it triggers the open action.
 */
#include "ShellFixture.h"

#include "records/Charset.h"

#include <QAction>
#include <QFile>

namespace lumo::shelltest {

namespace {

// Each field is converted to Shift-JIS and the fields are joined by tabs, so an empty last field
// leaves a trailing tab before CRLF.
std::string Line(const std::vector<std::string>& fields)
{
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += '\t';
        line += Utf8ToSjis(fields[i]);
    }
    return line + "\r\n";
}

} // namespace

std::string SampleLog()
{
    // 1107129787 is 2005-01-31 09:03:07 in Japan; the last record is on 2005-02-01.
    return Line({"1107129787", "1", "guest01", "192.168.0.10", "p1.example.ne.jp", "http://www.example.com/index.html",
                 "bookmark", "Mozilla/4.0", "1024", "768", "32", ""})
        + Line({"1107133387", "2", "山田", "10.0.0.1", "", "http://www.example.com/日記.html", "bookmark", "Opera/8.0",
                "800", "600", "16", ""})
        + Line({"1107219600", "3", "guest02", "192.168.0.11", "p2.example.ne.jp", "http://www.example.com/index.html",
                "bookmark", "Mozilla/5.0", "1280", "1024", "24", ""})
        + Line({"1107223200", "4", "guest01", "192.168.1.5", "p3.example.ne.jp", "http://www.example.com/about.html",
                "bookmark", "Mozilla/4.0", "1024", "768", "32", ""});
}

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QStringList ShownTexts()
{
    QStringList texts;
    for (const auto& shown : shell::TMessageBox::History())
        texts << shown.text;
    return texts;
}

TTrayFixture::TTrayFixture(const QByteArray& connectSettings)
{
    for (const char* name : {"tablehtml.ini", "newpage.html"})
        QFile::copy(QString::fromLatin1(LUMO_APP_DIR) + "/" + name, m_dir.path() + "/" + name);
    if (!connectSettings.isEmpty()) {
        QFile file(m_dir.path() + "/ConnectIndo.txt");
        if (file.open(QIODevice::WriteOnly))
            file.write(connectSettings);
    }
    m_appDir = std::make_unique<TAppDirOverride>(m_dir.path().toStdString());
    // The autostart entry goes to the test's folder, never to the user's.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path() + "/config"));
    shell::TMessageBox::setNonInteractive(true);
    // Cleared before the tray is built, so boxes shown while it starts are in the history.
    shell::TMessageBox::ClearHistory();
    m_tray = std::make_unique<shell::TLumoTray>(TLumoPorts {m_messenger, m_shell, m_fileDialog, m_login, m_keyring});
}

TTrayFixture::~TTrayFixture()
{
    // The tray goes first, while the folder override it was built under still exists.
    m_tray.reset();
    m_appDir.reset();
}

std::string TTrayFixture::AppPath(const QString& name) const
{
    return (m_dir.path() + "/" + name).toStdString();
}

QString TTrayFixture::WriteSampleLog(const QString& name) const
{
    const QString path = m_dir.path() + "/" + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray::fromStdString(SampleLog()));
    return path;
}

bool TTrayFixture::OpenSampleLog()
{
    // Set before the trigger, so the dialog opened by the action returns this path; 4 is the
    // sample log's record count.
    shell::TQtFileDialog::setNextFileName(WriteSampleLog());
    m_tray->Action(QStringLiteral("LogOpen1"))->trigger();
    return m_tray->Commands().LoadedLog().Count() == 4;
}

} // namespace lumo::shelltest
