/*
 * Generates a synthetic tab-separated log line by line from a seeded random generator, and
 * optionally writes the same records in combined format. TDistinct scales the numbers of distinct
 * users, addresses, hosts and pages to the line count. The helper functions turn each of those
 * numbers into a fixed string, so a value depends only on its index. Each output is a TOutput, a
 * buffered file that reports a failed final flush as an exception.
 */
#include "LogGenerator.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lumo::bench {

namespace {

// 2026-01-01 00:00:00 on Japan Standard Time, as Unix seconds.
constexpr long long kStart = 1767193200;

// A site's sections; each holds pages numbered 1, 2, ... (some with Japanese names).
const char* const kSections[] = {"blog", "gallery", "diary", "products", "news", "wiki", "bbs", "recipe"};

const char* const kSearchWords[] = {"東京タワー", "旅行", "料理", "lumo", "写真", "天気", "ニュース", "sale"};

const char* const kBrowsers[] = {
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36",
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/119.0.0.0 Safari/537.36 "
    "Edg/119.0.2151.97",
    "Mozilla/5.0 (iPhone; CPU iPhone OS 17_2 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.2 "
    "Mobile/15E148 Safari/604.1",
    "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.6099.43 Mobile "
    "Safari/537.36",
    "Mozilla/5.0 (X11; Linux x86_64; rv:121.0) Gecko/20100101 Firefox/121.0",
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.1 "
    "Safari/605.1.15",
    "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)",
    "Mozilla/5.0 (compatible; Googlebot/2.1; +http://www.google.com/bot.html)",
};

const char* const kScreens[][3] = {
    {"1920", "1080", "24"}, {"1366", "768", "32"},  {"390", "844", "32"},
    {"1024", "768", "16"},  {"2560", "1440", "24"}, {"412", "915", "24"},
};

/** How many distinct values of each kind a log of the given size holds: a real site's proportions. */
struct TDistinct
{
    explicit TDistinct(long long lines)
        : users(Scaled(lines, 50000))
        , addresses(Scaled(lines, 100000))
        , hosts(Scaled(lines, 30000))
        , pages(Scaled(lines, 20000))
    {
    }
    // Integer scaling per million lines, never below one: 1000 lines give 50 users, 100 addresses,
    // 30 hosts and 20 pages, while 10 lines give 0 users before the floor raises that to 1.
    static long long Scaled(long long lines, long long perMillion)
    {
        return std::max(1LL, lines * perMillion / 1000000);
    }
    long long users, addresses, hosts, pages;
};

std::string PagePath(long long page)
{
    std::string path = "/";
    path += kSections[page % std::size(kSections)];
    path += '/';
    path += std::to_string(page);
    // Page numbers divisible by 11 get a non-ASCII file name, other multiples of 7 get a query
    // string, and the rest end in .html; 77 takes the first branch because 11 is tested first.
    path += page % 11 == 0 ? "/日記.html"
        : page % 7 == 0    ? "/index.php?id=" + std::to_string(page) + "&lang=ja"
                           : ".html";
    return path;
}

/** A dotted address for each number below 200 * 65536, all different. */
std::string Address(long long n)
{
    // The first three parts hold n in base 256, the top one offset by 10, so they differ for each
    // n below the bound; the last part is derived from n: 70000 gives 11.17.112.35.
    return std::to_string(10 + n / 65536 % 200) + "." + std::to_string(n / 256 % 256) + "." + std::to_string(n % 256)
        + "." + std::to_string(1 + n * 7 % 254);
}

/** The host name of an address; some addresses have none. */
std::string HostName(long long address, const TDistinct& distinct)
{
    // Addresses with remainder 3 mod 7 leave the host field empty; the modulo lets several
    // addresses share one host name.
    if (address % 7 == 3)
        return {};
    const long long host = address % distinct.hosts;
    return "p" + std::to_string(host) + "-dsl" + std::to_string(host % 97) + ".isp" + std::to_string(host % 13)
        + ".ne.jp";
}

/** Bytes outside printable ASCII as %XX, as a request line carries them. */
std::string PercentEncoded(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Keeps bytes 0x21 to 0x7E except the quote and the percent sign, which would end the
        // quoted field or read as an escape; a space becomes %20, and each byte of a multibyte
        // character is escaped on its own.
        if (byte > 0x20 && byte < 0x7F && c != '"' && c != '%') {
            out += c;
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", byte);
            out += buf;
        }
    }
    return out;
}

/** The access time as a combined log writes it, on Japan Standard Time. */
std::string CombinedTime(long long unixSeconds)
{
    using namespace std::chrono;
    // The nine-hour offset is added before splitting into days and time of day, so a time late in
    // the UTC day rolls over to the next local date; 32400 Unix seconds prints 18:00:00.
    const sys_seconds local(seconds(unixSeconds + 9 * 3600));
    const auto day = floor<days>(local);
    const year_month_day ymd(day);
    const hh_mm_ss<seconds> time(local - day);
    static const char* const months[]
        = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02u/%s/%d:%02ld:%02ld:%02ld +0900", static_cast<unsigned>(ymd.day()),
                  months[static_cast<unsigned>(ymd.month()) - 1], static_cast<int>(ymd.year()),
                  static_cast<long>(time.hours().count()), static_cast<long>(time.minutes().count()),
                  static_cast<long>(time.seconds().count()));
    return buf;
}

