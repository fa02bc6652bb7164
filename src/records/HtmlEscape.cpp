#include "records/HtmlEscape.h"

#include <algorithm>
#include <array>
#include <cstring>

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

#if defined(__SSE2__)
/**
 * The block of up to sixteen bytes of value at block: its bytes, the rest zero, and which
 * of them are one of the five (bit k for byte k). The last few bytes are read through a
 * copy, so that no byte past the value is read.
 */
struct TBlock
{
    __m128i bytes;
    unsigned special;
    size_t size;
};

TBlock ReadBlock(std::string_view value, size_t block)
{
    TBlock out;
    out.size = std::min<size_t>(16, value.size() - block);
    if (out.size == 16) {
        out.bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(value.data() + block));
    } else {
        char last[16] = {};
        std::memcpy(last, value.data() + block, out.size);
        out.bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(last));
    }
    const __m128i v = out.bytes;
    const __m128i hits = _mm_or_si128(
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('&')), _mm_cmpeq_epi8(v, _mm_set1_epi8('<'))),
                     _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('>')), _mm_cmpeq_epi8(v, _mm_set1_epi8('"')))),
        _mm_cmpeq_epi8(v, _mm_set1_epi8('\'')));
    out.special = static_cast<unsigned>(_mm_movemask_epi8(hits)) & ((1U << out.size) - 1);
    return out;
}
#endif

/**
 * Calls plain(run) for each run of value without any of the five bytes and entity(text)
 * for each of them, in order. The five bytes are below 0x40, so they never occur inside a
 * two-byte character.
 */
template <typename Plain, typename EntityOf> void EscapeRuns(std::string_view value, Plain&& plain, EntityOf&& entity)
{
    size_t start = 0;
#if defined(__SSE2__)
    for (size_t block = 0; block < value.size(); block += 16) {
        for (unsigned hits = ReadBlock(value, block).special; hits != 0; hits &= hits - 1) {
            const size_t i = block + static_cast<size_t>(__builtin_ctz(hits));
            plain(value.substr(start, i - start));
            entity(std::string_view(Entity(value[i])));
            start = i + 1;
        }
    }
#else
    static constexpr auto kSpecial = [] {
        std::array<bool, 256> special {};
        for (const unsigned char c : {'&', '<', '>', '"', '\''})
            special[c] = true;
        return special;
    }();
    for (size_t i = 0; i < value.size(); ++i) {
        if (!kSpecial[static_cast<unsigned char>(value[i])])
            continue;
        plain(value.substr(start, i - start));
        entity(std::string_view(Entity(value[i])));
        start = i + 1;
    }
#endif
    plain(value.substr(start));
}

} // namespace

void AppendEscaped(std::string& out, std::string_view value)
{
    auto append = [&](std::string_view text) { out.append(text); };
    EscapeRuns(value, append, append);
}

char* EscapeTo(char* out, std::string_view value)
{
#if defined(__SSE2__)
    // A block without any of the five is stored whole, the last one too (the room has
    // space for its full sixteen bytes); only a block with one of them goes byte by byte.
    for (size_t block = 0; block < value.size(); block += 16) {
        const TBlock read = ReadBlock(value, block);
        if (read.special == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), read.bytes);
            out += read.size;
            continue;
        }
        for (size_t k = 0; k < read.size; ++k) {
            const char c = value[block + k];
            if ((read.special >> k) & 1) {
                const std::string_view entity = Entity(c);
                std::memcpy(out, entity.data(), entity.size());
                out += entity.size();
            } else {
                *out++ = c;
            }
        }
    }
#else
    auto put = [&](std::string_view text) {
        if (!text.empty())
            std::memcpy(out, text.data(), text.size());
        out += text.size();
    };
    EscapeRuns(value, put, put);
#endif
    return out;
}

} // namespace lumo
