/*
 * Turns EUC-JP page lines into a flat list of tag and text tokens and picks link addresses out of
 * them by their link text. AnalyzeHtml converts each line with EucToSjis, joins lines until a tag
 * closes and cuts the text at "<" and ">". FindLinkByText tokenizes, finds the text equal to the
 * key, walks back over tags to the anchor, reads its href and makes it absolute for the session's
 * scheme.
 */
#include "acquire/HtmlAnalysis.h"

#include "acquire/ConnectSettings.h"
#include "records/SjisString.h"

namespace lumo {

namespace {

/** Bytes 0x00 to 0x20 off both ends. */
std::string_view TrimControl(std::string_view s)
{
    size_t b = 0;
    size_t e = s.size();
    // Example: "\t<a>\r\n" gives "<a>"; a view of blanks only gives an empty view.
    while (b < e && static_cast<unsigned char>(s[b]) <= 0x20)
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 0x20)
        --e;
    return s.substr(b, e - b);
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && JSameText(s.substr(0, prefix.size()), prefix);
}

void AppendSjis(std::string& out, unsigned char j1, unsigned char j2)
{
    // Lead bytes outside 0x21..0x7E produce nothing, so such a pair is dropped from the output.
    if (j1 < 0x21 || j1 > 0x7E)
        return;
    unsigned char second;
    // Worked pair: j1 0x30, j2 0x21 takes the even branch, second 0x21+0x7E = 0x9F, first
    // (0x31>>1)+0x70 = 0x88.
    if (j1 & 1)
        second = static_cast<unsigned char>(j2 + (j2 < 0x60 ? 0x1F : 0x20));
    else
        second = static_cast<unsigned char>(j2 + 0x7E);
    const unsigned char first = static_cast<unsigned char>(((j1 + 1) >> 1) + (j1 < 0x5F ? 0x70 : 0xB0));
    out += static_cast<char>(first);
    out += static_cast<char>(second);
}

/**
 * Where the href attribute's name begins: the first "href" that stands alone as a name
 * (after a blank or a quote, before "=" with optional blanks), so that hreflang or
 * data-href are not taken for it. npos when there is none.
 */
size_t FindHref(const std::string& lower)
{
    // Each match restarts the search one byte later, so every occurrence, including those inside
    // longer names, is checked.
    for (size_t p = lower.find("href"); p != std::string::npos; p = lower.find("href", p + 1)) {
        const auto before = static_cast<unsigned char>(lower[p - 1]); // p >= 1: the tag begins with "<"
        if (before > 0x20 && before != '"' && before != '\'')
            continue;
        // Blanks between the name and "=" are allowed, so "href =" counts.
        const std::string_view after = TrimControl(std::string_view(lower).substr(p + 4));
        if (!after.empty() && after[0] == '=')
            return p;
    }
    return std::string::npos;
}

/** The link of the anchor token, or false when the anchor carries no usable href. */
bool LinkOfAnchor(const std::string& anchor, std::string& link)
{
    // Matching ignores ASCII case, but the value is cut from anchor itself so the link keeps its
    // case.
    const std::string lower = JLowerAscii(anchor);
    const size_t p = FindHref(lower);
    if (p == std::string::npos)
        return false;
    std::string_view value = TrimControl(std::string_view(anchor).substr(p + 4));
    if (value.empty())
        return false;
    value = TrimControl(value.substr(1)); // the "=" of well-formed markup
    // An unquoted value ends at the first blank; a quoted one at the matching quote.
    std::string delimiter = " ";
    if (!value.empty() && (value[0] == '"' || value[0] == '\'')) {
        delimiter.assign(1, value[0]);
        value.remove_prefix(1);
    }
    std::vector<std::string> pieces;
    if (SplitToList(pieces, value, delimiter) == 0)
        return false; // "href" with nothing after it names nothing; the search goes on
    // Only the first piece is used, which is the value up to its delimiter.
    link = pieces.front();
    return true;
}

std::string Absolute(const std::string& host, const std::string& link, std::string_view scheme)
{
    // Absolute addresses pass unchanged, even when their scheme differs from scheme.
    if (StartsWithNoCase(link, "http://") || StartsWithNoCase(link, "https://"))
        return link;
    const std::string root = std::string(scheme) + "://";
    if (link.rfind("//", 0) == 0)
        return root + link.substr(2);
    if (!link.empty() && link[0] == '/')
        return root + host + link;
    // A relative link is joined to the host root, not to the current page's directory.
    return root + host + "/" + link;
}

} // namespace

