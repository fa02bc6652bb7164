/*
 * Tests the log record TLog, its parsing form TlumoLog, the list TLogs and the file loader
 * TlumoLogs. ParseLine splits a tab-separated line, checks the address, the numeric fields and the
 * time, and reports a rejected line through Error(). The loader keeps only lines that pass and
 * that fit the configured line limit. The tests compare one-thread and two-thread loads field by
 * field with a one-by-one parse, using Dump and ParsedOneByOne. Copies made by AddCopy, by copy
 * construction or by assignment must stay whole after their source list reloads or is destroyed.
 */
#include "records/TLog.h"
#include "records/AppFolder.h"
#include "records/Errors.h"
#include "records/FileUtil.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace lumo;
using lumo::test::LogLine;

namespace {

// Builds a valid twelve-field line. Each parameter replaces one checked field, so a case can break
// just that field.
std::string Line(const std::string& time = "0", const std::string& ip = "192.168.0.10",
                 const std::string& width = "1024", const std::string& user = "guest01")
{
    return LogLine({time, "7", user, ip, "host.example.jp", "http://www.example.com/a.html", "http://ref.example/",
                    "Mozilla/4.0", width, "768", "32", "extra"});
}

struct TParseCase
{
    const char* why;
    std::string line;
    bool kept;
};

class ParseLineTest : public testing::TestWithParam<TParseCase>
{
};

// For these cases a rejected line is shown only through Error(); ParseLine does not throw.
TEST_P(ParseLineTest, KeepsOnlyValidLines)
{
    TlumoLog record;
    record.ParseLine(GetParam().line);
    EXPECT_EQ(!record.Error(), GetParam().kept) << GetParam().why;
}

// An address needs exactly four non-empty groups separated by dots; one trailing dot passes
// because splitting drops it. The width must be unsigned digits and the colour depth must be
// present and non-empty. The user ID may be empty, and fields after the colour depth may be empty
// or absent.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseLineTest,
    testing::Values(
        TParseCase {"a full line", Line(), true}, TParseCase {"empty line", "", false},
        TParseCase {"blanks", "   ", false},
        TParseCase {"header line",
                    LogLine({"time", "no", "user", "ip", "host", "page", "ref", "ua", "w", "h", "bits", "x"}), false},
        TParseCase {"trailing dot in the address", Line("0", "1.2.3.4."), true},
        TParseCase {"groups are not range checked", Line("0", "999.0.0.1"), true},
        TParseCase {"three groups", Line("0", "1.2.3"), false}, TParseCase {"empty group", Line("0", "1..2.3"), false},
        TParseCase {"five groups", Line("0", "1.2.3.4.5"), false}, TParseCase {"empty address", Line("0", ""), false},
        TParseCase {"signed width", Line("0", "1.2.3.4", "-1"), false},
        TParseCase {"empty user ID is fine", Line("0", "1.2.3.4", "800", ""), true},
        // Short lines: a missing checked field fails its check.
        TParseCase {"only the first three fields", "0\t1\tguest", false},
        TParseCase {"no colour depth", LogLine({"0", "1", "u", "1.2.3.4", "h", "p", "r", "b", "800", "600"}), false},
        TParseCase {"empty colour depth at the end",
                    LogLine({"0", "1", "u", "1.2.3.4", "h", "p", "r", "b", "800", "600", ""}), false},
        TParseCase {"no trailing text", LogLine({"0", "1", "u", "1.2.3.4", "h", "p", "r", "b", "800", "600", "32"}),
                    true},
        TParseCase {"thirteen fields", Line() + "\tmore\tand more", true},
        TParseCase {"a time padded with zeros is still small", Line("00000000061"), true}));

TEST(TLog, FieldsAndTimeOfALine)
{
    TlumoLog record;
    record.ParseLine(Line("61") + "\tignored");
    ASSERT_FALSE(record.Error());
    // 61 seconds plus the nine-hour offset of the time base reads as 9:1:1 on 1 January 1970.
    EXPECT_EQ(record.AccessTimeText(), "1970-1-1 9:1:1");
    EXPECT_EQ(record.Number(), "7");
    EXPECT_EQ(record.UserID(), "guest01");
    EXPECT_EQ(record.IP(), "192.168.0.10");
    EXPECT_EQ(record.HostName(), "host.example.jp");
    EXPECT_EQ(record.AnalysisPage(), "http://www.example.com/a.html");
    EXPECT_EQ(record.Referer(), "http://ref.example/");
    EXPECT_EQ(record.Browser(), "Mozilla/4.0");
    EXPECT_EQ(record.ScreenWidthValue(), 1024);
    EXPECT_EQ(record.Extra(), "extra");
}

