/*
 * Checks the date navigation that BuildNavigation writes for a report page: year links, then a
 * "<br>" line, month links, another "<br>" line, and 31 day entries. Records come from AddRecord
 * at times given by JstSeconds. Link, DayRow and Block build the expected lines, so each test
 * states only which years, months and days are linked. The tests cover a month boundary, a year
 * boundary, a single day, the date-text splitters and FillDayNumbers.
 */
#include "report/Navigation.h"
#include "ReportTestSupport.h"

#include <gtest/gtest.h>

using namespace lumo;
using lumo::test::AddRecord;
using lumo::test::JstSeconds;

namespace {

// Every expected entry, linked or not, ends in one space, as the compared lines do.
std::string Link(const std::string& target, const std::string& label)
{
    return "<a href=\"" + target + "\">" + label + "</a> ";
}

/** The 31 day lines with the given days linked to pages of year-month. */
std::vector<std::string> DayRow(const std::string& yearMonth, std::initializer_list<int> linked)
{
    std::vector<std::string> row;
    for (int d = 1; d <= 31; ++d) {
        const std::string n = std::to_string(d);
        // Day d links to year-month-d.html; for example "2005-2" and 1 give "2005-2-1.html". Days
        // without records stay plain numbers.
        row.push_back(std::find(linked.begin(), linked.end(), d) != linked.end()
                          ? Link(yearMonth + "-" + n + ".html", n)
                          : n + " ");
    }
    return row;
}

// Years, months and days are joined in that order, with a "<br>" line after the years and after
// the months; the vectors are compared whole, so an extra or missing separator fails.
std::vector<std::string> Block(std::vector<std::string> years, std::vector<std::string> months,
                               const std::vector<std::string>& days)
{
    std::vector<std::string> lines = std::move(years);
    lines.push_back("<br>");
    lines.insert(lines.end(), months.begin(), months.end());
    lines.push_back("<br>");
    lines.insert(lines.end(), days.begin(), days.end());
    return lines;
}

// Only a complete "year-month-day hour:min:sec" text gives pieces; a shorter text gives an empty
// string even for a piece it holds, as "2005-1" gives no year.
TEST(DateText, Pieces)
{
    EXPECT_EQ(DateTextYear("2005-1-5 9:3:7"), "2005");
    EXPECT_EQ(DateTextMonth("2005-1-5 9:3:7"), "1");
    EXPECT_EQ(DateTextDay("2005-1-5 9:3:7"), "5");
    EXPECT_EQ(DateTextYear("2005-1"), "");
    EXPECT_EQ(DateTextDay("2005-1-5"), "");
}

// The year link and each month link point to the first day with records in that year or month,
// such as 2005-1-30 for January; only the shown date's month gets linked days.
TEST(Navigation, MonthBoundary)
{
    TLogs logs;
    AddRecord(logs, JstSeconds(2005, 1, 30));
    AddRecord(logs, JstSeconds(2005, 1, 31));
    AddRecord(logs, JstSeconds(2005, 2, 1));
    const std::vector<std::string> years = {Link("2005-1-30.html", "2005年")};
    const std::vector<std::string> months = {Link("2005-1-30.html", "1月"), Link("2005-2-1.html", "2月")};

    std::vector<std::string> lines;
    // The same vector is passed twice and the second result is compared whole, so BuildNavigation
    // must replace what the vector holds, not append to it.
    BuildNavigation(logs, "2005-2-1 12:0:0", lines);
    EXPECT_EQ(lines, Block(years, months, DayRow("2005-2", {1})));

    BuildNavigation(logs, "2005-1-31 12:0:0", lines);
    EXPECT_EQ(lines, Block(years, months, DayRow("2005-1", {30, 31})));
}

// January 2006 has a record yet gets no month link, so the month line covers only the shown date's
// year.
TEST(Navigation, YearBoundary)
{
    TLogs logs;
    AddRecord(logs, JstSeconds(2005, 12, 31));
    AddRecord(logs, JstSeconds(2006, 1, 1));
    std::vector<std::string> lines;
    BuildNavigation(logs, "2005-12-31 12:0:0", lines);
    EXPECT_EQ(lines,
              Block({Link("2005-12-31.html", "2005年"), Link("2006-1-1.html", "2006年")},
                    {Link("2005-12-31.html", "12月")}, DayRow("2005-12", {31})));
}

// The first and last second of the day both land on day 13.
TEST(Navigation, OneDay)
{
    TLogs logs;
    AddRecord(logs, JstSeconds(2026, 12, 13, 0, 0, 0));
    AddRecord(logs, JstSeconds(2026, 12, 13, 23, 59, 59));
    std::vector<std::string> lines;
    BuildNavigation(logs, "2026-12-13 23:59:59", lines);
    EXPECT_EQ(lines,
              Block({Link("2026-12-13.html", "2026年")}, {Link("2026-12-13.html", "12月")}, DayRow("2026-12", {13})));
}

// Whatever the vector held is replaced by the 31 numbers "1" to "31".
TEST(Navigation, FillDayNumbers)
{
    std::vector<std::string> days = {"x"};
    FillDayNumbers(days);
    ASSERT_EQ(days.size(), 31u);
    EXPECT_EQ(days.front(), "1");
    EXPECT_EQ(days.back(), "31");
}

} // namespace
