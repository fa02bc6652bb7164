/*
 * Finds the newest ZIP archive below a folder for the menu item and builds the captions it shows.
 * Search resets the state, then lets a TFindFile walk collect each *.zip path and its last-write
 * time into two lists kept index for index. A linear scan then picks the latest entry.
 */
#include "archive/TNewestArchive.h"

#include "archive/LogArchive.h"
#include "records/IniFile.h"

namespace lumo {

namespace {

bool Later(const std::timespec& a, const std::timespec& b)
{
    // Seconds first, then nanoseconds; strictly later, so two equal times give false.
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

} // namespace

std::string NoArchiveCaption()
{
    return "なし";
}

std::string ArchiveCaption(TDateTime time)
{
    // No zero padding: 3 July 2005 at 09:05 gives "2005.7.3 9:5".
    const TCustomDate date(time);
    return std::to_string(date.Year()) + "." + std::to_string(date.Month()) + "." + std::to_string(date.Day()) + " "
        + std::to_string(date.Hour()) + ":" + std::to_string(date.Minute());
}

TNewestArchive::TNewestArchive()
    : m_caption("xxxx.xx.xx xx:xx")
{
}

void TNewestArchive::FindNewestArchive(const TIniFile& ini)
{
    Search(ini.ReadString("LOG", "OPENDIR", LogsDir()));
}

void TNewestArchive::Search(const std::string& folder)
{
    // The caption and flag are reset before the walk, so a search that finds nothing leaves the
    // item disabled.
    m_caption = NoArchiveCaption();
    m_enabled = false;
    m_archiveList.clear();
    m_folder = folder;

    std::vector<std::timespec> times;
    TFindFile finder;
    finder.SetFolderName(folder);
    finder.FileMask().assign({"*.zip"});
    finder.SetOnIdle(m_onIdle);
    // Each find appends to both lists together, so index i names the same file in m_archiveList
    // and times.
    finder.SetOnFind([&](const std::string& fileName, const std::string& path, const TSearchRec& search, bool&) {
        m_archiveList.push_back(path + fileName);
        times.push_back(search.lastWrite);
    });
    finder.Execute();
    if (m_archiveList.empty())
        return;

    size_t best = 0;
    // Starts from the first entry; the strict Later keeps the earliest found among equal times.
    for (size_t i = 1; i < times.size(); ++i) {
        if (Later(times[i], times[best]))
            best = i;
    }
    m_caption = ArchiveCaption(LocalFromFileTime(times[best]));
    m_enabled = true;
    m_newestArchive = m_archiveList[best];
}

} // namespace lumo