TEST(TLog, TimeBaseIsJapanStandardTime)
{
    const std::pair<const char*, const char*> cases[] = {
        {"0", "1970-1-1 9:0:0"},
        {"61", "1970-1-1 9:1:1"},
        {"1104883387", "2005-1-5 9:3:7"},
        {"2147483647", "2038-1-19 12:14:7"},
    };
    for (const auto& [seconds, text] : cases) {
        TLog record;
        record.SetAccessTime(seconds);
        EXPECT_FALSE(record.Error());
        EXPECT_EQ(record.AccessTimeText(), text) << seconds;
    }
}

TEST(TLog, TimeBeyond32BitsIsAConversionError)
{
    TlumoLog record;
    // One past the signed 32-bit maximum makes ParseLine throw EConvertError, instead of setting
    // Error() as it does for the invalid fields above.
    EXPECT_THROW(record.ParseLine(Line("2147483648")), EConvertError);
    try {
        record.ParseLine(Line("99999999999"));
    } catch (const EConvertError& e) {
        EXPECT_EQ(std::string(e.what()), "'99999999999' は整数ではありません");
    }
}

TEST(TLog, ShortLineDoesNotInheritFromTheLineBefore)
{
    TlumoLog record;
    record.ParseLine(Line());
    ASSERT_FALSE(record.Error());
    // Host, browser and extra are empty on this line. They must read empty rather than keep the
    // previous line's values, so every field is reset on each parse.
    record.ParseLine(LogLine({"0", "1", "u", "1.2.3.4", "", "", "", "", "800", "600", "32"}));
    ASSERT_FALSE(record.Error());
    EXPECT_EQ(record.HostName(), "");
    EXPECT_EQ(record.Browser(), "");
    EXPECT_EQ(record.Extra(), "");
}

TEST(TLogs, AddCopyDropsLeadingZerosAndIsIndependent)
{
    TlumoLog record;
    record.ParseLine(LogLine({"0", "1", "u", "1.2.3.4", "h", "p", "r", "b", "0800", "600", "00000000032", "x"}));
    ASSERT_FALSE(record.Error());
    TLogs list;
    list.AddCopy(record);
    // Reparsing the working record right after AddCopy would show up in the list if the stored
    // record shared text with it. The stored width "0800" and depth "00000000032" read back as
    // "800" and "32".
    record.ParseLine(Line());
    EXPECT_EQ(list.Get(0).ScreenWidth(), "800");
    EXPECT_EQ(list.Get(0).ScreenHeight(), "600");
    EXPECT_EQ(list.Get(0).ColorBits(), "32");
    EXPECT_EQ(list.Get(0).UserID(), "u");
}

TEST(TLogs, GetOutsideTheListFails)
{
    TLogs list;
    try {
        list.Get(0);
        FAIL();
    } catch (const EListError& e) {
        // The message names the index that was requested.
        EXPECT_EQ(std::string(e.what()), "リストのインデックスが範囲を超えています (0)");
    }
}

TEST(TlumoLogs, LoadsKeptLinesWithAnyLineEnds)
{
    lumo::test::TTempDir dir;
    const std::string path = dir / "log.txt";
    lumo::test::WriteFile(path,
                          "header\r\n" + Line("1") + "\r\n\r\n" + Line("2") + "\n" + Line("3") + "\r" + Line("4"));
    TlumoLogs logs;
    logs.LoadFromFile(path);
    ASSERT_EQ(logs.Count(), 4);
    EXPECT_EQ(logs.Get(3).AccessTimeText(), "1970-1-1 9:0:4");
    EXPECT_EQ(logs.Get(3).Extra(), "extra");
    logs.LoadFromFile(path); // loading again replaces, never adds
    EXPECT_EQ(logs.Count(), 4);
}

