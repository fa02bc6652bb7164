#include "report/HtmlText.h"

#include "records/SjisString.h"

#include <array>
#include <charconv>

namespace lumo {

void AppendEscaped(std::string& out, std::string_view value)
{
    // The five bytes are below 0x40, so they never occur inside a two-byte character. Runs
    // without them are appended whole.
    static constexpr auto kSpecial = [] {
        std::array<bool, 256> special {};
        for (const unsigned char c : {'&', '<', '>', '"', '\''})
            special[c] = true;
        return special;
    }();
    size_t plain = 0;
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (!kSpecial[static_cast<unsigned char>(c)])
            continue;
        out.append(value.substr(plain, i - plain));
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += "&#39;";
        }
        plain = i + 1;
    }
    out.append(value.substr(plain));
}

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
