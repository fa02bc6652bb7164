/*
 * Tests three helpers for the control panel's HTML: EucToSjis converts bytes, AnalyzeHtml cuts
 * lines into tag and text tokens, and FindLinkByText finds the anchor that leads to a given text.
 * Each test runs a table of cases and reports a failing case by its why text. The link cases are
 * written in Shift-JIS and turned into EUC-JP with SjisToEuc before the search, so the search has
 * to convert them back before the keys can match. The conversion is also checked against the
 * system's iconv over the JIS X 0208 range.
 */
#include "acquire/HtmlAnalysis.h"
#include "FakePanel.h"

#include <gtest/gtest.h>

#include <iconv.h>

using lumo::AnalyzeHtml;
using lumo::EucToSjis;
using lumo::FindLinkByText;
using lumo::test::SjisToEuc;

namespace {

// Lets bytes above 0x7F be written as numbers. Each int is narrowed to char, so only its low eight
// bits count.
std::string Bytes(std::initializer_list<int> bytes)
{
    std::string s;
    for (const int b : bytes)
        s += static_cast<char>(b);
    return s;
}

// One conversion case: why names the rule under test and is printed on failure; euc is the input
// and sjis the exact expected output.
struct TEucCase
{
    const char* why;
    std::string euc;
    std::string sjis;
};

// Each case pins one branch of the byte-by-byte conversion, including bytes that pass through
// unchanged and a lead byte with no partner at the end of the input.
TEST(EucToSjis, ConvertsByteByByte)
{
    const TEucCase cases[] = {
        {"ASCII passes", "<a href=x>", "<a href=x>"},
        {"hiragana a: row 0x24 (even)", Bytes({0xA4, 0xA2}), Bytes({0x82, 0xA0})},
        {"odd row, cell below 0x60", Bytes({0xB1, 0xA1}), Bytes({0x89, 0x40})},
        {"odd row, cell 0x60 or more", Bytes({0xA5, 0xE0}), Bytes({0x83, 0x80})},
        {"row 0x5F and above use the upper lead range", Bytes({0xE0, 0xA1}), Bytes({0xE0, 0x9F})},
        {"half-width katakana keeps its second byte", Bytes({0x8E, 0xB1, 0x8E, 0xDF}), Bytes({0xB1, 0xDF})},
        {"0x8E before a non-katakana byte passes alone", Bytes({0x8E, 0x41}), Bytes({0x8E, 0x41})},
        {"0x8F and 0xA0 pass unchanged", Bytes({0x8F, 0xA0, 0x41}), Bytes({0x8F, 0xA0, 0x41})},
        {"0xFF passes", Bytes({0xFF}), Bytes({0xFF})},
        {"a lead byte last on the line pairs with a zero byte", Bytes({0x41, 0xA4}), Bytes({0x41, 0x82, 0xFE})},
        {"empty", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EucToSjis(c.euc), c.sjis) << c.why;
}

// Sweeps every pair with the lead byte in 0xA1..0xF4 and the second byte in 0xA1..0xFE. Only pairs
// that iconv turns into exactly two CP932 bytes are compared.
TEST(EucToSjis, AgreesWithTheSystemConverterOverJisX0208)
{
    // Every character that the system's converter maps both ways must come back as itself.
    iconv_t cd = iconv_open("CP932", "EUC-JP");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    int compared = 0;
    for (int b1 = 0xA1; b1 <= 0xF4; ++b1) {
        for (int b2 = 0xA1; b2 <= 0xFE; ++b2) {
            std::string euc = Bytes({b1, b2});
            char out[8];
            char* in = euc.data();
            size_t inLeft = 2;
            char* o = out;
            size_t outLeft = sizeof out;
            // A pair iconv cannot convert is skipped. The call with null pointers resets the
            // converter's state before the next pair.
            if (iconv(cd, &in, &inLeft, &o, &outLeft) == static_cast<size_t>(-1)) {
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
                continue;
            }
            // outLeft shrinks by each byte written, so sizeof out - outLeft is the output length.
            const std::string expected(out, sizeof out - outLeft);
            if (expected.size() != 2)
                continue;
            ++compared;
            EXPECT_EQ(EucToSjis(euc), expected) << std::hex << b1 << " " << b2;
        }
    }
    iconv_close(cd);
    // Keeps the sweep from passing while it compares almost nothing, for example if most pairs
    // failed to convert. The range holds 84 × 94 = 7896 pairs.
    EXPECT_GT(compared, 6000);
}

struct TTokenCase
{
    const char* why;
    std::vector<std::string> lines;
    std::vector<std::string> tokens;
};

// The cases fix how lines are joined before they are cut. Each line break becomes one space.
// Leading and trailing blanks of a line are trimmed, including the full-width space, while blanks
// inside a text stay.
TEST(AnalyzeHtml, CutsTagsAndTexts)
{
    const TTokenCase cases[] = {
        {"a plain line", {"<b>abc</b>"}, {"<b>", "abc", "</b>"}},
        {"a tag over two lines is joined with one space", {"<a", "  href='x'>T</a>"}, {"<a href='x'>", "T", "</a>"}},
        {"text running on over lines", {"abc", "def<br>"}, {"abc def", "<br>"}},
        {"inner and trailing blanks of a text stay", {"<b>a  b </b>"}, {"<b>", "a  b ", "</b>"}},
        {"lines are trimmed, the full-width space too", {"  \t<p>", "\x81\x40<p>"}, {"<p>", "<p>"}},
        {"a tag left open at the end is one last token", {"text <a href=x"}, {"text ", "<a href=x"}},
        {"an empty line joins as one space", {"", "<p>"}, {" ", "<p>"}},
        {"no lines", {}, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> tokens;
        AnalyzeHtml(tokens, c.lines);
        EXPECT_EQ(tokens, c.tokens) << c.why;
    }
}

// The input is EUC-JP and the expected text is the source's Shift-JIS, so passing shows that each
// line is converted before it is cut.
TEST(AnalyzeHtml, ConvertsEachLineFromEucJp)
{
    std::vector<std::string> tokens;
    AnalyzeHtml(tokens, {SjisToEuc("<b>解析</b>")});
    EXPECT_EQ(tokens, (std::vector<std::string> {"<b>", "解析", "</b>"}));
}

// key and scheme have defaults, so most cases give only why, lines and the address. An empty
// expected value means no link is found.
struct TLinkCase
{
    const char* why;
    std::vector<std::string> lines; // Shift-JIS here, served in EUC-JP
    std::string expected;
    std::string key = "[解析画面]";
    std::string scheme = "http";
};

// From a text token equal to the key, the search walks back over tags to the nearest tag whose
// name starts with a. It takes the href value, quoted or up to a blank or the end of the tag, and
// joins it to the scheme and host H. A text token on the way ends that occurrence, as does an
// anchor with no href value, and the next occurrence is tried.
TEST(FindLinkByText, FindsTheAnchorBeforeTheText)
{
    const TLinkCase cases[] = {
        {"single quotes", {"<a href='x.php?a=1'>[解析画面]</a>"}, "http://H/x.php?a=1"},
        {"double quotes", {"<a href=\"x.php?a=1\">[解析画面]</a>"}, "http://H/x.php?a=1"},
        {"upper case, no quotes, value last: the '>' is dropped", {"<A HREF=x.php>[解析画面]</A>"}, "http://H/x.php"},
        {"a blank ends an unquoted value", {"<a href=x.php target=_blank>[解析画面]</a>"}, "http://H/x.php"},
        {"blanks around '='", {"<a href = 'x.php'>[解析画面]</a>"}, "http://H/x.php"},
        {"the walk passes over tags", {"<a href='x.php'><b><i>[解析画面]</i></b></a>"}, "http://H/x.php"},
        {"an image inside the link",
         {"<A class=dl HREF=\"d.php\"><IMG src=\"i.gif\">[解析画面]</A>"},
         "http://H/d.php"},
        {"a tag over lines with extra attributes",
         {"<a class=\"menu\"", "   href=\"x.php\"", "   target=\"_self\">[解析画面]</a>"},
         "http://H/x.php"},
        {"a trailing blank in the text is another text", {"<a href='x.php'>[解析画面] </a>"}, ""},
        {"text between anchor and key stops the walk", {"<a href='x.php'>see <b>[解析画面]</b></a>"}, ""},
        {"a text broken over lines is not the key", {"<a href=x.php>[解析", "画面]</a>"}, ""},
        {"...unless the key holds the space", {"<a href=x.php>[解析", "画面]</a>"}, "http://H/x.php", "[解析 画面]"},
        {"an empty value names the root", {"<a href=''>[解析画面]</a>"}, "http://H/"},
        {"entities are not decoded", {"<a href='x.php?a=1&amp;b=2'>[解析画面]</a>"}, "http://H/x.php?a=1&amp;b=2"},
        {"any tag whose name begins with a is an anchor",
         {"<area shape=rect href='m.php'>[解析画面]"},
         "http://H/m.php"},
        {"an anchor without href gives nothing", {"<a name=top>[解析画面]</a>"}, ""},
        {"an href without value gives nothing, the search goes on",
         {"<a href>[解析画面]</a>|<a href=y.php>[解析画面]</a>"},
         "http://H/y.php"},
        {"no anchor before the first occurrence, found in the second",
         {"<b>[解析画面]</b> <a href=a.php>[解析画面]</a> <a href=b.php>[解析画面]</a>"},
         "http://H/a.php"},
        {"the key as the very first token has no anchor", {"[解析画面]<a href=x.php>[解析画面]</a>"}, "http://H/x.php"},
        {"the key only outside a link", {"<p>[解析画面]</p>"}, ""},
        {"letter case of the key counts", {"<a href=x.php>Download</a>"}, "", "download"},
        {"a quoted value keeps its blanks", {"<a href=\"x y.php\">[解析画面]</a>"}, "http://H/x y.php"},
        // Where the links point.
        {"a leading slash joins without doubling", {"<a href='/x.php'>[解析画面]</a>"}, "http://H/x.php"},
        {"http:// stands as it is", {"<a href='http://S/x.php'>[解析画面]</a>"}, "http://S/x.php"},
        {"HTTP:// in upper case stands too", {"<a href='HTTP://S/x.php'>[解析画面]</a>"}, "HTTP://S/x.php"},
        {"https:// stands as it is", {"<a href='https://S/x.php'>[解析画面]</a>"}, "https://S/x.php"},
        {"a network path keeps its host", {"<a href='//S/x.php'>[解析画面]</a>"}, "http://S/x.php"},
        {"an https login keeps relative links on https",
         {"<a href='x.php'>[解析画面]</a>"},
         "https://H/x.php",
         "[解析画面]",
         "https"},
        {"and rooted ones", {"<a href=/x.php>[解析画面]</a>"}, "https://H/x.php", "[解析画面]", "https"},
        {"hreflang is not the href", {"<a hreflang=\"ja\" href=\"x.php\">[解析画面]</a>"}, "http://H/x.php"},
        {"nor is data-href", {"<a data-href='no.php' href='x.php'>[解析画面]</a>"}, "http://H/x.php"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> euc;
        // Serves each Shift-JIS source line in EUC-JP, as the panel sends its pages.
        for (const auto& line : c.lines)
            euc.push_back(SjisToEuc(line));
        EXPECT_EQ(FindLinkByText("H", c.key, euc, c.scheme), c.expected) << c.why;
    }
}

// With an empty host the scheme and the slash before the path are still written, which gives three
// slashes.
TEST(FindLinkByText, EmptyHostGivesAnAddressWithoutHost)
{
    EXPECT_EQ(FindLinkByText("", "k", {"<a href=x.php>k</a>"}), "http:///x.php");
}

TEST(FindLinkByText, PagesInOtherEncodingsDoNotMatchJapaneseKeys)
{
    // The page arrives in Shift-JIS instead of EUC-JP: the conversion garbles it.
    EXPECT_EQ(FindLinkByText("H", "[解析画面]", {"<a href=x.php>[解析画面]</a>"}), "");
}

} // namespace
