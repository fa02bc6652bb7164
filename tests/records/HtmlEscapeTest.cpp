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
        std::string out = "kept";
        AppendEscaped(out, text);
        ASSERT_EQ(out, "kept" + Plain(text)) << length;
        for (const char special : {'&', '<', '>', '"', '\''}) {
            for (size_t at = 0; at < length; ++at) {
                std::string one = text;
                one[at] = special;
                out.clear();
                AppendEscaped(out, one);
                ASSERT_EQ(out, Plain(one)) << length << " " << at;
                one[length - 1 - at] = '&';
                out.clear();
                AppendEscaped(out, one);
                ASSERT_EQ(out, Plain(one)) << length << " " << at << " and the mirror";
            }
        }
    }
}

} // namespace
