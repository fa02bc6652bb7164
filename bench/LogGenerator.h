#pragma once

#include <string>

namespace lumo::bench {

/**
 * Writes a synthetic log of the given number of lines: realistic Shift-JIS fields
 * (user IDs, addresses, host names, pages with Japanese text, referrers, browsers),
 * times ascending over about lines / 3000 days from 2026-01-01. The same seed gives the
 * same file.
 */
void WriteSyntheticLog(const std::string& path, long long lines, unsigned seed = 1);

/** Peak resident memory of this process so far, in bytes (VmHWM). */
long long PeakMemoryBytes();

} // namespace lumo::bench
