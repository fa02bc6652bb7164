/*
 * Checks that CompareListText, SameListText and HashListText agree with JCompareText and
 * JSameText. They must give the same sign when comparing, the same verdict on equality, and equal
 * hashes for texts judged equal. The inputs are a hand-picked set compared pairwise and 20000
 * seeded random pairs. Both sets mix ASCII letters and punctuation, NUL, and bytes that act as
 * lead or second bytes of two-byte characters.
 */
#include "filter/Collation.h"

#include <gtest/gtest.h>

#include <random>

namespace lumo {
namespace {

int Sign(int v)
{
    // Reduces a comparison to -1, 0 or 1, so only the order is compared, never the size of the
    // difference.
    return (v > 0) - (v < 0);
}

void ExpectSameAsJString(std::string_view a, std::string_view b)
{
    // Shows each byte as two hex digits, so a failure involving NUL or non-ASCII bytes stays
    // readable.
    const auto shown = [](std::string_view s) {
        std::string out;
        for (const char c : s) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(c));
            out += hex;
        }
        return "[" + out + "]";
    };
    ASSERT_EQ(Sign(CompareListText(a, b)), Sign(JCompareText(a, b))) << shown(a) << " vs " << shown(b);
    ASSERT_EQ(SameListText(a, b), JSameText(a, b)) << shown(a) << " vs " << shown(b);
    // Hashes are compared only for texts judged equal; unequal texts may share a hash.
    if (SameListText(a, b)) {
        ASSERT_EQ(HashListText(a), HashListText(b)) << shown(a) << " vs " << shown(b);
    }
}

TEST(CollationTest, AgreesWithTheStringRoutinesOnTrickyTexts)
{
    using namespace std::string_literals;
    // Letters in second bytes (0x41 'A', 0x61 'a'), lone and NUL-followed lead bytes, the
    // characters between 'Z' and 'a', and texts that are prefixes of each other.
    const std::vector<std::string> texts = {
        "",
        "a",
        "A",
        "b",
        "Z",
        "_",
        "[",
        "`",
        "ab",
        "aB",
        "AB",
        "AB1",
        "\x83\x41",
        "\x83\x61",
        "\x83",
        "\x83\0a"s,
        "\x83\0A"s,
        "\x83\x41"s + "b",
        "\x83\x61"s + "B",
        "a\x83",
        "a\x83\x61",
        "A\x83\x41",
        "A\x83\x61",
        "\x82\xA0",
        "\xE0\x40",
        "\xE0\x60",
        "\x81",
        "\x81\x40",
        "\xA2",
        "\x83\x41\x83\x61",
        "\x83\x61\x83\x41",
    };
    // Every ordered pair is compared, including each text with itself, so both argument orders are
    // covered.
    for (const auto& a : texts) {
        for (const auto& b : texts)
            ExpectSameAsJString(a, b);
    }
}

TEST(CollationTest, AgreesWithTheStringRoutinesOnRandomTexts)
{
    const char alphabet[] = {'a', 'A', 'z', 'Z', '_', '\x83', '\x41', '\x61', '\0', '\xE0', '\x81', '1'};
    // The fixed seed 7 makes every run test the same 20000 pairs.
    std::mt19937 random(7);
    const auto make = [&] {
        // Random lengths from 0 to 5 bytes.
        std::string s(random() % 6, ' ');
        for (auto& c : s)
            c = alphabet[random() % sizeof alphabet];
        return s;
    };
    for (int i = 0; i < 20000; ++i) {
        const std::string a = make();
        // Half the time b starts as a copy of a, so equal and near-equal pairs are common.
        std::string b = random() % 2 ? make() : a;
        if (!b.empty() && random() % 2) // a case variant of a, or a change inside a character
            b[random() % b.size()] ^= 0x20;
        ExpectSameAsJString(a, b);
    }
}

} // namespace
} // namespace lumo
