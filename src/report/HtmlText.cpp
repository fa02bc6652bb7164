#include "report/HtmlText.h"

#include "records/SjisString.h"

#include <charconv>

namespace lumo {

bool IsWebAddress(std::string_view value)
{
    auto startsWith = [&](std::string_view prefix) {
        return value.size() >= prefix.size() && JSameText(value.substr(0, prefix.size()), prefix);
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

void AppendLine(std::string& page, std::string_view line)
{
    page += line;
    page += "\r\n";
}

void AppendNumber(std::string& out, long long value)
{
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, res.ptr);
}

} // namespace lumo
