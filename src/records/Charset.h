#pragma once

#include <string>
#include <string_view>

namespace lumo {

// Conversions between the program's Shift-JIS (code page 932) and the encodings of the
// screen. They serve display and input only: stored and compared texts stay Shift-JIS.
// Bytes that do not convert become U+FFFD (or "?" going to Shift-JIS).

std::string SjisToUtf8(std::string_view sjis);
std::string Utf8ToSjis(std::string_view utf8);

/**
 * A file-system path as Shift-JIS text, for a message: names on this system are UTF-8, so
 * a valid UTF-8 path is converted; other bytes are kept as they are.
 */
std::string PathText(const std::string& path);

/** The terminal's encoding (nl_langinfo), UTF-8 where the locale names plain ASCII. */
std::string TerminalCodeset();
std::string SjisToTerminal(std::string_view sjis);
std::string TerminalToSjis(std::string_view text);

} // namespace lumo
