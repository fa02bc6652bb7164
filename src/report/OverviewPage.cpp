// The overview page: the figures of a report as HTML, with the chart as inline SVG.

#include "records/FileUtil.h"
#include "report/HtmlText.h"
#include "report/Overview.h"

#include <algorithm>

namespace lumo {

namespace {

using namespace std::chrono;

// Wraps AppendNumber so that a number can be joined into a longer string with + in one expression,
// as every line below does.
std::string Number(long long value)
{
    std::string out;
    AppendNumber(out, value);
    return out;
}

// Joins the year, month and day numbers with hyphens. The same text names a day's page file
// (DayPageName) and the chart's links, and is shown as link text, so a shown date and its file
// always agree.
std::string DayText(sys_days day)
{
    const year_month_day ymd(day);
    return Number(static_cast<int>(ymd.year())) + "-" + Number(static_cast<unsigned>(ymd.month())) + "-"
        + Number(static_cast<unsigned>(ymd.day()));
}

std::string MonthText(year_month month)
{
    return Number(static_cast<int>(month.year())) + "年" + Number(static_cast<unsigned>(month.month())) + "月";
}

/** The smallest of 1, 2, 5, 10, 20, 50, ... that is at least value. */
long long NiceStep(double value)
{
    // Tries 1, 2 and 5 times each power of ten in rising order. For example, value 12.5 fails 1,
    // 2, 5 and 10 and returns 20. Any value of 1 or less, zero and negatives included, returns 1.
    long long step = 1;
    for (;;) {
        for (const long long factor : {1, 2, 5}) {
            if (static_cast<double>(step * factor) >= value)
                return step * factor;
        }
        step *= 10;
    }
}

/**
 * Views and visitors per day as bars over every day of the period, days without records
 * left empty. The bars of a day with a page link to it. The width of a day shrinks with
 * the period, so that a week and a year both fit a page's width.
 */
void AppendChart(std::vector<std::string>& out, const std::vector<TDayFigures>& days)
{
    // Needs at least one day (OverviewLines returns before calling when there are none) and takes
    // the first and last entries as the earliest and latest days; count covers every calendar day
    // between them.
    const sys_days first = days.front().day, last = days.back().day;
    const long long count = (last - first).count() + 1;
    // Shares about 840 units among the days within 2 to 40 each. A week gives 840/7 = 120, clamped
    // to 40; 30 days give 28; 365 give 2. Beyond 420 days the minimum of 2 makes the chart wider
    // than 840.
    const long long step = std::clamp<long long>(840 / count, 2, 40);
    // left makes room for the axis numbers, top for the legend and bottom for the date labels;
    // plot is the height of a full bar.
    const long long left = 56, top = 28, plot = 200, bottom = 40;
    // For a week: 56 + 7*40 + 16 = 352 wide and 28 + 200 + 40 = 268 high.
    const long long width = left + count * step + 16, height = top + plot + bottom;

    // Starting at 1 keeps scale above zero, so y never divides by zero, even when every day has
    // zero views.
    long long most = 1;
    for (const auto& day : days)
        most = std::max(most, day.views);
    const long long tick = NiceStep(static_cast<double>(most) / 4.0);
    // Rounds most up to a whole number of ticks. With most 130, tick is NiceStep(32.5) = 50 and
    // scale is (130+49)/50*50 = 150, giving grid lines at 0, 50, 100 and 150.
    const long long scale = (most + tick - 1) / tick * tick;
    // Maps a count to a vertical position, with 0 at the base (228) and scale at the top (28). For
    // example, 75 of 150 gives 228 - 75*200/150 = 128. Integer division rounds heights down.
    const auto y = [&](long long value) { return top + plot - value * plot / scale; };

    std::string line = "<svg class=\"chart\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Number(width)
        + "\" height=\"" + Number(height) + "\" viewBox=\"0 0 " + Number(width) + " " + Number(height)
        + "\" role=\"img\" aria-label=\"日別の閲覧数と訪問者数\" style=\"max-width:100%;height:auto\""
          " font-family=\"sans-serif\" font-size=\"11\">";
    out.push_back(line);
    out.push_back("<rect x=\"" + Number(left) + "\" y=\"6\" width=\"10\" height=\"10\" fill=\"#9ec5e8\"/><text x=\""
                  + Number(left + 14) + "\" y=\"15\">閲覧数</text><rect x=\"" + Number(left + 70)
                  + "\" y=\"6\" width=\"10\" height=\"10\" fill=\"#1f5fa8\"/><text x=\"" + Number(left + 84)
                  + "\" y=\"15\">訪問者数</text>");
    // scale is a multiple of tick, so the last grid line lies exactly at the top of the plot.
    for (long long value = 0; value <= scale; value += tick) {
        out.push_back("<line x1=\"" + Number(left) + "\" x2=\"" + Number(left + count * step) + "\" y1=\""
                      + Number(y(value)) + "\" y2=\"" + Number(y(value)) + "\" stroke=\"#dde3ea\"/><text x=\""
                      + Number(left - 4) + "\" y=\"" + Number(y(value) + 4) + "\" text-anchor=\"end\">" + Number(value)
                      + "</text>");
    }

    // Labels under the axis: every day when there is room, else the first of each month
    // (with its year in January and at the start), else the first day of each year.
    const bool everyDay = step >= 28, everyMonth = step * 28 >= 44;
    // everyDay holds only for periods of up to 30 days: 840/30 = 28, while 31 days give 27.
    for (long long i = 0; i < count; ++i) {
        // Walks calendar days rather than the entries of days, so days without records still get
        // their labels.
        const sys_days day = first + std::chrono::days(i);
        const year_month_day ymd(day);
        std::string label;
        if (everyDay)
            label = Number(static_cast<unsigned>(ymd.month())) + "/" + Number(static_cast<unsigned>(ymd.day()));
        else if (everyMonth && (ymd.day() == std::chrono::day(1) || i == 0))
            label = i == 0 || ymd.month() == January ? MonthText(ymd.year() / ymd.month())
                                                     : Number(static_cast<unsigned>(ymd.month())) + "月";
        else if (!everyMonth && ((ymd.month() == January && ymd.day() == std::chrono::day(1)) || i == 0))
            label = Number(static_cast<int>(ymd.year()));
        if (label.empty())
            continue;
        // The label starts at the left edge of the day's column, where its tick is drawn.
        const long long x = left + i * step;
        out.push_back("<line x1=\"" + Number(x) + "\" x2=\"" + Number(x) + "\" y1=\"" + Number(top + plot) + "\" y2=\""
                      + Number(top + plot + 4) + "\" stroke=\"#888\"/><text x=\"" + Number(x) + "\" y=\""
                      + Number(top + plot + 16) + "\">" + label + "</text>");
    }

    // Leaves a 2-unit gap between neighbouring bars when columns are wide enough. A step of 40
    // gives bars 38 wide, while a step of 4 gives bars that touch.
    const long long bar = step >= 6 ? step - 2 : step;
    for (const auto& day : days) {
        // Placed by the day's distance from first, not by its position in days, so days without
        // records leave empty columns.
        const long long x = left + (day.day - first).count() * step;
        const std::string name = DayText(day.day);
        // The link target is the same name + ".html" that DayPageName produces. The title element
        // gives the whole link a tooltip with both counts.
        std::string bars = "<a href=\"" + name + ".html\"><title>" + name + " 閲覧数 " + Number(day.views)
            + " 訪問者数 " + Number(day.visitors) + "</title>";
        // A see-through column makes the whole day clickable, however short its bars.
        bars += "<rect x=\"" + Number(x) + "\" y=\"" + Number(top) + "\" width=\"" + Number(step) + "\" height=\""
            + Number(plot) + "\" fill=\"#000\" fill-opacity=\"0\"/>";
        bars += "<rect class=\"views\" x=\"" + Number(x) + "\" y=\"" + Number(y(day.views)) + "\" width=\""
            + Number(bar) + "\" height=\"" + Number(top + plot - y(day.views)) + "\" fill=\"#9ec5e8\"/>";
        // Drawn after the views bar at the same x, so it paints over the views bar where the two
        // overlap.
        bars += "<rect class=\"visitors\" x=\"" + Number(x) + "\" y=\"" + Number(y(day.visitors)) + "\" width=\""
            + Number(bar) + "\" height=\"" + Number(top + plot - y(day.visitors)) + "\" fill=\"#1f5fa8\"/></a>";
        out.push_back(bars);
    }
    // The axis line comes last so that it lies over the feet of the bars.
    out.push_back("<line x1=\"" + Number(left) + "\" x2=\"" + Number(left + count * step) + "\" y1=\""
                  + Number(top + plot) + "\" y2=\"" + Number(top + plot) + "\" stroke=\"#888\"/>");
    out.push_back("</svg>");
}

void AppendHeading(std::vector<std::string>& out, const char* caption)
{
    // caption goes into the markup unescaped, so callers pass fixed text.
    out.push_back(std::string("<h2>") + caption + "</h2>");
}

/** Opens a table, with cells the captions of its columns. */
void AppendTableHead(std::vector<std::string>& out, const std::string& cells)
{
    out.push_back("<table class=\"overview\">");
    out.push_back("<tr class=\"head\">" + cells + "</tr>");
}

/** A ranking as a table; values that are addresses become links when linked is set. */
void AppendRanking(std::vector<std::string>& out, const char* caption, const char* column, const TRanking& ranking,
                   bool linked, bool withVisitors)
{
    // The heading is written in both cases; an empty ranking gets a "なし" paragraph instead of a
    // table.
    AppendHeading(out, caption);
    if (ranking.top.empty()) {
        out.push_back("<p>なし</p>");
        return;
    }
    AppendTableHead(out,
                    std::string("<td>") + column + "</td><td class=\"n\">閲覧数</td>"
                        + (withVisitors ? "<td class=\"n\">訪問者数</td>" : ""));
    for (const auto& value : ranking.top) {
        std::string row = "<tr><td>";
        if (linked)
            AppendLinkOrText(row, value.name, value.name);
        else
            AppendEscaped(row, value.name);
        row += "</td><td class=\"n\">" + Number(value.views) + "</td>";
        if (withVisitors)
            row += "<td class=\"n\">" + Number(value.visitors) + "</td>";
        out.push_back(row + "</tr>");
    }
    out.push_back("</table>");
    // Notes that the table is cut short. For example, 57 distinct values with 20 shown give "全 57
    // 種のうち上位 20".
    if (ranking.distinct > static_cast<long long>(ranking.top.size()))
        out.push_back("<p class=\"note\">全 " + Number(ranking.distinct) + " 種のうち上位 "
                      + Number(static_cast<long long>(ranking.top.size())) + "</p>");
}

} // namespace

std::string DayPageName(sys_days day)
{
    return DayText(day) + ".html";
}

// Each returned string becomes one line of the page. The opening div is closed on both paths: by
// the same string as the message when there are no days, otherwise by the last line.
std::vector<std::string> OverviewLines(const TOverviewFigures& f)
{
    std::vector<std::string> out;
    out.push_back("<div class=\"overview\">");
    AppendHeading(out, "アクセス概要");
    if (f.days.empty()) {
        out.push_back("<p>記録がありません。</p></div>");
        return out;
    }
    // Counts both end days. For example, first and last six days apart give 7 days.
    const long long span = (f.days.back().day - f.days.front().day).count() + 1;
    out.push_back("<table class=\"overview\">");
    out.push_back("<tr><td>期間</td><td><a href=\"" + DayPageName(f.days.front().day) + "\">"
                  + DayText(f.days.front().day) + "</a> ～ <a href=\"" + DayPageName(f.days.back().day) + "\">"
                  + DayText(f.days.back().day) + "</a> (" + Number(span) + " 日)</td></tr>");
    out.push_back("<tr><td>閲覧数</td><td class=\"n\">" + Number(f.views) + "</td></tr>");
    out.push_back("<tr><td>訪問者数 (ユーザID)</td><td class=\"n\">" + Number(f.visitors) + "</td></tr>");
    out.push_back("<tr><td>IPアドレス</td><td class=\"n\">" + Number(f.addresses) + "</td></tr>");
    out.push_back("<tr><td>クローラーの閲覧数</td><td class=\"n\">" + Number(f.crawlerViews) + "</td></tr>");
    out.push_back("</table>");
    out.push_back("<p class=\"note\">閲覧数・訪問者数などはクローラーを除いた数です。</p>");

    AppendHeading(out, "日別の閲覧数と訪問者数");
    AppendChart(out, f.days);

    AppendHeading(out, "日別");
    AppendTableHead(out,
                    "<td>日付</td><td class=\"n\">閲覧数</td><td class=\"n\">訪問者数</td>"
                    "<td class=\"n\">クローラー</td>");
    // Lists the days in reverse of f.days; the months below are reversed the same way.
    for (auto day = f.days.rbegin(); day != f.days.rend(); ++day)
        out.push_back("<tr><td><a href=\"" + DayPageName(day->day) + "\">" + DayText(day->day)
                      + "</a></td><td class=\"n\">" + Number(day->views) + "</td><td class=\"n\">"
                      + Number(day->visitors) + "</td><td class=\"n\">" + Number(day->crawlerViews) + "</td></tr>");
    out.push_back("</table>");

    AppendHeading(out, "月別");
    AppendTableHead(out,
                    "<td>月</td><td class=\"n\">閲覧数</td><td class=\"n\">訪問者数</td>"
                    "<td class=\"n\">日数</td>");
    for (auto month = f.months.rbegin(); month != f.months.rend(); ++month)
        out.push_back("<tr><td>" + MonthText(month->month) + "</td><td class=\"n\">" + Number(month->views)
                      + "</td><td class=\"n\">" + Number(month->visitors) + "</td><td class=\"n\">"
                      + Number(month->days) + "</td></tr>");
    out.push_back("</table>");

    AppendRanking(out, "よく見られたページ", "ページ", f.pages, true, true);
    AppendRanking(out, "参照元 (このサイトのページを除く)", "参照元", f.referrers, true, false);
    out.push_back("<p class=\"note\">参照元なし：" + Number(f.withoutReferrer) + "</p>");
    AppendRanking(out, "ホストのドメイン", "ドメイン", f.hostDomains, false, false);
    out.push_back("<p class=\"note\">ホスト名なし：" + Number(f.withoutHostName) + "</p>");
    AppendRanking(out, "ブラウザ", "種類", f.browsers, false, false);
    AppendRanking(out, "OS", "種類", f.systems, false, false);
    AppendRanking(out, "画面サイズ", "幅x高さ", f.screens, false, false);

    AppendHeading(out, "クローラー");
    out.push_back("<p>クローラーの閲覧数：" + Number(f.crawlerViews) + "</p>");
    // Without the crawler list, crawlers are not told apart, and the note says so after their
    // count.
    if (f.crawlerListMissing)
        out.push_back(std::string("<p class=\"note\">クローラーの一覧 ") + kCrawlerListName
                      + " がないため、クローラーを区別していません。</p>");
    // Unlike the rankings, no heading or "なし" is added here when the list is empty: only the count
    // paragraph above shows.
    if (!f.crawlers.top.empty()) {
        AppendTableHead(out, "<td>パターン</td><td>ブラウザ</td><td class=\"n\">閲覧数</td>");
        for (const auto& crawler : f.crawlers.top) {
            std::string row = "<tr><td>";
            AppendEscaped(row, crawler.pattern);
            row += "</td><td>";
            AppendEscaped(row, crawler.name);
            out.push_back(row + "</td><td class=\"n\">" + Number(crawler.views) + "</td></tr>");
        }
        out.push_back("</table>");
    }
    out.push_back("</div>");
    return out;
}

std::string WriteOverviewPage(const TOverviewFigures& figures, const std::vector<std::string>& pageTemplate,
                              size_t marker, const std::string& htmlDir)
{
    // Like a day page: built whole, renamed into place without a sync, left alone when unchanged.
    std::string page;
    for (size_t k = 0; k < marker && k < pageTemplate.size(); ++k)
        AppendLine(page, pageTemplate[k]);
    for (const auto& line : OverviewLines(figures))
        AppendLine(page, line);
    for (size_t k = marker; k < pageTemplate.size(); ++k)
        AppendLine(page, pageTemplate[k]);
    const std::string path = JoinPath(htmlDir, kOverviewPageName);
    WriteFileIfChanged(path, page);
    // The path is returned whether or not the file was rewritten.
    return path;
}

} // namespace lumo
