/*
 * Tests AppendContinuousLog, which joins a freshly downloaded log onto Logs/AllLog.txt in the
 * application folder and returns the path the caller should load. A table of TCase rows drives the
 * parameterised test. Each row writes the new log and, optionally, the continuous log, then checks
 * the continuous log's content or absence, the returned path, the period message and that only the
 * expected files remain. Separate tests cover a file size limit, a read-only continuous log and a
 * missing new log. TAppDirOverride points the application folder at a temporary folder, and
 * TRecordingMessenger keeps the messages shown.
 */
#include "archive/ContinuousLog.h"
#include "records/AppFolder.h"
#include "records/Errors.h"
#include "records/FileUtil.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sys/stat.h>

using namespace lumo;
using lumo::test::ReadFile;
using lumo::test::TRecordingMessenger;
using lumo::test::TTempDir;
using lumo::test::WriteFile;

namespace {

// The exact text expected whenever the new log cannot be joined onto the continuous one.
const char* const kPeriodMessage = "所得ログ期間が不適切です。継続ログへの追記を省略します。";

// Record lines "T\tname"; the continuous log compares whole lines and the first field.
std::string L(const std::string& time, const std::string& rest = "x")
{
    return time + "\t" + rest;
}

std::string Lines(std::initializer_list<std::string> lines)
{
    // Every line, the last one included, ends in CR LF.
    std::string text;
    for (const auto& line : lines)
        text += line + "\r\n";
    return text;
}

struct TCase
{
    const char* why;
    std::optional<std::string> all; // none: no continuous log yet
    std::string fresh;
    std::optional<std::string> expected; // the continuous log afterwards; none: not there
    bool loadsContinuousLog; // else the new log is what is loaded
    bool message;
};

class AppendContinuousLogTest : public testing::TestWithParam<TCase>
{
protected:
    // Member order matters: m_appDir is built from m_dir's path, so the folder has to be
    // constructed first.
    TTempDir m_dir;
    TAppDirOverride m_appDir {m_dir.Path()};
    TRecordingMessenger m_messenger;
};

TEST_P(AppendContinuousLogTest, Cases)
{
    const TCase& c = GetParam();
    const std::string all = m_dir / "Logs/AllLog.txt";
    const std::string fresh = m_dir / "Logs/new.txt";
    WriteFile(fresh, c.fresh);
    if (c.all)
        WriteFile(all, *c.all);
    const std::string load = AppendContinuousLog(fresh, m_messenger);
    if (c.expected)
        EXPECT_EQ(ReadFile(all), *c.expected) << c.why;
    else
        EXPECT_FALSE(FileExists(all)) << c.why;
    EXPECT_EQ(load, c.loadsContinuousLog ? all : fresh) << c.why;
    EXPECT_EQ(m_messenger.messages, c.message ? std::vector<std::string> {kPeriodMessage} : std::vector<std::string> {})
        << c.why;
    // Two files means the new log plus the continuous log, and one means the new log alone. Any
    // temporary file left behind would raise the count.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir / "Logs"), {}), c.expected ? 2 : 1)
        << "no file left behind";
}

// Records at times 100, 200 and 300, each line ending in CR LF.
const std::string kAll = Lines({L("100", "a"), L("200", "b"), L("300", "c")});

// The rows trace the join. With 300 as the last stored time, a new log starting at 301 leaves a
// gap and brings only the message. A new log that repeats 100 to 300 appends only what follows the
// last stored line. Repeated records are taken once. "99" against "100" is a gap, because 100 > 99
// as numbers even though "100" sorts before "99" as text. A first download is copied byte for
// byte, keeping its LF and its missing last line end.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppendContinuousLogTest,
    testing::Values(
        TCase {"first download: an exact copy, the new log is loaded", std::nullopt, "head\n100\ta\r\n200\tb",
               "head\n100\ta\r\n200\tb", false, false},
        TCase {"a gap: message, nothing written", kAll, Lines({L("301", "d")}), kAll, false, true},
        TCase {"the same time as the last record is no gap", kAll, Lines({L("300", "other"), L("400", "e")}),
               kAll + Lines({L("400", "e")}), true, false},
        TCase {"the last stored line at index 2: lines from index 3 on", kAll,
               Lines({L("100", "a"), L("200", "b"), L("300", "c"), L("400", "d"), "trailer"}),
               kAll + Lines({L("400", "d"), "trailer"}), true, false},
        TCase {"the same download again appends nothing", kAll, kAll, kAll, true, false},
        TCase {"the join line first in the new log: the lines after it follow", kAll,
               Lines({L("300", "c"), L("400", "d")}), kAll + Lines({L("400", "d")}), true, false},
        TCase {"a new log without a record line: message", kAll, Lines({"header", ""}), kAll, false, true},
        TCase {"a first download without a record line does not start the continuous log", std::nullopt,
               Lines({"header", ""}), std::nullopt, false, false},
        TCase {"a continuous log without a record line goes on with the whole new log", "header\r\n",
               Lines({"head", L("100")}), Lines({"header", "head", L("100")}), true, false},
        TCase {"neither has a record line: message", "header\r\n", Lines({"head"}), "header\r\n", false, true},
        TCase {"non-record lines after the last record stay where they are", "100\ta\r\n\r\nfooter\r\n",
               Lines({L("100", "a"), L("200", "b")}), Lines({L("100", "a"), "", "footer", L("200", "b")}), true, false},
        TCase {"line ends are no part of a line; the file is rewritten with CR LF", "100\ta\n200\tb\n",
               "200\tb\r\n300\tc\r\n", Lines({L("100", "a"), L("200", "b"), L("300", "c")}), true, false},
        TCase {"the last line edited: the later records are taken, each once", kAll,
               Lines({L("200", "b"), L("300", "c "), L("400", "d"), L("400", "d"), "note", L("500", "e")}),
               kAll + Lines({L("400", "d"), L("500", "e")}), true, false},
        TCase {"times compare as numbers", Lines({L("99")}), Lines({L("100")}), Lines({L("99")}), false, true}));

