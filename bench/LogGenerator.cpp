#include "LogGenerator.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumo::bench {

namespace {

// 2026-01-01 00:00:00 on Japan Standard Time, as Unix seconds.
constexpr long long kStart = 1767193200;

const char* const kPages[] = {
    "http://www.example.com/index.html",
    "http://www.example.com/blog/2026/01/new-year.html",
    "http://www.example.com/gallery/photo.php?id=12&size=large",
    "http://www.example.com/search.php?q=東京タワー",
    "http://www.example.com/diary/日記.html",
    "http://www.example.com/contact.html",
    "http://www.example.com/products/item.php?code=A-1024",
    "http://www.example.com/about.html",
};

const char* const kReferers[] = {
    "",
    "http://www.google.co.jp/search?hl=ja&q=%E6%9D%B1%E4%BA%AC",
    "http://search.yahoo.co.jp/search?p=lumo",
    "http://www.example.com/index.html",
    "http://bbs.example.net/thread/123",
};

const char* const kBrowsers[] = {
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36",
    "Mozilla/5.0 (iPhone; CPU iPhone OS 17_2 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Mobile/15E148",
    "Mozilla/5.0 (X11; Linux x86_64; rv:121.0) Gecko/20100101 Firefox/121.0",
    "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)",
};

const char* const kScreens[][3] = {
    {"1920", "1080", "24"},
    {"1366", "768", "32"},
    {"390", "844", "32"},
    {"1024", "768", "16"},
};

} // namespace

void WriteSyntheticLog(const std::string& path, long long lines, unsigned seed)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        throw std::runtime_error("cannot write " + path);
    std::vector<char> buffer(1 << 20);
    std::setvbuf(out, buffer.data(), _IOFBF, buffer.size());

    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const int users = 2000;
    long long time = kStart;
    std::string line;
    for (long long n = 0; n < lines; ++n) {
        time += pick(58);
        const int user = pick(users);
        const int ip = user * 3 + pick(3); // each user comes from a few addresses
        line.clear();
        line += std::to_string(time);
        line += '\t';
        line += std::to_string(n + 1);
        line += '\t';
        if (user % 97 == 0)
            line += "ゲスト" + std::to_string(user);
        else
            line += "guest" + std::to_string(user);
        line += '\t';
        line += std::to_string(10 + ip % 200) + "." + std::to_string((ip / 200) % 256) + "." + std::to_string(ip % 251)
            + "." + std::to_string(1 + ip % 254);
        line += '\t';
        if (ip % 5 != 0)
            line += "host" + std::to_string(ip) + ".dsl.example.ne.jp";
        line += '\t';
        line += kPages[pick(std::size(kPages))];
        line += '\t';
        line += kReferers[pick(std::size(kReferers))];
        line += '\t';
        line += kBrowsers[user % std::size(kBrowsers)];
        const auto& screen = kScreens[user % std::size(kScreens)];
        for (const char* part : screen) {
            line += '\t';
            line += part;
        }
        line += "\t\r\n";
        std::fwrite(line.data(), 1, line.size(), out);
    }
    if (std::fclose(out) != 0)
        throw std::runtime_error("cannot write " + path);
}

long long PeakMemoryBytes()
{
    std::ifstream status("/proc/self/status");
    std::string key;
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
