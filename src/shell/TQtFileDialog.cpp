/*
 * Asks for one existing log file to open, either through a QFileDialog or from a scripted answer,
 * and hands the choice back to the core as a path.
 */
#include "shell/TQtFileDialog.h"

#include "shell/SjisText.h"

#include <QFileDialog>

namespace lumo::shell {

// An empty optional means no scripted answer; an empty string inside it means a scripted cancel.
std::optional<QString> TQtFileDialog::s_nextAnswer;
QString TQtFileDialog::s_lastInitialDir;

QStringList TQtFileDialog::NameFilters()
{
    return {QStringLiteral("ﾃｷｽﾄ (*.txt)"), QStringLiteral("書庫 (*.zip)")};
}

QString TQtFileDialog::LastInitialDir()
{
    return s_lastInitialDir;
}

void TQtFileDialog::setNextFileName(const QString& path)
{
    s_nextAnswer = path;
}

void TQtFileDialog::setNextCancel()
{
    s_nextAnswer = QString();
}

bool TQtFileDialog::Execute(const std::string& initialDir, std::string& chosen)
{
    // Recorded before the scripted answer is checked, so tests see the folder either way.
    s_lastInitialDir = FromPath(initialDir);
    QString path;
    if (s_nextAnswer) {
        path = *s_nextAnswer;
        s_nextAnswer.reset();
    } else {
        QFileDialog dialog(nullptr, QStringLiteral("ﾛｸﾞﾌｧｲﾙを開く"), s_lastInitialDir);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setNameFilters(NameFilters());
        dialog.selectNameFilter(NameFilters().first());
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().first();
    }
    // Cancel, a scripted cancel and an empty selection all end here and leave chosen untouched.
    if (path.isEmpty())
        return false;
    chosen = ToPath(path);
    return true;
}

} // namespace lumo::shell
