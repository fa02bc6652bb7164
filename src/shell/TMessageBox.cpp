/*
 * Sends the program's information and error boxes through one Show, which records every request in
 * a process-wide history and then either returns a scripted answer or shows a modal box. The
 * scripted state lives in two file-level variables that every caller shares.
 */
#include "shell/TMessageBox.h"

#include "shell/SjisText.h"

namespace lumo::shell {

namespace {

// NoButton means no answer is pending.
QMessageBox::StandardButton s_nextAnswer = QMessageBox::NoButton;
bool s_nonInteractive = false;

QVector<TMessageBox::TShown>& HistoryList()
{
    static QVector<TMessageBox::TShown> list;
    return list;
}

} // namespace

QMessageBox::StandardButton TMessageBox::Information(QWidget* parent, const QString& text)
{
    return Show(parent, QMessageBox::Information, QStringLiteral("情報"), text);
}

QMessageBox::StandardButton TMessageBox::Error(QWidget* parent, const QString& text)
{
    return Show(parent, QMessageBox::Critical, QStringLiteral("lumoView"), text);
}

QMessageBox::StandardButton TMessageBox::Show(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                                              const QString& text)
{
    // Recorded before any answer is given, so scripted and non-interactive boxes appear in
    // History() too.
    HistoryList().push_back(TShown {caption, text, icon});
    // A one-shot answer wins over non-interactive mode and is cleared on use.
    if (s_nextAnswer != QMessageBox::NoButton) {
        const auto answer = s_nextAnswer;
        s_nextAnswer = QMessageBox::NoButton;
        return answer;
    }
    if (s_nonInteractive)
        return QMessageBox::Ok;

    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    // Window-modal over its parent when there is one, otherwise application-modal.
    box.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void TMessageBox::setNextAnswer(QMessageBox::StandardButton button)
{
    s_nextAnswer = button;
}

void TMessageBox::setNonInteractive(bool on)
{
    s_nonInteractive = on;
}

const QVector<TMessageBox::TShown>& TMessageBox::History()
{
    return HistoryList();
}

void TMessageBox::ClearHistory()
{
    HistoryList().clear();
}

void TQtMessenger::ShowInfo(const std::string& message)
{
    TMessageBox::Information(nullptr, FromSjis(message));
}

} // namespace lumo::shell
