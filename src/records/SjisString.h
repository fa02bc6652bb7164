#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lumo {

// Shift-JIS (code page 932) text routines that count characters, not bytes. A character
// is two bytes long when its first byte is a lead byte (0x81-0x9F, 0xE0-0xFC) and a
// non-NUL byte follows; every other character is one byte. Positions count from 1.

/** True for a Shift-JIS lead byte. */
constexpr bool IsLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

/** True when the character starting at byte offset pos is two bytes long. */
bool IsDoubleByteChar(std::string_view s, size_t pos);

/** Byte length of the character starting at byte offset pos (1 or 2). */
inline size_t CharSize(std::string_view s, size_t pos)
{
    return IsDoubleByteChar(s, pos) ? 2 : 1;
}

/** Number of characters. */
int JStrLength(std::string_view s);

/** count characters of s from character position index (0 counts as 1). */
std::string JStrCopy(std::string_view s, int index, int count);

/** Removes count characters of s from character position index (index 0 does nothing). */
void JStrDelete(std::string& s, int index, int count);

/** Character position of the first occurrence of sub in s, 0 when there is none. */
int JStrPos(std::string_view sub, std::string_view s);

/** s without leading and trailing blanks (0x01-0x20, 0x7F and the full-width space). */
std::string JStrTrim(std::string_view s);

/** s with every occurrence of oldText replaced by newText, left to right, never overlapping. */
std::string JStrReplace(std::string_view s, std::string_view oldText, std::string_view newText);

/**
 * At most maxBytes bytes of s, cut so that no two-byte character is split.
 */
std::string_view JStrCutBytes(std::string_view s, size_t maxBytes);

/**
 * Whole-text comparison that ignores the case of ASCII letters. Only one-byte
 * characters are folded: the second byte of a two-byte character is compared as it is,
 * so no two Japanese characters are ever taken for each other.
 */
bool JSameText(std::string_view a, std::string_view b);

/**
 * Orders like JSameText compares: ASCII letters of one-byte characters folded to upper
 * case, everything else by byte value. Returns <0, 0 or >0.
 */
int JCompareText(std::string_view a, std::string_view b);

/** s with the ASCII letters of its one-byte characters lower-cased. */
std::string JLowerAscii(std::string_view s);

/**
 * Empties list and fills it with the pieces of text between occurrences of delimiter,
 * byte by byte. A delimiter at the start or two in a row give empty pieces; one at the
 * very end gives none; an empty text gives no piece; an empty delimiter gives the whole
 * text as one piece. Returns the number of pieces.
 */
int SplitToList(std::vector<std::string>& list, std::string_view text, std::string_view delimiter);

/** True for a non-empty text of ASCII digits only: no sign, blank or point. */
bool IsNumeric(std::string_view text);

} // namespace lumo
