/*
 * Counts, copies, deletes, searches, trims, replaces, cuts and compares Shift-JIS text by
 * characters rather than bytes. Every routine walks from byte 0 in CharSize steps, because a byte
 * cannot be told to be a lead or a trail byte without knowing where its character began, and
 * IsDoubleByteChar is the one place that decides a character's width. Character positions passed
 * in and returned count from 1.
 */
#include "records/SjisString.h"

namespace lumo {

namespace {

bool IsSpaceChar(std::string_view s, size_t pos)
{
    const auto c = static_cast<unsigned char>(s[pos]);
    // NUL is not a blank, and the full-width space 0x81 0x40 is the only two-byte blank.
    if (IsDoubleByteChar(s, pos))
        return c == 0x81 && static_cast<unsigned char>(s[pos + 1]) == 0x40;
    return (c >= 0x01 && c <= 0x20) || c == 0x7F;
}

// Byte offset of the character at position index (from 1), or npos when stepping over
// index - 1 characters leaves nothing.
size_t OffsetOfChar(std::string_view s, int index)
{
    size_t pos = 0;
    // An index of 1 or less gives offset 0; for "a", one two-byte character, then "b", index 3
    // steps 0 → 1 → 3.
    for (int i = 1; i < index; ++i) {
        if (pos >= s.size())
            return std::string_view::npos;
        pos += CharSize(s, pos);
    }
    return pos < s.size() ? pos : std::string_view::npos;
}

// Byte length of the match of sub at offset pos of s, or npos when there is none.
size_t MatchAt(std::string_view s, size_t pos, std::string_view sub)
{
    size_t i = pos;
    size_t j = 0;
    // A two-byte character of sub must meet the same two bytes in s, and reaching the end of s
    // before sub is used up means no match.
    while (j < sub.size()) {
        if (i >= s.size())
            return std::string_view::npos;
        const bool sDouble = IsDoubleByteChar(s, i);
        const bool subDouble = IsDoubleByteChar(sub, j);
        if (sDouble && subDouble) {
            if (s[i] != sub[j] || s[i + 1] != sub[j + 1])
                return std::string_view::npos;
            i += 2;
            j += 2;
        } else {
            // Neither is two bytes, or only one is: the first bytes decide, one byte each.
            if (s[i] != sub[j])
                return std::string_view::npos;
            ++i;
            ++j;
        }
    }
    return i - pos;
}

unsigned char FoldAscii(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

} // namespace

bool IsDoubleByteChar(std::string_view s, size_t pos)
{
    // A lead byte that is last, or followed by NUL, counts as a one-byte character; the second
    // byte's value is not otherwise checked.
    return pos + 1 < s.size() && IsLeadByte(static_cast<unsigned char>(s[pos])) && s[pos + 1] != '\0';
}

int JStrLength(std::string_view s)
{
    int n = 0;
    for (size_t pos = 0; pos < s.size(); pos += CharSize(s, pos))
        ++n;
    return n;
}

std::string JStrCopy(std::string_view s, int index, int count)
{
    // A count past the end is clipped: copying 5 characters from position 2 of "a", a two-byte
    // character and "b" returns the last 3 bytes.
    if (s.empty() || index < 0 || count <= 0)
        return {};
    if (index == 0)
        index = 1;
    const size_t start = OffsetOfChar(s, index);
    if (start == std::string_view::npos)
        return {};
    size_t end = start;
    for (int i = 0; i < count && end < s.size(); ++i)
        end += CharSize(s, end);
    return std::string(s.substr(start, end - start));
}

void JStrDelete(std::string& s, int index, int count)
{
    if (s.empty() || index <= 0 || count <= 0)
        return;
    const size_t start = OffsetOfChar(s, index);
    if (start == std::string_view::npos)
        return;
    size_t end = start;
    for (int i = 0; i < count && end < s.size(); ++i)
        end += CharSize(s, end);
    s.erase(start, end - start);
}

int JStrPos(std::string_view sub, std::string_view s)
{
    if (sub.empty() || s.empty())
        return 0;
    int position = 1;
    // Matches are tried only at character starts, so sub is never found beginning at a trail byte.
    for (size_t pos = 0; pos < s.size(); pos += CharSize(s, pos), ++position) {
        if (MatchAt(s, pos, sub) != std::string_view::npos)
            return position;
    }
    return 0;
}

std::string JStrTrim(std::string_view s)
{
    size_t start = 0;
    // When every character is blank, end stays at start and the result is empty.
    while (start < s.size() && IsSpaceChar(s, start))
        start += CharSize(s, start);
    // Walk forward to find where the trailing run of blanks begins, so that the second
    // byte of a two-byte character is never mistaken for a blank.
    size_t end = start;
    for (size_t pos = start; pos < s.size(); pos += CharSize(s, pos)) {
        if (!IsSpaceChar(s, pos))
            end = pos + CharSize(s, pos);
    }
    return std::string(s.substr(start, end - start));
}

std::string JStrReplace(std::string_view s, std::string_view oldText, std::string_view newText)
{
    if (oldText.empty() || s.empty())
        return std::string(s);
    std::string out;
    out.reserve(s.size());
    size_t pos = 0;
    while (pos < s.size()) {
        const size_t matched = MatchAt(s, pos, oldText);
        // The scan resumes past each match, so replacing "aa" with "b" in "aaa" gives "ba".
        if (matched != std::string_view::npos) {
            out += newText;
            pos += matched;
        } else {
            const size_t n = CharSize(s, pos);
            out.append(s.substr(pos, n));
            pos += n;
        }
    }
    return out;
}

std::string_view JStrCutBytes(std::string_view s, size_t maxBytes)
{
    if (s.size() <= maxBytes)
        return s;
    size_t pos = 0;
    while (pos < s.size()) {
        const size_t n = CharSize(s, pos);
        // A two-byte character that would straddle the limit is dropped whole: "a" and one
        // two-byte character cut to 2 bytes gives "a". The result views s's own bytes.
        if (pos + n > maxBytes)
            break;
        pos += n;
    }
    return s.substr(0, pos);
}

int JCompareText(std::string_view a, std::string_view b)
{
    size_t i = 0;
    while (i < a.size() && i < b.size()) {
        const bool aDouble = IsDoubleByteChar(a, i);
        const bool bDouble = IsDoubleByteChar(b, i);
        auto ca = static_cast<unsigned char>(a[i]);
        auto cb = static_cast<unsigned char>(b[i]);
        // When the first bytes agree but only one side is two bytes, that side sorts after;
        // otherwise both sides step by the same width and stay aligned. When one text runs out,
        // the shorter sorts first.
        if (!aDouble)
            ca = FoldAscii(ca);
        if (!bDouble)
            cb = FoldAscii(cb);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (aDouble != bDouble)
            return aDouble ? 1 : -1;
        if (aDouble) {
            const auto ta = static_cast<unsigned char>(a[i + 1]);
            const auto tb = static_cast<unsigned char>(b[i + 1]);
            if (ta != tb)
                return ta < tb ? -1 : 1;
            i += 2;
        } else {
            ++i;
        }
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool JSameText(std::string_view a, std::string_view b)
{
    // Folding never changes byte length, so a size difference settles the answer before any byte
    // is compared.
    return a.size() == b.size() && JCompareText(a, b) == 0;
}

std::string JLowerAscii(std::string_view s)
{
    std::string out(s);
    // Stepping by whole characters keeps trail bytes in 0x41-0x5A, which look like capital
    // letters, unchanged.
    for (size_t pos = 0; pos < out.size(); pos += CharSize(out, pos)) {
        auto& c = out[pos];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

int SplitToList(std::vector<std::string>& list, std::string_view text, std::string_view delimiter)
{
    list.clear();
    if (delimiter.empty()) {
        if (!text.empty())
            list.emplace_back(text);
        return static_cast<int>(list.size());
    }
    std::string_view rest = text;
    while (!rest.empty()) {
        // A plain byte search, not tied to character starts: "a,,b," split at "," gives "a", ""
        // and "b".
        const auto at = rest.find(delimiter);
        if (at == std::string_view::npos) {
            list.emplace_back(rest);
            break;
        }
        list.emplace_back(rest.substr(0, at));
        rest.remove_prefix(at + delimiter.size());
    }
    return static_cast<int>(list.size());
}

bool IsNumeric(std::string_view text)
{
    if (text.empty())
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

} // namespace lumo
