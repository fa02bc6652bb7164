/*
 * Brings a text log, or the log of an archive, into the Logs folder, loads it and writes its
 * report. ExtractArchiveLog and StoreInLogs pick the file in Logs to load, and LoadAndReport
 * checks that it holds a record before it replaces the loaded log. OpenLogPath, OpenLogFile and
 * ReportNewestArchive chain these steps. The file helpers copy in 1 MiB chunks through an atomic
 * file and compare two files by identity first, then by size, then by content.
 */
#include "commands/OpenCommands.h"

#include "archive/LogArchive.h"
#include "records/Charset.h"
#include "records/Errors.h"
#include "records/FileUtil.h"
#include "records/IniFile.h"
#include "records/SjisString.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <sys/stat.h>

namespace lumo {

namespace {

// Buffer size for copying and comparing; a read shorter than this is taken as the end of the file.
constexpr size_t kChunk = 1 << 20;
// Highest "(n)" StoreInLogs tries before it gives up with the file-create error.
constexpr int kMaxCopyNumber = 9999;

using TFileHandle = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// The handle closes the file when it leaves scope, also when a later step throws.
TFileHandle OpenForReading(const std::string& path)
{
    TFileHandle file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
        RaiseFileOpen(path, errno);
    return file;
}

/** Reads up to buffer.size() bytes; raises the file-open error on a read error. */
size_t ReadChunk(std::FILE* file, std::string& buffer, const std::string& path)
{
    // A short read without the error flag is the end of the file; the callers detect that by n
    // being below the chunk size.
    const size_t n = std::fread(buffer.data(), 1, buffer.size(), file);
    if (n < buffer.size() && std::ferror(file))
        RaiseFileOpen(path, errno);
    return n;
}

bool SameContent(const std::string& a, const std::string& b)
{
    struct stat sa
    {
    }, sb {};
    // A failed stat, or a second path that is not a regular file, counts as different content.
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0 || !S_ISREG(sb.st_mode))
        return false;
    // Same device and inode means the same file, so nothing is read.
    if (sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino)
        return true;
    if (sa.st_size != sb.st_size)
        return false;
    const TFileHandle fa = OpenForReading(a);
    const TFileHandle fb = OpenForReading(b);
    std::string bufferA(kChunk, '\0'), bufferB(kChunk, '\0');
    for (;;) {
        const size_t na = ReadChunk(fa.get(), bufferA, a);
        const size_t nb = ReadChunk(fb.get(), bufferB, b);
        // Both files are read in step; a 2 MiB pair reads 1 MiB, 1 MiB and then 0 bytes, and that
        // third pass returns true.
        if (na != nb || bufferA.compare(0, na, bufferB, 0, nb) != 0)
            return false;
        if (na < kChunk)
            return true;
    }
}

void CopyFile(const std::string& source, const std::string& target)
{
    const TFileHandle in = OpenForReading(source);
    TAtomicFile out(target);
    std::string buffer(kChunk, '\0');
    for (;;) {
        const size_t n = ReadChunk(in.get(), buffer, source);
        // Commit is reached only after the whole source was read; a read error throws before it.
        out.Write(std::string_view(buffer.data(), n));
        if (n < kChunk)
            break;
    }
    out.Commit();
}

bool PathTaken(const std::string& path)
{
    struct stat st
    {
    };
    // lstat makes any entry take the name, a directory or a dangling link included.
    return ::lstat(path.c_str(), &st) == 0;
}

/** name with "(n)" put before its extension: log.txt -> log(2).txt. */
std::string NumberedName(const std::string& name, int n)
{
    const std::string extension = ExtractFileExt(name);
    return name.substr(0, name.size() - extension.size()) + "(" + std::to_string(n) + ")" + extension;
}

bool IsTextLogName(const std::string& path)
{
    return JSameText(ExtractFileExt(path), ".txt");
}

} // namespace

