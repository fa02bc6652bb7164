// lumoview-cli filter: the filter window's "更新" without the window. The state is filled as a
// showing of the window fills it, the options stand for the user's changes, and the stored
// analyser list is read but never written.

#include "cli/CliCommon.h"

#include "cli/TTerminalProgress.h"
#include "filter/TFilterState.h"
#include "records/Charset.h"
#include "records/SjisString.h"
#include "records/TLog.h"
#include "records/XdgOpener.h"

#include <string>
#include <vector>

namespace lumo::cli {

namespace {

struct TDateTexts
{
    std::string year, month, day;
};

/** Y-M-D as three texts; the filter itself tells whether they form a date. */
TDateTexts ParseDate(const std::string& option, const std::string& value)
{
    std::vector<std::string> parts;
    if (SplitToList(parts, value, "-") != 3 || value.back() == '-')
        throw EUsage(option + " needs a date Y-M-D, not '" + value + "'");
    return {parts[0], parts[1], parts[2]};
}

/** An item as the filter stores it: U;, H;, I; or A; and a value, in Shift-JIS. */
std::string ParseItem(const std::string& option, const std::string& value)
{
    if (value.size() < 2 || value[1] != ';' || std::string("UHIA").find(value[0]) == std::string::npos)
        throw EUsage(option + " needs an item U;user, H;host, I;address or A;page, not '" + value + "'");
    return TerminalToSjis(value);
}

void PrintFilterSummary(int loaded, const TFilterSummary& summary)
{
    std::string line = std::to_string(loaded) + " 件の記録を読み込み、" + std::to_string(summary.recordsSelected)
        + " 件が条件に合いました。";
    if (summary.pagesWritten == 0)
        line += "ページは書き出していません。";
    else
        line += std::to_string(summary.pagesWritten) + " ページを書き出しました。最新のページ: "
            + PathText(summary.newestPage) + " 概要: " + PathText(summary.overviewPage);
    PrintOut(line);
}

} // namespace

int RunFilter(const std::vector<std::string>& args)
{
    const TArgs parsed
        = ParseArgs(args, {"--from", "--to", "--exclude", "--squeeze"}, {"--no-analyser", "--no-crawlers"});
    if (parsed.positional.size() != 1)
        throw EUsage("filter takes one LOGFILE");
    std::vector<std::pair<TDateTexts, bool>> dates; // text, is the start
    std::vector<std::string> exclusion, squeeze;
    bool noAnalyser = false, noCrawlers = false;
    for (const auto& [name, value] : parsed.options) {
        if (name == "--from" || name == "--to")
            dates.emplace_back(ParseDate(name, value), name == "--from");
        else if (name == "--exclude")
            exclusion.push_back(ParseItem(name, value));
        else if (name == "--squeeze")
            squeeze.push_back(ParseItem(name, value));
        else if (name == "--no-analyser")
            noAnalyser = true;
        else if (name == "--no-crawlers")
            noCrawlers = true;
    }

    TTerminalProgress progress;
    TlumoLogs logs;
    logs.LoadFromFile(parsed.positional[0], progress.Load());
    TCliMessenger messenger;
    TFilterState state(messenger);
    state.OnShow(logs, parsed.open);
    if (logs.Count() == 0) {
        PrintFilterSummary(0, TFilterSummary());
        return kExitOk;
    }
    for (const auto& [date, isStart] : dates) {
        using enum TDateFieldId;
        state.SetDateText(isStart ? StartYear : EndYear, date.year);
        state.SetDateText(isStart ? StartMonth : EndMonth, date.month);
        state.SetDateText(isStart ? StartDay : EndDay, date.day);
    }
    state.AddPartsItems(exclusion, TListId::lstException);
    state.AddPartsItems(squeeze, TListId::lstSqueeze);
    if (noAnalyser) {
        for (int i = 0; i < state.List(TListId::lstAnalyserDiscrimination).Count(); ++i)
            state.SetChecked(i, false);
    }
    // The window's stored tick is the window's own: the command excludes crawlers when told to.
    state.SetExcludeCrawlers(noCrawlers);
    TXdgOpener shell;
    const TFilterSummary summary = state.ApplyFilter(logs, shell, progress.Report());
    PrintFilterSummary(logs.Count(), summary);
    return kExitOk;
}

} // namespace lumo::cli
