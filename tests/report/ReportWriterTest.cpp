/*
 * Exercises WriteReport's day pages in a temporary application folder. Each test writes its own
 * table and page templates, builds records with AddRecord and reads back the page of a day,
 * usually just the table text between its <hr> lines. Beyond the text of the rows, the tests check
 * escaping of log values, cutting of long addresses, the order of records on a page, memory use
 * for a long value, and the errors raised for a missing template or a page that cannot be written,
 * with which page is opened in the shell. m_dir is declared before m_appDir, so the folder exists
 * when the override is made and outlives it.
 */
#include "report/ReportWriter.h"
#include "ReportTestSupport.h"
#include "records/AppFolder.h"
#include "records/Errors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace lumo;
using lumo::test::AddRecord;
using lumo::test::DataPath;
using lumo::test::JstSeconds;
using lumo::test::ReadFile;
using lumo::test::TRecordingShell;
using lumo::test::TTempDir;
using lumo::test::WriteFile;

namespace {

// The marker line shows where the table goes in the page.
const std::string kPage = "<html>\r\n<!-- insert table -->\r\n</html>\r\n";

/** An application folder with the given templates. */
class ReportWriterTest : public testing::Test
{
protected:
    // Overwrites both templates, so a test can change them between reports.
    void Templates(const std::string& table, const std::string& page = kPage)
    {
        WriteFile(m_dir / "tablehtml.ini", table);
        WriteFile(m_dir / "newpage.html", page);
    }
    /** The table lines of the page of one day (between the two <hr> lines). */
    std::string Tables(const std::string& day)
    {
        const std::string page = ReadFile(m_dir / ("html/" + day + ".html"));
        // 6 is the length of "<hr>\r\n", so the result starts just after the first such line and
        // ends where the last one begins.
        const auto first = page.find("<hr>\r\n");
        const auto last = page.rfind("<hr>\r\n");
        return page.substr(first + 6, last - first - 6);
    }

