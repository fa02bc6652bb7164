/*
 * Tests TNewestArchive, which searches a folder tree for zip archives and reports the one with the
 * latest write time as a caption, an enabled flag, a path and the list it found. Search takes a
 * folder directly, while FindNewestArchive reads the folder from the ini settings and calls the
 * idle callback while it looks. Before any search, the caption is a placeholder and the item is
 * disabled.
 */
#include "archive/TNewestArchive.h"
#include "records/AppFolder.h"
#include "records/IniFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>

using namespace lumo;
using namespace lumo::test;

namespace {

// Sets each archive's write time, down to nanoseconds, so the order under test comes from these
// times and not from the order in which the files were written.
void WriteArchiveAt(const std::string& path, std::time_t seconds, long nanoseconds = 0)
{
    WriteFile(path, "x");
    SetWriteTime(path, seconds, nanoseconds);
}

TEST(TNewestArchive, CaptionNamesTheArchiveWrittenLast)
{
    TTempDir dir;
    WriteArchiveAt(dir / "Logs/check.zip", LocalSeconds(2005, 7, 1, 23, 59, 59));
    // An upper-case extension still counts, and the name looks like a day other than the file's
    // write time, so the caption must come from the write time.
    WriteArchiveAt(dir / "Logs/2005-07-01.ZIP", LocalSeconds(2005, 7, 3, 9, 5, 30));
    WriteArchiveAt(dir / "Logs/sub/older.zip", LocalSeconds(2004, 12, 31, 10, 0, 0));
    // This is the newest file of all, but it sits in a hidden folder: the list holds three entries
    // and the newest is another file, so the search passes it by.
    WriteArchiveAt(dir / "Logs/.hidden/newer.zip", LocalSeconds(2006, 1, 1, 0, 0, 0));

    TNewestArchive newest;
    EXPECT_EQ(newest.Caption(), "xxxx.xx.xx xx:xx");
    EXPECT_FALSE(newest.Enabled());

    newest.Search(dir / "Logs");
    EXPECT_EQ(newest.Caption(), "2005.7.3 9:5"); // no leading zeros, no seconds
    EXPECT_TRUE(newest.Enabled());
    EXPECT_EQ(newest.NewestArchive(), dir / "Logs/2005-07-01.ZIP");
    EXPECT_EQ(newest.ArchiveList().size(), 3u);
}

TEST(TNewestArchive, TiesGoToTheFirstFound)
{
    TTempDir dir;
    const std::time_t when = LocalSeconds(2010, 10, 10, 10, 10, 10);
    for (const char* name : {"a.zip", "b.zip", "c.zip", "d.zip"})
        WriteArchiveAt(dir / name, when);
    TNewestArchive newest;
    newest.Search(dir.Path());
    ASSERT_EQ(newest.ArchiveList().size(), 4u);
    // With equal times, the newest archive is the first entry of the list.
    EXPECT_EQ(newest.NewestArchive(), newest.ArchiveList().front());
    EXPECT_EQ(newest.Caption(), "2010.10.10 10:10");

    // Times finer than a second still decide.
    WriteArchiveAt(dir / "e.zip", when, 500000000);
    newest.Search(dir.Path());
    EXPECT_EQ(newest.NewestArchive(), dir / "e.zip");
}

TEST(TNewestArchive, NothingFoundKeepsThePathButDisablesTheItem)
{
    TTempDir dir;
    WriteArchiveAt(dir / "a/check.zip", LocalSeconds(2005, 7, 3, 9, 5, 30));
    WriteFile(dir / "b/notes.txt", "x");
    TNewestArchive newest;
    newest.Search(dir / "a");
    ASSERT_TRUE(newest.Enabled());

    for (const std::string& folder : {dir / "b", dir / "missing", std::string()}) {
        newest.Search(folder);
        EXPECT_EQ(newest.Caption(), "なし") << folder;
        EXPECT_FALSE(newest.Enabled()) << folder;
        EXPECT_TRUE(newest.ArchiveList().empty()) << folder;
        // NewestArchive keeps the path from the last search that found something, even though the
        // item is now disabled.
        EXPECT_EQ(newest.NewestArchive(), dir / "a/check.zip") << folder;
    }
}

TEST(TNewestArchive, SearchesTheFolderLastOpened)
{
    TTempDir dir;
    TAppDirOverride app(dir / "app");
    std::filesystem::create_directories(dir / "app");
    WriteArchiveAt(dir / "app/Logs/check.zip", LocalSeconds(2005, 7, 1, 8, 0, 0));
    WriteArchiveAt(dir / "data/log.zip", LocalSeconds(2005, 7, 2, 8, 0, 0));
    TIniFile ini;
    ini.Loaded(kTrayProgramName);

    TNewestArchive newest;
    int idle = 0;
    newest.SetOnIdle([&] { ++idle; });
    newest.FindNewestArchive(ini); // no setting yet: <appdir>/Logs
    EXPECT_EQ(newest.NewestArchive(), dir / "app/Logs/check.zip");
    EXPECT_GT(idle, 0);

    ini.WriteString("LOG", "OPENDIR", dir / "data");
    newest.FindNewestArchive(ini);
    EXPECT_EQ(newest.NewestArchive(), dir / "data/log.zip");

    // An empty setting does not fall back to the Logs folder, which still holds an archive:
    // nothing is found.
    ini.WriteString("LOG", "OPENDIR", "");
    newest.FindNewestArchive(ini);
    EXPECT_FALSE(newest.Enabled());
}

} // namespace
