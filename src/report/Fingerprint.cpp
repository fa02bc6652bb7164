#include "report/Fingerprint.h"

#include <bit>
#include <cstring>

namespace lumo {

void TFingerprint::Mix(std::uint64_t word)
{
    m_a = std::rotl((m_a ^ word) * 0x9E3779B97F4A7C15ULL, 31);
    m_b = (m_b + word) * 0xC2B2AE3D27D4EB4FULL;
    m_b ^= m_b >> 29;
}

void TFingerprint::Add(std::string_view bytes)
{
    // The length first, so that the pieces' borders count: "ab"+"c" is not "a"+"bc".
    Mix(bytes.size());
    size_t pos = 0;
    for (; pos + 8 <= bytes.size(); pos += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + pos, 8);
        Mix(word);
    }
    if (pos < bytes.size()) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + pos, bytes.size() - pos);
        Mix(word);
    }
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
    Mix(static_cast<std::uint64_t>(record.AccessTime().time_since_epoch().count()));
    for (const std::string_view field :
         {record.Number(), record.UserID(), record.IP(), record.HostName(), record.AnalysisPage(), record.Referer(),
          record.Browser(), record.ScreenWidth(), record.ScreenHeight(), record.ColorBits(), record.Extra()})
        Add(field);
}

} // namespace lumo
