#pragma once

#include <string>
#include <string_view>

namespace lumo {

/**
 * The store behind every settings file: plain INI text, sections in square brackets and
 * "key=value" lines, bytes untouched, CR LF line ends on writing.
 *
 * Reading: section and key names match without regard to ASCII letter case; the value
 * loses blanks at both ends and one pair of enclosing double or single quotes, and at most
 * 2047 bytes come back. A missing file, section or key yields the default with its
 * trailing blanks dropped.
 *
 * Writing: replaces an existing key's value in place, adds a missing key at the end of its
 * section and a missing section at the end of the file. The file is written beside itself
 * and renamed into place; a failure raises "%s に書き込めません" naming the file.
 */
namespace IniStore {

constexpr size_t kMaxValue = 2047;

std::string Read(const std::string& path, std::string_view section, std::string_view key,
                 std::string_view defaultValue);

void Write(const std::string& path, std::string_view section, std::string_view key, std::string_view value);

/** Removes a key; a missing file, section or key is no error. */
void Remove(const std::string& path, std::string_view section, std::string_view key);

} // namespace IniStore

} // namespace lumo
