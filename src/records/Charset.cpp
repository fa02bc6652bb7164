/*
 * Converts text between Shift-JIS (CP932) and UTF-8 or the terminal's locale codeset with iconv.
 * Every direction shares one loop, which swaps each byte it cannot convert for a replacement
 * chosen per direction. PathText converts a path only when it holds non-ASCII bytes that form
 * valid UTF-8. The terminal pair looks up the codeset again on every call.
 */
#include "records/Charset.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <langinfo.h>

namespace lumo {

namespace {

std::string Convert(std::string_view in, const char* from, const char* to, std::string_view replacement)
{
    if (in.empty())
        return {};
    iconv_t cd = ::iconv_open(to, from);
    // If iconv cannot open this pair of encodings, the input comes back unconverted rather than
    // failing.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::string(in);
    std::string out;
    // A guess at growth: 100 input bytes reserve 158.
    out.reserve(in.size() * 3 / 2 + 8);
    // iconv takes a non-const source pointer but only reads through it.
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buf[4096];
    while (srcLeft > 0) {
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        const size_t rc = ::iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buf, static_cast<size_t>(dst - buf));
        if (rc == static_cast<size_t>(-1)) {
            // E2BIG only means the local buffer filled; its bytes are already appended, so the
            // loop runs again from where iconv stopped.
            if (errno == E2BIG)
                continue;
            // An invalid or incomplete sequence: replace one byte and go on.
            out += replacement;
            ++src;
            --srcLeft;
            ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    ::iconv_close(cd);
    return out;
}

} // namespace

std::string SjisToUtf8(std::string_view sjis)
{
    return Convert(sjis, "CP932", "UTF-8", "\xEF\xBF\xBD");
}

std::string Utf8ToSjis(std::string_view utf8)
{
    return Convert(utf8, "UTF-8", "CP932", "?");
}

namespace {

bool IsUtf8(std::string_view s)
{
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t more = 0;
        // Lead bytes C0 and C1 and anything above F4 are rejected; the continuation bytes are
        // checked below.
        if (c < 0x80)
            more = 0;
        else if ((c & 0xE0) == 0xC0 && c >= 0xC2)
            more = 1;
        else if ((c & 0xF0) == 0xE0)
            more = 2;
        else if ((c & 0xF8) == 0xF0 && c <= 0xF4)
            more = 3;
        else
            return false;
        // The lead needs that many bytes after it: with size 2, a three-byte lead at 0 gives 0 + 2
        // >= 2 and fails.
        if (more > 0 && i + more >= s.size())
            return false; // a sequence cut short
        for (size_t k = 1; k <= more; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += more + 1;
    }
    return true;
}

} // namespace

std::string PathText(const std::string& path)
{
    const bool ascii
        = std::all_of(path.begin(), path.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii || !IsUtf8(path))
        return path;
    return Utf8ToSjis(path);
}

std::string TerminalCodeset()
{
    const char* codeset = ::nl_langinfo(CODESET);
    const std::string name = codeset ? codeset : "";
    if (name.empty() || name == "ANSI_X3.4-1968" || name == "ASCII" || name == "US-ASCII")
        return "UTF-8";
    return name;
}

std::string SjisToTerminal(std::string_view sjis)
{
    const std::string codeset = TerminalCodeset();
    return Convert(sjis, "CP932", codeset.c_str(), "?");
}

std::string TerminalToSjis(std::string_view text)
{
    const std::string codeset = TerminalCodeset();
    return Convert(text, codeset.c_str(), "CP932", "?");
}

} // namespace lumo
