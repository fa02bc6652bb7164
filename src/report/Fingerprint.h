#pragma once

#include "records/TLog.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace lumo {

/**
 * A 128-bit fingerprint of what something was made from (a page's records and templates,
 * the records an overview counted), fed piece by piece. Two different inputs giving the
 * same fingerprint is as unlikely as two random 128-bit numbers agreeing. It only decides
 * whether a report's own earlier work can stand; it is no protection against a forger.
 */
class TFingerprint
{
public:
    void Add(std::string_view bytes);
    void Add(std::uint64_t value) { Mix(value); }
    /** Adds the access time and every field of record. */
    void Add(const TLog& record);
    /** 32 hexadecimal digits. */
    std::string Text() const;

    /** The state reached so far, to go on from later (see Resume). */
    std::array<std::uint64_t, 2> State() const { return {m_a, m_b}; }
    static TFingerprint Resume(const std::array<std::uint64_t, 2>& state)
    {
        TFingerprint f;
        f.m_a = state[0];
        f.m_b = state[1];
        return f;
    }

private:
    /** Feeds a word into both halves. */
    void Mix(std::uint64_t word);
    /** Feeds two words, one into each half. */
    void Step(std::uint64_t first, std::uint64_t second);

    std::uint64_t m_a = 0x243F6A8885A308D3ULL;
    std::uint64_t m_b = 0x13198A2E03707344ULL;
};

} // namespace lumo
