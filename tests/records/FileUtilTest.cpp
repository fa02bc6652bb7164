#include "records/FileUtil.h"
#include "records/Charset.h"
#include "records/Errors.h"
#include "records/XdgOpener.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sys/stat.h>
#include <thread>

using namespace lumo;
using lumo::test::ReadFile;
using lumo::test::TTempDir;
using lumo::test::WriteFile;

namespace {

std::vector<std::string> ReadAllLines(const std::string& path)
{
    TLineReader reader(path);
    std::vector<std::string> lines;
    std::string line;
    while (reader.Next(line))
        lines.push_back(line);
    return lines;
}

TEST(TLineReader, AgreesWithSplitLinesAcrossBufferBoundaries)
{
    // A CR LF pair split by the 1 MiB buffer boundary must still be one line end.
    TTempDir dir;
    const size_t chunk = 1 << 20;
    for (const size_t at : {chunk - 2, chunk - 1, chunk, chunk + 1}) {
        std::string text(at, 'a');
        text += "\r\nb\rc\n\nd";
        WriteFile(dir / "f.txt", text);
        std::vector<std::string> expected;
        SplitLines(text, expected);
        EXPECT_EQ(ReadAllLines(dir / "f.txt"), expected) << at;
    }
}

TEST(SplitLines, LineEnds)
{
    std::vector<std::string> lines;
    SplitLines("a\r\nb\rc\nd\r\n\r\ne", lines);
    EXPECT_EQ(lines, (std::vector<std::string> {"a", "b", "c", "d", "", "e"}));
    SplitLines("", lines);
    EXPECT_TRUE(lines.empty());
}

TEST(TAtomicFile, TargetChangesOnlyOnCommit)
{
    TTempDir dir;
    const std::string target = dir / "page.html";
    WriteFile(target, "old");
    {
        TAtomicFile file(target);
        file.WriteLine("new");
        EXPECT_EQ(ReadFile(target), "old");
        // destroyed without Commit: the old file stays, no temporary file is left
    }
    EXPECT_EQ(ReadFile(target), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
    WriteLines(target, {"a", "b"});
    EXPECT_EQ(ReadFile(target), "a\r\nb\r\n");
}

TEST(TAtomicFile, AFileThatCannotBeCreatedIsAnError)
{
    TTempDir dir;
    EXPECT_THROW(WriteFileAtomic(dir / "no-such-folder/x.txt", "data"), EFCreateError);
}

TEST(ErrorMessages, NameFilesInShiftJis)
{
    // Names on disk are UTF-8 ("ダウンロード" is the usual downloads folder); messages are
    // Shift-JIS, so the name is converted for the message.
    const std::string utf8(reinterpret_cast<const char*>(u8"/nonexistent/ダウンロード/x.txt"));
    try {
        ReadFileBytes(utf8);
        FAIL() << "no error";
    } catch (const EFOpenError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/ダウンロード/x.txt を開けません。"), std::string::npos);
    }
    // Bytes that are no UTF-8 are kept as they are.
    EXPECT_EQ(PathText("/a/\x83\x5C.txt"), "/a/\x83\x5C.txt");
    EXPECT_EQ(PathText("/plain/ascii"), "/plain/ascii");
}

TEST(ForceDirectory, CreatesOneLevelOrRaises)
{
    TTempDir dir;
    ForceDirectory(dir / "html");
    EXPECT_TRUE(DirectoryExists(dir / "html"));
    ForceDirectory(dir / "html"); // already there: fine
    EXPECT_THROW(ForceDirectory(dir / "a/b"), EInOutError);
}

TEST(PathParts, SplitLikeTheirNamesSay)
{
    EXPECT_EQ(ExtractFileDir("/a/b/c.txt"), "/a/b");
    EXPECT_EQ(ExtractFileName("/a/b/c.txt"), "c.txt");
    EXPECT_EQ(ExtractFileExt("/a/b.d/c"), "");
    EXPECT_EQ(ExtractFileExt("archive.tar.zip"), ".zip");
    EXPECT_EQ(JoinPath("/a/", "b"), "/a/b");
}

TEST(TXdgOpener, PassesTheTargetAsOneArgumentWithoutAShell)
{
    TTempDir dir;
    const std::string out = dir / "args.txt";
    const std::string opener = dir / "fake-open";
    WriteFile(opener, "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > '" + out + "'\n");
    ::chmod(opener.c_str(), 0755);

    TXdgOpener shell(opener);
    const std::string target = dir / "a page; rm -rf $HOME `x`.html";
    EXPECT_GT(shell.ExecuteFile(target), 0);
    for (int i = 0; i < 200 && !std::filesystem::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(ReadFile(out), "[" + target + "]\n");
}

TEST(TXdgOpener, AMissingOpenerReturnsNone)
{
    TXdgOpener shell("/nonexistent/opener");
    EXPECT_EQ(shell.ExecuteFile("/tmp/x.html"), 0);
}

} // namespace
