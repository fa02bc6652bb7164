#include "report/ReportWriter.h"

#include "records/AppFolder.h"
#include "records/FileUtil.h"
#include "records/SjisString.h"
#include "report/HtmlText.h"
#include "report/Navigation.h"
#include "report/Overview.h"

#include <unordered_map>

namespace lumo {

const char* const kSamplePageAddress = "http://www.example.com/index.html";

namespace {

const char* const kMarkerLine = "<!-- insert table -->";
const char* const kTimePlaceholder = "2005.01.01 00:00:00";
const char* const kHostPlaceholder = "ホスト名：";
const char* const kRefererPlaceholder = "参照元　：";
const char* const kBrowserPlaceholder = "ブラウザ：";
const char* const kViewsPlaceholder = "閲覧回数：";
const char* const kScreenPlaceholder = "画面：";
const char* const kTableEnd = "</TABLE>";

/** What a table-template line becomes for each record. */
enum class TRow { kTime, kPage, kHost, kReferer, kBrowser, kViews, kScreen, kTableEnd, kPlain };

/**
 * One table-template line, analysed once per report: which placeholder row it matches and
 * the text around each occurrence of that placeholder, so that filling it for a record is
 * a join.
 */
struct TTemplateLine
{
    TRow row = TRow::kPlain;
    std::vector<std::string> pieces; // text around the placeholder's occurrences; the line itself for rows kept whole
};

// The text around each occurrence of placeholder in line; occurrences start on character
// boundaries and never overlap, as for JStrReplace.
std::vector<std::string> SplitAtPlaceholder(std::string_view line, std::string_view placeholder)
{
    std::vector<std::string> pieces(1);
    size_t pos = 0;
    while (pos < line.size()) {
        if (JStrPos(placeholder, line.substr(pos)) == 1) {
            pieces.emplace_back();
            pos += placeholder.size();
        } else {
            const size_t n = CharSize(line, pos);
            pieces.back().append(line.substr(pos, n));
            pos += n;
        }
    }
    return pieces;
}

std::vector<TTemplateLine> AnalyseTable(const std::vector<std::string>& lines)
{
    const std::pair<TRow, std::string_view> rows[] = {
        {TRow::kTime, kTimePlaceholder},       {TRow::kPage, kSamplePageAddress},     {TRow::kHost, kHostPlaceholder},
        {TRow::kReferer, kRefererPlaceholder}, {TRow::kBrowser, kBrowserPlaceholder}, {TRow::kViews, kViewsPlaceholder},
        {TRow::kScreen, kScreenPlaceholder},   {TRow::kTableEnd, kTableEnd},
    };
    std::vector<TTemplateLine> out;
    for (const auto& line : lines) {
        TTemplateLine analysed;
        analysed.pieces = {line};
        for (const auto& [row, placeholder] : rows) {
            if (JStrPos(placeholder, line) > 0) {
                analysed.row = row;
                if (row != TRow::kViews && row != TRow::kTableEnd)
                    analysed.pieces = SplitAtPlaceholder(line, placeholder);
                break;
            }
        }
        out.push_back(std::move(analysed));
        if (out.back().row == TRow::kTableEnd)
            break; // lines after the table's end are never used
    }
    return out;
}

/** The replacement of the placeholder of a row for one record. */
std::string Replacement(TRow row, const TLog& record)
{
    std::string out;
    switch (row) {
    case TRow::kTime:
        out = record.AccessTimeText();
        break;
    case TRow::kPage:
        AppendLinkOrText(out, record.AnalysisPage(), JStrCutBytes(record.AnalysisPage(), 40));
        break;
    case TRow::kHost:
        out = kHostPlaceholder;
        AppendEscaped(out, record.HostName());
        out += ":";
        AppendEscaped(out, record.IP());
        out += " (ID:";
        AppendEscaped(out, record.UserID());
        out += ")";
        break;
    case TRow::kReferer:
        out = kRefererPlaceholder;
        AppendLinkOrText(out, record.Referer(), record.Referer());
        break;
    case TRow::kBrowser:
        out = kBrowserPlaceholder;
        AppendEscaped(out, record.Browser());
        break;
    case TRow::kScreen:
        out = kScreenPlaceholder;
        AppendNumber(out, record.ScreenWidthValue());
        out += "x";
        AppendNumber(out, record.ScreenHeightValue());
        out += " ";
        AppendNumber(out, record.ColorBitsValue());
        out += "bit";
        break;
    default:
        break;
    }
    return out;
}

/** Appends the table lines of one record to page. */
void WriteTable(TAtomicFile& page, const std::vector<TTemplateLine>& table, const TLog& record, int views)
{
    for (const auto& line : table) {
        switch (line.row) {
        case TRow::kPlain:
            page.WriteLine(line.pieces[0]);
            break;
        case TRow::kViews: {
            std::string text = "      <TD>";
            text += kViewsPlaceholder;
            AppendNumber(text, views);
            text += "</TD>";
            page.WriteLine(text);
            break;
        }
        case TRow::kTableEnd:
            page.WriteLine(line.pieces[0]);
            page.WriteLine("<br>");
            break;
        default: {
            const std::string value = Replacement(line.row, record);
            std::string text = line.pieces[0];
            for (size_t i = 1; i < line.pieces.size(); ++i) {
                text += value;
                text += line.pieces[i];
            }
            page.WriteLine(text);
        }
        }
    }
}

/** For every record, how many records up to and including it share its user ID. */
std::vector<int> AllViewCounts(const TRecordView& records)
{
    std::vector<int> counts(static_cast<size_t>(records.Count()));
    std::unordered_map<std::string_view, int> seen;
    for (int i = 0; i < records.Count(); ++i)
        counts[static_cast<size_t>(i)] = ++seen[records.Get(i).UserID()];
    return counts;
}

int DayKey(const TLog& record)
{
    return std::chrono::floor<std::chrono::days>(record.AccessTime()).time_since_epoch().count();
}

} // namespace

std::string ReportDir()
{
    return JoinPath(GetAppDir(), "html");
}

std::string DateTextDate(std::string_view text)
{
    const auto blank = text.find(' ');
    return blank == std::string_view::npos ? std::string() : std::string(text.substr(0, blank));
}

int CountViews(const TRecordView& records, int index)
{
    const std::string_view user = records.Get(index).UserID();
    int count = 0;
    for (int i = 0; i <= index; ++i) {
        if (records.Get(i).UserID() == user)
            ++count;
    }
    return count;
}

TReportSummary WriteReport(const TRecordView& records, bool openAfter, TDesktopOpener& shell,
                           const TProgressFn& progress)
{
    const std::string appDir = GetAppDir();
    const std::string htmlDir = ReportDir();
    ForceDirectory(htmlDir);
    const auto table = AnalyseTable(ReadLines(JoinPath(appDir, "tablehtml.ini")));
    const auto pageTemplate = ReadLines(JoinPath(appDir, "newpage.html"));
    TCrawlerList crawlers = TCrawlerList::Load();

    TReportSummary summary;
    const int count = records.Count();
    if (count == 0)
        return summary;

    // The overview counts the same records on the second processor while the pages are written.
    TOverviewPass overview(records, std::move(crawlers));

    // Group the records by day, newest index first, so that a day's page holds all its
    // records even when the day occurs in separate runs of an unsorted list.
    std::vector<int> dayOrder;
    std::unordered_map<int, std::vector<int>> days;
    for (int i = count - 1; i >= 0; --i) {
        auto [it, added] = days.try_emplace(DayKey(records.Get(i)));
        if (added)
            dayOrder.push_back(it->first);
        it->second.push_back(i);
    }

    const std::vector<int> views = AllViewCounts(records);
    const TNavigation navigation(records);
    std::vector<std::string> navLines;
    size_t marker = 0;
    while (marker < pageTemplate.size() && pageTemplate[marker] != kMarkerLine)
        ++marker;

    std::uint64_t done = 0;
    for (const int day : dayOrder) {
        const auto& indexes = days[day];
        const std::string timeText = records.Get(indexes.front()).AccessTimeText();
        navigation.Build(timeText, navLines);

        TAtomicFile page(JoinPath(htmlDir, DateTextDate(timeText) + ".html"));
        for (size_t k = 0; k < marker; ++k)
            page.WriteLine(pageTemplate[k]);
        for (const auto& line : navLines)
            page.WriteLine(line);
        page.WriteLine("<hr>");
        for (const int i : indexes)
            WriteTable(page, table, records.Get(i), views[static_cast<size_t>(i)]);
        page.WriteLine("<hr>");
        for (const auto& line : navLines)
            page.WriteLine(line);
        for (size_t k = marker; k < pageTemplate.size(); ++k)
            page.WriteLine(pageTemplate[k]);
        page.Commit();
        ++summary.pagesWritten;

        done += indexes.size();
        if (progress)
            progress(done, static_cast<std::uint64_t>(count));
    }

    summary.overviewPage = WriteOverviewPage(overview.Finish(), pageTemplate, marker, htmlDir);
    summary.newestPage = JoinPath(htmlDir, DateTextDate(records.Get(count - 1).AccessTimeText()) + ".html");
    if (openAfter)
        shell.ExecuteFile(summary.newestPage);
    return summary;
}

} // namespace lumo
