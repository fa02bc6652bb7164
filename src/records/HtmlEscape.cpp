#include "records/HtmlEscape.h"

#include <array>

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

} // namespace lumo