std::string EucToSjis(std::string_view euc)
{
    std::string out;
    out.reserve(euc.size());
    size_t i = 0;
    while (i < euc.size()) {
        const auto c = static_cast<unsigned char>(euc[i]);
        const auto next = i + 1 < euc.size() ? static_cast<unsigned char>(euc[i + 1]) : 0;
        // A lead byte in 0xA1..0xFE always consumes two bytes, whatever the second one is.
        if (c >= 0xA1 && c <= 0xFE) {
            AppendSjis(out, static_cast<unsigned char>(c - 0x80), static_cast<unsigned char>(next - 0x80));
            i += 2;
        } else if (c == 0x8E && next >= 0xA1 && next <= 0xDF) {
            // Half-width katakana: the second byte is already the Shift-JIS byte, so only it is
            // kept.
            out += static_cast<char>(next);
            i += 2;
        } else {
            out += static_cast<char>(c);
            ++i;
        }
    }
    return out;
}

void AnalyzeHtml(std::vector<std::string>& tokens, const std::vector<std::string>& lines)
{
    size_t i = 0;
    while (i < lines.size()) {
        // Lines are trimmed before joining, so "<a" and "href=x>" on two lines become "<a
        // href=x>".
        std::string text = JStrTrim(EucToSjis(lines[i]));
        while (text.empty() || text.back() != '>') {
            ++i;
            if (i == lines.size())
                break;
            text += ' ';
            text += JStrTrim(EucToSjis(lines[i]));
        }
        // "<" and ">" never occur as the second byte of a Shift-JIS character, so the
        // cutting may look at bytes.
        size_t pos = 0;
        while (pos < text.size()) {
            size_t end;
            if (text[pos] == '<') {
                end = text.find('>', pos);
                // An unclosed tag runs to the end of the joined text.
                end = end == std::string::npos ? text.size() : end + 1;
            } else {
                end = text.find('<', pos);
                if (end == std::string::npos)
                    end = text.size();
            }
            // Text tokens keep their inner blanks: " Key " in "<a>  Key </a>" does not equal
            // "Key".
            tokens.emplace_back(text, pos, end - pos);
            pos = end;
        }
        ++i;
    }
}

std::string FindLinkByText(const std::string& host, const std::string& key, const std::vector<std::string>& lines,
                           std::string_view scheme)
{
    std::vector<std::string> tokens;
    AnalyzeHtml(tokens, lines);
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i] != key)
            continue;
        const std::string* anchor = nullptr;
        // Walks backwards from the text; the first text token ends the search, so only tags may
        // lie between.
        for (size_t j = i; j-- > 0;) {
            const std::string& t = tokens[j];
            if (t[0] != '<')
                break;
            const std::string_view name = TrimControl(std::string_view(t).substr(1));
            // "</a>" is skipped because its name begins with "/"; any tag starting with a or A,
            // such as "<abbr", is taken.
            if (!name.empty() && (name[0] == 'a' || name[0] == 'A')) {
                anchor = &t;
                break;
            }
        }
        std::string link;
        if (anchor == nullptr || !LinkOfAnchor(*anchor, link))
            continue;
        std::string address = Absolute(host, link, scheme);
        // An unquoted href right before ">" leaves the ">" on the piece; it is dropped here.
        if (!address.empty() && address.back() == '>')
            address.pop_back();
        return address;
    }
    return {};
}

bool LeavesHttps(const std::string& loginURL, const std::string& link)
{
    // A link that SchemeOf reads as http after an https login address counts as leaving; an empty
    // link never does.
    return !link.empty() && SchemeOf(loginURL) == "https" && SchemeOf(link) != "https";
}

} // namespace lumo
