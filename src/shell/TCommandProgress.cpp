#include "shell/TCommandProgress.h"

#include "shell/SjisText.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QPushButton>

#include <limits>

namespace lumo::shell {

namespace {

constexpr qint64 kEventsEveryMs = 40;
constexpr int kBarSteps = 1000;

QString Kilobytes(std::uint64_t bytes)
{
    return QString::number((bytes + 1023) / 1024);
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
    if (total > 0)
        return QStringLiteral("%1\n%2 / %3 KB 受信").arg(step, Kilobytes(done), Kilobytes(total));
    return QStringLiteral("%1\n%2 KB 受信").arg(step, Kilobytes(done));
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
        m_dialog->setCancelButton(cancellable ? new QPushButton(QStringLiteral("Cancel")) : nullptr);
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
    LetEventsRun();
}

void TCommandProgress::EnsureDialog(bool cancellable)
{
    if (m_dialog)
        return;
    m_dialog = new QProgressDialog;
    m_dialog->setWindowTitle(m_title);
    m_dialog->setMinimumDuration(0);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setMinimumWidth(360);
    m_cancellable = cancellable;
    if (cancellable)
        m_dialog->setCancelButton(new QPushButton(QStringLiteral("Cancel")));
    else
        m_dialog->setCancelButton(nullptr);
    QObject::connect(m_dialog, &QProgressDialog::canceled, m_dialog, [this] {
        if (m_cancellable)
            m_cancelled = true;
    });
    m_dialog->show();
}

void TCommandProgress::LetEventsRun()
{
    if (m_lastEvents.elapsed() < kEventsEveryMs)
        return;
    m_lastEvents.restart();
    QCoreApplication::processEvents();
}

} // namespace lumo::shell
