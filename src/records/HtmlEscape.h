#pragma once
// Text made safe to stand in an HTML page.

#include <string>
#include <string_view>

namespace lumo {

/** Appends value made safe to stand in a page, in text or in a quoted attribute. */
void AppendEscaped(std::string& out, std::string_view value);

/** The most bytes a byte of a value can become: "&quot;". */
inline constexpr size_t kEscapedGrowth = 6;

/** Room EscapeTo may write into for a value of size bytes: what the value may become, and a block past it. */
constexpr size_t EscapeRoom(size_t size)
{
    return kEscapedGrowth * size + 16;
}

/**
 * Writes value made safe, as AppendEscaped appends it, to out, which has EscapeRoom bytes;
 * returns the end of what it means to write (bytes after it may have been written over).
 */
char* EscapeTo(char* out, std::string_view value);

} // namespace lumo
