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

TEST(TLineReader, BlocksHoldWholeLinesWhereverTheBreaksFall)
{
    // Blocks of whole lines, split with NextLine, give the lines SplitLines gives, also when
    // a block would end between the CR and the LF of a pair or inside a long line.
    TTempDir dir;
    const std::string text = "ab\r\ncd\ref\n\r\n" + std::string(50, 'x') + "\r\ngh\r\n\r\nij\rk";
    std::vector<std::string> expected;
    SplitLines(text, expected);
    WriteFile(dir / "f.txt", text);
    for (const size_t minSize : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 60, 1000}) {
        TLineReader reader(dir / "f.txt");
        std::vector<std::string> lines;
        std::string_view block;
        while (reader.NextBlock(block, minSize)) {
            size_t pos = 0;
            std::string_view line;
            while (NextLine(block, pos, line))
                lines.emplace_back(line);
        }
        EXPECT_EQ(lines, expected) << minSize;
        EXPECT_EQ(reader.Position(), text.size()) << minSize;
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

TEST(WriteFileIfChanged, LeavesAFileWithTheSameBytesAlone)
{
    TTempDir dir;
    const std::string path = dir / "page.html";
    auto inode = [&] {
        struct stat st = {};
        ::stat(path.c_str(), &st);
        return st.st_ino;
    };
    EXPECT_TRUE(WriteFileIfChanged(path, "abc"));
    const auto first = inode();
    EXPECT_FALSE(WriteFileIfChanged(path, "abc"));
    EXPECT_EQ(inode(), first); // not even renamed over
    // The same size with other bytes, a longer and a shorter content are written.
    for (const std::string bytes : {"abd", "abdef", "ab", ""}) {
        EXPECT_TRUE(WriteFileIfChanged(path, bytes)) << bytes;
        EXPECT_EQ(ReadFile(path), bytes);
    }
    // Longer than one comparison chunk, differing only in the last byte.
    std::string big((1 << 20) + 10, 'p');
    EXPECT_TRUE(WriteFileIfChanged(path, big));
    EXPECT_FALSE(WriteFileIfChanged(path, big));
    big.back() = 'q';
    EXPECT_TRUE(WriteFileIfChanged(path, big));
    EXPECT_EQ(ReadFile(path), big);
    EXPECT_TRUE(FileHolds(path, big));
    EXPECT_FALSE(FileHolds(dir / "missing.html", ""));
    EXPECT_FALSE(FileHolds(dir.Path(), ""));
}

TEST(TAtomicFile, NewFilesFromSeveralThreadsFollowTheUmaskAndLeaveIt)
{
    // Report pages are created by several threads at once; reading the umask must never
    // change it, not even for a moment.
    TTempDir dir;
    const mode_t previous = ::umask(027);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&dir, t] {
            for (int n = 0; n < 50; ++n)
                WriteFileIfChanged(dir / ("p" + std::to_string(t) + "-" + std::to_string(n)), "x");
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(::umask(previous), 027u);
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        struct stat st = {};
        ASSERT_EQ(::stat(entry.path().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u) << entry.path();
    }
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
