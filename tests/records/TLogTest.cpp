#include "records/TLog.h"
#include "records/AppFolder.h"
#include "records/Errors.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace lumo;
using lumo::test::LogLine;

namespace {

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

TEST_P(ParseLineTest, KeepsOnlyValidLines)
{
    TlumoLog record;
    record.ParseLine(GetParam().line);
    EXPECT_EQ(!record.Error(), GetParam().kept) << GetParam().why;
}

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
    lumo::test::WriteFile(dir / "Lumoview.ini", "[Limits]\r\nLineMaxKiB=1\r\n");
    logs.LoadFromFile(dir / "log.txt");
    ASSERT_EQ(logs.Count(), 2);
    EXPECT_EQ(logs.Get(1).AccessTimeText(), "1970-1-1 9:0:3");

    // The check for a record before loading agrees with the loader, and never holds the long line.
    lumo::test::WriteFile(dir / "long-only.txt", longLine + "\r\n" + std::string(3000, 'x'));
    EXPECT_FALSE(TlumoLogs::HoldsRecord(dir / "long-only.txt"));
    EXPECT_TRUE(TlumoLogs::HoldsRecord(dir / "log.txt"));
}

TEST(TlumoLogs, AFileThatCannotBeReadKeepsTheRecords)
{
    lumo::test::TTempDir dir;
    lumo::test::WriteFile(dir / "log.txt", Line());
    TlumoLogs logs;
    logs.LoadFromFile(dir / "log.txt");
    EXPECT_THROW(logs.LoadFromFile(dir / "missing.txt"), EFOpenError);
    EXPECT_THROW(logs.LoadFromFile(dir.Path()), EFOpenError);
    EXPECT_EQ(logs.Count(), 1);

    lumo::test::WriteFile(dir / "empty.txt", "nothing here\r\n");
    logs.LoadFromFile(dir / "empty.txt");
    EXPECT_EQ(logs.Count(), 0);
}

TEST(TlumoLogs, ATimeOutOfRangeStopsTheLoadAfterTheRecordsBefore)
{
    lumo::test::TTempDir dir;
    lumo::test::WriteFile(dir / "log.txt", Line("1") + "\r\n" + Line("4294967296") + "\r\n" + Line("3") + "\r\n");
    TlumoLogs logs;
    EXPECT_THROW(logs.LoadFromFile(dir / "log.txt"), EConvertError);
    EXPECT_EQ(logs.Count(), 1);
}

/** Every field of every record, to compare two loads. */
std::vector<std::string> Dump(const TLogs& logs)
{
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
            text += Line(n == c.badAt ? "4294967296" : std::to_string(n * 37));
            text += n % 13 == 0 ? "\r\nnot a log line\r" : c.separator;
        }
        lumo::test::WriteFile(dir / "log.txt", text);
        TlumoLogs one;
        TlumoLogs two;
        if (c.badAt < 0) {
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

} // namespace
