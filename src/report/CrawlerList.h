#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumo {

/** The name of the crawler list in the application folder. */
inline constexpr const char* kCrawlerListName = "crawlers.txt";

/**
 * The patterns that tell a crawler's view by its browser text. The list is a Shift-JIS
 * text file of one pattern a line; blank lines and lines beginning with "#" are skipped,
 * blanks around a pattern are dropped. A browser text is a crawler's when it contains a
 * pattern, ASCII letters of either in any case.
 */
class TCrawlerList
{
public:
    TCrawlerList() = default;
    explicit TCrawlerList(const std::vector<std::string>& lines);

    /**
     * The list in <appdir>/crawlers.txt, read afresh. A missing file gives an empty list
     * (Missing() tells). Raises the file-open error when the file cannot be read or is
     * larger than kMaxBytes.
     */
    static TCrawlerList Load();
    static constexpr size_t kMaxBytes = 1 << 20;

    /** The first pattern, in file order, that browser contains; "" when none does. */
    std::string_view Match(std::string_view browser) const;
    bool Matches(std::string_view browser) const { return !Match(browser).empty(); }

    size_t Count() const { return m_patterns.size(); }
    /** The patterns as written, in file order. */
    const std::vector<std::string>& Patterns() const { return m_patterns; }
    bool Missing() const { return m_missing; }

private:
    std::vector<std::string> m_patterns; // as written
    std::vector<std::string> m_folded; // lower-cased
    bool m_missing = false;
};

} // namespace lumo
