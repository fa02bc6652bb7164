/*
 * Tests TArchiveFile. SetFileName selects the archiver type from the extension, ignoring case. An
 * unknown extension keeps the earlier type, ".exe" returns to content detection, and a ".gca" name
 * raises while leaving name and type as they were. CheckArchive reads every entry in full and
 * returns whether the archive is sound, but raises for types it cannot read or content it cannot
 * identify. List reports entry names and kinds in archive order. ExtractEntry replaces a target
 * file with an entry's bytes and raises on failure, leaving the old target in place.
 */
#include "archive/TArchiveFile.h"
#include "ArchiveBuilder.h"
#include "records/Errors.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace lumo;
using namespace lumo::test;

namespace {

// Each case sets a starting type, then a name, to show which extensions override that type and
// which keep it.
TEST(TArchiveFile, SelectsTheTypeByExtension)
{
    struct TCase
    {
        const char* name;
        TArchiverType before;
        TArchiverType after;
    };
    const TCase cases[] = {
        {"/a/log.zip", TArchiverType::atAutoDetect, TArchiverType::atZip},
        {"/a/LOG.ZIP", TArchiverType::atAutoDetect, TArchiverType::atZip}, // case is ignored
        {"/a/x.jar", TArchiverType::atAutoDetect, TArchiverType::atZip},
        {"/a/x.ear", TArchiverType::atAutoDetect, TArchiverType::atZip},
        {"/a/x.War", TArchiverType::atTar, TArchiverType::atZip},
        {"/a/x.lzh", TArchiverType::atZip, TArchiverType::atLha},
        {"/a/x.cab", TArchiverType::atZip, TArchiverType::atCab},
        {"/a/x.rar", TArchiverType::atZip, TArchiverType::atRar},
        {"/a/x.tar", TArchiverType::atZip, TArchiverType::atTar},
        {"/a/x.tar.gz", TArchiverType::atZip, TArchiverType::atTar},
        {"/a/x.tgz", TArchiverType::atZip, TArchiverType::atTar},
        {"/a/x.bz2", TArchiverType::atZip, TArchiverType::atTar},
        {"/a/x.7z", TArchiverType::atZip, TArchiverType::at7z},
        {"/a/x.arj", TArchiverType::atZip, TArchiverType::atArj},
        // A self-extracting archive: the content decides.
        {"/a/x.exe", TArchiverType::atZip, TArchiverType::atAutoDetect},
        // Unknown extensions keep what an earlier name selected.
        {"/a/x.dat", TArchiverType::atZip, TArchiverType::atZip},
        {"/a/x.txt", TArchiverType::atLha, TArchiverType::atLha},
        {"/a/noext", TArchiverType::atZip, TArchiverType::atZip},
        // Only the name part counts, not a dotted folder.
        {"/a/b.zip/file", TArchiverType::atTar, TArchiverType::atTar},
    };
    for (const auto& c : cases) {
        TArchiveFile file;
        // The starting type must be set before the name; otherwise the "unknown extension keeps
        // the type" cases would test nothing.
        file.SetArchiverType(c.before);
        file.SetFileName(c.name);
        EXPECT_EQ(file.ArchiverType(), c.after) << c.name;
        // The name is stored exactly as given, letter case included.
        EXPECT_EQ(file.FileName(), c.name);
    }
}

// After the raise, FileName and ArchiverType still hold what "/a/log.zip" selected, so a rejected
// name changes nothing.
TEST(TArchiveFile, GcaNameRaisesAndChangesNothing)
{
    TArchiveFile file;
    file.SetFileName("/a/log.zip");
    try {
        file.SetFileName("/a/old.GCA");
        FAIL() << "no error";
    } catch (const EArchiveError& e) {
        EXPECT_STREQ(e.what(), "書庫の形式を特定できませんでした。");
    }
    EXPECT_EQ(file.FileName(), "/a/log.zip");
    EXPECT_EQ(file.ArchiverType(), TArchiverType::atZip);
}

// The 300,000-byte entry spans several read blocks and the damage sits in the second entry, so a
// check that stopped after one block or one entry would pass archives it should fail.
TEST(TArchiveFile, CheckReadsEveryEntryInFull)
{
    TTempDir dir;
    const std::string big(300000, 'x'); // several read blocks
    WriteArchive(dir / "good.zip", {{"a.txt", "alpha"}, {"b.txt", big}});
    WriteArchive(dir / "damaged.zip", {{"a.txt", "alpha"}, {"b.txt", "DAMAGE-ME in the second entry"}},
                 TArchiveFormat::StoredZip);
    DamageFile(dir / "damaged.zip", "DAMAGE-ME");
    WriteFile(dir / "text.zip", "1120349130\t1\tguest\t1.2.3.4\r\n");
    WriteArchive(dir / "empty.zip", std::vector<TEntrySpec> {});
    WriteArchive(dir / "log.tar.gz", "log.txt", big, TArchiveFormat::TarGz);
    WriteArchive(dir / "log.7z", "log.txt", "seven", TArchiveFormat::SevenZip);
    // Taking the top byte of each step covers all 256 byte values, so the data hardly compresses.
    // Cutting the archive to 2000 bytes then ends it inside the entry data.
    std::string noise;
    unsigned seed = 12345;
    for (int i = 0; i < 300000; ++i) {
        seed = seed * 1103515245u + 12345u;
        noise += static_cast<char>(seed >> 24);
    }
    WriteArchive(dir / "truncated.zip", "log.txt", noise);
    std::filesystem::resize_file(dir / "truncated.zip", 2000);
    WriteFile(dir / "lying.zip", LyingZip(0xC0000000));
    WriteFile(dir / "lying64.zip", LyingZip(1ULL << 40, true));
    WriteSparseTar(dir / "sparse.tar", 3LL << 30);

    struct TCase
    {
        const char* name;
        bool passes;
    };
    const TCase cases[] = {
        {"good.zip", true},     {"damaged.zip", false}, // a stored byte changed: the checksum of that entry fails
        {"text.zip", false}, // a log saved under an archive name
        {"missing.zip", false}, // no such file
        {"empty.zip", true}, // an archive without entries is still sound
        {"log.tar.gz", true}, // other types libarchive reads
        {"log.7z", true},       {"truncated.zip", false}, // cut short inside the data
        {"lying.zip", false}, // the header claims 3 GiB, no data follows
        {"lying64.zip", false}, // a zip64 header claims 1 TiB
        {"sparse.tar", false}, // 3 GiB of holes around 1 KiB of data
    };
    for (const auto& c : cases) {
        TArchiveFile file;
        file.SetFileName(dir / c.name);
        EXPECT_EQ(file.CheckArchive(), c.passes) << c.name;
    }
}

// With no type fixed by the name, content decides: a ZIP and a tar.gz under ".dat" and a
// self-extracting ".exe" are all read.
TEST(TArchiveFile, ContentDecidesWhileNoTypeIsFixed)
{
    TTempDir dir;
    WriteArchive(dir / "zip.dat", "log.txt", "z");
    WriteArchive(dir / "tgz.dat", "log.txt", "t", TArchiveFormat::TarGz);
    WriteArchive(dir / "sfx.exe", "log.txt", "e");
    WriteFile(dir / "plain.dat", "no archive at all\r\n");

    for (const char* name : {"zip.dat", "tgz.dat", "sfx.exe"}) {
        TArchiveFile file;
        file.SetFileName(dir / name);
        EXPECT_TRUE(file.CheckArchive()) << name;
        ASSERT_EQ(file.List().size(), 1u) << name;
    }

    TArchiveFile fresh;
    fresh.SetFileName(dir / "plain.dat");
    try {
        fresh.CheckArchive();
        FAIL() << "no error";
    } catch (const EArchiveError& e) {
        EXPECT_STREQ(e.what(), "書庫の形式を判別できません。");
    }

    // Once a .zip name has selected ZIP, the same file is simply not a ZIP archive.
    TArchiveFile used;
    // other.zip need not exist: SetFileName only selects ZIP here, which plain.dat then keeps, so
    // the check returns false instead of raising.
    used.SetFileName(dir / "other.zip");
    used.SetFileName(dir / "plain.dat");
    EXPECT_FALSE(used.CheckArchive());
}

TEST(TArchiveFile, TypesThatCannotBeReadRaise)
{
    TTempDir dir;
    WriteFile(dir / "old.arj", "whatever");
    // Only old.arj exists, yet all three names raise from both CheckArchive and List.
    for (const char* name : {"old.arj", "old.yz1", "old.gza"}) {
        TArchiveFile file;
        file.SetFileName(dir / name);
        EXPECT_THROW(file.CheckArchive(), EArchiveError) << name;
        EXPECT_THROW(file.List(), EArchiveError) << name;
    }
}

// A tar with a file, a folder, a file inside that folder, a symbolic link and a hard link, in that
// order.
TEST(TArchiveFile, ListGivesNamesAndKindsInArchiveOrder)
{
    TTempDir dir;
    WriteArchive(dir / "mixed.tar",
                 {{"zeta.txt", "z"},
                  {"sub/", "", TEntrySpec::Folder},
                  {"sub/alpha.txt", "a"},
                  {"link.txt", "", TEntrySpec::Symlink, "zeta.txt"},
                  {"hard.txt", "", TEntrySpec::Hardlink, "zeta.txt"}},
                 TArchiveFormat::Tar);
    TArchiveFile file;
    file.SetFileName(dir / "mixed.tar");
    const auto entries = file.List();
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].name, "zeta.txt");
    EXPECT_EQ(entries[0].kind, TEntryKind::ekFile);
    EXPECT_EQ(entries[1].name, "sub/");
    EXPECT_EQ(entries[1].kind, TEntryKind::ekFolder);
    EXPECT_EQ(entries[2].name, "sub/alpha.txt");
    EXPECT_EQ(entries[3].kind, TEntryKind::ekLink);
    // A hard link is reported as ekLink, the same as a symbolic link.
    EXPECT_EQ(entries[4].kind, TEntryKind::ekLink);
    // List(2) stops after the first two entries in archive order.
    const auto firstTwo = file.List(2);
    ASSERT_EQ(firstTwo.size(), 2u);
    EXPECT_EQ(firstTwo[1].name, "sub/");

    // Names are bytes: a Shift-JIS name comes back unchanged.
    const std::string sjisName = "ログ表.txt";
    WriteArchive(dir / "sjis.zip", sjisName, "s");
    file.SetFileName(dir / "sjis.zip");
    ASSERT_EQ(file.List().size(), 1u);
    EXPECT_EQ(file.List()[0].name, sjisName);
}

