#include "shell/TCommandProgress.h"

#include "shell/SjisText.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include <limits>

namespace lumo::shell {

namespace {

constexpr qint64 kEventsEveryMs = 40;
constexpr int kBarSteps = 1000;
constexpr int kExposeWaitMs = 200;

/** Bytes in the unit that suits scale: whole bytes below 1 KB, else KB or MB with one decimal. */
QString InUnit(std::uint64_t bytes, std::uint64_t scale)
{
    if (scale < 1024)
        return QString::number(bytes);
    const double divisor = scale < 1024 * 1024 ? 1024.0 : 1024.0 * 1024.0;
    return QString::number(static_cast<double>(bytes) / divisor, 'f', 1);
}

QString UnitName(std::uint64_t scale)
{
    if (scale < 1024)
        return QStringLiteral("バイト");
    return scale < 1024 * 1024 ? QStringLiteral("KB") : QStringLiteral("MB");
}

QPushButton* CancelButton()
{
    return new QPushButton(QStringLiteral("キャンセル"));
}

} // namespace

TCommandProgress::TCommandProgress(QString title, int showAfterMs)
    : m_title(std::move(title))
    , m_showAfterMs(showAfterMs)
{
    m_started.start();
    m_lastEvents.start();
}

TCommandProgress::~TCommandProgress()
{
    delete m_dialog.data();
}

QString TCommandProgress::DownloadText(const QString& step, std::uint64_t done, std::uint64_t total)
{
    // Both numbers in the unit of the total, so that they read as the bar shows them.
    if (total > 0) {
        done = std::min(done, total);
        return QStringLiteral("%1\n%2 / %3 %4 受信")
            .arg(step, InUnit(done, total), InUnit(total, total), UnitName(total));
    }
    return QStringLiteral("%1\n%2 %3 受信").arg(step, InUnit(done, done), UnitName(done));
}

TProgressFn TCommandProgress::WorkCallback()
{
    return [this](std::uint64_t done, std::uint64_t total) {
        Update(QStringLiteral("ログを読み込み、レポートを作成しています..."), done, total, false);
    };
}

TAutoLogin::TProgress TCommandProgress::DownloadCallback()
{
    return [this](const std::string& step, std::uint64_t done, std::uint64_t total) {
        Update(DownloadText(FromSjis(step), done, total), done, total, true);
        if (m_dialog && m_cancellable && m_dialog->wasCanceled())
            m_cancelled = true;
        return !m_cancelled;
    };
}

void TCommandProgress::Update(const QString& text, std::uint64_t done, std::uint64_t total, bool cancellable)
{
    if (m_cancelled)
        return;
    if (!m_dialog && m_started.elapsed() < m_showAfterMs) {
        LetEventsRun();
        return;
    }
    EnsureDialog(cancellable);
    if (m_cancellable != cancellable) {
        // Once the download is over, extracting, loading and reporting run to the end.
        m_dialog->setCancelButton(cancellable ? CancelButton() : nullptr);
        m_cancellable = cancellable;
    }
    m_dialog->setLabelText(text);
    if (total == 0) {
        m_dialog->setRange(0, 0);
    } else {
        m_dialog->setRange(0, kBarSteps);
        const auto part = static_cast<double>(std::min(done, total)) / static_cast<double>(total);
        m_dialog->setValue(static_cast<int>(part * kBarSteps));
    }
    if (!m_dialog->isVisible())
        ShowCentred();
    LetEventsRun();
}

void TCommandProgress::EnsureDialog(bool cancellable)
{
    if (m_dialog)
        return;
    m_dialog = new QProgressDialog;
    m_dialog->setWindowTitle(m_title);
    // Shown by ShowCentred only, never by the dialog's own timer.
    m_dialog->setMinimumDuration(std::numeric_limits<int>::max());
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setMinimumWidth(360);
    m_cancellable = cancellable;
    m_dialog->setCancelButton(cancellable ? CancelButton() : nullptr);
    QObject::connect(m_dialog, &QProgressDialog::canceled, m_dialog, [this] {
        if (m_cancellable)
            m_cancelled = true;
    });
}

void TCommandProgress::ShowCentred()
{
    // Placed by the program, not the window manager: some put a window without a parent in
    // the top-left corner with its title bar off the screen.
    m_dialog->adjustSize();
    const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        QRect frame(QPoint(0, 0), m_dialog->size());
        frame.moveCenter(screen->availableGeometry().center());
        m_dialog->move(frame.topLeft());
    }
    m_dialog->show();

    // The command holds the GUI thread, so the dialog would wait for the next progress call
    // to be painted: wait here until the window system shows it, then paint it at once.
    QElapsedTimer waited;
    waited.start();
    while (!m_dialog->windowHandle() || !m_dialog->windowHandle()->isExposed()) {
        if (waited.elapsed() >= kExposeWaitMs)
            break;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    }
    m_dialog->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_lastEvents.restart();
}

void TCommandProgress::LetEventsRun()
{
    if (m_lastEvents.elapsed() < kEventsEveryMs)
        return;
    m_lastEvents.restart();
    QCoreApplication::processEvents();
}

} // namespace lumo::shell
