// The overview: its counts over small logs, the host domains, the page it writes and how
// it treats what visitors put into the log.

#include "report/Overview.h"

#include "ReportTestSupport.h"
#include "records/AppFolder.h"
#include "records/Errors.h"
#include "report/ReportWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>

using namespace lumo;
using lumo::test::AddLine;
using lumo::test::JstSeconds;
using lumo::test::LogLine;
using lumo::test::ReadFile;
using lumo::test::TRecordingShell;
using lumo::test::TTempDir;
using lumo::test::WriteFile;

namespace {

/** The fields of a record the overview counts. */
struct TView
{
    // The defaults describe one ordinary visit by "u1" on 2026-3-10, so {} is a complete view; a
    // case overrides only the fields it needs through designated initializers.
    long long seconds = JstSeconds(2026, 3, 10);
    std::string user = "u1";
    std::string ip = "10.0.0.1";
    std::string host = "p1.example.ne.jp";
    std::string page = "http://www.example.com/a.html";
    std::string referer = "";
    std::string browser = "Mozilla/5.0 (Windows NT 10.0) Chrome/120.0 Safari/537.36";
    std::string width = "1920", height = "1080";
};

// Each view becomes a 12-field log line with "1" in the second field, "24" in the eleventh and an
// empty last field; AddLine throws when a line does not parse, so a bad view stops the test.
TlumoLogs Logs(const std::vector<TView>& views)
{
    TlumoLogs logs;
    for (const auto& v : views)
        AddLine(logs,
                LogLine({std::to_string(v.seconds), "1", v.user, v.ip, v.host, v.page, v.referer, v.browser, v.width,
                         v.height, "24", ""}));
    return logs;
}

// Feeds every record, in log order, to a new TOverview and returns its figures; unless given, the
// crawler patterns are "Googlebot" and then "bot".
TOverviewFigures FiguresOf(const TlumoLogs& logs, const std::vector<std::string>& crawlers = {"Googlebot", "bot"})
{
    // The extra parentheses keep this line a variable definition rather than a function
    // declaration.
    TOverview overview((TCrawlerList(crawlers)));
    for (const TLog& record : logs)
        overview.Add(record);
    return overview.Figures();
}

// Keeps only the names, in rank order, so a case checks the order of values but not their counts.
std::vector<std::string> Names(const TRanking& ranking)
{
    std::vector<std::string> out;
    for (const auto& value : ranking.top)
        out.push_back(value.name);
    return out;
}

using V = std::vector<std::string>;

TEST(OverviewTest, CountsSmallLogs)
{
    const std::string own = "http://www.example.com/";
    struct Case
    {
        const char* why;
        std::vector<TView> views;
        // views_ carries the expected view count, because the name views already holds the input
        // list.
        long long views_, visitors, addresses, crawlerViews;
        V referrers, domains;
        // Defaults to 0, so only the host-domain case states it: its empty host and its bare
        // address make two.
        long long withoutHostName = 0;
    } cases[] = {
        {"one view", {{}}, 1, 1, 1, 0, {}, {"example.ne.jp"}},
        {"one visitor's three views from two addresses",
         {{.ip = "10.0.0.1"}, {.ip = "10.0.0.2"}, {.ip = "10.0.0.1"}},
         3,
         1,
         2,
         0,
         {},
         {"example.ne.jp"}},
        {"addresses in other forms than the plain one are told apart by their text",
         {{.ip = "10.0.0.1"}, {.ip = "10.0.0.1."}, {.ip = "010.0.0.1"}, {.ip = "10.0.0.1"}, {.ip = "300.0.0.1"}},
         5,
         1,
         4,
         0,
         {},
         {"example.ne.jp"}},
        {"a referrer of the site's own pages is left out, in any letter case",
         {{.referer = own + "b.html"},
          {.user = "u2", .referer = "HTTP://WWW.EXAMPLE.COM:80/c.html"},
          {.user = "u3", .referer = "https://search.example.org/?q=a"}},
         3,
         3,
         1,
         0,
         {"https://search.example.org/?q=a"},
         {"example.ne.jp"}},
        {"host domains: last labels, three under a second-level label, apart without a name",
         {{.host = "p111-1.ppp-bb.example.ne.jp"},
          {.host = "a.b.Example.CO.UK."},
          {.host = "x.y.isp.com"},
          {.host = "example.jp"},
          {.host = ""},
          {.host = "10.0.0.1"}},
         6,
         1,
         1,
         0,
         {},
         {"example.co.uk", "example.jp", "example.ne.jp", "isp.com"},
         2},
        {"a crawler's views are counted apart",
         {{},
          {.user = "", .ip = "66.249.1.1", .browser = "Mozilla/5.0 (compatible; Googlebot/2.1)"},
          {.user = "", .ip = "66.249.1.2", .browser = "SomeBOT/1.0"}},
         1,
         1,
         1,
         2,
         {},
         {"example.ne.jp"}},
    };
    for (const auto& c : cases) {
        const TOverviewFigures f = FiguresOf(Logs(c.views));
        EXPECT_EQ(f.records, static_cast<long long>(c.views.size())) << c.why;
        EXPECT_EQ(f.views, c.views_) << c.why;
        EXPECT_EQ(f.visitors, c.visitors) << c.why;
        EXPECT_EQ(f.addresses, c.addresses) << c.why;
        EXPECT_EQ(f.crawlerViews, c.crawlerViews) << c.why;
        EXPECT_EQ(Names(f.referrers), c.referrers) << c.why;
        EXPECT_EQ(Names(f.hostDomains), c.domains) << c.why;
        EXPECT_EQ(f.withoutHostName, c.withoutHostName) << c.why;
    }
}

// The records are not in time order, yet days and months come out sorted, so the counts cannot
// depend on the order of the records.
TEST(OverviewTest, CountsDaysMonthsPagesAndCrawlersInAnyOrder)
{
    // Out of time order on purpose: a user comes back to an earlier day.
    const TlumoLogs logs = Logs({
        {.seconds = JstSeconds(2026, 3, 31), .user = "a"},
        {.seconds = JstSeconds(2026, 4, 1), .user = "a", .page = "http://www.example.com/b.html"},
        {.seconds = JstSeconds(2026, 3, 31, 13), .user = "b"},
        {.seconds = JstSeconds(2026, 3, 30), .user = "a"},
        {.seconds = JstSeconds(2026, 3, 31, 14), .user = "a"},
        {.seconds = JstSeconds(2026, 4, 2), .user = "", .browser = "Googlebot/2.1"},
        {.seconds = JstSeconds(2026, 4, 2), .user = "", .browser = "Googlebot/2.1"},
        {.seconds = JstSeconds(2026, 4, 2), .user = "", .browser = "Mozilla/5.0 (compatible; bingbot/2.0)"},
    });
    const TOverviewFigures f = FiguresOf(logs);
    // Four days: 3-30, 3-31 and 4-1 from users, and 4-2 from crawlers only.
    ASSERT_EQ(f.days.size(), 4u);
    const struct
    {
        const char* page;
        long long views, visitors, crawlers;
    } days[] = {{"2026-3-30.html", 1, 1, 0},
                {"2026-3-31.html", 3, 2, 0},
                {"2026-4-1.html", 1, 1, 0},
                {"2026-4-2.html", 0, 0, 3}};
    // On 3-31, user a's two views and b's one make three views and two visitors; the three records
    // of 4-2 all match a pattern, so they count only as crawler views.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(DayPageName(f.days[i].day), days[i].page);
        EXPECT_EQ(f.days[i].views, days[i].views) << days[i].page;
        EXPECT_EQ(f.days[i].visitors, days[i].visitors) << days[i].page;
        EXPECT_EQ(f.days[i].crawlerViews, days[i].crawlers) << days[i].page;
    }
    // March has a on the 30th and 31st and b on the 31st: four views from two visitors over two
    // days. April has one view, yet two days, because 4-2 holds crawler records only.
    ASSERT_EQ(f.months.size(), 2u);
    EXPECT_EQ(f.months[0].views, 4);
    EXPECT_EQ(f.months[0].visitors, 2);
    EXPECT_EQ(f.months[0].days, 2);
    EXPECT_EQ(f.months[1].views, 1);
    EXPECT_EQ(f.months[1].visitors, 1);
    EXPECT_EQ(f.months[1].days, 2) << "a day of crawlers only is a day with records";

