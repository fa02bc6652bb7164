#pragma once

#include <sys/stat.h>

namespace lumo {

/** Files created while it lives are readable by their owner only. */
class TPrivateFiles
{
public:
    TPrivateFiles()
        : m_previous(::umask(077))
    {
    }
    ~TPrivateFiles() { ::umask(m_previous); }
    TPrivateFiles(const TPrivateFiles&) = delete;
    TPrivateFiles& operator=(const TPrivateFiles&) = delete;

private:
    mode_t m_previous;
};

} // namespace lumo
