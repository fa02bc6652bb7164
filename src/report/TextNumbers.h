#pragma once
// A table that numbers distinct texts, for the passes of a report over its records.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumo {

namespace text_numbers {

inline std::uint64_t Word(const char* p)
{
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

inline std::uint64_t Word4(const char* p)
{
    std::uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

/** Whether a and b hold the same bytes; short texts are compared without a call. */
inline bool SameBytes(std::string_view a, std::string_view b)
{
    const size_t n = a.size();
    if (n != b.size())
        return false;
    if (n >= 8 && n <= 16)
        return Word(a.data()) == Word(b.data()) && Word(a.data() + n - 8) == Word(b.data() + n - 8);
    if (n >= 4 && n < 8)
        return Word4(a.data()) == Word4(b.data()) && Word4(a.data() + n - 4) == Word4(b.data() + n - 4);
    return n == 0 || std::memcmp(a.data(), b.data(), n) == 0;
}

} // namespace text_numbers

/**
 * A hash of a text that reads at most 48 of its bytes: the first 24 and the last 24, and
 * its length. Texts alike in both ends cost a comparison more, never a wrong answer.
 */
inline std::uint64_t HashBytes(std::string_view s)
{
    const char* p = s.data();
    const size_t n = s.size();
    std::uint64_t a = 0x9E3779B97F4A7C15ULL ^ n, b = 0xC2B2AE3D27D4EB4FULL, c = 0x165667B19E3779F9ULL;
    if (n >= 24) {
        a ^= text_numbers::Word(p);
        b ^= text_numbers::Word(p + 8);
        c ^= text_numbers::Word(p + 16);
        if (n > 24) {
            a = (a ^ text_numbers::Word(p + n - 24)) * 0xFF51AFD7ED558CCDULL;
            b = (b ^ text_numbers::Word(p + n - 16)) * 0xC4CEB9FE1A85EC53ULL;
            c = (c ^ text_numbers::Word(p + n - 8)) * 0x94D049BB133111EBULL;
        }
    } else if (n >= 8) {
        // Words from both ends, overlapping: with the length, they still tell every byte.
        a ^= text_numbers::Word(p);
        b ^= text_numbers::Word(p + n - 8);
        if (n > 16)
            c ^= text_numbers::Word(p + 8);
    } else if (n >= 4) {
        a ^= text_numbers::Word4(p) | text_numbers::Word4(p + n - 4) << 32;
    } else if (n > 0) {
        a ^= static_cast<std::uint64_t>(static_cast<unsigned char>(p[0]))
            | static_cast<std::uint64_t>(static_cast<unsigned char>(p[n / 2])) << 8
            | static_cast<std::uint64_t>(static_cast<unsigned char>(p[n - 1])) << 16;
    }
    std::uint64_t h = (a * 0xBF58476D1CE4E5B9ULL) ^ (b * 0x94D049BB133111EBULL) ^ (c * 0xFF51AFD7ED558CCDULL);
    h ^= h >> 29;
    return h * 0xC4CEB9FE1A85EC53ULL ^ (h >> 32);
}

/**
 * Numbers the distinct texts it is given, 0, 1, 2, ... in order of their first coming.
 * Keeps a copy of each distinct text, one after the other: a text met again is compared
 * with that compact copy rather than with a record far away in memory. Open addressing,
 * at most half full; a slot holds the upper half of the text's hash beside its number,
 * so most texts that differ are told apart without reading more.
 */
class TTextNumbers
{
public:
    /** The number of text, and whether it is new. */
    std::pair<std::uint32_t, bool> Number(std::string_view text) { return Number(text, HashBytes(text)); }

    /** The same, with text's HashBytes worked out beforehand. */
    std::pair<std::uint32_t, bool> Number(std::string_view text, std::uint64_t hash)
    {
        if ((Size() + 1) * 2 > m_slots.size())
            Grow();
        const std::uint64_t tag = hash & ~std::uint64_t {0xFFFFFFFF};
        size_t slot = hash & (m_slots.size() - 1);
        while (const std::uint64_t stored = m_slots[slot]) {
            if ((stored & ~std::uint64_t {0xFFFFFFFF}) == tag) {
                const auto id = static_cast<std::uint32_t>(stored) - 1;
                if (text_numbers::SameBytes(Text(id), text))
                    return {id, false};
            }
            slot = (slot + 1) & (m_slots.size() - 1);
        }
        const auto id = static_cast<std::uint32_t>(Size());
        m_slots[slot] = tag | (id + 1);
        m_bytes.append(text);
        m_ends.push_back(m_bytes.size());
        return {id, true};
    }
    size_t Size() const { return m_ends.size(); }
    /** The bytes of all the texts. */
    size_t Bytes() const { return m_bytes.size(); }
    std::string_view Text(std::uint32_t id) const
    {
        const size_t start = id == 0 ? 0 : m_ends[id - 1];
        return std::string_view(m_bytes).substr(start, m_ends[id] - start);
    }

    /** Makes room for count more texts of bytes bytes in all, so that numbering them never grows the table. */
    void Reserve(size_t count, size_t bytes)
    {
        m_bytes.reserve(m_bytes.size() + bytes);
        m_ends.reserve(m_ends.size() + count);
        size_t slots = std::max<size_t>(64, m_slots.size());
        while ((Size() + count + 1) * 2 > slots)
            slots *= 2;
        if (slots > m_slots.size())
            Grow(slots);
    }

private:
    void Grow(size_t size = 0)
    {
        std::vector<std::uint64_t> slots(size != 0 ? size : std::max<size_t>(64, m_slots.size() * 2));
        for (const std::uint64_t stored : m_slots) {
            if (!stored)
                continue;
            size_t slot = HashBytes(Text(static_cast<std::uint32_t>(stored) - 1)) & (slots.size() - 1);
            while (slots[slot])
                slot = (slot + 1) & (slots.size() - 1);
            slots[slot] = stored;
        }
        m_slots.swap(slots);
    }

    std::vector<std::uint64_t> m_slots; // upper half of the hash | number + 1; 0 is a free slot
    std::string m_bytes; // the distinct texts one after the other
    std::vector<size_t> m_ends; // where each text ends in m_bytes
};

} // namespace lumo