TEST(AppendContinuousLog, AFailedWriteKeepsThePreviousFileAndRaises)
{
    TTempDir dir;
    const TAppDirOverride appDir(dir.Path());
    TRecordingMessenger messenger;
    WriteFile(dir / "Logs/AllLog.txt", kAll);
    WriteFile(dir / "Logs/new.txt", Lines({L("300", "c"), L("400", "d")}));
    {
        // A file size limit of kAll.size() + 2 bytes is too small for kAll plus the 400 line, so
        // the write must fail with EFCreateError. The limit lasts only for this block. Afterwards
        // the old continuous log must be unchanged, and no temporary file may remain.
        const lumo::test::TFileSizeLimit fullDisk(kAll.size() + 2);
        EXPECT_THROW(AppendContinuousLog(dir / "Logs/new.txt", messenger), EFCreateError);
    }
    EXPECT_EQ(ReadFile(dir / "Logs/AllLog.txt"), kAll);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "Logs"), {}), 2) << "no file left behind";
}

TEST(AppendContinuousLog, AReadOnlyContinuousLogIsRefusedAndKept)
{
    TTempDir dir;
    const TAppDirOverride appDir(dir.Path());
    TRecordingMessenger messenger;
    WriteFile(dir / "Logs/AllLog.txt", kAll);
    WriteFile(dir / "Logs/new.txt", Lines({L("300", "c"), L("400", "d")}));
    // Mode 0444 makes the continuous log read-only. The error must name its path, and the file
    // must stay as it was.
    ASSERT_EQ(::chmod((dir / "Logs/AllLog.txt").c_str(), 0444), 0);
    try {
        AppendContinuousLog(dir / "Logs/new.txt", messenger);
        FAIL() << "no error";
    } catch (const EFCreateError& e) {
        EXPECT_NE(std::string(e.what()).find(dir / "Logs/AllLog.txt"), std::string::npos);
    }
    EXPECT_EQ(ReadFile(dir / "Logs/AllLog.txt"), kAll);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "Logs"), {}), 2) << "no file left behind";
}

TEST(AppendContinuousLog, AGapOnAFullDiskStillShowsTheMessage)
{
    // Nothing is written for a gap, so a full disk cannot get in the way.
    TTempDir dir;
    const TAppDirOverride appDir(dir.Path());
    TRecordingMessenger messenger;
    WriteFile(dir / "Logs/AllLog.txt", kAll);
    WriteFile(dir / "Logs/new.txt", Lines({L("999", "d")}));
    {
        // A 4-byte limit would stop any rewrite, but 999 after 300 is a gap, so the new log's path
        // is still returned along with the message.
        const lumo::test::TFileSizeLimit fullDisk(4);
        EXPECT_EQ(AppendContinuousLog(dir / "Logs/new.txt", messenger), dir / "Logs/new.txt");
    }
    EXPECT_EQ(messenger.messages, std::vector<std::string> {kPeriodMessage});
    EXPECT_EQ(ReadFile(dir / "Logs/AllLog.txt"), kAll);
}

TEST(AppendContinuousLog, AnUnreadableNewLog)
{
    TTempDir dir;
    const TAppDirOverride appDir(dir.Path());
    TRecordingMessenger messenger;
    // Only the folder exists; none.txt is never created.
    std::filesystem::create_directories(dir / "Logs");
    // No continuous log yet: nothing is created and the unreadable path is returned.
    EXPECT_EQ(AppendContinuousLog(dir / "Logs/none.txt", messenger), dir / "Logs/none.txt");
    EXPECT_FALSE(std::filesystem::exists(dir / "Logs/AllLog.txt"));
    // With one: the read error, and the continuous log stays.
    WriteFile(dir / "Logs/AllLog.txt", kAll);
    // Now the missing new log must raise EFOpenError, and the continuous log must stay untouched.
    EXPECT_THROW(AppendContinuousLog(dir / "Logs/none.txt", messenger), EFOpenError);
    EXPECT_EQ(ReadFile(dir / "Logs/AllLog.txt"), kAll);
}

} // namespace