TEST(TlumoLogs, ALineLongerThanTheLimitIsSkippedAsInvalid)
{
    lumo::test::TTempDir dir;
    const TAppDirOverride appDir(dir.Path());
    const std::string longLine = LogLine({"2", "7", "guest01", "192.168.0.10", "host", "/a.html", "/ref", "Mozilla/4.0",
                                          "1024", "768", "32", std::string(1100, 'e')});
    lumo::test::WriteFile(dir / "log.txt", Line("1") + "\r\n" + longLine + "\r\n" + Line("3") + "\r\n");
    TlumoLogs logs;
    logs.LoadFromFile(dir / "log.txt");
    EXPECT_EQ(logs.Count(), 3) << "by default a line of a thousand bytes is a record";
    // LineMaxKiB=1 sets a limit of 1024 bytes, which the 1100-byte extra field alone exceeds. The
    // middle line is dropped, so Get(1) is the record with time 3.
    lumo::test::WriteFile(dir / "Lumoview.ini", "[Limits]\r\nLineMaxKiB=1\r\n");
    logs.LoadFromFile(dir / "log.txt");
    ASSERT_EQ(logs.Count(), 2);
    EXPECT_EQ(logs.Get(1).AccessTimeText(), "1970-1-1 9:0:3");

    // The check for a record before loading agrees with the loader, and never holds the long line.
    lumo::test::WriteFile(dir / "long-only.txt", longLine + "\r\n" + std::string(3000, 'x'));
    // The only lines are the over-long record and 3000 bytes of text that is not a record, so
    // HoldsRecord must report none.
    EXPECT_FALSE(TlumoLogs::HoldsRecord(dir / "long-only.txt"));
    EXPECT_TRUE(TlumoLogs::HoldsRecord(dir / "log.txt"));
}

TEST(TlumoLogs, AFileThatCannotBeReadKeepsTheRecords)
{
    lumo::test::TTempDir dir;
    lumo::test::WriteFile(dir / "log.txt", Line());
    TlumoLogs logs;
    logs.LoadFromFile(dir / "log.txt");
    // A missing file and a directory both throw EFOpenError and leave the earlier load's single
    // record in place.
    EXPECT_THROW(logs.LoadFromFile(dir / "missing.txt"), EFOpenError);
    EXPECT_THROW(logs.LoadFromFile(dir.Path()), EFOpenError);
    EXPECT_EQ(logs.Count(), 1);

    lumo::test::WriteFile(dir / "empty.txt", "nothing here\r\n");
    // A readable file with no valid line still replaces the list and leaves it empty.
    logs.LoadFromFile(dir / "empty.txt");
    EXPECT_EQ(logs.Count(), 0);
}

TEST(TlumoLogs, ATimeOutOfRangeStopsTheLoadAfterTheRecordsBefore)
{
    lumo::test::TTempDir dir;
    // 4294967296 is 2^32. The load throws at the second line, keeps only the record before it and
    // never keeps the record with time 3.
    lumo::test::WriteFile(dir / "log.txt", Line("1") + "\r\n" + Line("4294967296") + "\r\n" + Line("3") + "\r\n");
    TlumoLogs logs;
    EXPECT_THROW(logs.LoadFromFile(dir / "log.txt"), EConvertError);
    EXPECT_EQ(logs.Count(), 1);
}

/** Every field of every record, to compare two loads. */
std::vector<std::string> Dump(const TLogs& logs)
{
    // Each record becomes its access time followed by the eleven other fields, joined with '|'.
    // Two loads then compare as lists of strings in record order.
    std::vector<std::string> out;
    for (const TLog& r : logs) {
        std::string fields = r.AccessTimeText();
        for (const auto field : {r.Number(), r.UserID(), r.IP(), r.HostName(), r.AnalysisPage(), r.Referer(),
                                 r.Browser(), r.ScreenWidth(), r.ScreenHeight(), r.ColorBits(), r.Extra()}) {
            fields += '|';
            fields += field;
        }
        out.push_back(std::move(fields));
    }
    return out;
}

struct TSplitLoadCase
{
    const char* why;
    std::string separator; // between the lines
    long long badAt; // the line whose time is out of range; -1 for none
};

TEST(TlumoLogs, ThreadsLoadWhatOneThreadLoads)
{
    // Large enough for the lines to be divided among threads; mixed line ends and invalid
    // lines fall wherever the division does.
    const TSplitLoadCase cases[] = {
        {"CR LF", "\r\n", -1},
        {"LF", "\n", -1},
        {"CR", "\r", -1},
        {"a time out of range in the second half", "\r\n", 7000},
        {"a time out of range in the first half", "\r\n", 10},
    };
    lumo::test::TTempDir dir;
    for (const auto& c : cases) {
        std::string text;
        for (long long n = 0; n < 8000; ++n) {
            // Each line has its own time, n * 37, so a record that is out of order or duplicated
            // shows in the dump.
            text += Line(n == c.badAt ? "4294967296" : std::to_string(n * 37));
            text += n % 13 == 0 ? "\r\nnot a log line\r" : c.separator;
        }
        lumo::test::WriteFile(dir / "log.txt", text);
        TlumoLogs one;
        TlumoLogs two;
        if (c.badAt < 0) {
            // The third argument sets the number of worker threads; the second is passed empty.
            one.LoadFromFile(dir / "log.txt", {}, 1);
            two.LoadFromFile(dir / "log.txt", {}, 2);
            EXPECT_EQ(one.Count(), 8000) << c.why;
        } else {
            EXPECT_THROW(one.LoadFromFile(dir / "log.txt", {}, 1), EConvertError) << c.why;
            EXPECT_THROW(two.LoadFromFile(dir / "log.txt", {}, 2), EConvertError) << c.why;
            EXPECT_EQ(one.Count(), c.badAt) << c.why;
        }
        EXPECT_EQ(Dump(two), Dump(one)) << c.why;
    }
}

