#include "records/AppFolder.h"
#include "records/SjisString.h"

#include <gtest/gtest.h>

#include <unistd.h>

using lumo::IsNumeric;
using lumo::SplitToList;

namespace {

struct TSplitCase
{
    const char* text;
    const char* delimiter;
    std::vector<std::string> expected;
};

class SplitToListTest : public testing::TestWithParam<TSplitCase>
{
};

TEST_P(SplitToListTest, Pieces)
{
    const auto& c = GetParam();
    std::vector<std::string> list = {"stale"};
    EXPECT_EQ(SplitToList(list, c.text, c.delimiter), static_cast<int>(c.expected.size()));
    EXPECT_EQ(list, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitToListTest,
                         testing::Values(TSplitCase {"a\tb", "\t", {"a", "b"}},
                                         // empty pieces inside and at the start are kept
                                         TSplitCase {"a\t\tb", "\t", {"a", "", "b"}},
                                         TSplitCase {"\ta", "\t", {"", "a"}},
                                         // a delimiter at the very end adds nothing, but only one is swallowed
                                         TSplitCase {"a\tb\t", "\t", {"a", "b"}}, TSplitCase {"a\t\t", "\t", {"a", ""}},
                                         TSplitCase {"", "\t", {}},
                                         // the address check relies on this: the trailing dot is dropped
                                         TSplitCase {"1.2.3.4.", ".", {"1", "2", "3", "4"}},
                                         // longer delimiters, as the link search uses
                                         TSplitCase {"http://host/login.php", "//", {"http:", "host/login.php"}},
                                         TSplitCase {"abc", "", {"abc"}},
                                         // byte-wise: a delimiter is found inside a two-byte character ("ソ" is 83 5C)
                                         TSplitCase {"aソb", "\\", {"a\x83", "b"}}));

TEST(IsNumeric, DigitsOnly)
{
    const std::pair<const char*, bool> cases[] = {
        {"", false},    {" 1", false},  {"-1", false},
        {"1.0", false}, {"+1", false},  {"1 ", false},
        {"0", true},    {"0800", true}, {"99999999999999999999", true},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(IsNumeric(text), expected) << "'" << text << "'";
}

TEST(GetAppDir, IsTheExecutablesFolderUnlessOverridden)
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

} // namespace