    // a.html has the four March views of a and b, and b.html the one April view; the crawler
    // records, which also default to a.html, are not counted.
    ASSERT_EQ(f.pages.top.size(), 2u);
    EXPECT_EQ(f.pages.top[0].name, "http://www.example.com/a.html");
    EXPECT_EQ(f.pages.top[0].views, 4);
    EXPECT_EQ(f.pages.top[0].visitors, 2);

    // The two identical Googlebot texts rank first with two views; the bingbot text, which only
    // "bot" matches, comes second.
    ASSERT_EQ(f.crawlers.top.size(), 2u);
    EXPECT_EQ(f.crawlers.top[0].name, "Googlebot/2.1");
    EXPECT_EQ(f.crawlers.top[0].views, 2);
    EXPECT_EQ(f.crawlers.top[0].pattern, "Googlebot");
    EXPECT_EQ(f.crawlers.top[1].pattern, "bot") << "the first matching pattern names the crawler";
    // The only family counted is the default text's Chrome on Windows at 1920x1080, so the crawler
    // texts are kept out of these rankings.
    EXPECT_EQ(Names(f.browsers), V {"Chrome"});
    EXPECT_EQ(Names(f.systems), V {"Windows"});
    EXPECT_EQ(Names(f.screens), V {"1920x1080"});
}

