/*
 * These helpers put log text into a page: a web-address test, a link-or-text writer in two forms,
 * a CRLF line appender and a decimal appender. One writer form appends to a string and the other
 * writes into a buffer the caller has sized. Both forms emit the same markup and escape both the
 * address and the label.
 */
#include "report/HtmlText.h"

#include "records/SjisString.h"

#include <charconv>
#include <cstring>

namespace lumo {

bool IsWebAddress(std::string_view value)
{
    // The prefixes are ASCII, so ASCII letters folded byte by byte compare as JSameText
    // does: a two-byte character's lead byte never equals an ASCII byte.
    auto startsWith = [&](std::string_view lowerPrefix) {
        if (value.size() < lowerPrefix.size())
            return false;
        for (size_t i = 0; i < lowerPrefix.size(); ++i) {
            auto c = static_cast<unsigned char>(value[i]);
            if (c >= 'A' && c <= 'Z')
                c = static_cast<unsigned char>(c - 'A' + 'a');
            if (c != static_cast<unsigned char>(lowerPrefix[i]))
                return false;
        }
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

void AppendLinkOrText(std::string& out, std::string_view address, std::string_view label)
{
    if (IsWebAddress(address)) {
        out += "<a href=\"";
        AppendEscaped(out, address);
        out += "\">";
        AppendEscaped(out, label);
        out += "</a>";
    } else {
        AppendEscaped(out, label);
    }
}

// Nothing here checks bounds, so out must have the LinkRoom room. That room suffices only while
// the label is no longer than the address, since both are escaped and the fixed markup takes 15
// bytes.
char* PutLinkOrText(char* out, std::string_view address, std::string_view label)
{
    auto put = [&](std::string_view text) {
        std::memcpy(out, text.data(), text.size());
        out += text.size();
    };
    if (!IsWebAddress(address))
        return EscapeTo(out, label);
    put("<a href=\"");
    out = EscapeTo(out, address);
    put("\">");
    out = EscapeTo(out, label);
    put("</a>");
    return out;
}

void AppendLine(std::string& page, std::string_view line)
{
    page += line;
    page += "\r\n";
}

void AppendNumber(std::string& out, long long value)
{
    // 24 bytes hold any long long, which needs at most 19 digits and a sign, so to_chars cannot
    // run out of room here.
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, res.ptr);
}

} // namespace lumo
