// The fingerprint that decides whether a report's earlier work stands: inputs that differ
// anywhere must give different fingerprints.

#include "report/Fingerprint.h"

#include <gtest/gtest.h>

#include <set>

using namespace lumo;

namespace {

std::string Of(std::initializer_list<std::string_view> pieces)
{
    TFingerprint f;
    for (const auto piece : pieces)
        f.Add(piece);
    return f.Text();
}

TEST(FingerprintTest, EveryByteAndEveryBorderCounts)
{
    // Each length up to a few words, each byte changed in turn, and the text cut in two
    // at each place: all distinct, and the same text gives the same fingerprint.
    std::set<std::string> seen;
    size_t made = 0;
    for (size_t length = 0; length <= 40; ++length) {
        std::string text;
        for (size_t i = 0; i < length; ++i)
            text += static_cast<char>('a' + i % 26);
        ASSERT_EQ(Of({text}), Of({text}));
        seen.insert(Of({text}));
        ++made;
        for (size_t at = 0; at < length; ++at) {
            std::string changed = text;
            changed[at] = static_cast<char>(changed[at] ^ 0x80);
            seen.insert(Of({changed}));
            seen.insert(Of({std::string_view(text).substr(0, at), std::string_view(text).substr(at)}));
            made += 2;
        }
    }
    EXPECT_EQ(seen.size(), made);
    EXPECT_NE(Of({"ab", "c"}), Of({"a", "bc"}));
    EXPECT_NE(Of({""}), Of({}));
}

} // namespace
