/*
 * Tests where the program keeps its data and how that folder is prepared. GetAppDir can be
 * replaced for the lifetime of a TAppDirOverride. ChooseAppFolder only decides, from the folder
 * holding the programs, between a portable folder beside them and a per-user data folder under
 * XDG_DATA_HOME or HOME. PrepareAppFolder then creates that data folder and copies the shipped
 * files into it. The fixture points HOME into a temporary folder and unsets XDG_DATA_HOME, so no
 * test touches the real home.
 */
#include "records/AppFolder.h"
#include "records/Errors.h"
#include "records/FileUtil.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace lumo;
using namespace lumo::test;

namespace {

// The real folder has no trailing slash, and the slash given to the override is dropped as well.
// Leaving the guard's scope brings back the real value.
TEST(GetAppDir, IsTheChosenFolderUnlessOverridden)
{
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    const std::string real = lumo::GetAppDir();
    EXPECT_FALSE(real.empty());
    EXPECT_NE(real.back(), '/');
    {
        const lumo::TAppDirOverride guard("/tmp/somewhere/");
        EXPECT_EQ(lumo::GetAppDir(), "/tmp/somewhere");
    }
    EXPECT_EQ(lumo::GetAppDir(), real);
}

class AppFolderChoiceTest : public ::testing::Test
{
protected:
    std::string Home() const { return m_dir / "home"; }

    /** A folder of programs; with the given templates beside them. */
    std::string Programs(const std::vector<std::string>& templates) const
    {
        // Builds usr/bin inside the temporary folder. When the choice is not portable, the shipped
        // files are then looked for in usr/share/lumoview beside it.
        const std::string bin = m_dir / "usr/bin";
        WriteFile(bin + "/lumoview-cli", "#!/bin/sh\n");
        for (const auto& name : templates)
            WriteFile(bin + "/" + name, "template " + name);
        return bin;
    }

    TTempDir m_dir;
    // This member is built after m_dir because members are initialised in declaration order, which
    // lets Home() use m_dir. The null value for XDG_DATA_HOME leaves that variable unset during
    // each test.
    TEnvOverride m_home {"HOME", Home().c_str()};
    TEnvOverride m_data {"XDG_DATA_HOME", nullptr};
};

TEST_F(AppFolderChoiceTest, ChoosesThePortableFolderOnlyWhenItHoldsEveryTemplate)
{
    const struct
    {
        std::vector<std::string> templates;
        bool portable;
    } cases[] = {
        {{"tablehtml.ini", "newpage.html"}, true},
        // one template missing is an installed layout, not a broken portable folder
        {{"tablehtml.ini"}, false},
        {{"newpage.html"}, false},
        {{}, false},
    };
    // Each case gets its own temporary folder and HOME, so the portable check sees only that
    // case's templates.
    for (const auto& c : cases) {
        TTempDir dir;
        TEnvOverride home("HOME", (dir / "home").c_str());
        WriteFile(dir / "bin/lumoview-cli", "");
        for (const auto& name : c.templates)
            WriteFile(dir / ("bin/" + name), "");
        const TAppFolder folder = ChooseAppFolder(dir / "bin");
        EXPECT_EQ(folder.portable, c.portable) << c.templates.size();
        // When not portable, the data folder is HOME/.local/share/lumoview. The shipped files are
        // expected in share/lumoview beside the programs folder, here dir/share/lumoview.
        EXPECT_EQ(folder.path, c.portable ? dir / "bin" : dir / "home/.local/share/lumoview");
        EXPECT_EQ(folder.shippedFiles, c.portable ? "" : dir / "share/lumoview");
        // Deciding changes nothing.
        EXPECT_FALSE(DirectoryExists(dir / "home"));
    }
}

// Both templates are present, but the folder is mode 0555 and cannot be written, so it is not used
// as the portable folder. Its templates become the files to ship, which is why shippedFiles names
// the programs folder itself.
TEST_F(AppFolderChoiceTest, AReadOnlyFolderWithTemplatesShipsThemToTheDataFolder)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write into any folder";
    const std::string bin = Programs({"tablehtml.ini", "newpage.html"});
    ASSERT_EQ(::chmod(bin.c_str(), 0555), 0);
    const TAppFolder folder = ChooseAppFolder(bin);
    ::chmod(bin.c_str(), 0755);
    EXPECT_FALSE(folder.portable);
    EXPECT_EQ(folder.path, Home() + "/.local/share/lumoview");
    EXPECT_EQ(folder.shippedFiles, bin);
}