/**
 * Users coming back on several days and months, on several pages, crawlers, addresses that
 * are not plain, screens of several sizes: every kind of count.
 */
TlumoLogs VariedLog()
{
    // Each field cycles with its own period over 300 views. This spreads them over three months
    // and days 1 to 28, users from squares mod 23, host names, both kinds of referrer and browser,
    // crawlers and zero widths.
    std::vector<TView> views;
    for (int i = 0; i < 300; ++i) {
        TView v;
        v.seconds = JstSeconds(2026, 3 + i % 3, 1 + (i * 7) % 28, i % 24);
        v.user = "u" + std::to_string(i * i % 23);
        v.ip = i % 11 == 0 ? "010.0.0." + std::to_string(i % 5)
                           : "10.0." + std::to_string(i % 3) + "." + std::to_string(i % 17);
        v.host = i % 13 == 0 ? "" : "p" + std::to_string(i % 9) + ".example" + std::to_string(i % 4) + ".ne.jp";
        v.page = "http://www.example.com/" + std::to_string(i * 3 % 31) + ".html";
        v.referer = i % 5 == 0 ? ""
            : i % 5 == 1       ? "http://www.example.com/1.html"
                               : "http://search" + std::to_string(i % 7) + ".example.org/?q";
        // Every 9th view is a Googlebot text, 2.0 or 2.1 by the parity of i; of the rest, every
        // 4th is Firefox on Linux and the others keep the default Chrome text.
        v.browser = i % 9 == 0 ? "Googlebot/2." + std::to_string(i % 2)
            : i % 4 == 0       ? "Mozilla/5.0 (X11; Linux x86_64) Firefox/121.0"
                               : v.browser;
        v.width = i % 8 == 0 ? "0" : std::to_string(1000 + i % 3);
        views.push_back(v);
    }
    return Logs(views);
}

// Besides the rendered lines, the visitor counts per day, month and top page are compared field by
// field, so a difference in counting distinct visitors shows even where the lines agree.
void ExpectSameFigures(const TOverviewFigures& f, const TOverviewFigures& expected)
{
    EXPECT_EQ(OverviewLines(f), OverviewLines(expected));
    EXPECT_EQ(f.records, expected.records);
    EXPECT_EQ(f.visitors, expected.visitors);
    EXPECT_EQ(f.addresses, expected.addresses);
    ASSERT_EQ(f.days.size(), expected.days.size());
    for (size_t d = 0; d < f.days.size(); ++d)
        EXPECT_EQ(f.days[d].visitors, expected.days[d].visitors) << "day " << d;
    ASSERT_EQ(f.months.size(), expected.months.size());
    for (size_t m = 0; m < f.months.size(); ++m)
        EXPECT_EQ(f.months[m].visitors, expected.months[m].visitors) << "month " << m;
    ASSERT_EQ(f.pages.top.size(), expected.pages.top.size());
    for (size_t p = 0; p < f.pages.top.size(); ++p)
        EXPECT_EQ(f.pages.top[p].visitors, expected.pages.top[p].visitors) << "page " << p;
}

