/*
 * Reads the crawler pattern file from the application folder and matches browser texts against it
 * by case-folded substring search. The constructor keeps each pattern twice at the same index:
 * once as written for reporting, once ASCII-lowercased for matching. Match searches the folded
 * copy and returns the written one.
 */
#include "report/CrawlerList.h"

#include "records/AppFolder.h"
#include "records/Errors.h"
#include "records/FileUtil.h"
#include "records/SjisString.h"

#include <cerrno>
#include <sys/stat.h>

namespace lumo {

TCrawlerList::TCrawlerList(const std::vector<std::string>& lines)
{
    for (const auto& line : lines) {
        std::string pattern = JStrTrim(line);
        if (pattern.empty() || pattern[0] == '#')
            continue;
        m_folded.push_back(JLowerAscii(pattern));
        m_patterns.push_back(std::move(pattern));
    }
}

TCrawlerList TCrawlerList::Load()
{
    const std::string path = JoinPath(GetAppDir(), kCrawlerListName);
    struct stat st
    {
    };
    // Only a file that does not exist counts as missing. On any other stat failure st stays
    // zeroed, so the size check is skipped and ReadLines is left to deal with the file.
    if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) {
        TCrawlerList none;
        none.m_missing = true;
        return none;
    }
    if (S_ISREG(st.st_mode) && static_cast<unsigned long long>(st.st_size) > kMaxBytes)
        RaiseFileOpen(path, EFBIG);
    return TCrawlerList(ReadLines(path));
}

std::string_view TCrawlerList::Match(std::string_view browser) const
{
    if (m_patterns.empty() || browser.empty())
        return {};
    const std::string folded = JLowerAscii(browser);
    for (size_t i = 0; i < m_folded.size(); ++i) {
        if (folded.find(m_folded[i]) != std::string::npos)
            return m_patterns[i];
    }
    return {};
}

} // namespace lumo
