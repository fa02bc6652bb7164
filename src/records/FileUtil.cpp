#include "records/FileUtil.h"

#include "records/Errors.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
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
    std::string chunk(kReadChunk, '\0');
    for (;;) {
        const size_t n = std::fread(chunk.data(), 1, chunk.size(), f);
        data.append(chunk, 0, n);
        if (n < chunk.size())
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

TLineReader::TLineReader(const std::string& path)
    : m_path(path)
{
    struct stat st = {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        RaiseFileOpen(path, EISDIR);
    m_file = std::fopen(path.c_str(), "rb");
    if (!m_file)
        RaiseFileOpen(path, errno);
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
    m_buffer.erase(0, m_pos);
    m_pos = 0;
    const size_t old = m_buffer.size();
    m_buffer.resize(old + kReadChunk);
    const size_t n = std::fread(m_buffer.data() + old, 1, kReadChunk, m_file);
    m_buffer.resize(old + n);
    if (n < kReadChunk) {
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
            }
        }
        const size_t end = m_buffer.find_first_of("\r\n", m_pos);
        if (end != std::string::npos) {
            line.assign(m_buffer, m_pos, end - m_pos);
            m_consumed += end - m_pos + 1;
            m_pendingCr = m_buffer[end] == '\r';
            m_pos = end + 1;
            return true;
        }
        if (!Fill()) {
            if (m_pos >= m_buffer.size())
                return false;
            line.assign(m_buffer, m_pos, std::string::npos);
            m_consumed += m_buffer.size() - m_pos;
            m_pos = m_buffer.size();
            return true;
        }
    }
}

bool TLineReader::NextBlock(std::string_view& lines, size_t minSize)
{
    for (;;) {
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
                const size_t last = m_buffer.find_last_of("\r\n");
                if (last != std::string::npos && last >= m_pos)
                    end = last + 1;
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

TAtomicFile::TAtomicFile(std::string target, TDurability durability)
    : m_target(std::move(target))
    , m_durability(durability)
{
    m_temp = m_target + ".tmp-XXXXXX";
    const int fd = ::mkstemp(m_temp.data());
    if (fd < 0) {
        const int err = errno;
        m_temp.clear();
        RaiseFileCreate(m_target, err);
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
    if (m_file)
        std::fclose(m_file);
    if (!m_committed && !m_temp.empty())
        ::unlink(m_temp.c_str());
}

void TAtomicFile::Fail(int err)
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    if (!m_temp.empty()) {
        ::unlink(m_temp.c_str());
        m_temp.clear();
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

void TAtomicFile::Commit()
{
    if (!m_file)
        Fail(EBADF);
    if (std::fflush(m_file) != 0)
        Fail(errno);
    if (m_durability == TDurability::kSynced && ::fsync(::fileno(m_file)) != 0)
        Fail(errno);
    const int closed = std::fclose(m_file);
    m_file = nullptr;
    if (closed != 0)
        Fail(errno);
    if (::rename(m_temp.c_str(), m_target.c_str()) != 0)
        Fail(errno);
    m_committed = true;
}

void WriteFileAtomic(const std::string& path, std::string_view bytes)
{
    TAtomicFile file(path);
    file.Write(bytes);
    file.Commit();
}

bool FileHolds(const std::string& path, std::string_view bytes)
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
    ::close(fd);
    return same;
}

bool WriteFileIfChanged(const std::string& path, std::string_view bytes)
{
    if (FileHolds(path, bytes))
        return false;
    TAtomicFile file(path, TDurability::kRenameOnly);
    file.Write(bytes);
    file.Commit();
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
