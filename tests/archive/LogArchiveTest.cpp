/*
 * Tests TLogArchive, which takes an archive named by SetArchiveName and, through ExtractLog,
 * writes its single ".txt" entry below the application's Logs folder and returns that path. When
 * the archive is refused, ExtractLog returns "" and neither Logs nor any file outside it appears.
 * An archive that fails the check also returns "", with CheckFailed set. Size and disk limits come
 * from the [Limits] section of the settings file. Type, write and folder-link failures raise
 * EArchiveError, EInOutError or EFCreateError instead.
 */
#include "archive/LogArchive.h"
#include "ArchiveBuilder.h"
#include "records/AppFolder.h"
#include "records/Errors.h"
#include "records/FileUtil.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace lumo;
using namespace lumo::test;

namespace {

/** An application folder of its own for each test. */
class TLogArchiveTest : public ::testing::Test
{
protected:
    // Only the application folder is made, not Logs, so a missing Logs folder afterwards shows
    // that nothing was extracted.
    void SetUp() override { std::filesystem::create_directories(App()); }

    std::string App() const { return m_dir / "app"; }
    std::string Logs() const { return m_dir / "app/Logs"; }
    // The temporary root is the parent of the application folder, so an entry that climbs out of
    // Logs by enough ".." steps lands here as evil.txt.
    std::string Outside() const { return m_dir.Path(); }

