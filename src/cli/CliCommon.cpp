/*
 * Output helpers and the argument parser shared by the lumoview-cli commands.
 */
#include "cli/CliCommon.h"

#include "cli/TTerminalProgress.h"
#include "commands/OpenCommands.h"
#include "records/Charset.h"

#include <algorithm>
#include <cstdio>

namespace lumo::cli {

void PrintOut(const std::string& sjis)
{
    // Erases any progress line first so the message starts at the beginning of a clean line.
    TTerminalProgress::EraseShown();
    const std::string text = SjisToTerminal(sjis) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    // Flushing at once keeps the order right against the progress line, which is written straight
    // to the descriptor and not through stdio.
    std::fflush(stdout);
}

void PrintErr(const std::string& sjis)
{
    TTerminalProgress::EraseShown();
    const std::string text = SjisToTerminal(sjis) + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void PrintReportSummary(int records, const TReportSummary& summary)
{
    // Zero records or zero pages both give the single no-valid-record message.
    if (records == 0 || summary.pagesWritten == 0) {
        PrintOut(NoValidRecordMessage());
        return;
    }
    PrintOut(std::to_string(records) + " 件の記録を読み込み、" + std::to_string(summary.pagesWritten)
             + " ページを書き出しました。最新のページ: " + PathText(summary.newestPage)
             + " 概要: " + PathText(summary.overviewPage));
}

void TCliMessenger::ShowInfo(const std::string& message)
{
    PrintErr("情報: " + message);
}

TArgs ParseArgs(const std::vector<std::string>& args, const std::vector<std::string>& valued,
                const std::vector<std::string>& flags)
{
    TArgs out;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // "--open" is checked before the lists, so every command accepts it.
        if (a == "--open") {
            out.open = true;
        } else if (std::find(valued.begin(), valued.end(), a) != valued.end()) {
            if (i + 1 >= args.size())
                throw EUsage(a + " needs a value");
            out.options.emplace_back(a, args[++i]);
        } else if (std::find(flags.begin(), flags.end(), a) != flags.end()) {
            out.options.emplace_back(a, "");
        } else if (a.size() > 1 && a[0] == '-') {
            throw EUsage("unknown option " + a);
        } else {
            out.positional.push_back(a);
        }
    }
    return out;
}

} // namespace lumo::cli