// An overview is snapshotted after some records, restored into a new overview and fed the
// remaining records in order; it must give the same figures as one overview fed all 300.
TEST(OverviewTest, ASnapshotRestoredAndFedTheRestCountsAsTheWhole)
{
    const TlumoLogs logs = VariedLog();
    const TCrawlerList crawlers(std::vector<std::string> {"Googlebot", "bot"});
    TOverview whole(crawlers);
    for (const TLog& record : logs)
        whole.Add(record);
    const TOverviewFigures expected = whole.Figures();

    // Taken after no record, after some, after all; restored from a restored one.
    for (const auto& cuts : std::vector<std::vector<int>> {{0}, {1}, {150}, {300}, {100, 200}}) {
        // Each cut snapshots the overview and replaces it with a new one restored from that text;
        // with cuts {100, 200}, the second snapshot is taken from an overview that was itself
        // restored.
        SCOPED_TRACE(testing::Message() << "snapshots after " << cuts.front() << " records, " << cuts.size()
                                        << " in a row");
        auto overview = std::make_unique<TOverview>(crawlers);
        int fed = 0;
        for (const int cut : cuts) {
            // fed carries over from one cut to the next, so every record is added exactly once,
            // whatever the cuts.
            for (; fed < cut; ++fed)
                overview->Add(logs.Get(fed));
            const std::string snapshot = overview->Snapshot();
            overview = std::make_unique<TOverview>(crawlers);
            ASSERT_TRUE(overview->Restore(snapshot));
        }
        // After the cut at 300 nothing is left to feed; after the cut at 0 every record goes into
        // an overview restored from an empty one.
        for (; fed < logs.Count(); ++fed)
            overview->Add(logs.Get(fed));
        ExpectSameFigures(overview->Figures(), expected);
    }
}

// Restore must refuse a cut-short or altered snapshot and leave the overview as if new, so feeding
// it every record afterwards still gives the figures of the whole log.
TEST(OverviewTest, APartOfASnapshotIsRefusedAndLeavesTheOverviewNew)
{
    const TlumoLogs logs = VariedLog();
    const TCrawlerList crawlers(std::vector<std::string> {"Googlebot", "bot"});
    TOverview half(crawlers), whole(crawlers);
    for (int i = 0; i < logs.Count(); ++i) {
        if (i < logs.Count() / 2)
            half.Add(logs.Get(i));
        whole.Add(logs.Get(i));
    }
    const std::string snapshot = half.Snapshot();
    // The second argument states how many records the snapshot stands for; here it is 150, the
    // number fed to half.
    EXPECT_TRUE(TOverview(crawlers).Restore(snapshot, logs.Count() / 2));
    // Cut lengths step by 1 + size / 64: every length up to 64, then 66, 68, and so on, more
    // sparsely as the snapshot grows.
    for (size_t size = 0; size < snapshot.size(); size += 1 + size / 64) {
        TOverview overview(crawlers);
        ASSERT_FALSE(overview.Restore(std::string_view(snapshot).substr(0, size))) << size;
        for (const TLog& record : logs)
            overview.Add(record);
        ExpectSameFigures(overview.Figures(), whole.Figures());
    }
    TOverview overview(crawlers);
    // half.Records() is 150, so 151 disagrees with the count the snapshot holds.
    EXPECT_FALSE(overview.Restore(snapshot, half.Records() + 1)) << "counts of other records than said";
    EXPECT_FALSE(overview.Restore(snapshot + "x")) << "bytes after the end";
    // The first 20 bytes are replaced by a header of the same length with another format number;
    // the rest is kept.
    EXPECT_FALSE(overview.Restore("lumoView overview 9\n" + snapshot.substr(20))) << "another format";
    // A day no access time has: the overview page would draw every day up to it.
    std::string farDay = snapshot;
    const std::int32_t never = std::numeric_limits<std::int32_t>::max();
    // Offset 20 + 8 + 8 skips the header and two 8-byte values to reach a 4-byte day, which is set
    // to the largest int32 in host byte order.
    std::memcpy(farDay.data() + 20 + 8 + 8, &never, sizeof never);
    EXPECT_FALSE(overview.Restore(farDay)) << "a day out of reach";
}

// Page n gets n + 1 views, so 24.html ranks first with 25 views, and the twentieth place goes to
// 5.html with 6.
TEST(OverviewTest, RanksTheTopTwentyWithTheirCount)
{
    std::vector<TView> views;
    for (int page = 0; page < 25; ++page) {
        for (int n = 0; n <= page; ++n)
            views.push_back({.page = "http://www.example.com/" + std::to_string(page) + ".html"});
    }
    const TOverviewFigures f = FiguresOf(Logs(views));
    // kOverviewTop caps the list, while distinct still counts all 25 pages.
    ASSERT_EQ(f.pages.top.size(), kOverviewTop);
    EXPECT_EQ(f.pages.distinct, 25);
    EXPECT_EQ(f.pages.top.front().name, "http://www.example.com/24.html");
    EXPECT_EQ(f.pages.top.front().views, 25);
    EXPECT_EQ(f.pages.top.back().views, 6);
}

