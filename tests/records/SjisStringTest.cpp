#include "records/SjisString.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// These sources are compiled to Shift-JIS, so the Japanese literals below are the bytes
// the routines meet in logs and pages.

using namespace lumo;

namespace {

const std::string kTwoWideAb = "日本ab"; // two full-width characters, then "ab"

TEST(JString, CountsCharactersNotBytes)
{
    EXPECT_EQ(kTwoWideAb.size(), 6u);
    EXPECT_EQ(JStrLength(kTwoWideAb), 4);
    EXPECT_EQ(JStrLength(""), 0);
    // A lead byte that ends the text is a one-byte character.
    EXPECT_EQ(JStrLength("a\x83"), 2);
    // A lead byte followed by NUL is one byte too.
    EXPECT_EQ(JStrLength(std::string("\x83\0a", 3)), 3);
}

TEST(JString, Copy)
{
    const struct
    {
        int index, count;
        std::string expected;
    } cases[] = {
        {2, 2, "本a"},   {0, 3, "日本a"}, // index 0 counts as 1
        {1, 3, "日本a"}, {-1, 3, ""},     {4, 10, "b"}, // fewer than count remain
        {5, 1, ""}, // past the end
        {2, 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JStrCopy(kTwoWideAb, c.index, c.count), c.expected) << c.index << "," << c.count;
}

TEST(JString, Delete)
{
    const struct
    {
        int index, count;
        std::string expected;
    } cases[] = {
        {2, 2, "日b"}, {0, 3, kTwoWideAb}, // index 0 is refused, unlike JStrCopy
        {1, 10, ""},   {5, 1, kTwoWideAb}, {3, -1, kTwoWideAb},
    };
    for (const auto& c : cases) {
        std::string s = kTwoWideAb;
        JStrDelete(s, c.index, c.count);
        EXPECT_EQ(s, c.expected) << c.index << "," << c.count;
    }
}

TEST(JString, Pos)
{
    EXPECT_EQ(JStrPos("b", kTwoWideAb), 4);
    EXPECT_EQ(JStrPos("本", kTwoWideAb), 2);
    EXPECT_EQ(JStrPos("", kTwoWideAb), 0);
    EXPECT_EQ(JStrPos("x", kTwoWideAb), 0);
    // A backslash is not found inside "ソ" (83 5C): a match never starts on a second byte.
    EXPECT_EQ(JStrPos("\\", "ソ"), 0);
    EXPECT_EQ(JStrPos("\\", "ソ\\"), 2);
    // Exact: case and width differ.
    EXPECT_EQ(JStrPos("A", "a"), 0);
    EXPECT_EQ(JStrPos("Ａ", "A"), 0);
}

TEST(JString, Trim)
{
    EXPECT_EQ(JStrTrim("　abc\t\r\n"), "abc");
    EXPECT_EQ(JStrTrim("あ　い"), "あ　い");
    EXPECT_EQ(JStrTrim(" \x7F　"), "");
    // The second byte of "ア" (83 41) and of "ー" (81 5B) is never taken for a blank; and
    // a character whose second byte is 0x20-range does not exist, but a trailing "＠" (81 97)
    // must stay whole.
    EXPECT_EQ(JStrTrim(" ア＠ "), "ア＠");
}

TEST(JString, Replace)
{
    EXPECT_EQ(JStrReplace("aaa", "aa", "b"), "ba");
    EXPECT_EQ(JStrReplace("aaa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(JStrReplace("aaa", "", "b"), "aaa");
    EXPECT_EQ(JStrReplace("ホスト名：ホスト名：", "ホスト名：", "X"), "XX");
    // The "\" inside "ソ" is not replaced.
    EXPECT_EQ(JStrReplace("ソ\\", "\\", "/"), "ソ/");
}

TEST(JString, CutBytesNeverSplitsACharacter)
{
    EXPECT_EQ(JStrCutBytes("abc", 40), "abc");
    EXPECT_EQ(JStrCutBytes("ab日本", 3), "ab");
    EXPECT_EQ(JStrCutBytes("ab日本", 4), "ab日");
}

TEST(JString, SameTextFoldsOnlyAsciiLetters)
{
    EXPECT_TRUE(JSameText("Guest", "gUEST"));
    EXPECT_FALSE(JSameText("Guest", "Guests"));
    // "ア" is 83 41 and "ャ" is 83 61: their second bytes are "A" and "a".
    EXPECT_FALSE(JSameText("ア", "ャ"));
    EXPECT_LT(JCompareText("apple", "Banana"), 0);
    EXPECT_GT(JCompareText("b", "A"), 0);
    EXPECT_EQ(JLowerAscii("HREF=ア"), "href=ア");
}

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

} // namespace
