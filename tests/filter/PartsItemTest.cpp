/*
 * Tests how a parts item of the form prefix;value is split and matched against a record. Splitting
 * happens at the first semicolon only. Matching compares the field the prefix letter names, byte
 * for byte and on the whole text. PassesSqueeze lets every record through only for an empty list.
 */
#include "filter/PartsItem.h"

#include "FilterTestSupport.h"

#include <gtest/gtest.h>

namespace lumo {
namespace {

using test::TRec;

TEST(PartsItemTest, SplitTakesTheFirstSemicolon)
{
    struct Case
    {
        const char* item;
        const char* prefix;
        const char* value;
    } cases[] = {
        {"U;guest01", "U", "guest01"},
        {"A;/index.html;x", "A", "/index.html;x"}, // the value keeps later ";"
        {"U;", "U", ""}, // an empty user ID
        {"U", "U", ""}, // no ";" at all
        {";x", "", "x"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const auto parts = SplitPartsItem(c.item);
        EXPECT_EQ(parts.prefix, c.prefix) << c.item;
        EXPECT_EQ(parts.value, c.value) << c.item;
    }
}

TEST(PartsItemTest, MatchesPartsComparesTheNamedFieldByteForByte)
{
    // U, I, H and A pick the user ID, IP address, host and page; every other prefix, including
    // lower case, matches nothing.
    const TRec plain {.user = "guest01", .ip = "192.168.0.10", .host = "a.example.jp", .page = "/index.html"};
    struct Case
    {
        const char* why;
        std::vector<std::string> items;
        TRec record;
        bool matches;
    } cases[] = {
        {"user ID", {"U;guest01"}, plain, true},
        {"IP address", {"I;192.168.0.10"}, plain, true},
        {"host name", {"H;a.example.jp"}, plain, true},
        {"page", {"A;/index.html"}, plain, true},
        {"value of another field", {"H;guest01"}, plain, false},
        {"letter case of the value counts", {"U;Guest01"}, plain, false},
        {"letter case of the prefix counts", {"u;guest01"}, plain, false},
        {"whole text, not a prefix of it", {"U;guest0"}, plain, false},
        {"unknown prefix never matches", {"X;guest01"}, plain, false},
        {"a later item matches", {"U;nobody", "I;10.0.0.1", "A;/index.html"}, plain, true},
        {"empty list", {}, plain, false},
        {"U; matches the empty user ID", {"U;"}, TRec {.user = ""}, true},
        {"U; leaves a user ID alone", {"U;"}, plain, false},
        {"value holding ;", {"A;/index.html;x"}, TRec {.page = "/index.html;x"}, true},
        {"value holding ; is the whole page", {"A;/index.html;x"}, TRec {.page = "/index.html"}, false},
        {"a letter alone matches the empty field", {"H"}, TRec {.host = ""}, true},
        {"a letter alone leaves a filled field", {"H"}, plain, false},
        {"text without ; that is no letter", {"guest01"}, plain, false},
        {"empty item", {""}, TRec {.user = ""}, false},
    };
    for (const auto& c : cases) {
        // Each record gets a one-record log of its own so that Get(0) is that record.
        const TlumoLogs logs = test::Logs({c.record});
        EXPECT_EQ(MatchesParts(logs.Get(0), c.items), c.matches) << c.why;
    }
}

TEST(PartsItemTest, SqueezePassesEverythingOnlyWhenEmpty)
{
    const TlumoLogs logs = test::Logs({TRec {.user = "alpha"}});
    EXPECT_TRUE(PassesSqueeze(logs.Get(0), {}));
    EXPECT_TRUE(PassesSqueeze(logs.Get(0), {"U;beta", "U;alpha"}));
    EXPECT_FALSE(PassesSqueeze(logs.Get(0), {"U;beta"}));
    // "Z;alpha" makes the list non-empty while matching nothing, so the record fails the squeeze.
    EXPECT_FALSE(PassesSqueeze(logs.Get(0), {"Z;alpha"})) << "an item naming no field still counts as an item";
}

} // namespace
} // namespace lumo
