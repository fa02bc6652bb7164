#pragma once

#include <string>

namespace lumo::bench {

/**
 * Writes a synthetic log of the given number of lines: realistic Shift-JIS fields
 * (user IDs, addresses, host names, pages with Japanese text, referrers, browsers),
 * times ascending over about lines / 3000 days from 2026-01-01. A real site's numbers of
 * distinct values: per 1,000,000 lines 50,000 user IDs, 100,000 addresses, 30,000 host
 * names and 20,000 pages, a few frequent and most rare. The same seed gives the same file.
 * With combinedPath, the same records are also written there as an Apache combined log.
 */
void WriteSyntheticLog(const std::string& path, long long lines, unsigned seed = 1,
                       const std::string& combinedPath = {});

/** Peak resident memory of this process so far, in bytes (VmHWM). */
long long PeakMemoryBytes();

} // namespace lumo::bench
