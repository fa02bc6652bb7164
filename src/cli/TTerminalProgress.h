#pragma once

#include "acquire/TAutoLogin.h"
#include "records/TLog.h"

#include <cstdint>
#include <functional>
#include <string>

namespace lumo::cli {

/**
 * One updating line on standard error while a command loads, reports or downloads: what
 * runs, the percentage, the amount done, the speed and the time left. It is drawn only
 * when the file descriptor is a terminal, so a run from cron or into a pipe prints nothing
 * extra. The line is redrawn at most ten times a second (and always when a job is done)
 * and erased when the object dies or a message is printed (EraseShown).
 */
class TTerminalProgress
{
public:
    /** Seconds on a steady clock; tests pass their own. */
    using TClock = std::function<double()>;
    enum class TUnit { Bytes, Records };

    explicit TTerminalProgress(int fd = 2, TClock clock = {});
    ~TTerminalProgress();
    TTerminalProgress(const TTerminalProgress&) = delete;
    TTerminalProgress& operator=(const TTerminalProgress&) = delete;

    /** Loading a log (bytes). */
    TProgressFn Load();
    /** Writing report pages (records). */
    TProgressFn Report();
    /**
     * A load followed by a report through one callback (the open and download commands):
     * the report begins when the load has reached its total, or when the total changes.
     */
    TProgressFn LoadAndReport();
    /** The download's steps and bytes; never cancels. */
    TAutoLogin::TProgress Download();

    /** Erases the line when one is shown. */
    void Erase();
    /** Erases the line of the progress that is alive, if any, before a message is printed. */
    static void EraseShown();

    /** The line's text (Shift-JIS) for a job that did done of total in elapsed seconds. */
    static std::string LineText(const std::string& what, TUnit unit, std::uint64_t done, std::uint64_t total,
                                double elapsed);

private:
    void Show(const std::string& what, TUnit unit, std::uint64_t done, std::uint64_t total);
    void Write(const std::string& bytes);

    int m_fd;
    bool m_terminal;
    TClock m_clock;
    bool m_shown = false;
    std::string m_what;
    TUnit m_unit = TUnit::Bytes;
    std::uint64_t m_done = 0;
    double m_started = 0;
    double m_drawn = -1;
};

} // namespace lumo::cli
