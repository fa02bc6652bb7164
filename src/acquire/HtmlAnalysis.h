#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumo {

// The control panel is steered by link texts: a page is cut into tags and texts, the text
// that equals a key is found, and the address is taken from the anchor tag just before it.
// Nothing here parses HTML properly, on purpose: the search must behave the same on the
// panel's loosely written pages whatever they hold around the links.

/**
 * EUC-JP to Shift-JIS, byte by byte: two-byte characters become their Shift-JIS pair,
 * half-width katakana (0x8E xx) their single byte, everything else passes unchanged.
 * A lead byte at the very end is paired with a zero byte.
 */
std::string EucToSjis(std::string_view euc);

/**
 * Appends to tokens the tags and texts of the page lines (EUC-JP as received). Each line
 * is converted and trimmed; lines are joined with one space while the text does not end
 * in ">", so a tag over several lines becomes one token. A tag token runs from "<" to the
 * first ">"; a text token is a run without "<". A tag left open at the end of the page is
 * one last token. No token is empty.
 */
void AnalyzeHtml(std::vector<std::string>& tokens, const std::vector<std::string>& lines);

/**
 * The address of the first link whose text equals key byte for byte, or "" when there is
 * none. Only tags may stand between the anchor (any tag whose name begins with "a") and
 * the text. The address comes from the anchor's first href attribute (hreflang and the like
 * are other attributes, not an href); it is used as it stands when
 * it begins with http:// or https:// (any letter case), resolved as a network path when it
 * begins with "//", joined to scheme://host otherwise ("/x" and "x" both give
 * scheme://host/x). scheme is the one of the login address, so an https session never
 * continues over plain http.
 */
std::string FindLinkByText(const std::string& host, const std::string& key, const std::vector<std::string>& lines,
                           std::string_view scheme = "http");

/**
 * True when following link would leave an https session for plain http: loginURL begins
 * with https:// and link, an absolute address, does not (any letter case).
 */
bool LeavesHttps(const std::string& loginURL, const std::string& link);

} // namespace lumo
