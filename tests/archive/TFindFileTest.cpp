#include "archive/TFindFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>

using namespace lumo;
using namespace lumo::test;

namespace {

/** Runs the finder and collects what it reports, relative to root and sorted. */
std::vector<std::string> Found(TFindFile& finder, const std::string& root, int* count = nullptr)
{
    std::vector<std::string> found;
    finder.SetOnFind([&](const std::string& name, const std::string& path, const TSearchRec& search, bool&) {
        EXPECT_EQ(search.name, name);
        EXPECT_EQ(path.back(), '/');
        found.push_back((path + name).substr(root.size() + 1));
    });
    const int n = finder.Execute();
    if (count)
        *count = n;
    std::sort(found.begin(), found.end());
    return found;
}

TEST(MatchesMask, Rules)
{
    struct TCase
    {
        const char* name;
        const char* mask;
        bool matches;
    };
    const TCase cases[] = {
        {"check.zip", "*.zip", true},
        {"2005-07-01.ZIP", "*.zip", true}, // letter case is ignored
        {"archive.tar.zip", "*.zip", true}, // only the last dot splits
        {".zip", "*.zip", false}, // empty base
        {"zip", "*.zip", false}, // no extension
        {"a.zipx", "*.zip", false},
        {"a.zi", "*.zip", false},
        {"ab.zip", "a?.zip", true},
        {"abc.zip", "a?.zip", false}, // "?" is exactly one byte
        {"log.txt", "l*g.t?t", true},
        {"aba.zip", "ab*ba.zip", false}, // head and tail may not overlap
        {"abba.zip", "ab*ba.zip", true},
        // Only one-byte letters are folded: "\x83\x61" and "\x83\x41" are different characters.
        {"\x83\x61.zip", "\x83\x41.zip", false},
        {"\x83\x61.zip", "\x83\x61.ZIP", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches) << c.name << " / " << c.mask;
}

/** A tree with archives at several depths, a dot-folder, look-alikes and a link loop. */
class TFindFileTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : {"check.zip", "2005-07-01.ZIP", "archive.tar.zip", ".zip", "notes.txt", "zip",
                                 "sub/a.zip", "sub/deep/b.zip", ".hidden/c.zip", "sub/.git/d.zip"})
            WriteFile(m_dir / name, "x");
        WriteFile(m_outside / "e.zip", "x");
        std::filesystem::create_directory_symlink(m_dir.Path(), m_dir / "sub/loop");
        std::filesystem::create_directory_symlink(m_outside.Path(), m_dir / "outside");
        std::filesystem::create_symlink(m_dir / "check.zip", m_dir / "sub/alias.zip");
    }

    TTempDir m_dir;
    TTempDir m_outside;
};

TEST_F(TFindFileTree, FindsMatchingFilesBelowTheFolderOnce)
{
    TFindFile finder;
    finder.SetFolderName(m_dir.Path() + "/"); // one trailing separator is dropped
    finder.FileMask().assign({"*.zip"});
    int count = 0;
    const auto found = Found(finder, m_dir.Path(), &count);
    // Dot-folders and linked folders are not entered; a link to a file counts as that file.
    EXPECT_EQ(found,
              (std::vector<std::string> {"2005-07-01.ZIP", "archive.tar.zip", "check.zip", "sub/a.zip", "sub/alias.zip",
                                         "sub/deep/b.zip"}));
    EXPECT_EQ(count, 6);
}

TEST_F(TFindFileTree, SubfoldersMasksAndMissingFolders)
{
    TFindFile finder;
    finder.SetFolderName(m_dir.Path());
    finder.FileMask().assign({"*.zip"});
    finder.SetIsFindSub(false);
    EXPECT_EQ(Found(finder, m_dir.Path()),
              (std::vector<std::string> {"2005-07-01.ZIP", "archive.tar.zip", "check.zip"}));

    finder.FileMask().clear(); // no mask: every file
    EXPECT_EQ(
        Found(finder, m_dir.Path()),
        (std::vector<std::string> {".zip", "2005-07-01.ZIP", "archive.tar.zip", "check.zip", "notes.txt", "zip"}));

    finder.FileMask().assign({"*.txt", "*.ZIP"});
    EXPECT_EQ(Found(finder, m_dir.Path()).size(), 4u);

    int count = 7;
    finder.SetFolderName(m_dir / "missing");
    EXPECT_TRUE(Found(finder, m_dir.Path(), &count).empty());
    EXPECT_EQ(count, 0);

    bool called = false;
    finder.SetFolderName("");
    finder.SetOnFind([&](const std::string&, const std::string&, const TSearchRec&, bool&) { called = true; });
    EXPECT_EQ(finder.Execute(), -1);
    EXPECT_FALSE(called);
}

TEST_F(TFindFileTree, CancelStopsTheWholeWalk)
{
    TFindFile finder;
    finder.SetFolderName(m_dir.Path());
    int reported = 0;
    finder.SetOnFind([&](const std::string&, const std::string&, const TSearchRec&, bool& cancel) {
        ++reported;
        cancel = true;
    });
    EXPECT_EQ(finder.Execute(), 1);
    EXPECT_EQ(reported, 1);
    EXPECT_TRUE(finder.Cancel());

    // The idle hook runs before every entry and may stop the walk as well; Execute resets Cancel.
    int idle = 0;
    finder.SetOnFind({});
    finder.SetOnIdle([&] {
        if (++idle == 3)
            finder.SetCancel(true);
    });
    const int count = finder.Execute();
    EXPECT_EQ(idle, 3);
    EXPECT_LE(count, 2);

    idle = 0;
    finder.SetOnIdle([&] { ++idle; });
    EXPECT_EQ(finder.Execute(), 9); // every file once, none through the loop
    EXPECT_GE(idle, 9);
}

TEST(TFindFile, TimeFilter)
{
    TTempDir dir;
    WriteFile(dir / "old.zip", "x");
    WriteFile(dir / "new.zip", "x");
    SetWriteTime(dir / "old.zip", LocalSeconds(2005, 7, 1, 10, 0, 0));
    SetWriteTime(dir / "new.zip", LocalSeconds(2010, 1, 1, 10, 0, 0));

    struct TCase
    {
        TTimeFunc func;
        std::vector<std::string> expected;
    };
    const TCase cases[] = {
        {TTimeFunc::tmNone, {"new.zip", "old.zip"}},
        {TTimeFunc::tmOlder, {"old.zip"}},
        {TTimeFunc::tmNewer, {"new.zip"}},
    };
    for (const auto& c : cases) {
        TFindFile finder;
        finder.SetFolderName(dir.Path());
        finder.SetCheckTimeIs(c.func);
        finder.SetCheckedTime(LocalFromFileTime({LocalSeconds(2008, 1, 1, 0, 0, 0), 0}));
        EXPECT_EQ(Found(finder, dir.Path()), c.expected);
    }

    // Exactly the compared time passes neither way.
    TFindFile finder;
    finder.SetFolderName(dir.Path());
    finder.SetCheckedTime(LocalFromFileTime({LocalSeconds(2005, 7, 1, 10, 0, 0), 0}));
    finder.SetCheckTimeIs(TTimeFunc::tmOlder);
    EXPECT_TRUE(Found(finder, dir.Path()).empty());
    finder.SetCheckTimeIs(TTimeFunc::tmNewer);
    EXPECT_EQ(Found(finder, dir.Path()), std::vector<std::string> {"new.zip"});
}

} // namespace
