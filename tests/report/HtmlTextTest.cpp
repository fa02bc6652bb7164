// Which values become links on a page.

#include "report/HtmlText.h"

#include "records/SjisString.h"

#include <gtest/gtest.h>

using namespace lumo;

namespace {

TEST(HtmlTextTest, WebAddressesAreHttpOrHttpsInAnyCase)
{
    const struct
    {
        std::string value;
        bool link;
    } cases[] = {
        {"http://a.jp/", true},   {"HTTPS://a.jp/", true},
        {"hTtP://", true},        {"https://", true},
        {"http:/a.jp/", false},   {"https:", false},
        {"ftp://a.jp/", false},   {"javascript:x", false},
        {" http://a.jp/", false}, {"", false},
        {"ｈttp://a.jp/", false}, {"http\x81\x40//", false},
        {"http@//a.jp/", false},  {"HTTP://日本.jp/", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsWebAddress(c.value), c.link) << c.value;
        // The same answer as comparing the prefixes as texts.
        const bool asText = (c.value.size() >= 7 && JSameText(std::string_view(c.value).substr(0, 7), "http://"))
            || (c.value.size() >= 8 && JSameText(std::string_view(c.value).substr(0, 8), "https://"));
        // IsWebAddress must agree with JSameText over the first seven or eight bytes, so a value
        // shorter than either prefix is never a link.
        EXPECT_EQ(IsWebAddress(c.value), asText) << c.value;
    }
}

} // namespace
