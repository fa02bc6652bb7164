#include "records/FileUtil.h"

#include "records/Errors.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumo {

namespace {

constexpr size_t kReadChunk = 1 << 20;
constexpr size_t kWriteBuffer = 1 << 18;

/**
 * The process's file mode mask, as it is now. Linux shows it in /proc; reading it by
 * setting it would race with another thread creating a file (and could leave it at 0).
 */
mode_t ProcessUmask()
{
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        long mask = -1;
        while (mask < 0 && std::fgets(line, sizeof line, status)) {
            if (std::strncmp(line, "Umask:", 6) == 0)
                mask = std::strtol(line + 6, nullptr, 8);
        }
        std::fclose(status);
        if (mask >= 0)
            return static_cast<mode_t>(mask);
    }
    static const mode_t once = [] {
        const mode_t old = ::umask(0);
        ::umask(old);
        return old;
    }();
    return once;
}

} // namespace

bool NextLine(std::string_view text, size_t& pos, std::string_view& line)
{
    if (pos >= text.size())
        return false;
    // Two single-byte searches, which run over many bytes at a time, rather than a search
    // for either byte, which looks at one byte at a time.
    const char* const begin = text.data() + pos;
    const size_t left = text.size() - pos;
    const void* lf = std::memchr(begin, '\n', left);
    const size_t upToLf = lf ? static_cast<size_t>(static_cast<const char*>(lf) - begin) : left;
    const void* cr = std::memchr(begin, '\r', upToLf);
    const size_t end = cr ? pos + static_cast<size_t>(static_cast<const char*>(cr) - begin)
        : lf              ? pos + upToLf
                          : std::string_view::npos;
    if (end == std::string_view::npos) {
        line = text.substr(pos);
        pos = text.size();
        return true;
    }
    line = text.substr(pos, end - pos);
    pos = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    return true;
}

void SplitLines(std::string_view text, std::vector<std::string>& lines)
{
    lines.clear();
    size_t pos = 0;
    std::string_view line;
    while (NextLine(text, pos, line))
        lines.emplace_back(line);
}