// Families are told by tokens in the browser text: Edge wins over the Chrome and Safari tokens in
// the same text, an iPhone text gives iOS, and a text with no known family gives "その他" for both.
TEST(OverviewTest, FamiliesOfBrowserTexts)
{
    const struct
    {
        const char* text;
        const char* browser;
        const char* system;
    } cases[] = {
        {"Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 "
         "Safari/537.36 Edg/120.0",
         "Edge", "Windows"},
        {"Mozilla/5.0 (iPhone; CPU iPhone OS 17_2 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) "
         "Version/17.2 Mobile/15E148 Safari/604.1",
         "Safari", "iOS"},
        {"Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Mobile "
         "Safari/537.36",
         "Chrome", "Android"},
        {"Mozilla/5.0 (X11; Linux x86_64; rv:121.0) Gecko/20100101 Firefox/121.0", "Firefox", "Linux"},
        {"Mozilla/5.0 (Macintosh; Intel Mac OS X 14_2) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.2 "
         "Safari/605.1.15",
         "Safari", "macOS"},
        {"Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)", "Internet Explorer", "Windows"},
        {"DoCoMo/2.0 N905i(c100;TB;W24H16)", "その他", "その他"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BrowserFamily(c.text), c.browser) << c.text;
        EXPECT_EQ(SystemFamily(c.text), c.system) << c.text;
    }
}

// With no list file in the application folder, Load reports Missing and matches nothing.
TEST(OverviewTest, CrawlerListFile)
{
    TTempDir app;
    TAppDirOverride appDir(app.Path());
    EXPECT_TRUE(TCrawlerList::Load().Missing());
    EXPECT_FALSE(TCrawlerList::Load().Matches("Googlebot"));

    // Comment lines starting with # and blank lines are skipped, and spaces and CRLF are trimmed,
    // which leaves the two patterns "Googlebot" and "スパイダー"; a pattern matches anywhere in the
    // text, in any letter case.
    WriteFile(app / kCrawlerListName, "# 一覧\r\n\r\n  Googlebot  \r\n#bingbot\r\nスパイダー\r\n");
    const TCrawlerList list = TCrawlerList::Load();
    EXPECT_FALSE(list.Missing());
    EXPECT_EQ(list.Count(), 2u);
    EXPECT_EQ(list.Match("Mozilla/5.0 (compatible; GOOGLEBOT/2.1)"), "Googlebot");
    EXPECT_FALSE(list.Matches("bingbot/2.0")) << "a comment is no pattern";
    EXPECT_TRUE(list.Matches("日本のスパイダー"));

    // A file one byte over kMaxBytes makes Load throw EFOpenError.
    WriteFile(app / kCrawlerListName, std::string(TCrawlerList::kMaxBytes + 1, 'a'));
    EXPECT_THROW(TCrawlerList::Load(), EFOpenError);
}

/** An application folder with the shipped templates and crawler list. */
class OverviewPageTest : public testing::Test
{
protected:
    // Members are built before this body runs, so m_appDir already makes the temporary m_app
    // folder the application folder when the templates and crawler list are copied in from
    // LUMO_APP_DIR.
    OverviewPageTest()
    {
        for (const char* name : {"tablehtml.ini", "newpage.html", kCrawlerListName})
            std::filesystem::copy_file(std::string(LUMO_APP_DIR) + "/" + name, m_app / name);
    }
    std::string Overview() { return ReadFile(m_app / "html/index.html"); }

    TTempDir m_app;
    // Declared after m_app, so it is built from m_app's path and undone before m_app is destroyed.
    TAppDirOverride m_appDir {m_app.Path()};
    TRecordingShell m_shell;
};

