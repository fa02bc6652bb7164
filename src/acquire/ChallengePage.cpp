/*
 * Adds a charset meta element and a base element to a page held as lines, each only when the page
 * lacks one, so that the page reads on its own. The lines are joined with newlines and searched in
 * a lower-cased copy. The new elements go into the original text at the first head, html or
 * doctype tag, and the text is then split back at the newlines. Searching the copy works because
 * Lower changes only ASCII letters, byte for byte, so its offsets match the original's.
 */
#include "acquire/ChallengePage.h"

#include "records/HtmlEscape.h"

#include <algorithm>
#include <string_view>

namespace lumo {

namespace {

constexpr size_t kMaxCharsetLength = 40;

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Lower(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), LowerAscii);
    return out;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

/**
 * Where each start tag of the name begins and ends in lower (the page in lower case):
 * "<name" followed by a blank, "/" or ">", up to the first ">" after it (or the end).
 */
struct TTag
{
    size_t begin;
    size_t end; // one past the ">"
};

std::vector<TTag> Tags(const std::string& lower, std::string_view name)
{
    std::vector<TTag> tags;
    const std::string open = "<" + std::string(name);
    for (size_t pos = lower.find(open); pos != std::string::npos; pos = lower.find(open, pos + 1)) {
        const size_t after = pos + open.size();
        // A name must end at a blank, '/', '>' or the end of the text, so "<header" is no head
        // tag; a tag with no '>' runs to the end of the text.
        if (after < lower.size() && !IsBlank(lower[after]) && lower[after] != '/' && lower[after] != '>')
            continue;
        const size_t close = lower.find('>', after);
        tags.push_back({pos, close == std::string::npos ? lower.size() : close + 1});
    }
    return tags;
}

bool AnyTagHolds(const std::string& lower, std::string_view name, std::string_view word)
{
    for (const TTag& tag : Tags(lower, name)) {
        // The word is looked for anywhere inside the tag, so "charset" in a content attribute
        // counts as much as a charset attribute.
        if (std::string_view(lower).substr(tag.begin, tag.end - tag.begin).find(word) != std::string_view::npos)
            return true;
    }
    return false;
}

/** Right after the first <head>, else <html>, else <!doctype ...>, else 0. */
size_t InsertPosition(const std::string& lower)
{
    for (const std::string_view name : {"head", "html", "!doctype"}) {
        const auto tags = Tags(lower, name);
        if (!tags.empty())
            return tags.front().end;
    }
    return 0;
}

} // namespace

std::string CharsetOf(const std::string& contentType)
{
    const std::string lower = Lower(contentType);
    size_t pos = lower.find("charset");
    if (pos == std::string::npos)
        return {};
    pos += 7;
    while (pos < lower.size() && IsBlank(lower[pos]))
        ++pos;
    if (pos >= lower.size() || lower[pos] != '=')
        return {};
    ++pos;
    while (pos < lower.size() && IsBlank(lower[pos]))
        ++pos;
    if (pos < lower.size() && (lower[pos] == '"' || lower[pos] == '\''))
        ++pos;
    std::string name;
    // The name is read from the original value and keeps its case: "text/html; Charset = 'EUC-JP'"
    // gives EUC-JP and stops at the closing quote.
    for (; pos < contentType.size(); ++pos) {
        const char c = contentType[pos];
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.'
            || c == '_' || c == ':' || c == '+' || c == '-';
        if (!plain)
            break;
        name += c;
    }
    if (name.size() > kMaxCharsetLength)
        return {};
    return name;
}

void DeclareChallengePage(std::vector<std::string>& lines, const std::string& pageURL, const std::string& contentType)
{
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += '\n';
        text += lines[i];
    }
    const std::string lower = Lower(text);

    std::string added;
    const std::string charset = CharsetOf(contentType);
    if (!charset.empty() && !AnyTagHolds(lower, "meta", "charset"))
        added += "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + charset + "\">";
    if (!pageURL.empty() && !AnyTagHolds(lower, "base", "href")) {
        added += "<base href=\"";
        AppendEscaped(added, pageURL);
        added += "\">";
    }
    // With nothing to add, the lines stay untouched and are not rejoined.
    if (added.empty())
        return;
    text.insert(InsertPosition(lower), added);

    lines.clear();
    size_t start = 0;
    // Splitting at every newline gives back the joined lines, and a trailing empty line survives:
    // "a\n" splits into "a" and "".
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    lines.push_back(text.substr(start));
}

} // namespace lumo