/** A line of a log with many browser texts: some on many lines, some once, some empty. */
std::string VariedLine(long long n, const std::string& referer = "")
{
    // Multiples of 11 get a browser text of their own. Other multiples of 17 get none, and the
    // rest share one of 1500 texts. For example, n = 22 is unique, n = 17 is empty, and n = 1501
    // shares "family 1" with n = 1. The host is empty for multiples of 3, the extra field is empty
    // for multiples of 5, and the width "0800" carries a leading zero.
    std::string browser;
    if (n % 11 == 0)
        browser = "Mozilla/5.0 (unique " + std::to_string(n) + ")";
    else if (n % 17 != 0)
        browser = "Mozilla/5.0 (family " + std::to_string(n % 1500) + ")";
    return LogLine({std::to_string(n * 13), std::to_string(n), "user" + std::to_string(n % 97), "10.0.0.1",
                    n % 3 ? "host.example.jp" : "", "/page" + std::to_string(n % 50) + ".html", referer, browser,
                    "0800", "600", "24", n % 5 ? "x" : ""});
}

/** The records of the file's lines as one working record parses them, one by one. */
TLogs ParsedOneByOne(const std::string& text)
{
    std::vector<std::string> lines;
    // One working record, reused for every line and stored through AddCopy, is the reference that
    // the loader must match, including which lines it skips.
    SplitLines(text, lines);
    TLogs out;
    TlumoLog work;
    for (const auto& line : lines) {
        work.ParseLine(line);
        if (!work.Error())
            out.AddCopy(work);
    }
    return out;
}

TEST(TlumoLogs, LoadsWhatEachLineParsesTo)
{
    // Browser texts repeat, so that records share them, and more of them than are
    // remembered; the large file spans two of the reader's blocks.
    const struct
    {
        const char* why;
        long long lines;
        size_t referer; // bytes
    } cases[] = {{"one block", 8000, 0}, {"two blocks", 42000, 320}};
    lumo::test::TTempDir dir;
    for (const auto& c : cases) {
        std::string text;
        for (long long n = 0; n < c.lines; ++n)
            text += VariedLine(n, std::string(c.referer, 'r')) + "\r\n";
        // Guards the premise of the cases: the 42000-line case, padded by its 320-byte referer,
        // must be larger than 1 << 24 bytes.
        ASSERT_TRUE(c.lines < 10000 || text.size() > (size_t {1} << 24)) << c.why;
        lumo::test::WriteFile(dir / "log.txt", text);
        const auto expected = Dump(ParsedOneByOne(text));
        // Both worker counts must give the same dump as the one-by-one parse.
        for (const unsigned workers : {1U, 2U}) {
            TlumoLogs logs;
            logs.LoadFromFile(dir / "log.txt", {}, workers);
            EXPECT_EQ(Dump(logs), expected) << c.why << ", threads: " << workers;
        }
    }
}

