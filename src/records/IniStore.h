#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

/** A key and its value as Read returns it. */
using TEntry = std::pair<std::string, std::string>;

/**
 * Every key of a section with its value as Read returns it, in one pass over the file;
 * of keys that occur twice the first counts, as for Read. A missing file or section has none.
 */
std::vector<TEntry> ReadSection(const std::string& path, std::string_view section);

/** What Read returns for a missing key with this default. */
std::string DefaultValue(std::string_view defaultValue);

/** Writes several keys of one section as Write would one by one, with a single write of the file. */
void WriteSection(const std::string& path, std::string_view section, const std::vector<TEntry>& entries);

/** Removes a key; a missing file, section or key is no error. */
void Remove(const std::string& path, std::string_view section, std::string_view key);

} // namespace IniStore

} // namespace lumo