std::string ReadFileBytes(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        RaiseFileOpen(path, errno);
    std::string data;
    struct stat st = {};
    if (::fstat(::fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        data.reserve(static_cast<size_t>(st.st_size));
    char chunk[1 << 16];
    for (;;) {
        const size_t n = std::fread(chunk, 1, sizeof chunk, f);
        data.append(chunk, n);
        if (n < sizeof chunk)
            break;
    }
    const bool failed = std::ferror(f) != 0;
    const int err = errno;
    std::fclose(f);
    if (failed)
        RaiseFileOpen(path, err);
    return data;
}

std::vector<std::string> ReadLines(const std::string& path)
{
    std::vector<std::string> lines;
    SplitLines(ReadFileBytes(path), lines);
    return lines;
}

TLineReader::TLineReader(const std::string& path, size_t maxLineBytes)
    : m_path(path)
    , m_maxLine(maxLineBytes)
{
    struct stat st = {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        RaiseFileOpen(path, EISDIR);
    m_file = std::fopen(path.c_str(), "rb");
    if (!m_file)
        RaiseFileOpen(path, errno);
    if (::fstat(::fileno(m_file), &st) == 0 && S_ISREG(st.st_mode))
        m_fileSize = static_cast<unsigned long long>(st.st_size);
}

TLineReader::~TLineReader()
{
    if (m_file)
        std::fclose(m_file);
}

bool TLineReader::Fill()
{
    if (m_eof)
        return false;
    // Only the start of an unfinished line moves; the bytes searched already are not searched again.
    m_buffer.erase(0, m_pos);
    m_scan = m_scan > m_pos ? m_scan - m_pos : 0;
    m_pos = 0;
    // A small file is read in one piece of its own size, not a whole buffer.
    size_t want = kReadChunk;
    if (m_fileSize > m_read)
        want = static_cast<size_t>(std::min<unsigned long long>(kReadChunk, m_fileSize - m_read + 1));
    const size_t old = m_buffer.size();
    m_buffer.resize(old + want);
    const size_t n = std::fread(m_buffer.data() + old, 1, want, m_file);
    m_buffer.resize(old + n);
    m_read += n;
    if (n < want) {
        if (std::ferror(m_file))
            RaiseFileOpen(m_path, errno);
        m_eof = true;
    }
    return n > 0;
}

bool TLineReader::Next(std::string& line)
{
    for (;;) {
        // A CR ending the previous line may be followed by the LF of a CR LF pair.
        if (m_pendingCr) {
            if (m_pos >= m_buffer.size() && !Fill())
                return false;
            if (m_pos < m_buffer.size()) {
                m_pendingCr = false;
                if (m_buffer[m_pos] == '\n') {
                    ++m_pos;
                    ++m_consumed;
                }
                m_scan = m_pos;
            }
        }
        const size_t end = m_buffer.find_first_of("\r\n", m_scan);
        if (end != std::string::npos) {
            const size_t length = end - m_pos;
            m_consumed += length + 1;
            m_pendingCr = m_buffer[end] == '\r';
            const bool tooLong = m_skipping || (m_maxLine != 0 && length > m_maxLine);
            if (!tooLong)
                line.assign(m_buffer, m_pos, length);
            m_pos = m_scan = end + 1;
            m_skipping = false;
            if (!tooLong)
                return true;
            ++m_skippedLines;
            continue;
        }
        m_scan = m_buffer.size();
        if (m_maxLine != 0 && m_scan - m_pos > m_maxLine) {
            // Too long to keep: its bytes are counted and dropped up to its end.
            m_skipping = true;
            m_consumed += m_scan - m_pos;
            m_pos = m_scan;
        }
        if (!Fill()) {
            if (m_skipping) {
                m_skipping = false;
                ++m_skippedLines;
                return false;
            }
            if (m_pos >= m_buffer.size())
                return false;
            line.assign(m_buffer, m_pos, std::string::npos);
            m_consumed += m_buffer.size() - m_pos;
            m_pos = m_scan = m_buffer.size();
            return true;
        }
    }
}

bool TLineReader::NextBlock(std::string_view& lines, size_t minSize)
{
    for (;;) {
        if (m_skipping) {
            // The rest of a line too long to keep, up to and with its break.
            const size_t brk = m_buffer.find_first_of("\r\n", m_pos);
            if (brk == std::string::npos) {
                m_consumed += m_buffer.size() - m_pos;
                m_pos = m_scan = m_buffer.size();
                if (!m_eof) {
                    Fill();
                    continue;
                }
            } else {
                m_consumed += brk + 1 - m_pos;
                m_pendingCr = m_buffer[brk] == '\r';
                m_pos = m_scan = brk + 1;
            }
            m_skipping = false;
            ++m_skippedLines;
            continue;
        }
        // A CR ending the previous block may be followed by the LF of a CR LF pair.
        if (m_pendingCr && m_pos < m_buffer.size()) {
            m_pendingCr = false;
            if (m_buffer[m_pos] == '\n') {
                ++m_pos;
                ++m_consumed;
            }
        }
        if (!m_pendingCr || m_eof) {
            size_t end = std::string::npos;
            if (m_eof) {
                end = m_buffer.size();
            } else if (m_buffer.size() - m_pos >= minSize) {
                // Only the bytes not searched yet: a long line is looked at once.
                const size_t from = std::max(m_pos, m_scan);
                const size_t last = std::string_view(m_buffer).substr(from).find_last_of("\r\n");
                m_scan = m_buffer.size();
                if (last != std::string::npos) {
                    end = from + last + 1;
                } else if (m_maxLine != 0 && m_buffer.size() - m_pos > m_maxLine) {
                    // One line fills the block and is too long to keep: dropped up to its end.
                    m_skipping = true;
                    m_consumed += m_buffer.size() - m_pos;
                    m_pos = m_buffer.size();
                }
            }
            if (end != std::string::npos) {
                if (end == m_pos)
                    return false;
                lines = std::string_view(m_buffer).substr(m_pos, end - m_pos);
                m_consumed += end - m_pos;
                m_pendingCr = m_buffer[end - 1] == '\r';
                m_pos = end;
                return true;
            }
        }
        Fill();
    }
}

namespace {

std::atomic<bool> g_namedTemporaries {false};

constexpr std::string_view kTempMarker = ".tmp-";
constexpr size_t kTempSuffix = 6;

bool IsTempSuffixChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// "name.tmp-XXXXXX": the name of a temporary beside the file "name".
bool IsTemporaryName(std::string_view name)
{
    if (name.size() <= kTempMarker.size() + kTempSuffix)
        return false;
    const std::string_view suffix = name.substr(name.size() - kTempSuffix);
    const std::string_view marker = name.substr(name.size() - kTempSuffix - kTempMarker.size(), kTempMarker.size());
    return marker == kTempMarker && std::all_of(suffix.begin(), suffix.end(), IsTempSuffixChar);
}

std::string TemporaryName(const std::string& target)
{
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 random {std::random_device {}()};
    std::uniform_int_distribution<size_t> pick(0, sizeof kChars - 2);
    std::string name = target + std::string(kTempMarker);
    for (size_t i = 0; i < kTempSuffix; ++i)
        name += kChars[pick(random)];
    return name;
}

bool SameFile(int fd, const std::string& path)
{
    struct stat open = {};
    struct stat named = {};
    return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev
        && open.st_ino == named.st_ino;
}

// Every folder is tidied once per process, by the first file written into it.
void RemoveStaleTemporariesOnce(const std::string& dir)
{
    static std::mutex mutex;
    static std::set<std::string> done;
    {
        std::lock_guard lock(mutex);
        if (!done.insert(dir).second)
            return;
    }
    RemoveStaleTemporaries(dir);
}

// A named temporary beside target, locked; the lock tells other runs that its writer lives.
int CreateNamedTemporary(const std::string& target, std::string& name)
{
    for (;;) {
        name = target + std::string(kTempMarker) + "XXXXXX";
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0)
            return -1;
        // Another run may have taken it for stale before it was locked: then start again.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && SameFile(fd, name))
            return fd;
        ::close(fd);
    }
}

// Gives the unnamed temporary fd a name beside target.
bool LinkTemporary(int fd, const std::string& target, std::string& name)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = TemporaryName(target);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno == ENOENT && ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)
            return true;
        if (errno != EEXIST) {
            name.clear();
            return false;
        }
    }
    name.clear();
    errno = EEXIST;
    return false;
}

} // namespace