TEST_F(OverviewPageTest, EveryReportWritesItIntoThePageTemplate)
{
    const TlumoLogs logs = Logs({{.seconds = JstSeconds(2026, 3, 10)}, {.seconds = JstSeconds(2026, 3, 12)}});
    // The overview goes to html/index.html in the application folder, and the shell is asked to
    // open only the newest day's page.
    const TReportSummary summary = WriteReport(logs, true, m_shell);
    EXPECT_EQ(summary.overviewPage, m_app / "html/index.html");
    EXPECT_EQ(m_shell.opened, V {m_app / "html/2026-3-12.html"}) << "the newest day's page is opened, as before";

    const std::string page = Overview();
    const std::string templ = ReadFile(m_app / "newpage.html");
    // The page must be the template's text before the marker, then the generated part, then the
    // template from the marker on, so the marker line itself stays in the page.
    const std::string marker = "<!-- insert table -->\r\n";
    const auto head = templ.substr(0, templ.find(marker));
    EXPECT_EQ(page.substr(0, head.size()), head) << "the template's head comes first";
    EXPECT_EQ(page.substr(page.size() - (templ.size() - head.size())), templ.substr(head.size()))
        << "and its rest, from the marker, last";
    EXPECT_NE(page.find("<svg"), std::string::npos);
    EXPECT_NE(page.find("<a href=\"2026-3-10.html\">"), std::string::npos);
    EXPECT_NE(page.find("<a href=\"2026-3-12.html\">"), std::string::npos);
    EXPECT_EQ(page.find("2026-3-11.html"), std::string::npos) << "a day without records links nowhere";
    // The counts of "\n" and "\r" must be equal, so newlines are expected to come with carriage
    // returns.
    EXPECT_EQ(std::count(page.begin(), page.end(), '\n'), std::count(page.begin(), page.end(), '\r'));

    // The day pages of the shipped template link to the overview.
    EXPECT_NE(ReadFile(m_app / "html/2026-3-10.html").find("<a href=\"index.html\">"), std::string::npos);
    EXPECT_EQ(std::filesystem::directory_iterator(m_app / "html")->path().filename().string().find(".tmp"),
              std::string::npos);
}

// With no records, no overview page is written and the summary's path stays empty.
TEST_F(OverviewPageTest, AnEmptyLogWritesNoOverview)
{
    const TReportSummary summary = WriteReport(TlumoLogs(), false, m_shell);
    EXPECT_TRUE(summary.overviewPage.empty());
    EXPECT_FALSE(std::filesystem::exists(m_app / "html/index.html"));
}

// The same markup goes into every field the page shows; it must appear only as escaped text, and a
// javascript: page or referrer must appear as text, never as a link.
TEST_F(OverviewPageTest, MarkupInEveryFieldStaysInert)
{
    const std::string markup = "<script>alert(1)</script>\"'&";
    const TlumoLogs logs = Logs({
        {.user = markup,
         .host = markup,
         .page = "http://www.example.com/" + markup,
         .referer = markup,
         .browser = markup},
        {.user = "u2", .host = "x." + markup + ".jp", .page = "javascript:alert(1)", .referer = "javascript:alert(2)"},
        {.user = "", .browser = "Googlebot " + markup},
    });
    WriteReport(logs, false, m_shell);
    const std::string page = Overview();
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.find("href=\"javascript:"), std::string::npos) << "only web addresses become links";
    // All five characters are escaped: the double quote as &quot; and the apostrophe as &#39;.
    EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;&quot;&#39;&amp;"), std::string::npos);
    EXPECT_NE(page.find("javascript:alert(1)"), std::string::npos) << "shown as text";
    EXPECT_NE(page.find("Googlebot &lt;script&gt;"), std::string::npos) << "the crawler's browser text";
}

// Both a week of daily records and 400 days with records every third day must give a chart from
// 200 to 960 wide, with one bar link for each day that has records.
TEST_F(OverviewPageTest, ReadableChartAtAWeekAndAtMoreThanAYear)
{
    for (const int days : {7, 400}) {
        std::vector<TView> views;
        // For 400 days this steps by 3, giving 134 views, each on a different day.
        for (int d = 0; d < days; d += (days > 7 ? 3 : 1))
            views.push_back({.seconds = JstSeconds(2025, 1, 1) + d * 86400LL});
        WriteReport(Logs(views), false, m_shell);
        const std::string page = Overview();
        const auto svg = page.find("<svg");
        ASSERT_NE(svg, std::string::npos);
        // The first width attribute after "<svg" is taken as the chart's width; stoi stops at the
        // closing quote.
        const auto widthAt = page.find("width=\"", svg) + 7;
        const int width = std::stoi(page.substr(widthAt));
        EXPECT_GE(width, 200) << days;
        EXPECT_LE(width, 960) << days << " days fit a page's width";
        // Every day with records has its bar's link.
        size_t links = 0;
        // Counts the links between the first "<svg" and "</svg>"; each search starts one byte past
        // the previous hit.
        for (auto at = page.find("<a href=\"", svg); at < page.find("</svg>"); at = page.find("<a href=\"", at + 1))
            ++links;
        EXPECT_EQ(links, views.size()) << days;
    }
}

} // namespace
