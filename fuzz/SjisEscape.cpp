// Copies a C++ source file and turns the non-ASCII text inside its string and character
// literals into Shift-JIS (code page 932) byte escapes: "情報" becomes "\x8F\xEE\x95\xF1".
// The copy compiles to the same bytes with a compiler that has no Shift-JIS execution
// character set. Comments and code stay as they are; u8/u/U/L literals keep their text.
//
//   lumo_sjis_escape INPUT OUTPUT

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iconv.h>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

bool IsIdentChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The identifier that ends right before pos ("u8", "L", a number ...).
std::string WordBefore(const std::string& text, size_t pos)
{
    size_t start = pos;
    while (start > 0 && IsIdentChar(text[start - 1]))
        --start;
    return text.substr(start, pos - start);
}

std::string ToCp932(const std::string& utf8)
{
    iconv_t cd = iconv_open("CP932//TRANSLIT", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("iconv has no CP932");
    std::string out(utf8.size() * 2 + 8, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* dst = out.data();
    size_t outLeft = out.size();
    const size_t done = iconv(cd, &in, &inLeft, &dst, &outLeft);
    iconv_close(cd);
    if (done == static_cast<size_t>(-1))
        throw std::runtime_error("text that code page 932 cannot hold: " + utf8);
    out.resize(out.size() - outLeft);
    return out;
}

std::string Escape(const std::string& text)
{
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        // Comments and preprocessor lines pass unchanged.
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            const size_t end = text.find('\n', i);
            const size_t stop = end == std::string::npos ? text.size() : end;
            out.append(text, i, stop - i);
            i = stop;
            continue;
        }
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const size_t end = text.find("*/", i + 2);
            const size_t stop = end == std::string::npos ? text.size() : end + 2;
            out.append(text, i, stop - i);
            i = stop;
            continue;
        }
        if (c != '"' && c != '\'') {
            out += c;
            ++i;
            continue;
        }
        const std::string prefix = WordBefore(text, i);
        if (c == '\'' && !prefix.empty() && prefix != "u8" && prefix != "u" && prefix != "U" && prefix != "L") {
            out += c; // a digit separator: 1'000
            ++i;
            continue;
        }
        if (c == '"' && !prefix.empty() && prefix.back() == 'R') {
            // A raw string: its text cannot hold escapes, so it must be ASCII already.
            const size_t open = text.find('(', i);
            const std::string close = ")" + text.substr(i + 1, open - i - 1) + "\"";
            const size_t end = text.find(close, open);
            const size_t stop = end == std::string::npos ? text.size() : end + close.size();
            for (size_t k = i; k < stop; ++k) {
                if (static_cast<unsigned char>(text[k]) >= 0x80)
                    throw std::runtime_error("non-ASCII text in a raw string literal");
            }
            out.append(text, i, stop - i);
            i = stop;
            continue;
        }
        const bool keep = prefix == "u8" || prefix == "u" || prefix == "U" || prefix == "L";
        out += c;
        ++i;
        bool afterEscape = false; // the last thing written was a \x escape of ours
        while (i < text.size() && text[i] != c && text[i] != '\n') {
            if (text[i] == '\\' && i + 1 < text.size()) {
                out.append(text, i, 2);
                i += 2;
                afterEscape = false;
                continue;
            }
            if (static_cast<unsigned char>(text[i]) < 0x80 || keep) {
                if (afterEscape && IsHexDigit(text[i]))
                    out += "\"\""; // ends the escape: "\x82\xA0" "a"
                out += text[i++];
                afterEscape = false;
                continue;
            }
            size_t end = i;
            while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x80)
                ++end;
            for (const char b : ToCp932(text.substr(i, end - i))) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned char>(b));
                out += buf;
            }
            afterEscape = true;
            i = end;
        }
        if (i < text.size() && text[i] == c) {
            out += c;
            ++i;
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: lumo_sjis_escape INPUT OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << argv[1] << ": cannot read\n";
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    try {
        const std::string escaped = "#line 1 \"" + std::string(argv[1]) + "\"\n" + Escape(text);
        std::ofstream out(argv[2], std::ios::binary);
        out << escaped;
        if (!out) {
            std::cerr << argv[2] << ": cannot write\n";
            return 1;
        }
    } catch (const std::exception& e) {
        std::cerr << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
