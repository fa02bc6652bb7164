#pragma once
// Text made safe to stand in an HTML page.

#include <string>
#include <string_view>

namespace lumo {

/** Appends value made safe to stand in a page, in text or in a quoted attribute. */
void AppendEscaped(std::string& out, std::string_view value);

} // namespace lumo
