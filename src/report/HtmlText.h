#pragma once
// Text from the log on its way into a page: escaped wherever it stands, and a link only
// when it is a web address.

#include "records/HtmlEscape.h"

#include <string>
#include <string_view>

namespace lumo {

/** True when value begins with http:// or https:// (any letter case). */
bool IsWebAddress(std::string_view value);

/** Appends a link to address showing label, or the label alone when address is no web address. */
void AppendLinkOrText(std::string& out, std::string_view address, std::string_view label);

/** Room PutLinkOrText needs for an address of size bytes and a label no longer. */
constexpr size_t LinkRoom(size_t size)
{
    return 2 * EscapeRoom(size) + 16;
}
/** Writes what AppendLinkOrText appends to out, which has LinkRoom(address.size()) bytes; returns the end. */
char* PutLinkOrText(char* out, std::string_view address, std::string_view label);

/** Appends line and the line break of a page. */
void AppendLine(std::string& page, std::string_view line);

/** Appends value in plain decimal. */
void AppendNumber(std::string& out, long long value);

} // namespace lumo
