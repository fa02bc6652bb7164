#pragma once

#include <string>
#include <vector>

namespace lumo {

/**
 * The encoding named by the charset parameter of a Content-Type value ("text/html;
 * charset=EUC-JP" gives "EUC-JP"), or "" when there is none or it is no plain name
 * (letters, digits and . _ : + - only, at most 40 of them).
 */
std::string CharsetOf(const std::string& contentType);

/**
 * Makes a control-panel page readable as a file of its own (check.html): when the page
 * declares no encoding in a meta element, one is added with the encoding of its answer's
 * Content-Type (when that names one); when it has no base element, one is added with the
 * address the page came from (when given), so that its relative links lead to the panel.
 * Both go right after the <head> tag (else after <html>, else after a doctype, else first);
 * every other byte of the lines stays as it is.
 */
void DeclareChallengePage(std::vector<std::string>& lines, const std::string& pageURL, const std::string& contentType);

} // namespace lumo