// About 20,000 lines make an entry far larger than one read block. The older target is longer than
// the new text, and once extraction is done the out folder must hold only the target, with no
// temporary file left.
TEST(TArchiveFile, ExtractReplacesTheTargetWithTheEntryBytes)
{
    TTempDir dir;
    std::string data;
    for (int i = 0; i < 20000; ++i)
        data += std::to_string(i) + "\tline\r\n";
    WriteArchive(dir / "log.zip", {{"other.txt", "other"}, {"log.txt", data}});
    WriteFile(dir / "out/log.txt", "an older, longer file that must disappear completely");

    TArchiveFile file;
    file.SetFileName(dir / "log.zip");
    file.ExtractEntry("log.txt", dir / "out/log.txt");
    EXPECT_EQ(ReadFile(dir / "out/log.txt"), data);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path() + "/out"), {}), 1) << "temporary left";
}

// Each failure must leave an existing target with its old content and create no new file.
TEST(TArchiveFile, ExtractFailuresRaiseAndLeaveTheTargetAlone)
{
    TTempDir dir;
    WriteArchive(dir / "damaged.zip", "log.txt", "DAMAGE-ME please", TArchiveFormat::StoredZip);
    DamageFile(dir / "damaged.zip", "DAMAGE-ME");
    WriteArchive(dir / "good.zip", "log.txt", "good");
    WriteFile(dir / "out/log.txt", "old");
    std::filesystem::create_directories(dir.Path() + "/out/taken.txt");

    TArchiveFile file;
    file.SetFileName(dir / "damaged.zip");
    try {
        file.ExtractEntry("log.txt", dir / "out/log.txt");
        FAIL() << "no error";
    } catch (const EArchiveError& e) {
        // The error message names the entry that failed.
        EXPECT_NE(std::string(e.what()).find("log.txt"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadFile(dir / "out/log.txt"), "old");

    // Data shorter than its header says: no filler makes up the difference.
    for (const bool zip64 : {false, true}) {
        WriteFile(dir / "lying.zip", LyingZip(zip64 ? 1ULL << 40 : 0xC0000000, zip64));
        file.SetFileName(dir / "lying.zip");
        try {
            file.ExtractEntry("log.txt", dir / "out/lying.txt");
            FAIL() << "no error";
        } catch (const EArchiveError& e) {
            EXPECT_EQ(std::string(e.what()), DamagedArchiveMessage(dir / "lying.zip"));
        }
    }
    WriteSparseTar(dir / "sparse.tar", 3LL << 30);
    file.SetFileName(dir / "sparse.tar");
    EXPECT_THROW(file.ExtractEntry("log.txt", dir / "out/sparse.txt"), EArchiveError);
    // out holds only log.txt and the taken.txt folder, so neither lying.txt nor sparse.txt was
    // left behind partly written.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path() + "/out"), {}), 2) << "nothing new in out";

    file.SetFileName(dir / "good.zip");
    // Asking for an entry that is not in the archive raises EArchiveError.
    EXPECT_THROW(file.ExtractEntry("absent.txt", dir / "out/log.txt"), EArchiveError);
    // A target that cannot be replaced (here a folder stands there) is a write failure.
    EXPECT_THROW(file.ExtractEntry("log.txt", dir / "out/taken.txt"), EFCreateError);
    EXPECT_EQ(ReadFile(dir / "out/log.txt"), "old");
}

} // namespace