TEST(TLogs, CopiesOfRecordsOutliveTheirList)
{
    lumo::test::TTempDir dir;
    std::string text;
    for (long long n = 0; n < 300; ++n)
        text += VariedLine(n) + "\n";
    lumo::test::WriteFile(dir / "log.txt", text);
    lumo::test::WriteFile(dir / "other.txt", Line("5") + "\n");

    auto logs = std::make_unique<TlumoLogs>();
    logs->LoadFromFile(dir / "log.txt");
    const auto expected = Dump(*logs);
    ASSERT_EQ(expected.size(), 300U);

    // Five kinds of copy are taken before the source goes away: copy-constructed records in a
    // vector, assignment over a record that has its own buffer, AddCopy, list copy construction,
    // and list assignment over a non-empty list.
    std::vector<TLog> records(logs->begin(), logs->end());
    TLog assigned;
    assigned.SetUserID("a working record with a buffer of its own");
    assigned = logs->Get(7);
    TLogs added;
    for (const TLog& record : *logs)
        added.AddCopy(record);
    TLogs copied(*logs);
    TLogs assignedList;
    assignedList.AddCopy(logs->Get(0));
    assignedList = *logs;

    logs->LoadFromFile(dir / "other.txt"); // the blocks of the first load are freed
    EXPECT_EQ(Dump(*logs), Dump(ParsedOneByOne(Line("5"))));
    // After the reload and the destruction of the list, every dump below still has to match the
    // first load.
    logs.reset();

    TLogs fromCopies;
    for (const TLog& record : records)
        fromCopies.AddCopy(record);
    EXPECT_EQ(Dump(fromCopies), expected);
    EXPECT_EQ(Dump(added), expected);
    EXPECT_EQ(Dump(copied), expected);
    EXPECT_EQ(Dump(assignedList), expected);
    EXPECT_EQ(assigned.UserID(), records[7].UserID());
    EXPECT_EQ(assigned.Browser(), records[7].Browser());

    // A copy can be changed, also with a text of its own fields.
    TLog changed = records[1];
    // Each setter is given text read from the same record. The checks below require the old values
    // to survive this, and the fields left alone to stay as they were.
    changed.SetBrowser(changed.UserID());
    changed.SetUserID(changed.Extra());
    changed.SetHostName(std::string(300, 'h'));
    EXPECT_EQ(changed.Browser(), records[1].UserID());
    EXPECT_EQ(changed.UserID(), records[1].Extra());
    EXPECT_EQ(changed.HostName(), std::string(300, 'h'));
    EXPECT_EQ(changed.AnalysisPage(), records[1].AnalysisPage());
    EXPECT_EQ(changed.Referer(), records[1].Referer());
    EXPECT_EQ(records[1].Browser(), added.Get(1).Browser()) << "the source stays as it was";
}

TEST(TLogs, RecordsLongerThanSixtyFourKiBKeepTheirFields)
{
    // Long enough for the ends of the fields not to fit in 16 bits, in any field.
    const std::string longText(70000, 'b');
    const std::string line = LogLine({"9", "1", "u", "1.2.3.4", "h", "/p", "/r", longText, "0800", "600", "24", "x"});
    const std::string longExtra
        = LogLine({"10", "2", "u", "1.2.3.4", "h", "/p", "/r", "Mozilla", "800", "600", "24", longText});
    lumo::test::TTempDir dir;
    // A short line comes first, then a long browser, a long extra field and the long browser
    // again, so long fields occur both in the middle and at the end of a line.
    const std::string text = Line("1") + "\r\n" + line + "\r\n" + longExtra + "\r\n" + line + "\r\n";
    lumo::test::WriteFile(dir / "log.txt", text);
    TlumoLogs logs;
    logs.LoadFromFile(dir / "log.txt");
    ASSERT_EQ(logs.Count(), 4);
    EXPECT_EQ(logs.Get(1).Browser(), longText);
    EXPECT_EQ(logs.Get(1).ScreenWidth(), "800");
    EXPECT_EQ(logs.Get(2).Extra(), longText);
    EXPECT_EQ(Dump(logs), Dump(ParsedOneByOne(text)));

    TLog copy = logs.Get(1);
    // Making the long browser short again must leave later fields, such as the colour depth,
    // readable.
    copy.SetBrowser("short again");
    EXPECT_EQ(copy.Browser(), "short again");
    EXPECT_EQ(copy.ColorBits(), "24");
    TLogs list;
    list.AddCopy(copy);
    list.AddCopy(logs.Get(2));
    EXPECT_EQ(list.Get(0).Browser(), "short again");
    EXPECT_EQ(list.Get(1).Extra(), longText);
}

TEST(TlumoLogs, ALoadAfterAFailedOneIsWhole)
{
    lumo::test::TTempDir dir;
    std::string good;
    std::string bad;
    for (long long n = 0; n < 6000; ++n) {
        good += VariedLine(n) + "\r\n";
        bad += (n == 5000 ? Line("4294967296") : VariedLine(n + 1)) + "\r\n";
    }
    lumo::test::WriteFile(dir / "good.txt", good);
    lumo::test::WriteFile(dir / "bad.txt", bad);
    TlumoLogs logs;
    logs.LoadFromFile(dir / "good.txt");
    const auto expected = Dump(logs);
    EXPECT_THROW(logs.LoadFromFile(dir / "bad.txt"), EConvertError);
    // The records before the failing line are whole, whichever thread parsed them.
    auto before = Dump(ParsedOneByOne(bad.substr(0, bad.find("4294967296"))));
    EXPECT_EQ(Dump(logs), before);
    // Reloading the good file after the failure must give exactly the first load's dump.
    logs.LoadFromFile(dir / "good.txt");
    EXPECT_EQ(Dump(logs), expected);
}

} // namespace
