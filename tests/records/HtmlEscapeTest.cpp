// Escaping text for a page: each of the five bytes wherever it stands, at any length.

#include "records/HtmlEscape.h"

#include <gtest/gtest.h>

using namespace lumo;

namespace {

/** Escapes byte by byte, the plain way. */
std::string Plain(std::string_view value)
{
    std::string out;
    for (const char c : value) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

/** AppendEscaped after other text, and EscapeTo into the room it asks for, both as Plain. */
::testing::AssertionResult EscapedBothWays(const std::string& text)
{
    std::string appended = "kept";
    AppendEscaped(appended, text);
    std::string room(EscapeRoom(text.size()) + 1, '#');
    char* end = EscapeTo(room.data(), text);
    const std::string written(room.data(), end);
    if (appended != "kept" + Plain(text) || written != Plain(text) || room.back() != '#')
        return ::testing::AssertionFailure() << appended << " / " << written;
    return ::testing::AssertionSuccess();
}

TEST(HtmlEscapeTest, EachSpecialByteAnywhereInTextsOfEveryLength)
{
    // Shift-JIS two-byte characters around (their second bytes are 0x40 and above), one or
    // two special bytes at every place, texts shorter and longer than a block of 16.
    const std::string filler = "a\x82\xa0/b:c\x93\xfa=0";
    for (size_t length = 0; length <= 50; ++length) {
        std::string text;
        while (text.size() < length)
            text += filler;
        text.resize(length);
        ASSERT_TRUE(EscapedBothWays(text)) << length;
        for (const char special : {'&', '<', '>', '"', '\''}) {
            for (size_t at = 0; at < length; ++at) {
                std::string one = text;
                one[at] = special;
                ASSERT_TRUE(EscapedBothWays(one)) << length << " " << at;
                one[length - 1 - at] = '&';
                ASSERT_TRUE(EscapedBothWays(one)) << length << " " << at << " and the mirror";
            }
        }
        // Nothing but special bytes: the most room.
        ASSERT_TRUE(EscapedBothWays(std::string(length, '"'))) << length;
    }
}

} // namespace
