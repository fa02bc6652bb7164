#pragma once

#include "acquire/TAutoLogin.h"
#include "records/TLog.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <QProgressDialog>

namespace lumo::shell {

/**
 * The progress of one long command: a progress dialog that appears once the command has
 * run for a moment, centred on the screen and painted at once, showing the download step
 * and the bytes received, or how far loading and reporting have got. The download can be
 * cancelled ("キャンセル"); loading and reporting cannot.
 *
 * The callbacks also let pending events run (at most every few dozen milliseconds), so
 * the menu and the windows repaint while the command works on the GUI thread. The dialog
 * closes when the object dies.
 */
class TCommandProgress
{
public:
    explicit TCommandProgress(QString title, int showAfterMs = 300);
    ~TCommandProgress();
    TCommandProgress(const TCommandProgress&) = delete;
    TCommandProgress& operator=(const TCommandProgress&) = delete;

    /** For the load and the report (done and total units). */
    TProgressFn WorkCallback();
    /** For the download: false once the user pressed Cancel. */
    TAutoLogin::TProgress DownloadCallback();

    /** The dialog once it has appeared, else null. */
    QProgressDialog* Dialog() const { return m_dialog; }
    bool WasCancelled() const { return m_cancelled; }

    /**
     * The label text for a download step and its byte counts: received of total in the
     * total's unit when the total is known, else the bytes received alone.
     */
    static QString DownloadText(const QString& step, std::uint64_t done, std::uint64_t total);

private:
    void Update(const QString& text, std::uint64_t done, std::uint64_t total, bool cancellable);
    void EnsureDialog(bool cancellable);
    void ShowCentred();
    void LetEventsRun();

    QString m_title;
    int m_showAfterMs;
    QElapsedTimer m_started;
    QElapsedTimer m_lastEvents;
    QPointer<QProgressDialog> m_dialog;
    bool m_cancellable = false;
    bool m_cancelled = false;
};

} // namespace lumo::shell
