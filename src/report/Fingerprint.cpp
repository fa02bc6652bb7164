#include "report/Fingerprint.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace lumo {

void TFingerprint::Step(std::uint64_t first, std::uint64_t second)
{
    m_a = std::rotl((m_a ^ first) * 0x9E3779B97F4A7C15ULL, 31);
    m_b = std::rotl((m_b ^ second) * 0xC2B2AE3D27D4EB4FULL, 29);
}

void TFingerprint::Mix(std::uint64_t word)
{
    m_a = std::rotl((m_a ^ word) * 0x9E3779B97F4A7C15ULL, 31);
    m_b = (m_b + word) * 0xC2B2AE3D27D4EB4FULL;
    m_b ^= m_b >> 29;
}

namespace {

std::uint64_t Load8(const char* p)
{
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
}

std::uint64_t Load4(const char* p)
{
    std::uint32_t word;
    std::memcpy(&word, p, 4);
    return word;
}

} // namespace

void TFingerprint::Add(std::string_view bytes)
{
    // The length first, so that the pieces' borders count: "ab"+"c" is not "a"+"bc".
    Mix(bytes.size());
    const char* p = bytes.data();
    size_t n = bytes.size();
    // Two words at a time, one into each half, whose chains of steps then run side by side.
    for (; n >= 16; p += 16, n -= 16)
        Step(Load8(p), Load8(p + 8));
    if (n == 0)
        return;
    // The last 1 to 15 bytes in two words read from both ends, overlapping where they are
    // fewer than 16: with the length known, the words still tell every byte.
    std::uint64_t first = 0, second = 0;
    if (n >= 8) {
        first = Load8(p);
        second = Load8(p + n - 8);
    } else if (n >= 4) {
        first = Load4(p) | Load4(p + n - 4) << 32;
    } else {
        first = static_cast<std::uint8_t>(p[0]) | std::uint64_t {static_cast<std::uint8_t>(p[n / 2])} << 8
            | std::uint64_t {static_cast<std::uint8_t>(p[n - 1])} << 16;
    }
    Step(first, second);
}

std::string TFingerprint::Text() const
{
    // A last mixing of each half with the other, so that every input bit reaches every digit.
    std::uint64_t a = m_a ^ (m_b >> 33), b = m_b ^ std::rotl(m_a, 17);
    a *= 0xFF51AFD7ED558CCDULL;
    a ^= a >> 33;
    b *= 0xC4CEB9FE1A85EC53ULL;
    b ^= b >> 33;
    static const char digits[] = "0123456789abcdef";
    std::string text(32, '0');
    for (int i = 0; i < 16; ++i) {
        text[static_cast<size_t>(15 - i)] = digits[(a >> (4 * i)) & 15];
        text[static_cast<size_t>(31 - i)] = digits[(b >> (4 * i)) & 15];
    }
    return text;
}

void TFingerprint::Add(const TLog& record)
{
    // The time and where each field ends; then the fields' bytes as one stream, two words
    // a step whatever the pieces they come in, the last step filled up with zeros.
    Mix(static_cast<std::uint64_t>(record.AccessTime().time_since_epoch().count()));
    const auto ends = record.FieldEnds();
    for (size_t i = 0; i < ends.size(); i += 2)
        Mix(ends[i] | (i + 1 < ends.size() ? std::uint64_t {ends[i + 1]} << 32 : 0));
    std::string_view pieces[3];
    record.TextPieces(pieces[0], pieces[1], pieces[2]);
    char held[16];
    size_t heldSize = 0;
    for (std::string_view piece : pieces) {
        if (heldSize > 0) {
            const size_t take = std::min(16 - heldSize, piece.size());
            if (take > 0)
                std::memcpy(held + heldSize, piece.data(), take);
            heldSize += take;
            piece.remove_prefix(take);
            if (heldSize < 16)
                continue;
            Step(Load8(held), Load8(held + 8));
            heldSize = 0;
        }
        const char* p = piece.data();
        size_t n = piece.size();
        for (; n >= 16; p += 16, n -= 16)
            Step(Load8(p), Load8(p + 8));
        if (n > 0)
            std::memcpy(held, p, n);
        heldSize = n;
    }
    if (heldSize > 0) {
        std::memset(held + heldSize, 0, 16 - heldSize);
        Step(Load8(held), Load8(held + 8));
    }
}

} // namespace lumo
