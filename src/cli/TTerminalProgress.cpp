/*
 * Draws a one-line progress display on a terminal and erases it before other output. Show redraws
 * at most every 0.1 seconds but always draws a finished step. It restarts its clock when the label
 * or unit changes or the count goes backwards, and LineText builds the line from percent, amounts,
 * speed and time left. Only an instance on a terminal registers in s_alive, so the static
 * EraseShown, used by PrintOut and PrintErr, clears the line of the latest such instance; the
 * destructor erases and unregisters. Load, Report, LoadAndReport and Download return callbacks
 * that capture this, so the object must outlive them.
 */
#include "cli/TTerminalProgress.h"

#include "records/Charset.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <unistd.h>

namespace lumo::cli {

namespace {

constexpr double kRedrawSeconds = 0.1;

// The latest instance constructed on a terminal; a newer one replaces an older one.
TTerminalProgress* s_alive = nullptr;

double SteadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

/** A byte count in the unit that suits scale: "512 B", "1.5 KB", "12.3 MB", "1.2 GB". */
std::string Bytes(double value, double scale)
{
    static const char* const units[] = {"KB", "MB", "GB"};
    // Scale picks the unit and value is divided alike: Bytes(1572864, 2726297) divides twice,
    // giving 1.5 in MB ("1.5 MB"); GB is the largest unit.
    if (scale < 1024)
        return std::to_string(static_cast<std::uint64_t>(value)) + " B";
    int unit = 0;
    value /= 1024;
    scale /= 1024;
    while (scale >= 1024 && unit < 2) {
        value /= 1024;
        scale /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    return text;
}

std::string Amount(TTerminalProgress::TUnit unit, double value, double scale)
{
    if (unit == TTerminalProgress::TUnit::Bytes)
        return Bytes(value, scale);
    return std::to_string(static_cast<std::uint64_t>(value)) + " 件";
}

/** "0:07", "12:34", "1:02:03". */
std::string Duration(double seconds)
{
    // Rounded to the nearest second: 3725.4 seconds gives "1:02:05".
    const auto total = static_cast<std::uint64_t>(seconds + 0.5);
    char text[32];
    if (total >= 3600)
        std::snprintf(text, sizeof text, "%" PRIu64 ":%02" PRIu64 ":%02" PRIu64, total / 3600, total / 60 % 60,
                      total % 60);
    else
        std::snprintf(text, sizeof text, "%" PRIu64 ":%02" PRIu64, total / 60, total % 60);
    return text;
}

} // namespace

TTerminalProgress::TTerminalProgress(int fd, TClock clock)
    : m_fd(fd)
    , m_terminal(::isatty(fd) == 1)
    , m_clock(clock ? std::move(clock) : TClock(SteadySeconds))
{
    if (m_terminal)
        s_alive = this;
}

TTerminalProgress::~TTerminalProgress()
{
    Erase();
    if (s_alive == this)
        s_alive = nullptr;
}

std::string TTerminalProgress::LineText(const std::string& what, TUnit unit, std::uint64_t done, std::uint64_t total,
                                        double elapsed)
{
    std::string line = what;
    // With no elapsed time the speed is 0, and the speed and time-left parts are left out.
    const double speed = elapsed > 0 ? static_cast<double>(done) / elapsed : 0;
    if (total > 0) {
        // Done is clamped to total, so 110 of 100 shows 100%.
        const double shown = static_cast<double>(done < total ? done : total);
        line += "  " + std::to_string(static_cast<int>(shown * 100 / static_cast<double>(total))) + "%  ";
        if (unit == TUnit::Bytes) {
            // Both sides in the total's unit: "1.2 MB / 2.6 MB".
            line += Bytes(shown, static_cast<double>(total)) + " / "
                + Bytes(static_cast<double>(total), static_cast<double>(total));
        } else {
            line += std::to_string(done) + " / " + Amount(unit, static_cast<double>(total), 0);
        }
    } else {
        line += "  " + Amount(unit, static_cast<double>(done), static_cast<double>(done));
    }
    if (speed > 0) {
        line += "  " + Amount(unit, speed, speed) + "/s";
        if (total > 0)
            line += "  残り " + Duration(done < total ? static_cast<double>(total - done) / speed : 0);
    }
    return line;
}

void TTerminalProgress::Show(const std::string& what, TUnit unit, std::uint64_t done, std::uint64_t total)
{
    if (!m_terminal)
        return;
    const double now = m_clock();
    // A new label, a new unit or a smaller count starts a new step, with a fresh start time and an
    // immediate draw.
    if (what != m_what || unit != m_unit || done < m_done) {
        m_what = what;
        m_unit = unit;
        m_started = now;
        m_drawn = -1;
    }
    m_done = done;
    const bool finished = total > 0 && done >= total;
    // Redraws at most every kRedrawSeconds unless the step has just finished, so the final count
    // is always drawn.
    if (!finished && m_drawn >= 0 && now - m_drawn < kRedrawSeconds)
        return;
    m_drawn = now;
    // "\r" returns to the start of the line and "\x1b[K" clears what a longer earlier line left
    // behind.
    Write("\r" + SjisToTerminal(LineText(what, unit, done, total, now - m_started)) + "\x1b[K");
    m_shown = true;
}

void TTerminalProgress::Write(const std::string& bytes)
{
    size_t at = 0;
    while (at < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.data() + at, bytes.size() - at);
        if (n <= 0)
            return; // a terminal that went away: the line is only a courtesy
        at += static_cast<size_t>(n);
    }
}

void TTerminalProgress::Erase()
{
    if (!m_shown)
        return;
    Write("\r\x1b[K");
    m_shown = false;
}

void TTerminalProgress::EraseShown()
{
    if (s_alive)
        s_alive->Erase();
}

TProgressFn TTerminalProgress::Load()
{
    return [this](std::uint64_t done, std::uint64_t total) { Show("読み込み", TUnit::Bytes, done, total); };
}

TProgressFn TTerminalProgress::Report()
{
    return [this](std::uint64_t done, std::uint64_t total) { Show("レポート", TUnit::Records, done, total); };
}

TProgressFn TTerminalProgress::LoadAndReport()
{
    struct TState
    {
        bool reporting = false;
        bool seen = false;
        std::uint64_t done = 0, total = 0;
    };
    return [this, state = TState()](std::uint64_t done, std::uint64_t total) mutable {
        // Switches to the report display once the previous call finished loading (done >= total,
        // total > 0) or the total changed, and stays switched. For example, (500, 1000), (1000,
        // 1000) and then (0, 40) shows the third call as report progress.
        if (state.seen && !state.reporting)
            state.reporting = (state.total > 0 && state.done >= state.total) || total != state.total;
        state = {state.reporting, true, done, total};
        if (state.reporting)
            Show("レポート", TUnit::Records, done, total);
        else
            Show("読み込み", TUnit::Bytes, done, total);
    };
}

TAutoLogin::TProgress TTerminalProgress::Download()
{
    return [this](const std::string& step, std::uint64_t done, std::uint64_t total) {
        // The step name given by the auto-login becomes the line's label; the callback returns
        // true every time.
        Show(step, TUnit::Bytes, done, total);
        return true;
    };
}

} // namespace lumo::cli
