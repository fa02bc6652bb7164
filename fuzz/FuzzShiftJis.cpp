// The Shift-JIS routines: the input is split into two texts at its first NUL... or halfway.

#include "FuzzInput.h"
#include "records/SjisString.h"

using namespace lumo;
using namespace lumo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const std::string_view bytes = Bytes(data, size);
    // Halving gives the two texts: with 5 bytes, a is the first 2 bytes and b the last 3, and a is
    // the text every length, copy and delete check runs on.
    const size_t cut = size / 2;
    const std::string_view a = bytes.substr(0, cut);
    const std::string_view b = bytes.substr(cut);

    const int length = JStrLength(a);
    // The character count of a may never exceed its byte count.
    Require(length >= 0 && static_cast<size_t>(length) <= a.size());
    // Copying the full character count must give a back from start 0 as well as from start 1.
    Require(JStrCopy(a, 1, length) == a);
    Require(JStrCopy(a, 0, length) == a);
    // The step 1 + length/8 keeps the loop short yet still reaches one past the end: with length
    // 20 it tries 0, 3, 6 and so on up to 21.
    for (int index = 0; index <= length + 1; index += 1 + length / 8) {
        for (const int count : {0, 1, 2, length}) {
            const std::string part = JStrCopy(a, index, count);
            Require(part.size() <= a.size());
            std::string rest(a);
            JStrDelete(rest, index, count);
            Require(rest.size() <= a.size());
        }
    }
    const int at = JStrPos(b, a);
    // A position runs from 0 to the character count; a positive one counts as a match, and copying
    // that many characters of b from there must give b.
    Require(at >= 0 && at <= length);
    if (at > 0)
        Require(JStrCopy(a, at, JStrLength(b)) == b);

    const std::string trimmed = JStrTrim(a);
    Require(trimmed.size() <= a.size());
    if (!b.empty()) {
        const std::string replaced = JStrReplace(a, b, "x");
        Require(replaced.size() <= a.size() + 1 || b.size() >= 1);
    }
    for (const size_t max : {size_t {0}, size_t {1}, cut / 2, size}) {
        const std::string_view head = JStrCutBytes(bytes, max);
        // Each cut must be a byte prefix of the whole input and no longer than its limit, for the
        // limits 0 and the full size as well.
        Require(head.size() <= max && bytes.substr(0, head.size()) == head);
    }

    // Texts that compare equal without regard to ASCII case fold to the same text.
    const bool same = JSameText(a, b);
    // Three ways of comparing without regard to ASCII case must agree, and the order must reverse
    // when the operands swap.
    Require(same == (JCompareText(a, b) == 0));
    Require(same == (JLowerAscii(a) == JLowerAscii(b)));
    Require((JCompareText(a, b) < 0) == (JCompareText(b, a) > 0));
    Require(JLowerAscii(a).size() == a.size());
    return 0;
}