    TTempDir m_dir;
    TAppDirOverride m_appDir {m_dir.Path()};
    TRecordingShell m_shell;
};

TEST_F(ReportWriterTest, GoldenPages)
{
    // A small log over two days with Japanese text, an empty host, a long page address
    // and a line of markup; the pages must match the committed ones byte for byte.
    const std::string data = DataPath("report/golden");
    std::filesystem::copy_file(data + "/tablehtml.ini", m_dir / "tablehtml.ini");
    std::filesystem::copy_file(data + "/newpage.html", m_dir / "newpage.html");
    TlumoLogs logs;
    logs.LoadFromFile(data + "/log.txt");
    // With true, the newest day's page is opened, as the check below shows.
    const TReportSummary summary = WriteReport(logs, true, m_shell);
    EXPECT_EQ(summary.pagesWritten, 2);
    for (const char* name : {"2005-1-31.html", "2005-2-1.html"})
        EXPECT_EQ(ReadFile(m_dir / (std::string("html/") + name)), ReadFile(data + "/expected/" + name)) << name;
    EXPECT_EQ(m_shell.opened, std::vector<std::string> {m_dir / "html/2005-2-1.html"});
}

struct TRowCase
{
    const char* why;
    std::string table;
    std::string expected;
};

TEST_F(ReportWriterTest, PlaceholderRows)
{
    // Every case reports the same single record at 2005-1-5 9:03:07, so the expected text differs
    // only through the template. The time case also shows that the written time has no leading
    // zeros.
    const TRowCase cases[] = {
        {"time", "[2005.01.01 00:00:00]", "[2005-1-5 9:3:7]\r\n"},
        {"the first matching row wins", "ホスト名：ブラウザ：",
         "ホスト名：h.example.jp:192.168.0.1 (ID:guest)ブラウザ：\r\n"},
        {"every occurrence is replaced", "ブラウザ：|ブラウザ：", "ブラウザ：Mozilla/5.0|ブラウザ：Mozilla/5.0\r\n"},
        {"the view-count line is replaced whole", "<td class=x>閲覧回数：</td>", "      <TD>閲覧回数：1</TD>\r\n"},
        {"screen", "画面：", "画面：1024x768 32bit\r\n"},
        {"referrer link", "参照元　：", "参照元　：<a href=\"http://ref.example.jp/\">http://ref.example.jp/</a>\r\n"},
        {"sample page", "<td>http://www.example.com/index.html</td>",
         "<td><a href=\"http://www.example.com/a.html\">http://www.example.com/a.html</a></td>\r\n"},
        {"the table's end adds <br> and ends the template", "a\r\n</TABLE>\r\nb", "a\r\n</TABLE>\r\n<br>\r\n"},
        {"a lower-case end never ends it", "a\r\n</table>\r\nb", "a\r\n</table>\r\nb\r\n"},
        {"half-width placeholder text differs", "ﾎｽﾄ名：", "ﾎｽﾄ名：\r\n"},
    };
    for (const auto& c : cases) {
        // Each case rewrites the templates and the same page, 2005-1-5.html.
        Templates(c.table);
        TLogs logs;
        AddRecord(logs, JstSeconds(2005, 1, 5, 9, 3, 7));
        WriteReport(logs, false, m_shell);
        EXPECT_EQ(Tables("2005-1-5"), c.expected) << c.why;
    }
    EXPECT_TRUE(m_shell.opened.empty());
}

TEST_F(ReportWriterTest, ValuesFromTheLogCannotAddMarkup)
{
    Templates("http://www.example.com/index.html\r\nホスト名：\r\n参照元　：\r\nブラウザ：\r\n");
    TLogs logs;
    // Judging by the expected rows, the values are user, page, host, referrer and browser. This
    // javascript: referrer is written as escaped text with no link, unlike the http referrer in
    // PlaceholderRows.
    AddRecord(logs, JstSeconds(2005, 1, 5), "<b>x</b>", "http://e.jp/?a=1&b=\"><script>", "h<i>",
              "javascript:alert('x')", "<script>alert(1)</script>");
    WriteReport(logs, false, m_shell);
    EXPECT_EQ(Tables("2005-1-5"),
              "<a "
              "href=\"http://e.jp/?a=1&amp;b=&quot;&gt;&lt;script&gt;\">http://e.jp/"
              "?a=1&amp;b=&quot;&gt;&lt;script&gt;</a>\r\n"
              "ホスト名：h&lt;i&gt;:192.168.0.1 (ID:&lt;b&gt;x&lt;/b&gt;)\r\n"
              "参照元　：javascript:alert(&#39;x&#39;)\r\n"
              "ブラウザ：&lt;script&gt;alert(1)&lt;/script&gt;\r\n");
}

/** The process's address space in bytes. */
size_t AddressSpaceBytes()
{
    // The first field of statm is the total program size in pages; it stays 0 if the file cannot
    // be read.
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    statm >> pages;
    return pages * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

TEST_F(ReportWriterTest, ALongValueTakesRoomForItsOwnRowsOnly)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory does not go with a limited address space";
#endif
    // A 24 MiB referrer under the shipped template: the page needs a few times that, not
    // the room of every row of the table for the record's whole text.
    std::filesystem::copy_file(DataPath("report/golden/tablehtml.ini"), m_dir / "tablehtml.ini");
    WriteFile(m_dir / "newpage.html", kPage);
    TLogs logs;
    // 24 << 20 is 25,165,824 bytes of 'a' after the address.
    const std::string referer = "http://r.example.jp/" + std::string(24 << 20, 'a');
    AddRecord(logs, JstSeconds(2005, 1, 5), "u", "http://www.example.com/a.html", "h.example.jp", referer);
    rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_AS, &old), 0);
    rlimit limited = old;
    // Leaves 1 GiB of headroom over the current size, far less than the long value repeated for
    // every row of the template.
    limited.rlim_cur = AddressSpaceBytes() + (size_t {1} << 30);
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &limited), 0);
    std::string error;
    // Any exception is caught, so the old limit is restored below before any check runs.
    try {
        WriteReport(logs, false, m_shell, {}, 1);
    } catch (const std::exception& e) {
        error = e.what();
    }
    ::setrlimit(RLIMIT_AS, &old);
    EXPECT_EQ(error, "");
    // The referrer appears whole in the page.
    EXPECT_NE(ReadFile(m_dir / "html/2005-1-5.html").find(referer), std::string::npos);
}

