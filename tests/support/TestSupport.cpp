/*
 * Implements the shared test helpers: fixture paths, scoped guards, temporary folders, file I/O,
 * time conversion and log-line building. TEnvOverride and TFileSizeLimit save a process-wide
 * setting in the constructor and restore it in the destructor. TTempDir creates a unique folder
 * and deletes it with its contents. ReadFile and SetWriteTime report failures as gtest failures,
 * while TTempDir and WriteFile throw std::runtime_error.
 */
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace lumo::test {

std::string DataPath(const std::string& name)
{
    return std::string(LUMO_TEST_DATA_DIR) + "/" + name;
}

TEnvOverride::TEnvOverride(const char* name, const char* value)
    : m_name(name)
    , m_hadPrevious(std::getenv(name) != nullptr)
{
    // getenv's pointer may be invalidated by the setenv below, so the old value is copied into a
    // std::string first.
    if (m_hadPrevious)
        m_previous = std::getenv(name);
    if (value)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

TEnvOverride::~TEnvOverride()
{
    if (m_hadPrevious)
        ::setenv(m_name.c_str(), m_previous.c_str(), 1);
    else
        ::unsetenv(m_name.c_str());
}

TTempDir::TTempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "lumo-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the buffer in place, so on success pattern holds the new
    // folder's path.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    m_path = pattern;
}

TTempDir::~TTempDir()
{
    std::error_code ec;
    // Only the top folder gets owner rights back before removal. Errors go into ec, so the
    // destructor never throws.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(m_path, ec);
}

std::string TTempDir::operator/(const std::string& name) const
{
    return m_path + "/" + name;
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    const auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty())
        std::filesystem::create_directories(parent);
    // trunc makes a shorter write replace a longer old file completely.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Checked after the write, so both a failed open and a failed write throw.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // EXPECT_TRUE does not stop the test, so an unreadable file yields an empty string and the
    // test goes on.
    EXPECT_TRUE(in.good()) << "cannot read " << path;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TFileSizeLimit::TFileSizeLimit(unsigned long long maxBytes)
{
    rlimit limit {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    m_soft = limit.rlim_cur;
    // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of killing the
    // process. The old handler is kept for the destructor.
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit changes, so the hard limit stays as it was and the destructor can raise
    // the soft one back.
    limit.rlim_cur = maxBytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

TFileSizeLimit::~TFileSizeLimit()
{
    rlimit limit {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = m_soft;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, m_oldHandler);
}

std::time_t LocalSeconds(int y, int m, int d, int hh, int mm, int ss)
{
    std::tm tm {};
    tm.tm_year = y - 1900;
    tm.tm_mon = m - 1;
    tm.tm_mday = d;
    tm.tm_hour = hh;
    tm.tm_min = mm;
    tm.tm_sec = ss;
    // -1 lets mktime decide whether daylight saving time applies to that local moment.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

void SetWriteTime(const std::string& path, long long seconds, long nanoseconds)
{
    // The first entry is the access time and the second the modification time; both get the same
    // value.
    const timespec times[2]
        = {{static_cast<time_t>(seconds), nanoseconds}, {static_cast<time_t>(seconds), nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

std::string LogLine(const std::vector<std::string>& fields)
{
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        // Fields are separated by tabs, with no tab before the first field or after the last.
        if (i)
            line += '\t';
        line += fields[i];
    }
    return line;
}

} // namespace lumo::test
