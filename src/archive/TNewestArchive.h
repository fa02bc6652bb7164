#pragma once

#include "archive/TFindFile.h"
#include "records/TCustomDate.h"

#include <functional>
#include <string>
#include <vector>

namespace lumo {

class TIniFile;

/**
 * The search behind the "newest archive" menu item: finds the ZIP files (*.zip, any
 * letter case) below the folder the user last opened a log from and picks the one written
 * last. Keeps what the menu item shows between searches.
 */
class TNewestArchive
{
public:
    /** Caption "xxxx.xx.xx xx:xx", disabled, no archive. */
    TNewestArchive();

    /**
     * The search run each time the submenu opens: reads the archive folder from section
     * "LOG", key "OPENDIR" of ini (default <appdir>/Logs) and runs Search on it.
     */
    void FindNewestArchive(const TIniFile& ini);

    /**
     * Searches folder and its subfolders. When it finds archives the caption becomes the
     * last-write time of the newest ("2005.7.3 9:5"; of equal times the one found first
     * wins), the item is enabled and NewestArchive names it. When it finds none (a missing
     * folder or an empty name included) the caption is "なし", the item disabled and
     * NewestArchive keeps its previous value.
     */
    void Search(const std::string& folder);

    /** Shift-JIS caption of the menu item. */
    const std::string& Caption() const { return m_caption; }
    bool Enabled() const { return m_enabled; }
    /** Full paths of the archives the last search found, in the order found. */
    const std::vector<std::string>& ArchiveList() const { return m_archiveList; }
    /** Full path of the newest archive of the last search that found one. */
    const std::string& NewestArchive() const { return m_newestArchive; }
    /** The folder the last search walked. */
    const std::string& Folder() const { return m_folder; }

    /** Run before every entry of the walk (see TFindFile::SetOnIdle). */
    void SetOnIdle(std::function<void()> hook) { m_onIdle = std::move(hook); }

private:
    std::string m_caption;
    bool m_enabled = false;
    std::vector<std::string> m_archiveList;
    std::string m_newestArchive;
    std::string m_folder;
    std::function<void()> m_onIdle;
};

/** The caption for an archive written at time: year.month.day hour:minute, no leading zeros. */
std::string ArchiveCaption(TDateTime time);

/** "なし": the caption when no archive was found. */
std::string NoArchiveCaption();

} // namespace lumo
