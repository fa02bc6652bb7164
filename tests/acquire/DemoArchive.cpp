// The archive the fake panel serves when a test set none: a day-by-day access log of a
// small made-up site, so that a download tried by hand gives a report to look at.

#include "FakePanel.h"

#include <archive.h>
#include <archive_entry.h>

#include <chrono>
#include <stdexcept>

namespace lumo::test {

namespace {

// Builds tab-separated, CRLF-ended records for the period: 1 is yesterday, 2 is the last seven
// days including today, 3 is the last thirty, and anything else is today. Records run from the
// period's start to its end, spaced 600 to 2399 seconds apart.
std::string LogText(int period)
{
    using namespace std::chrono;
    const long long now = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    const long long jstDay = 86400;
    // Start of the current calendar day at UTC+9, as a Unix time. With now at 20:00 UTC on day 10,
    // adding nine hours gives 05:00 on day 11, flooring to whole days gives 00:00 on day 11, and
    // taking the nine hours away gives 15:00 UTC on day 10.
    const long long todayStart = (now + 9 * 3600) / jstDay * jstDay - 9 * 3600;
    long long from = todayStart;
    long long to = now;
    switch (period) {
    case 1:
        from = todayStart - jstDay;
        // Yesterday ends one second before today starts, so its records never reach into today.
        to = todayStart - 1;
        break;
    case 2:
        from = todayStart - 6 * jstDay;
        break;
    case 3:
        from = todayStart - 29 * jstDay;
        break;
    default:
        break;
    }
    const char* const pages[] = {"http://www.example.com/", "http://www.example.com/diary/",
                                 "http://www.example.com/photo/index.html", "http://www.example.com/link.html"};
    const char* const referers[]
        = {"", "http://search.example.net/?q=lumo", "http://www.example.com/", "http://blog.example.org/entry/12"};
    const char* const browsers[] = {"Mozilla/5.0 (X11; Linux x86_64; rv:115.0) Gecko/20100101 Firefox/115.0",
                                    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Chrome/120.0",
                                    "Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) Safari/604.1"};
    // With a fixed seed and a linear congruential step, every call picks the same sequence of
    // visitors, pages, referers and browsers; only the times move with the clock.
    unsigned long long seed = 12345;
    const auto next = [&seed](unsigned range) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<unsigned>((seed >> 33) % range);
    };
    std::string text;
    int number = 1;
    for (long long t = from; t <= to; t += 600 + next(1800)) {
        const unsigned visitor = next(20);
        text += std::to_string(t) + "\t" + std::to_string(number++) + "\tvisitor" + std::to_string(visitor)
            + "\t192.0.2." + std::to_string(10 + visitor) + "\thost" + std::to_string(visitor) + ".example.jp\t"
            + pages[next(4)] + "\t" + referers[next(4)] + "\t" + browsers[next(3)] + "\t"
            + (visitor % 3 == 0 ? "390\t844" : "1920\t1080") + "\t24\t\r\n";
    }
    return text;
}

} // namespace

std::string MakeDemoArchive(int period)
{
    const std::string text = LogText(period);
    // The archive is written into a fixed buffer of the text's size plus 4096 bytes. After the
    // archive is closed, used holds the bytes actually written, and the string is cut to that
    // length.
    std::string zip(text.size() + 4096, '\0');
    size_t used = 0;
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    if (archive_write_open_memory(a, zip.data(), zip.size(), &used) != ARCHIVE_OK)
        throw std::runtime_error("cannot build the demo archive");
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, "accesslog.txt");
    archive_entry_set_size(entry, static_cast<la_int64_t>(text.size()));
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_mtime(entry, std::time(nullptr), 0);
    archive_write_header(a, entry);
    archive_write_data(a, text.data(), text.size());
    archive_entry_free(entry);
    archive_write_close(a);
    archive_write_free(a);
    zip.resize(used);
    return zip;
}

} // namespace lumo::test