TEST_F(AppFolderChoiceTest, DataFolderFollowsXdgDataHome)
{
    const std::string bin = Programs({});
    const struct
    {
        const char* value;
        std::string expected;
    } cases[] = {
        {nullptr, Home() + "/.local/share/lumoview"},
        {"", Home() + "/.local/share/lumoview"},
        // a relative value is invalid by the XDG rules and ignored
        {"relative/data", Home() + "/.local/share/lumoview"},
        {"/srv/data/", "/srv/data/lumoview"},
    };
    // A value ending in a slash still gives a single slash before lumoview. The TEnvOverride made
    // for each case restores the fixture's unset value when the case ends.
    for (const auto& c : cases) {
        TEnvOverride data("XDG_DATA_HOME", c.value);
        EXPECT_EQ(ChooseAppFolder(bin).path, c.expected) << (c.value ? c.value : "(unset)");
    }
}

// Only plain files at the top of the shared folder are shipped. The executable tool and the file
// inside sub are left out, and copied lists the names in sorted order.
TEST_F(AppFolderChoiceTest, PreparingCopiesEveryShippedFileAndNeverReplacesOne)
{
    const std::string shared = m_dir / "usr/share/lumoview";
    WriteFile(shared + "/tablehtml.ini", "table");
    WriteFile(shared + "/newpage.html", "page");
    WriteFile(shared + "/crawlers.txt", "a list shipped later");
    WriteFile(shared + "/tool", "#!/bin/sh\n");
    ASSERT_EQ(::chmod((shared + "/tool").c_str(), 0755), 0);
    WriteFile(shared + "/sub/nested.txt", "not a shipped file");
    const TAppFolder folder = ChooseAppFolder(Programs({}));
    ASSERT_EQ(folder.shippedFiles, shared);

    TAppFolderPrepared prepared = PrepareAppFolder(folder);
    EXPECT_TRUE(prepared.created);
    EXPECT_EQ(prepared.copied, std::vector<std::string>({"crawlers.txt", "newpage.html", "tablehtml.ini"}));
    EXPECT_EQ(ReadFile(folder.path + "/tablehtml.ini"), "table");
    EXPECT_EQ(ReadFile(folder.path + "/crawlers.txt"), "a list shipped later");
    EXPECT_FALSE(FileExists(folder.path + "/tool"));
    EXPECT_FALSE(DirectoryExists(folder.path + "/sub"));
    // New folders are the user's alone.
    struct stat st = {};
    // .local is the first folder PrepareAppFolder had to create under HOME, and its mode must be
    // exactly 0700.
    ASSERT_EQ(::stat((Home() + "/.local").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // An edited template stays; a file shipped by a newer version arrives.
    WriteFile(folder.path + "/tablehtml.ini", "my table");
    WriteFile(shared + "/extra.ini", "new");
    // The second run creates nothing and copies only the file the data folder lacks. An existing
    // file is not replaced, even when its shipped copy differs.
    prepared = PrepareAppFolder(folder);
    EXPECT_FALSE(prepared.created);
    EXPECT_EQ(prepared.copied, std::vector<std::string>({"extra.ini"}));
    EXPECT_EQ(ReadFile(folder.path + "/tablehtml.ini"), "my table");
}

// A portable choice has nothing to create or copy, so not even HOME is created.
TEST_F(AppFolderChoiceTest, APortableFolderIsLeftAlone)
{
    const std::string bin = Programs({"tablehtml.ini", "newpage.html"});
    const TAppFolderPrepared prepared = PrepareAppFolder(ChooseAppFolder(bin));
    EXPECT_FALSE(prepared.created);
    EXPECT_TRUE(prepared.copied.empty());
    EXPECT_FALSE(DirectoryExists(Home()));
}

// A plain file at the XDG_DATA_HOME path makes the data folder impossible to create. The error
// comes from PrepareAppFolder as EInOutError, not from ChooseAppFolder.
TEST_F(AppFolderChoiceTest, AFolderThatCannotBeCreatedIsAnError)
{
    WriteFile(m_dir / "blocked", "a file where the data folder should be");
    TEnvOverride data("XDG_DATA_HOME", (m_dir / "blocked").c_str());
    EXPECT_THROW(PrepareAppFolder(ChooseAppFolder(Programs({}))), EInOutError);
}

} // namespace
