#pragma once

#include "records/Ports.h"
#include "report/ReportWriter.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace lumo::cli {

/** Exit statuses of lumoview-cli. */
enum TExitCode : int { kExitOk = 0, kExitError = 1, kExitUsage = 2 };

/** A command line that makes no sense; the message is plain ASCII. Exits with 2. */
class EUsage : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/**
 * Writes a Shift-JIS text and a line break to standard output, in the terminal's encoding,
 * after erasing a progress line that is shown.
 */
void PrintOut(const std::string& sjis);
/** The same on standard error. */
void PrintErr(const std::string& sjis);

/**
 * The one summary line of a command that wrote a report: records, pages, newest page,
 * overview page;
 * or, for a log without a valid line, that nothing was written.
 */
void PrintReportSummary(int records, const TReportSummary& summary);

/** Information boxes go to standard error: a command line never waits for a click. */
class TCliMessenger : public TMessenger
{
public:
    void ShowInfo(const std::string& message) override;
};

/** The arguments after the command name, with the flags that every command knows. */
struct TArgs
{
    std::vector<std::string> positional;
    std::vector<std::pair<std::string, std::string>> options; // --name value, in order
    bool open = false; // --open
};

/**
 * Splits args into positional arguments and options. valued names the options that take a
 * value ("--from" ...), flags the ones that do not (besides --open). Anything else is a
 * usage error.
 */
TArgs ParseArgs(const std::vector<std::string>& args, const std::vector<std::string>& valued,
                const std::vector<std::string>& flags = {});

// The commands; each returns the exit status and raises EUsage or a core error.
int RunReport(const std::vector<std::string>& args);
int RunOpen(const std::vector<std::string>& args);
int RunNewest(const std::vector<std::string>& args);
int RunLogin(const std::vector<std::string>& args);
int RunDownload(const std::vector<std::string>& args);
int RunFilter(const std::vector<std::string>& args);

} // namespace lumo::cli