class TOutput
{
public:
    explicit TOutput(const std::string& path)
        : m_path(path)
        , m_buffer(1 << 20)
    {
        if (path.empty())
            return;
        m_file = std::fopen(path.c_str(), "wb");
        if (!m_file)
            throw std::runtime_error("cannot write " + path);
        // m_buffer is built in the initializer list before this call and freed only after the
        // destructor body closes the stream, so the buffer lives as long as the stream does.
        std::setvbuf(m_file, m_buffer.data(), _IOFBF, m_buffer.size());
    }
    ~TOutput()
    {
        if (m_file)
            std::fclose(m_file);
    }
    explicit operator bool() const { return m_file != nullptr; }
    void Write(const std::string& text) { std::fwrite(text.data(), 1, text.size(), m_file); }
    // Closing flushes the buffer, so a failed write shows up here and is thrown; m_file is cleared
    // either way, so the destructor does not close it again, and a file never opened is a no-op.
    void Close()
    {
        if (m_file && std::fclose(m_file) != 0) {
            m_file = nullptr;
            throw std::runtime_error("cannot write " + m_path);
        }
        m_file = nullptr;
    }

private:
    std::string m_path;
    std::vector<char> m_buffer;
    std::FILE* m_file = nullptr;
};

} // namespace

void WriteSyntheticLog(const std::string& path, long long lines, unsigned seed, const std::string& combinedPath)
{
    TOutput out(path);
    TOutput combined(combinedPath);

    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // A value in [0, n) from the modulo of a 64-bit draw; n must be positive.
    auto pick = [&](long long n) { return static_cast<long long>(rng() % static_cast<unsigned long long>(n)); };
    // A few values are frequent and most are rare, yet nearly every one occurs.
    auto popular = [&](long long n, double skew) {
        // Raising a uniform value to the skew crowds results toward 0: for n = 100 a draw of 0.5
        // gives 25 with skew 2 and 12 with skew 3; the min keeps the result at most n - 1.
        return std::min(n - 1, static_cast<long long>(static_cast<double>(n) * std::pow(unit(rng), skew)));
    };
    const TDistinct distinct(lines);
    // Each user owns a block of consecutive address numbers: with 1,000,000 lines this is 100000 /
    // 50000 = 2, so user 5 uses addresses 10 and 11, wrapped by the modulo below.
    const long long addressesPerUser = std::max(1LL, distinct.addresses / distinct.users);
    long long time = kStart;
    std::string line;
    std::string request;
    for (long long n = 0; n < lines; ++n) {
        // Steps of 0 to 57 seconds keep the times non-decreasing, so two records can share a
        // second.
        time += pick(58);
        // The user IDs are numbered so that the popular ones are spread over the whole list.
        const long long user = popular(distinct.users, 2.0) * 7919 % distinct.users;
        const long long address = (user * addressesPerUser + pick(addressesPerUser)) % distinct.addresses;
        const long long page = popular(distinct.pages, 3.0);
        const std::string userId = (user % 97 == 0 ? "ゲスト" : "guest") + std::to_string(user);
        const std::string ip = Address(address);
        const std::string pagePath = PagePath(page);
        std::string referer;
        // Five equally likely cases: no referrer, a search on either of two engines with a random
        // word, or, for 3 and 4, a page of the same site chosen by popularity.
        switch (pick(5)) {
        case 0:
            break;
        case 1:
            referer = "https://www.google.co.jp/search?hl=ja&q=";
            referer += kSearchWords[pick(std::size(kSearchWords))];
            break;
        case 2:
            referer = "https://search.yahoo.co.jp/search?p=";
            referer += kSearchWords[pick(std::size(kSearchWords))];
            referer += "&ei=UTF-8";
            break;
        default:
            referer = "http://www.example.com" + PagePath(popular(distinct.pages, 3.0));
        }
        // Browser and screen follow the user, so each user ID keeps one browser and one screen
        // across its records.
        const char* browser = kBrowsers[user % std::size(kBrowsers)];
        const auto& screen = kScreens[user % std::size(kScreens)];

        line.clear();
        line += std::to_string(time);
        line += '\t';
        line += std::to_string(n + 1);
        line += '\t';
        line += userId;
        line += '\t';
        line += ip;
        line += '\t';
        line += HostName(address, distinct);
        line += '\t';
        line += "http://www.example.com" + pagePath;
        line += '\t';
        line += referer;
        line += '\t';
        line += browser;
        for (const char* part : screen) {
            line += '\t';
            line += part;
        }
        line += "\t\r\n";
        out.Write(line);

        if (combined) {
            // The combined line reuses the same time, address, user, page and referrer, escapes
            // the fields that may hold non-ASCII bytes, and writes - when there is no referrer.
            request = ip + " - " + PercentEncoded(userId) + " [" + CombinedTime(time) + "] \"GET "
                + PercentEncoded(pagePath) + " HTTP/1.1\" 200 " + std::to_string(2000 + page % 30000) + " \""
                + (referer.empty() ? "-" : PercentEncoded(referer)) + "\" \"" + browser + "\"\n";
            combined.Write(request);
        }
    }
    out.Close();
    combined.Close();
}

long long PeakMemoryBytes()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    // Reads the status file a word at a time; for any key other than VmHWM: the rest of the line
    // is skipped, and the kB value after that key is converted to bytes. Without the file or the
    // key the result is 0.
    while (status >> key) {
        if (key == "VmHWM:") {
            long long kb = 0;
            status >> kb;
            return kb * 1024;
        }
        std::getline(status, key);
    }
    return 0;
}

} // namespace lumo::bench
