// The report pages as a browser shows them: Japanese text decoded, navigation links that
// lead to pages that exist, and log values holding markup shown as text, running nothing.

#include "support/TestSupport.h"

#include "records/AppFolder.h"
#include "records/Charset.h"
#include "records/FileUtil.h"
#include "records/TLog.h"
#include "report/ReportWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using lumo::test::TTempDir;

const char* const kChromium = "/usr/bin/chromium";

/** A UTF-8 text as the browser's DOM holds it (plain literals here are Shift-JIS). */
std::string U8(const char8_t* text)
{
    return reinterpret_cast<const char*>(text);
}

/** Runs the browser on page and returns the DOM it built (UTF-8); empty when it failed. */
std::string DumpDom(const std::string& page, const std::string& profileDir)
{
    int out[2];
    if (pipe(out) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        // The browser's complaints about the missing desktop bus are of no interest here.
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0)
            dup2(null, STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        const std::string profile = "--user-data-dir=" + profileDir;
        const std::string url = "file://" + page;
        execl(kChromium, kChromium, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
              "--disable-background-networking", "--disable-component-update", "--disable-sync", profile.c_str(),
              "--dump-dom", url.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string dom;
    char buf[8192];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0)
        dom.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    return dom;
}

class BrowserReportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (access(kChromium, X_OK) != 0)
            GTEST_SKIP() << kChromium << " is not installed";
        for (const char* name : {"tablehtml.ini", "newpage.html", "crawlers.txt"})
            lumo::test::WriteFile(m_app / name, lumo::test::ReadFile(std::string(LUMO_APP_DIR) + "/" + name));
        m_appDir = std::make_unique<lumo::TAppDirOverride>(m_app.Path());
        m_logs.LoadFromFile(lumo::test::DataPath("browser/log.txt"));
        ASSERT_EQ(m_logs.Count(), 4);
        lumo::test::TRecordingShell shell;
        m_summary = lumo::WriteReport(lumo::TRecordView(m_logs), false, shell);
        ASSERT_EQ(m_summary.pagesWritten, 3);
    }

    void ExpectInert(const std::string& dom, const std::string& page);
    std::string Dom(const std::string& pageName) { return DumpDom(m_app / ("html/" + pageName), m_profile.Path()); }

    TTempDir m_app;
    TTempDir m_profile;
    std::unique_ptr<lumo::TAppDirOverride> m_appDir;
    lumo::TlumoLogs m_logs;
    lumo::TReportSummary m_summary;
};

TEST_F(BrowserReportTest, JapaneseTextIsDecoded)
{
    const std::string dom = Dom("2005-2-1.html");
    ASSERT_FALSE(dom.empty()) << "the browser produced no DOM";
    // The page is Shift-JIS; the browser's DOM is UTF-8. Texts of the template, of the
    // navigation block and of the log all arrive as the same characters.
    for (const char8_t* text : {u8"アクセスログ", u8"2005年", u8"2月", u8"ホスト名", u8"山田"})
        EXPECT_NE(dom.find(U8(text)), std::string::npos) << U8(text);
    EXPECT_EQ(dom.find("\xEF\xBF\xBD"), std::string::npos) << "replacement characters in the page";
}

TEST_F(BrowserReportTest, MarkupInTheLogShowsAsTextAndRunsNothing)
{
    const std::string dom = Dom("2005-1-31.html");
    ASSERT_FALSE(dom.empty());
    // The values are in the page as text...
    EXPECT_NE(dom.find("&lt;script&gt;document.title="), std::string::npos);
    EXPECT_NE(dom.find("&lt;img src=x onerror="), std::string::npos);
    ExpectInert(dom, "2005-1-31.html");
    // The overview shows the page addresses and referrers of the same records.
    const std::string overview = Dom("index.html");
    ASSERT_FALSE(overview.empty());
    EXPECT_NE(overview.find("&lt;b id=\"injected\"&gt;"), std::string::npos);
    ExpectInert(overview, "index.html");
}

void BrowserReportTest::ExpectInert(const std::string& dom, const std::string& page)
{
    SCOPED_TRACE(page);
    // Had a script run, the title would have changed.
    EXPECT_NE(dom.find(U8(u8"<title>アクセスログ - lumoView</title>")), std::string::npos) << "a script ran";
    // The values became no element of their own.
    EXPECT_EQ(dom.find("<script"), std::string::npos);
    EXPECT_EQ(dom.find("<img"), std::string::npos);
    EXPECT_EQ(dom.find("<b id=\"injected\""), std::string::npos);
    EXPECT_EQ(dom.find("href=\"javascript:"), std::string::npos);
}

TEST_F(BrowserReportTest, EveryNavigationLinkLeadsToAPageThatExists)
{
    const std::regex pageLink("href=\"(\\d{4}-\\d{1,2}-\\d{1,2}\\.html)\"");
    std::set<std::string> seen;
    for (const char* page : {"2005-1-31.html", "2005-2-1.html", "2005-3-1.html"}) {
        const std::string dom = Dom(page);
        ASSERT_FALSE(dom.empty()) << page;
        int links = 0;
        for (auto it = std::sregex_iterator(dom.begin(), dom.end(), pageLink); it != std::sregex_iterator(); ++it) {
            const std::string target = (*it)[1];
            ++links;
            seen.insert(target);
            EXPECT_TRUE(std::filesystem::exists(m_app / ("html/" + target))) << page << " links to " << target;
        }
        EXPECT_GT(links, 0) << page << " has no navigation";
    }
    // Between them the pages reach every day that has records.
    EXPECT_EQ(seen, (std::set<std::string> {"2005-1-31.html", "2005-2-1.html", "2005-3-1.html"}));
}

TEST_F(BrowserReportTest, TheOverviewsChartLeadsToADayPage)
{
    EXPECT_EQ(m_summary.overviewPage, m_app / "html/index.html");
    const std::string dom = Dom("index.html");
    ASSERT_FALSE(dom.empty()) << "the browser produced no DOM";
    EXPECT_NE(dom.find(U8(u8"アクセス概要")), std::string::npos);
    const auto chart = dom.find("<svg");
    ASSERT_NE(chart, std::string::npos) << "no chart";
    const std::string svg = dom.substr(chart, dom.find("</svg>", chart) - chart);
    EXPECT_NE(svg.find("<rect class=\"views\""), std::string::npos) << "the chart holds no bars";

    // Follow the first bar's link: it leads to a day page, which links back to the overview.
    std::smatch bar;
    ASSERT_TRUE(std::regex_search(svg, bar, std::regex("<a href=\"(\\d{4}-\\d{1,2}-\\d{1,2}\\.html)\">")));
    const std::string target = bar[1];
    ASSERT_TRUE(std::filesystem::exists(m_app / ("html/" + target))) << target;
    const std::string day = Dom(target);
    ASSERT_FALSE(day.empty()) << target;
    EXPECT_NE(day.find(U8(u8"ホスト名")), std::string::npos) << target << " is no day page";
    EXPECT_NE(day.find("href=\"index.html\""), std::string::npos) << "the day page links to the overview";
}

} // namespace