    // m_dir must stay declared before m_app: members are built in declaration order, and m_app's
    // initializer reads m_dir.
    TTempDir m_dir;
    TAppDirOverride m_app {m_dir / "app"};
};

TEST_F(TLogArchiveTest, OneTxtEntryIsExtractedIntoLogs)
{
    struct TCase
    {
        std::vector<TEntrySpec> entries;
        std::string expected; // path below Logs, "" for a refused archive
        const char* why;
    };
    const TCase cases[] = {
        {{{"log.txt", "the log"}}, "log.txt", "the control panel's archive"},
        {{{"sub/log.txt", "the log"}}, "sub/log.txt", "a folder inside the archive is kept"},
        {{{"log.txt", "a"}, {"readme.txt", "b"}}, "", "two entries"},
        {{}, "", "no entry"},
        {{{"LOG.TXT", "a"}}, "", "the extension is compared byte for byte"},
        {{{"log.csv", "a"}}, "", "not a text log"},
        {{{"log", "a"}}, "", "no extension"},
        {{{"log.txt.bak", "a"}}, "", "the last dot counts"},
        {{{"../evil.txt", "a"}}, "", "would land beside Logs"},
        {{{"sub/../../evil.txt", "a"}}, "", "climbs out through a folder"},
        {{{"..\\evil.txt", "a"}}, "", "a Windows separator climbs out as well"},
        {{{"/tmp/evil.txt", "a"}}, "", "absolute name"},
        {{{"AllLog.txt", "a"}}, "", "would replace the continuous log"},
        {{{"./AllLog.txt", "a"}}, "", "so would this spelling"},
        {{{"sub/AllLog.txt", "a"}}, "", "opening would copy it out of its folder onto the continuous log"},
        {{{"sub/ALLLOG.txt", "a"}}, "", "on a file system that ignores letter case as well"},
        {{{"log.txt", "", TEntrySpec::Symlink, "/etc/passwd"}}, "", "a link is no log"},
        {{{"log.txt/", "", TEntrySpec::Folder}}, "", "a folder is no log"},
    };
    // The application folder is rebuilt for each case, so a Logs folder left by an accepted case
    // cannot hide a refused one.
    for (const auto& c : cases) {
        std::filesystem::remove_all(App());
        std::filesystem::create_directories(App());
        WriteArchive(Outside() + "/in/check.zip", c.entries);
        TLogArchive arc;
        arc.SetArchiveName(Outside() + "/in/check.zip");
        const std::string result = arc.ExtractLog();
        // A refused archive must leave no trace: no Logs folder, no evil.txt beside the
        // application folder and none in /tmp for the absolute name.
        if (c.expected.empty()) {
            EXPECT_EQ(result, "") << c.why;
            EXPECT_FALSE(DirectoryExists(Logs())) << c.why << ": Logs created";
            EXPECT_FALSE(FileExists(Outside() + "/evil.txt")) << c.why;
            EXPECT_FALSE(FileExists("/tmp/evil.txt")) << c.why;
        } else {
            EXPECT_EQ(result, Logs() + "/" + c.expected) << c.why;
            EXPECT_EQ(ReadFile(result), c.entries.front().data) << c.why;
        }
        // Extraction leaves the name set by SetArchiveName unchanged.
        EXPECT_EQ(arc.ArchiveName(), Outside() + "/in/check.zip");
    }
}

// A damaged archive, plain text under a ".zip" name and a missing file are all check failures.
// Each gives "" with CheckFailed set rather than an exception.
TEST_F(TLogArchiveTest, ArchivesThatFailTheCheckGiveNothingSilently)
{
    WriteArchive(Outside() + "/damaged.zip", "log.txt", "DAMAGE-ME", TArchiveFormat::StoredZip);
    DamageFile(Outside() + "/damaged.zip", "DAMAGE-ME");
    WriteFile(Outside() + "/text.zip", "1120349130\t1\tguest\t1.2.3.4\r\n");
    for (const char* name : {"damaged.zip", "text.zip", "missing.zip"}) {
        TLogArchive arc;
        arc.SetArchiveName(Outside() + "/" + name);
        EXPECT_EQ(arc.ExtractLog(), "") << name;
        EXPECT_TRUE(arc.CheckFailed()) << name;
        EXPECT_FALSE(DirectoryExists(Logs())) << name;
    }
}

// Archives that would fill the disk: each is refused as damaged, and nothing of it stays
// in Logs. The limits come from the settings file, set small here.
TEST_F(TLogArchiveTest, ArchivesNeverWriteMoreThanTheyHold)
{
    // Fixed-seed pseudo-random letters (2 << 20 = 2,097,152 bytes) give reproducible data that
    // compresses only about 2:1, so the size limit, not the ratio limit, is what stops it.
    std::string noise;
    unsigned seed = 12345;
    for (int i = 0; i < (2 << 20); ++i) {
        seed = seed * 1103515245u + 12345u;
        noise += static_cast<char>('a' + (seed >> 24) % 26);
    }
    // Headers that claim 0xC0000000 bytes (3 GiB), or 1 << 40 bytes (1 TiB) through zip64, with no
    // data behind them.
    WriteFile(Outside() + "/lying.zip", LyingZip(0xC0000000));
    WriteFile(Outside() + "/lying64.zip", LyingZip(1ULL << 40, true));
    WriteSparseTar(Outside() + "/sparse.tar", 3LL << 30);
    WriteArchive(Outside() + "/bomb.zip", "log.txt", std::string(4 << 20, 'a')); // about 1000:1
    WriteArchive(Outside() + "/big.zip", "log.txt", noise); // 2 MiB, about 2:1
    WriteArchive(Outside() + "/small.zip", "sub/log.txt", "1120349130\t1\tguest\r\n");

    struct TCase
    {
        const char* archive;
        const char* limits; // the [Limits] section
        bool checkFails; // else the extraction raises
    };
    const TCase cases[] = {
        {"lying.zip", "", true},
        {"lying64.zip", "", true},
        {"sparse.tar", "", true},
        {"bomb.zip", "ExtractMaxRatio=10\r\n", true},
        {"big.zip", "ExtractMaxMiB=1\r\n", true},
        {"small.zip", "DiskReserveMiB=1099511627776\r\n", false}, // more than any disk holds
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(App());
        std::filesystem::create_directories(App());
        // The settings file is rewritten per case, so an empty limits string leaves every limit at
        // its default.
        WriteFile(App() + "/Lumoview.ini", std::string("[Limits]\r\n") + c.limits);
        TLogArchive arc;
        arc.SetArchiveName(Outside() + "/" + c.archive);
        if (c.checkFails) {
            EXPECT_EQ(arc.ExtractLog(), "") << c.archive;
            EXPECT_TRUE(arc.CheckFailed()) << c.archive;
        } else {
            try {
                arc.ExtractLog();
                ADD_FAILURE() << c.archive << ": no error";
            } catch (const EArchiveError& e) {
                EXPECT_EQ(std::string(e.what()), DamagedArchiveMessage(Outside() + "/" + c.archive));
            }
        }
        // Whether the check fails or the write raises, nothing of the archive may stay in Logs.
        EXPECT_FALSE(DirectoryExists(Logs())) << c.archive;
    }
    // Within the limits the same archives are logs.
    WriteFile(App() + "/Lumoview.ini", "[Limits]\r\nExtractMaxRatio=2000\r\n");
    TLogArchive arc;
    arc.SetArchiveName(Outside() + "/bomb.zip");
    EXPECT_EQ(arc.ExtractLog(), Logs() + "/log.txt");
    arc.SetArchiveName(Outside() + "/big.zip");
    EXPECT_EQ(ReadFile(arc.ExtractLog()), noise);
}

// A fresh object with no type fixed judges data.dat by content and raises the detection message.
// Once check.zip has selected ZIP, data.dat keeps that type and simply fails the check, giving ""
// silently. A ".gca" name raises again.
TEST_F(TLogArchiveTest, TheTypeOfTheLastZipStaysSelected)
{
    WriteArchive(Outside() + "/check.zip", "log.txt", "the log");
    WriteFile(Outside() + "/data.dat", "no archive\r\n");

    TLogArchive arc;
    arc.SetArchiveName(Outside() + "/data.dat");
    try {
        arc.ExtractLog();
        FAIL() << "no error";
    } catch (const EArchiveError& e) {
        EXPECT_STREQ(e.what(), "書庫の形式を判別できません。");
    }

    arc.SetArchiveName(Outside() + "/check.zip");
    EXPECT_EQ(arc.ExtractLog(), Logs() + "/log.txt");
    arc.SetArchiveName(Outside() + "/data.dat");
    EXPECT_EQ(arc.ExtractLog(), "");

    arc.SetArchiveName(Outside() + "/old.gca");
    EXPECT_THROW(arc.ExtractLog(), EArchiveError);
}

// The older file is longer than the new entry, so comparing the whole file proves it was replaced
// and not overwritten in place with its tail left behind.
TEST_F(TLogArchiveTest, ExtractionReplacesAnOlderLogOfTheSameName)
{
    WriteFile(Logs() + "/log.txt", "yesterday's log, longer than today's");
    WriteArchive(Outside() + "/check.zip", "log.txt", "today");
    TLogArchive arc;
    arc.SetArchiveName(Outside() + "/check.zip");
    EXPECT_EQ(arc.ExtractLog(), Logs() + "/log.txt");
    EXPECT_EQ(ReadFile(Logs() + "/log.txt"), "today");
}

TEST_F(TLogArchiveTest, ExtractionThatCannotWriteRaises)
{
    WriteArchive(Outside() + "/check.zip", "log.txt", "today");
    TLogArchive arc;
    arc.SetArchiveName(Outside() + "/check.zip");

    // Logs cannot be created: a file stands in its place.
    WriteFile(Logs(), "not a folder");
    EXPECT_THROW(arc.ExtractLog(), EInOutError);
    std::filesystem::remove(Logs());

    // The log's own name is taken by a folder: the write is refused, and said so.
    std::filesystem::create_directories(Logs() + "/log.txt");
    try {
        arc.ExtractLog();
        FAIL() << "no error";
    } catch (const EFCreateError& e) {
        EXPECT_NE(std::string(e.what()).find(Logs() + "/log.txt"), std::string::npos) << e.what();
    }
}

// Logs/sub is a link to a folder outside Logs. Extracting "sub/log.txt" must raise rather than
// write through the link, and elsewhere must stay empty.
TEST_F(TLogArchiveTest, AFolderLinkInsideLogsIsNotFollowed)
{
    std::filesystem::create_directories(Logs());
    std::filesystem::create_directories(Outside() + "/elsewhere");
    std::filesystem::create_directory_symlink(Outside() + "/elsewhere", Logs() + "/sub");
    WriteArchive(Outside() + "/check.zip", "sub/log.txt", "x");
    TLogArchive arc;
    arc.SetArchiveName(Outside() + "/check.zip");
    EXPECT_THROW(arc.ExtractLog(), EInOutError);
    EXPECT_FALSE(FileExists(Outside() + "/elsewhere/log.txt"));
}

// EntryExtension takes the text from the last dot after the last separator. IsContainedEntryName
// refuses absolute names, drive-colon names, the empty name and any ".." component. "sub/.." ends
// in a dot, so its extension is "." while its ".." component refuses it.
TEST(EntryName, ExtensionAndContainment)
{
    struct TCase
    {
        std::string name;
        std::string extension;
        bool contained;
    };
    const TCase cases[] = {
        {"log.txt", ".txt", true},
        {"a.b/log", "", true}, // a dot before the last separator does not count
        {"a.b\\log", "", true},
        {"c:log", "", false}, // nor one before a drive colon, which is absolute
        {"sub/./log.txt", ".txt", true},
        {"..log.txt", ".txt", true}, // dots inside a name are no ".." component
        {"sub/..", ".", false},
        {"\\abs.txt", ".txt", false},
        // 0x5C as the second byte of a two-byte character is no separator.
        {"a.txt\x95\x5C", ".txt\x95\x5C", true},
        {"\x95\x5C..", ".", true},
        {"", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EntryExtension(c.name), c.extension) << c.name;
        EXPECT_EQ(IsContainedEntryName(c.name), c.contained) << c.name;
    }
}

} // namespace
