#pragma once

#include "records/SjisString.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace lumo {

// The collation of the filter's lists, in forms fast enough for lists of a million items.
// A text compares as its "key": every one-byte character with ASCII letters folded to
// upper case, every two-byte character as its two bytes. This is exactly the order of
// JCompareText and the equality of JSameText; the second byte of a two-byte character is
// never folded, so no two Japanese characters are taken for each other.

namespace collation_detail {

constexpr unsigned char Upper(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

} // namespace collation_detail

/** <0, 0 or >0 as JCompareText(a, b). */
inline int CompareListText(std::string_view a, std::string_view b)
{
    using collation_detail::Upper;
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    size_t i = 0; // a character starts at i in both texts
    for (;;) {
        // Skip the part that is equal byte for byte, eight bytes at a time.
        size_t m = i;
        for (std::uint64_t wa, wb; m + 8 <= n; m += 8) {
            std::memcpy(&wa, a.data() + m, 8);
            std::memcpy(&wb, b.data() + m, 8);
            if (wa != wb)
                break;
        }
        while (m < n && a[m] == b[m])
            ++m;
        if (m == n)
            break;
        // Lead-range bytes after a character start pair up, so an odd run of them right
        // before m makes m the second byte of a character (unless NUL ends it there).
        size_t run = 0;
        while (m - run > i && IsLeadByte(static_cast<unsigned char>(a[m - run - 1])))
            ++run;
        const auto ca = static_cast<unsigned char>(a[m]);
        const auto cb = static_cast<unsigned char>(b[m]);
        if (run % 2 == 1 && ca != 0 && cb != 0)
            return ca < cb ? -1 : 1;
        // Letters are never lead bytes, so folding a lead byte or a lone one changes nothing.
        const unsigned char fa = Upper(ca);
        const unsigned char fb = Upper(cb);
        if (fa != fb)
            return fa < fb ? -1 : 1;
        i = m + 1; // the same letter in two cases: a one-byte character
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

/** True when JSameText(a, b). */
inline bool SameListText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    return a == b || CompareListText(a, b) == 0;
}

/**
 * A hash that texts SameListText takes as equal share: every byte is taken without its
 * 0x20 bit, which is all that letter case changes. (Other bytes that differ only there
 * merely collide.) Eight bytes at a time.
 */
inline size_t HashListText(std::string_view s)
{
    constexpr std::uint64_t kCaseBits = 0xDFDFDFDFDFDFDFDFull;
    constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = s.size() * kMul;
    size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, s.data() + i, 8);
        h = (h ^ (w & kCaseBits)) * kMul;
        h ^= h >> 29;
    }
    std::uint64_t tail = 0;
    for (size_t k = 0; i < s.size(); ++i, ++k)
        tail |= static_cast<std::uint64_t>(static_cast<unsigned char>(s[i]) & 0xDF) << (8 * k);
    h = (h ^ tail) * kMul;
    return static_cast<size_t>(h ^ (h >> 32));
}

struct TListTextHash
{
    size_t operator()(std::string_view s) const { return HashListText(s); }
};

struct TListTextEqual
{
    bool operator()(std::string_view a, std::string_view b) const { return SameListText(a, b); }
};

} // namespace lumo
