/*
 * Checks the two helpers for a login challenge page. CharsetOf pulls the charset name out of a
 * Content-Type value. DeclareChallengePage inserts a charset meta tag and a base tag into a page's
 * lines wherever the page has none of its own. Both tests are tables run through one loop.
 */
#include "acquire/ChallengePage.h"

#include <gtest/gtest.h>

namespace lumo::test {
namespace {

// The cases show that the parameter name is matched in any case with blanks around "=", that
// quotes are stripped, that the name is cut at the first character that is not a plain letter, and
// that an overlong name counts as none.
TEST(CharsetOf, TakesThePlainNameOfTheParameter)
{
    const struct
    {
        const char* contentType;
        const char* charset;
    } cases[] = {
        {"text/html; charset=EUC-JP", "EUC-JP"},
        {"text/html;charset=\"Shift_JIS\"", "Shift_JIS"},
        {"TEXT/HTML; CHARSET = euc-jp; x=1", "euc-jp"},
        {"text/html", ""},
        {"", ""},
        {"text/html; charset=", ""},
        {"text/html; charset=\"><script>", ""}, // no name at all
        {"text/html; charset=EUC-JP\"><script>", "EUC-JP"}, // the name ends where the plain letters end
        {"text/html; charset=aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", ""}, // too long to be one
    };
    // Streaming the input labels whichever case fails.
    for (const auto& c : cases)
        EXPECT_EQ(CharsetOf(c.contentType), c.charset) << c.contentType;
}

TEST(DeclareChallengePage, AddsTheEncodingAndTheBaseOnlyWhereThePageLacksThem)
{
    const std::string meta = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=EUC-JP\">";
    // The href carries the URL with "&" written as "&amp;".
    const std::string base = "<base href=\"http://h/d.php?t=1&amp;action=download2\">";
    const std::string url = "http://h/d.php?t=1&action=download2";
    const std::string type = "text/html; charset=EUC-JP";
    // Insertion goes right after the head tag, else after the html tag, else after a doctype, else
    // at the very start, and always within the line that holds that tag; an empty URL adds no
    // base.
    const struct
    {
        const char* why;
        std::vector<std::string> page;
        std::string contentType;
        std::string url;
        std::vector<std::string> expected;
    } cases[] = {
        {"both, right after the head tag",
         {"<html>", "<HEAD class=x><title>t</title></HEAD>", "<body>x</body></html>"},
         type,
         url,
         {"<html>", "<HEAD class=x>" + meta + base + "<title>t</title></HEAD>", "<body>x</body></html>"}},
        {"no head: after the html tag",
         {"<html><body>x</body></html>"},
         type,
         url,
         {"<html>" + meta + base + "<body>x</body></html>"}},
        {"a header element is no head", {"<header>h</header>"}, type, url, {meta + base + "<header>h</header>"}},
        {"after a doctype, not before it",
         {"<!DOCTYPE html>", "<p>x"},
         type,
         url,
         {"<!DOCTYPE html>" + meta + base, "<p>x"}},
        {"the page's own encoding wins",
         {"<html><head><META charset=\"Shift_JIS\"></head>"},
         type,
         url,
         {"<html><head>" + base + "<META charset=\"Shift_JIS\"></head>"}},
        {"the page's own base wins",
         {"<head><base href='http://other/'></head>"},
         type,
         url,
         {"<head>" + meta + "<base href='http://other/'></head>"}},
        {"an answer without charset adds only the base",
         {"<head></head>"},
         "text/html",
         url,
         {"<head>" + base + "</head>"}},
        {"nothing to add leaves the page alone",
         {"<head><meta charset=x><base href=y></head>", ""},
         type,
         url,
         {"<head><meta charset=x><base href=y></head>", ""}},
        {"empty lines and a tag over two lines stay as they were",
         {"", "<head", " lang=ja>", ""},
         type,
         "",
         {"", "<head", " lang=ja>" + meta, ""}},
        {"an empty page", {}, type, url, {meta + base}},
    };
    for (const auto& c : cases) {
        // A copy is needed, since DeclareChallengePage edits the lines in place.
        std::vector<std::string> lines = c.page;
        DeclareChallengePage(lines, c.url, c.contentType);
        EXPECT_EQ(lines, c.expected) << c.why;
    }
}

} // namespace
} // namespace lumo::test
