#include "records/FileUtil.h"

#include "records/Errors.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumo {

namespace {

constexpr size_t kReadChunk = 1 << 20;

} // namespace

void SplitLines(std::string_view text, std::vector<std::string>& lines)
{
    lines.clear();
    size_t start = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        const char c = text[pos];
        if (c == '\r' || c == '\n') {
            lines.emplace_back(text.substr(start, pos - start));
            pos += (c == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ? 2 : 1;
            start = pos;
        } else {
            ++pos;
        }
    }
    if (start < text.size())
        lines.emplace_back(text.substr(start));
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

TAtomicFile::TAtomicFile(std::string target)
    : m_target(std::move(target))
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
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    m_file = ::fdopen(fd, "wb");
    if (!m_file) {
        const int err = errno;
        ::close(fd);
        Fail(err);
    }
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
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size())
        Fail(errno);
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
    if (std::fflush(m_file) != 0 || ::fsync(::fileno(m_file)) != 0)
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