TEST_F(ReportWriterTest, PageAddressIsCutTo40BytesOnCharacterBoundaries)
{
    Templates("http://www.example.com/index.html");
    const std::string page = "HTTPS://www.example.com/日記/日本語のページ.html"; // byte 40 falls inside a character
    TLogs logs;
    AddRecord(logs, JstSeconds(2005, 1, 5), "u", page);
    AddRecord(logs, JstSeconds(2005, 1, 5, 13), "u", "/relative/<page>");
    // The 13:00 record heads the table, newest first. The relative address is escaped and has no
    // link; the upper-case HTTPS address is linked in full but shows only its first 39 bytes.
    WriteReport(logs, false, m_shell);
    EXPECT_EQ(Tables("2005-1-5"),
              "/relative/&lt;page&gt;\r\n<a href=\"" + page + "\">" + page.substr(0, 39) + "</a>\r\n");
}

TEST_F(ReportWriterTest, EmptyHostAndViewCountsPerUser)
{
    Templates("ホスト名：\r\n閲覧回数：\r\n");
    TLogs logs;
    // Records 0, 2 and 3 are from abc, so abc's views count 1, 2 and 3; the empty host argument
    // leaves nothing before the colon and the address.
    AddRecord(logs, JstSeconds(2005, 1, 5, 1), "abc", "p", "");
    AddRecord(logs, JstSeconds(2005, 1, 5, 2), "other");
    AddRecord(logs, JstSeconds(2005, 1, 5, 3), "abc");
    AddRecord(logs, JstSeconds(2005, 1, 5, 4), "abc");
    WriteReport(logs, false, m_shell);
    const std::string tables = Tables("2005-1-5");
    // Newest first: the third view of abc heads the page; the first shows the empty host.
    EXPECT_EQ(tables.substr(0, tables.find("ホスト名：", 1)),
              "ホスト名：h.example.jp:192.168.0.1 (ID:abc)\r\n      <TD>閲覧回数：3</TD>\r\n");
    EXPECT_NE(tables.find("ホスト名：:192.168.0.1 (ID:abc)\r\n      <TD>閲覧回数：1</TD>"), std::string::npos);
    // CountViews takes the record's index: record 3 is abc's third view, and record 1 is the only
    // view of "other".
    EXPECT_EQ(CountViews(logs, 3), 3);
    EXPECT_EQ(CountViews(logs, 1), 1);
}

TEST_F(ReportWriterTest, OnePagePerDayNamedWithoutLeadingZeros)
{
    // The template holds the time placeholder, so each row is the record's time.
    Templates("2005.01.01 00:00:00");
    TLogs logs;
    AddRecord(logs, JstSeconds(2005, 1, 31, 0, 0, 0));
    // The last second of January 31 and the first of February 1 fall on different pages.
    AddRecord(logs, JstSeconds(2005, 1, 31, 23, 59, 59));
    AddRecord(logs, JstSeconds(2005, 2, 1, 0, 0, 0));
    const auto summary = WriteReport(logs, true, m_shell);
    EXPECT_EQ(summary.pagesWritten, 2);
    EXPECT_EQ(Tables("2005-1-31"), "2005-1-31 23:59:59\r\n2005-1-31 0:0:0\r\n");
    EXPECT_EQ(Tables("2005-2-1"), "2005-2-1 0:0:0\r\n");
    EXPECT_EQ(summary.newestPage, m_dir / "html/2005-2-1.html");
    EXPECT_EQ(m_shell.opened, std::vector<std::string> {summary.newestPage});
}

TEST_F(ReportWriterTest, AReadOnlyPageStopsTheReportBeforeAnyPageChanges)
{
    Templates("2005.01.01 00:00:00");
    // A day page or the overview page made read-only.
    for (const std::string readOnly : {"2005-1-6.html", "index.html"}) {
        SCOPED_TRACE(readOnly);
        for (const char* name : {"2005-1-5.html", "2005-1-6.html", "index.html"}) {
            const std::string path = m_dir / ("html/" + std::string(name));
            ::chmod(path.c_str(), 0644);
            WriteFile(path, std::string("old ") + name);
        }
        ASSERT_EQ(::chmod((m_dir / ("html/" + readOnly)).c_str(), 0444), 0);
        TLogs logs;
        AddRecord(logs, JstSeconds(2005, 1, 5, 1));
        AddRecord(logs, JstSeconds(2005, 1, 6, 1));
        try {
            WriteReport(logs, true, m_shell);
            FAIL() << "no error";
        } catch (const EFCreateError& e) {
            // The error names the read-only page, and no page changes, not even 2005-1-5.html,
            // which does not depend on the read-only one.
            EXPECT_NE(std::string(e.what()).find(m_dir / ("html/" + readOnly)), std::string::npos);
        }
        for (const char* name : {"2005-1-5.html", "2005-1-6.html", "index.html"})
            EXPECT_EQ(ReadFile(m_dir / ("html/" + std::string(name))), std::string("old ") + name);
        EXPECT_TRUE(m_shell.opened.empty());
    }
}