void UseNamedTemporaries(bool named)
{
    g_namedTemporaries = named;
}

void CheckWritable(const std::string& path)
{
    struct stat st = {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return; // a missing file is created; other kinds fail on their own
    // Root may write anything, so for root the permission bits alone say what the user meant.
    const bool readOnly = ::geteuid() == 0
        ? (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0
        : ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EROFS);
    if (readOnly)
        RaiseReadOnly(path);
}

int RemoveStaleTemporaries(const std::string& dir)
{
    DIR* folder = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!folder)
        return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(folder)) {
        if (!IsTemporaryName(entry->d_name))
            continue;
        const std::string path = dir.empty() ? std::string(entry->d_name) : JoinPath(dir, entry->d_name);
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st = {};
        // Only this user's regular files whose writer no longer holds the lock.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && SameFile(fd, path) && ::unlink(path.c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(folder);
    return removed;
}

TAtomicFile::TAtomicFile(std::string target, TDurability durability)
    : m_target(std::move(target))
    , m_durability(durability)
{
    CheckWritable(m_target);
    const std::string dir = ExtractFileDir(m_target);
    RemoveStaleTemporariesOnce(dir);
    int fd = -1;
    // An unnamed file is given its name through /proc at the end; without /proc it is named now.
    static const bool canLink = ::access("/proc/self/fd", X_OK) == 0;
    if (!g_namedTemporaries && canLink) {
        fd = ::open(dir.empty() ? "." : dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::flock(fd, LOCK_EX | LOCK_NB);
    }
    if (fd < 0) {
        // The file system has no unnamed files: the temporary is named from the start.
        fd = CreateNamedTemporary(m_target, m_temp);
        if (fd < 0) {
            const int err = errno;
            m_temp.clear();
            RaiseFileCreate(m_target, err);
        }
    }
    // A replaced file keeps its permissions (a settings file kept private stays private).
    struct stat st = {};
    if (::stat(m_target.c_str(), &st) == 0) {
        ::fchmod(fd, st.st_mode & 07777);
    } else {
        ::fchmod(fd, 0666 & ~ProcessUmask());
    }
    m_file = ::fdopen(fd, "wb");
    if (!m_file) {
        const int err = errno;
        ::close(fd);
        Fail(err);
    }
    // Large writes: a file written line by line reaches the disk in few system calls.
    m_buffer = std::make_unique<char[]>(kWriteBuffer);
    std::setvbuf(m_file, m_buffer.get(), _IOFBF, kWriteBuffer);
}

TAtomicFile::~TAtomicFile()
{
    if (!m_committed && !m_temp.empty())
        ::unlink(m_temp.c_str());
    if (m_file)
        std::fclose(m_file);
}

void TAtomicFile::Fail(int err)
{
    if (!m_temp.empty()) {
        ::unlink(m_temp.c_str());
        m_temp.clear();
    }
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    RaiseFileCreate(m_target, err);
}

void TAtomicFile::Write(std::string_view bytes)
{
    if (!m_file)
        Fail(EBADF);
    // In pieces no larger than the buffer: a single write of megabytes costs the kernel
    // several times what the same bytes cost in pieces of a few hundred kilobytes.
    while (!bytes.empty()) {
        const size_t n = std::min(bytes.size(), kWriteBuffer);
        if (std::fwrite(bytes.data(), 1, n, m_file) != n)
            Fail(errno);
        bytes.remove_prefix(n);
    }
}

void TAtomicFile::WriteLine(std::string_view line)
{
    Write(line);
    Write("\r\n");
}

namespace {

/** The identity in st when it is a regular file's; size -1 otherwise. */
bool IdentityOf(bool statted, const struct stat& st, TFileIdentity& identity)
{
    if (!statted || !S_ISREG(st.st_mode)) {
        identity.size = -1;
        return false;
    }
    identity.device = static_cast<std::uint64_t>(st.st_dev);
    identity.inode = static_cast<std::uint64_t>(st.st_ino);
    identity.size = static_cast<std::int64_t>(st.st_size);
    identity.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    identity.changedNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return true;
}

} // namespace

bool TFileIdentity::TakeOpen(int fd)
{
    struct stat st = {};
    return IdentityOf(::fstat(fd, &st) == 0, st, *this);
}

bool TFileIdentity::Take(const std::string& path)
{
    struct stat st = {};
    return IdentityOf(::stat(path.c_str(), &st) == 0, st, *this);
}

void TAtomicFile::Commit(TFileIdentity* identity)
{
    if (!m_file)
        Fail(EBADF);
    const int fd = ::fileno(m_file);
    if (std::fflush(m_file) != 0)
        Fail(errno);
    if (m_durability == TDurability::kSynced && ::fsync(fd) != 0)
        Fail(errno);
    // The file is still locked while it has a name, until it is the target.
    if (m_temp.empty() && !LinkTemporary(fd, m_target, m_temp))
        Fail(errno);
    if (::rename(m_temp.c_str(), m_target.c_str()) != 0)
        Fail(errno);
    m_committed = true;
    // From the open file: the rename changed its times, and the name may be another's by now.
    if (identity)
        identity->TakeOpen(fd);
    std::fclose(m_file); // written and flushed: closing cannot lose data any more
    m_file = nullptr;
}

void WriteFileAtomic(const std::string& path, std::string_view bytes)
{
    TAtomicFile file(path);
    file.Write(bytes);
    file.Commit();
}

bool FileHolds(const std::string& path, std::string_view bytes, TFileIdentity* identity)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The size first: a page that changed mostly changed its length.
    struct stat st = {};
    bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) == bytes.size();
    std::unique_ptr<char[]> chunk;
    if (same)
        chunk = std::make_unique<char[]>(kReadChunk);
    size_t done = 0;
    while (same && done < bytes.size()) {
        const ssize_t n = ::read(fd, chunk.get(), std::min(kReadChunk, bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        same = n > 0 && std::memcmp(chunk.get(), bytes.data() + done, static_cast<size_t>(n)) == 0;
        if (same)
            done += static_cast<size_t>(n);
    }
    if (same) {
        // Nothing may follow: the file may have grown since its size was taken.
        char extra = 0;
        same = ::read(fd, &extra, 1) == 0;
    }
    if (same && identity)
        identity->TakeOpen(fd);
    ::close(fd);
    return same;
}

bool WriteFileIfChanged(const std::string& path, std::string_view bytes, TFileIdentity* identity)
{
    if (FileHolds(path, bytes, identity))
        return false;
    TAtomicFile file(path, TDurability::kRenameOnly);
    file.Write(bytes);
    file.Commit(identity);
    return true;
}

void WriteLines(const std::string& path, const std::vector<std::string>& lines)
{
    TAtomicFile file(path);
    for (const auto& line : lines)
        file.WriteLine(line);
    file.Commit();
}

bool FileExists(const std::string& path)
{
    struct stat st = {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path)
{
    struct stat st = {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void ForceDirectory(const std::string& path)
{
    if (DirectoryExists(path))
        return;
    if (::mkdir(path.c_str(), 0777) != 0 && !(errno == EEXIST && DirectoryExists(path)))
        RaiseInOut(path, errno);
}

std::string ExtractFileDir(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string ExtractFileName(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ExtractFileExt(const std::string& path)
{
    const std::string name = ExtractFileName(path);
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string JoinPath(const std::string& dir, const std::string& name)
{
    if (!dir.empty() && dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}

} // namespace lumo
