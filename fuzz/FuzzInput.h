#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

namespace lumo::fuzz {

/** The fuzzer's bytes as a file that lives in memory only: for the readers that take a path. */
class TMemoryFile
{
public:
    TMemoryFile(const std::uint8_t* data, size_t size)
        : m_fd(::memfd_create("fuzz-input", MFD_CLOEXEC))
    {
        size_t done = 0;
        while (m_fd >= 0 && done < size) {
            const ssize_t n = ::write(m_fd, data + done, size - done);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        m_path = "/proc/self/fd/" + std::to_string(m_fd);
    }
    ~TMemoryFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TMemoryFile(const TMemoryFile&) = delete;
    TMemoryFile& operator=(const TMemoryFile&) = delete;

    const std::string& Path() const { return m_path; }

private:
    int m_fd;
    std::string m_path;
};

inline std::string_view Bytes(const std::uint8_t* data, size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

/** Stops the run with a finding when a property does not hold. */
inline void Require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace lumo::fuzz
