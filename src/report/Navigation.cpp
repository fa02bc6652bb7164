/*
 * Builds the year, month and day link rows shown on report pages. The constructor flattens the
 * record dates into one entry list, writing a year, month or day entry only when it differs from
 * the record before. BuildBlock walks that list for one year and month. Build caches each block
 * under that pair, since the day of the page does not change it.
 */
#include "report/Navigation.h"

#include "records/SjisString.h"

namespace lumo {

namespace {

const char* const kYearMark = "年";
const char* const kMonthMark = "月";

// Splits on "-" and returns the index'th piece only when exactly three pieces come out. For
// example, "2005-1-5 9:3:7" gives "2005", "1" and "5 9:3:7".
std::string DatePiece(std::string_view text, size_t index)
{
    std::vector<std::string> pieces;
    if (SplitToList(pieces, text, "-") != 3)
        return {};
    return pieces[index];
}

std::string Link(const std::string& target, std::string_view label)
{
    return "<a href=\"" + target + "\">" + std::string(label) + "</a>";
}

std::string PageName(std::string_view year, std::string_view month, std::string_view day)
{
    return std::string(year) + "-" + std::string(month) + "-" + std::string(day) + ".html";
}

bool Contains(const std::string& entry, const char* mark)
{
    return entry.find(mark) != std::string::npos;
}

// The entry without its trailing mark ("2005年" -> "2005").
std::string Number(const std::string& entry, const char* mark)
{
    const auto at = entry.find(mark);
    return at == std::string::npos ? entry : entry.substr(0, at);
}

} // namespace

std::string DateTextYear(std::string_view text)
{
    return DatePiece(text, 0);
}

std::string DateTextMonth(std::string_view text)
{
    return DatePiece(text, 1);
}

// The third piece still carries the time ("5 9:3:7"), so it is split again on the space. The day
// is kept only when a time part follows it; otherwise the result is "".
std::string DateTextDay(std::string_view text)
{
    std::vector<std::string> pieces;
    SplitToList(pieces, DatePiece(text, 2), " ");
    return pieces.size() > 1 ? pieces[0] : std::string();
}

void FillDayNumbers(std::vector<std::string>& list)
{
    list.clear();
    for (int day = 1; day <= 31; ++day)
        list.push_back(std::to_string(day));
}

TNavigation::TNavigation(const TRecordView& records)
{
    // One year, month and day entry for the first record, then only what changed
    // against the record before.
    std::chrono::year_month_day previous {};
    for (int i = 0; i < records.Count(); ++i) {
        const auto date = records.Get(i).AccessDate();
        // A new year forces new month and day entries, and a new month forces a new day entry. So
        // every year entry is directly followed by a month and a day, and every month entry by a
        // day. The year row below relies on this when it reads k + 1 and k + 2.
        const bool newYear = i == 0 || date.year() != previous.year();
        const bool newMonth = newYear || date.month() != previous.month();
        const bool newDay = newMonth || date.day() != previous.day();
        if (newYear)
            m_entries.push_back(std::to_string(static_cast<int>(date.year())) + kYearMark);
        if (newMonth)
            m_entries.push_back(std::to_string(static_cast<unsigned>(date.month())) + kMonthMark);
        if (newDay)
            m_entries.push_back(std::to_string(static_cast<unsigned>(date.day())));
        previous = date;
    }
}

void TNavigation::Build(std::string_view timeText, std::vector<std::string>& lines) const
{
    auto key = std::make_pair(DateTextYear(timeText), DateTextMonth(timeText));
    auto it = m_blocks.find(key);
    if (it == m_blocks.end()) {
        std::vector<std::string> block;
        BuildBlock(key.first, key.second, block);
        it = m_blocks.emplace(std::move(key), std::move(block)).first;
    }
    lines = it->second;
}

void TNavigation::BuildBlock(const std::string& year, const std::string& month, std::vector<std::string>& lines) const
{
    lines.clear();
    const std::string yearEntry = year + kYearMark;
    const std::string monthEntry = month + kMonthMark;
    const size_t n = m_entries.size();

    // Year row: each year links to the first day the report holds in it.
    for (size_t k = 0; k + 2 < n; ++k) {
        // Each year link goes to the page named by the month and day entries right after it. For
        // example, "2005年", "1月", "5" links to 2005-1-5.html.
        if (Contains(m_entries[k], kYearMark)) {
            const std::string y = Number(m_entries[k], kYearMark);
            lines.push_back(Link(PageName(y, Number(m_entries[k + 1], kMonthMark), m_entries[k + 2]), m_entries[k])
                            + " ");
        }
    }

    // This finds the first entry of the page's year. When there is none, yearAt ends at n, so the
    // month row stays empty and the day row holds only the 31 plain numbers.
    size_t yearAt = 0;
    while (yearAt < n && m_entries[yearAt] != yearEntry)
        ++yearAt;

    // Month row: the months of the page's year.
    lines.push_back("<br>");
    // The loop stops at the next year entry, so only months listed under this occurrence of the
    // year appear. Each month links to its first day, which is the entry after it.
    for (size_t k = yearAt + 1; k < n && !Contains(m_entries[k], kYearMark); ++k) {
        if (Contains(m_entries[k], kMonthMark) && k + 1 < n) {
            lines.push_back(Link(PageName(year, Number(m_entries[k], kMonthMark), m_entries[k + 1]), m_entries[k])
                            + " ");
        }
    }

    // Day row: 31 numbers, the days of the page's month that have a page as links.
    size_t monthAt = yearAt;
    // The search starts at the year's position, so an entry of the same month under an earlier
    // year is not taken.
    while (monthAt < n && m_entries[monthAt] != monthEntry)
        ++monthAt;
    std::vector<std::string> days;
    FillDayNumbers(days);
    for (size_t k = monthAt + 1; k < n && !Contains(m_entries[k], kMonthMark) && !Contains(m_entries[k], kYearMark);
         ++k) {
        const int day = std::stoi(m_entries[k]);
        if (day >= 1 && day <= 31)
            days[static_cast<size_t>(day - 1)] = Link(PageName(year, month, m_entries[k]), m_entries[k]);
    }
    lines.push_back("<br>");
    for (const auto& day : days)
        lines.push_back(day + " ");
}

void BuildNavigation(const TRecordView& records, std::string_view timeText, std::vector<std::string>& lines)
{
    TNavigation(records).Build(timeText, lines);
}

} // namespace lumo
