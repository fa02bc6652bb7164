#include "records/HtmlEscape.h"

#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lumo {

namespace {

const char* Entity(char c)
{
    switch (c) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '"':
        return "&quot;";
    default:
        return "&#39;";
    }
}

} // namespace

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
    size_t i = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time, looking for any of the five at once.
    const __m128i amp = _mm_set1_epi8('&'), less = _mm_set1_epi8('<'), greater = _mm_set1_epi8('>'),
                  quote = _mm_set1_epi8('"'), apostrophe = _mm_set1_epi8('\'');
    while (i + 16 <= value.size()) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(value.data() + i));
        const __m128i hits
            = _mm_or_si128(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, amp), _mm_cmpeq_epi8(v, less)),
                                        _mm_or_si128(_mm_cmpeq_epi8(v, greater), _mm_cmpeq_epi8(v, quote))),
                           _mm_cmpeq_epi8(v, apostrophe));
        const int mask = _mm_movemask_epi8(hits);
        if (mask == 0) {
            i += 16;
            continue;
        }
        i += static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        out.append(value.substr(plain, i - plain));
        out += Entity(value[i]);
        plain = ++i;
    }
#endif
    for (; i < value.size(); ++i) {
        if (!kSpecial[static_cast<unsigned char>(value[i])])
            continue;
        out.append(value.substr(plain, i - plain));
        out += Entity(value[i]);
        plain = i + 1;
    }
    out.append(value.substr(plain));
}

} // namespace lumo