std::string ExtractArchiveLog(const std::string& archivePath, TLogArchive& arc)
{
    arc.SetArchiveName(archivePath);
    std::string log = arc.ExtractLog();
    // An empty path from the archive module counts as a refused archive.
    if (log.empty())
        throw EArchiveError(RefusedArchiveMessage(arc, archivePath));
    return log;
}

TOpenResult LoadAndReport(const std::string& path, TlumoLogs& loadedLog, bool afterOpenBrowser, TDesktopOpener& shell,
                          const TProgressFn& progress)
{
    TOpenResult result;
    result.loadedPath = path;
    // A file without a valid line would leave nothing loaded: the log loaded before stays.
    if (!TlumoLogs::HoldsRecord(path))
        return result;
    loadedLog.LoadFromFile(path, progress);
    result.recordsLoaded = loadedLog.Count();
    // The same progress callback serves the load and then the report.
    result.summary = WriteReport(loadedLog, afterOpenBrowser, shell, progress);
    return result;
}

std::string NoValidRecordMessage()
{
    return "有効な記録がありません。ページは書き出していません。";
}

std::string StoreInLogs(const std::string& path)
{
    const std::string logs = LogsDir();
    // A textual comparison: the same folder spelled another way still gets copied.
    if (ExtractFileDir(path) == logs)
        return path;
    const std::string name = ExtractFileName(path);
    // n 1 tries the plain name. If log.txt holds other content and log(2).txt is free, the copy
    // goes to log(2).txt. If log.txt already holds the same bytes, it is returned without a copy.
    for (int n = 1; n <= kMaxCopyNumber; ++n) {
        const std::string candidate = JoinPath(logs, n == 1 ? name : NumberedName(name, n));
        if (!PathTaken(candidate)) {
            CopyFile(path, candidate);
            return candidate;
        }
        if (SameContent(path, candidate))
            return candidate;
    }
    // Every name up to log(9999).txt is taken by a file with other content.
    RaiseFileCreate(JoinPath(logs, name), EEXIST);
}

TOpenResult OpenLogPath(const std::string& chosen, const TOpenContext& context)
{
    // Logs is created even when chosen turns out to be missing.
    ForceDirectory(LogsDir());
    if (!FileExists(chosen))
        RaiseFileOpen(chosen, ENOENT);
    // An extracted log already lies in Logs, so StoreInLogs returns its path unchanged.
    const std::string log = IsTextLogName(chosen) ? chosen : ExtractArchiveLog(chosen, context.arc);
    TOpenResult result
        = LoadAndReport(StoreInLogs(log), context.loadedLog, context.afterOpenBrowser, context.shell, context.progress);
    // Only a load with records stores the folder, and it is the folder of chosen, not of the copy
    // in Logs.
    if (result.recordsLoaded > 0)
        context.ini.WriteString("LOG", "OPENDIR", ExtractFileDir(chosen));
    return result;
}

bool OpenLogFile(TFileDialog& dialog, const TOpenContext& context, TOpenResult* result)
{
    ForceDirectory(LogsDir());
    const std::string initialDir = context.ini.ReadString("LOG", "OPENDIR", LogsDir());
    std::string chosen;
    if (!dialog.Execute(initialDir, chosen))
        return false;
    TOpenResult done = OpenLogPath(chosen, context);
    if (result)
        *result = std::move(done);
    return true;
}

TOpenResult ReportNewestArchive(const std::string& newestArchive, const TOpenContext& context)
{
    if (!FileExists(newestArchive))
        RaiseFileOpen(newestArchive, ENOENT);
    // The extracted path is loaded directly, without StoreInLogs or a ForceDirectory of Logs, and
    // OPENDIR is left alone.
    return LoadAndReport(ExtractArchiveLog(newestArchive, context.arc), context.loadedLog, context.afterOpenBrowser,
                         context.shell, context.progress);
}

} // namespace lumo
