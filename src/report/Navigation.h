#pragma once

#include "report/RecordView.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace lumo {

/** The year of an access-time text ("2005-1-5 9:3:7" -> "2005"); "" when it has no three "-" pieces. */
std::string DateTextYear(std::string_view text);
/** The month ("1"). */
std::string DateTextMonth(std::string_view text);
/** The day ("5"). */
std::string DateTextDay(std::string_view text);

/** Empties list and adds the texts "1" to "31". */
void FillDayNumbers(std::vector<std::string>& list);

/**
 * The year, month and day links above and below every report page. The entry list is
 * built once from the records (in their order), and the block of each page from it.
 */
class TNavigation
{
public:
    explicit TNavigation(const TRecordView& records);

    /** Empties lines and fills them with the block of the page whose newest record has timeText. */
    void Build(std::string_view timeText, std::vector<std::string>& lines) const;

private:
    void BuildBlock(const std::string& year, const std::string& month, std::vector<std::string>& lines) const;

    std::vector<std::string> m_entries; // "2005年", "1月", "5", ...
    // The block depends only on the page's year and month: each is built once, so that an
    // unsorted log with many entries costs no more than one walk per month.
    mutable std::map<std::pair<std::string, std::string>, std::vector<std::string>> m_blocks;
};

/** The block for one page, built from scratch (one page only; TNavigation serves many). */
void BuildNavigation(const TRecordView& records, std::string_view timeText, std::vector<std::string>& lines);

} // namespace lumo
