#include "records/FileUtil.h"
#include "records/Charset.h"
#include "records/Errors.h"
#include "records/XdgOpener.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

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

TEST(TLineReader, ABlockOfOneLineTooLongIsDropped)
{
    // A line without a break that fills a whole block is not held on for its end.
    TTempDir dir;
    const std::string huge(3 << 20, 'x');
    const struct
    {
        std::string text;
        size_t limit;
        std::vector<std::string> lines;
    } cases[] = {
        {huge, 0, {huge}},
        {huge, 4, {}},
        {huge + "\r\nab", 4, {"ab"}},
        {"a\r\n" + huge + "\r\nab\r\n", 4, {"a", "ab"}},
    };
    for (const auto& c : cases) {
        WriteFile(dir / "f.txt", c.text);
        TLineReader reader(dir / "f.txt", c.limit);
        std::vector<std::string> lines;
        std::string_view block;
        while (reader.NextBlock(block, 8)) {
            size_t pos = 0;
            std::string_view line;
            while (NextLine(block, pos, line))
                lines.emplace_back(line.size() <= 4 || c.limit == 0 ? line : std::string_view("(long)"));
        }
        EXPECT_EQ(lines, c.lines) << c.text.size() << " " << c.limit;
        EXPECT_EQ(reader.Position(), c.text.size()) << c.text.size() << " " << c.limit;
    }
}

TEST(TLineReader, LinesPastTheLimitAreSkippedWhole)
{
    // Lines of several buffers, each cut at a different place by the 1 MiB buffer.
    TTempDir dir;
    const size_t chunk = 1 << 20;
    const std::string huge(3 * chunk + 5, 'x');
    const std::string text
        = "a\r\n" + huge + "\r\nb\n" + std::string(101, 'y') + "\r" + std::string(100, 'z') + "\r\n" + huge;
    WriteFile(dir / "f.txt", text);
    const struct
    {
        size_t limit;
        std::vector<std::string> lines;
        unsigned long long skipped;
    } cases[] = {
        {0, {"a", huge, "b", std::string(101, 'y'), std::string(100, 'z'), huge}, 0},
        {100, {"a", "b", std::string(100, 'z')}, 3},
        {chunk, {"a", "b", std::string(101, 'y'), std::string(100, 'z')}, 2},
    };
    for (const auto& c : cases) {
        TLineReader reader(dir / "f.txt", c.limit);
        std::vector<std::string> lines;
        std::string line;
        while (reader.Next(line))
            lines.push_back(line);
        EXPECT_EQ(lines, c.lines) << c.limit;
        EXPECT_EQ(reader.SkippedLines(), c.skipped) << c.limit;
        EXPECT_EQ(reader.Position(), text.size()) << c.limit;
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

TEST(TAtomicFile, AReadOnlyTargetIsRefusedAndKept)
{
    TTempDir dir;
    const std::string target = dir / "AllLog.txt";
    WriteFile(target, "kept");
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    try {
        WriteFileAtomic(target, "new");
        FAIL() << "no error";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(std::string(e.what()), target + " に書き込めません。読み取り専用のファイルです。");
    }
    EXPECT_EQ(ReadFile(target), "kept");
    struct stat st = {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
    ASSERT_EQ(::chmod(target.c_str(), 0644), 0); // writable again: written as always
    WriteFileAtomic(target, "new");
    EXPECT_EQ(ReadFile(target), "new");
}

// Names in dir, sorted.
std::vector<std::string> Names(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Starts a writer of target in a child process and kills it halfway through.
void KillWriterHalfway(const std::string& target, bool named)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        UseNamedTemporaries(named);
        TAtomicFile file(target);
        file.Write(std::string(1 << 16, 'x'));
        ::raise(SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

TEST(TAtomicFile, AKilledWriterLeavesNothingBehind)
{
    // Where the file system has unnamed files, nothing is ever visible; elsewhere the
    // next writer into the folder removes what the killed one left.
    for (const bool named : {false, true}) {
        TTempDir dir;
        WriteFile(dir / "AllLog.txt", "old");
        KillWriterHalfway(dir / "AllLog.txt", named);
        EXPECT_EQ(ReadFile(dir / "AllLog.txt"), "old");
        if (!named) {
            EXPECT_EQ(Names(dir.Path()), std::vector<std::string> {"AllLog.txt"});
        }
        WriteFileAtomic(dir / "other.txt", "o");
        EXPECT_EQ(Names(dir.Path()), (std::vector<std::string> {"AllLog.txt", "other.txt"})) << named;
    }
}

TEST(TAtomicFile, OnlyStaleTemporariesOfThisProgramAreRemoved)
{
    TTempDir dir;
    UseNamedTemporaries(true);
    TAtomicFile live(dir / "a.txt"); // its writer lives: its temporary stays
    UseNamedTemporaries(false);
    live.Write("live");
    const std::vector<std::string> others = {
        "b.txt.tmp-Ab12Z9", // stale: removed
        "c.tmp-abc", // not our pattern
        "d.tmp-ABCDEFG",    "e.tmp-AB_DEF", "notes.txt",
    };
    for (const auto& name : others)
        WriteFile(dir / name, "x");
    std::filesystem::create_directory(dir / "f.tmp-Folder");
    EXPECT_EQ(RemoveStaleTemporaries(dir.Path()), 1);
    const auto names = Names(dir.Path());
    EXPECT_EQ(names.size(), others.size() + 1); // the live one, the folder, the four others
    EXPECT_EQ(std::count(names.begin(), names.end(), "b.txt.tmp-Ab12Z9"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "f.tmp-Folder"), 1);
    live.Commit();
    EXPECT_EQ(ReadFile(dir / "a.txt"), "live");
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