TEST_F(ReportWriterTest, ADayInSeparateRunsKeepsAllItsRecords)
{
    Templates("2005.01.01 00:00:00");
    TLogs logs;
    AddRecord(logs, JstSeconds(2005, 1, 5, 1));
    AddRecord(logs, JstSeconds(2005, 1, 6, 1));
    // January 5 comes again after January 6, and both of its records reach one page, newest first.
    AddRecord(logs, JstSeconds(2005, 1, 5, 2));
    WriteReport(logs, false, m_shell);
    EXPECT_EQ(Tables("2005-1-5"), "2005-1-5 2:0:0\r\n2005-1-5 1:0:0\r\n");
}

TEST_F(ReportWriterTest, PageTemplateMarker)
{
    TLogs logs;
    AddRecord(logs, JstSeconds(2005, 1, 5));
    Templates("T", "head\r\n <!-- insert table -->\r\ntail\r\n"); // a blank before the marker: no marker
    WriteReport(logs, false, m_shell);
    const std::string page = ReadFile(m_dir / "html/2005-1-5.html");
    // 36 bytes is the whole template, 6 + 24 + 6, which shows that the leading blank made the
    // marker line plain text.
    EXPECT_EQ(page.substr(0, 36), "head\r\n <!-- insert table -->\r\ntail\r\n");
    EXPECT_EQ(page.rfind("31 \r\n"), page.size() - 5); // the second navigation block ends the page

    Templates("T", "head\r\n<!-- insert table -->\r\ntail\r\n");
    WriteReport(logs, false, m_shell);
    const std::string marked = ReadFile(m_dir / "html/2005-1-5.html");
    EXPECT_EQ(marked.substr(0, 6), "head\r\n");
    // 29 bytes is the marker line (23) plus "tail\r\n" (6), so the marker line is kept and the
    // table goes before it.
    EXPECT_EQ(marked.substr(marked.size() - 29), "<!-- insert table -->\r\ntail\r\n");
}

TEST_F(ReportWriterTest, EmptyListWritesNothing)
{
    Templates("T");
    TLogs logs;
    const auto summary = WriteReport(logs, true, m_shell);
    EXPECT_EQ(summary.pagesWritten, 0);
    // is_empty throws on a missing path, so this also shows that the html folder is made for an
    // empty log.
    EXPECT_TRUE(std::filesystem::is_empty(m_dir / "html"));
    EXPECT_TRUE(m_shell.opened.empty());
}

TEST_F(ReportWriterTest, MissingTemplateIsAnErrorAfterCreatingHtml)
{
    WriteFile(m_dir / "tablehtml.ini", "T");
    TLogs logs;
    AddRecord(logs, JstSeconds(2005, 1, 5));
    EXPECT_THROW(WriteReport(logs, true, m_shell), EFOpenError);
    EXPECT_TRUE(std::filesystem::is_directory(m_dir / "html"));
    EXPECT_TRUE(std::filesystem::is_empty(m_dir / "html"));
    EXPECT_TRUE(m_shell.opened.empty());
}

TEST_F(ReportWriterTest, APageThatCannotBeSavedIsAnErrorAndOpensNothing)
{
    Templates("T");
    // A folder sits where the page file must go.
    std::filesystem::create_directories(m_dir / "html/2005-1-5.html/blocked"); // a folder where the page goes
    TLogs logs;
    AddRecord(logs, JstSeconds(2005, 1, 5));
    EXPECT_THROW(WriteReport(logs, true, m_shell), EFCreateError);
    EXPECT_TRUE(m_shell.opened.empty());
}

} // namespace
