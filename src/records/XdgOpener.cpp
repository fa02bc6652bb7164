#include "records/XdgOpener.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lumo {

TXdgOpener::TXdgOpener(std::string opener)
    : m_opener(std::move(opener))
{
}

long TXdgOpener::ExecuteFile(const std::string& fileName)
{
    // Start the opener as a grandchild, so that it is never left as a zombie and outlives
    // us. A pipe closed on exec tells whether the exec worked: the intermediate child
    // sends the grandchild's pid, the grandchild its errno when exec fails.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return 0;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return 0;
    }
    if (child == 0) {
        ::close(fds[0]);
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            const int devnull = ::open("/dev/null", O_RDWR);
            if (devnull >= 0) {
                ::dup2(devnull, 0);
                ::dup2(devnull, 1);
                ::dup2(devnull, 2);
            }
            const char* argv[] = {m_opener.c_str(), fileName.c_str(), nullptr};
            ::execvp(argv[0], const_cast<char* const*>(argv));
            const int err = errno;
            (void)!::write(fds[1], &err, sizeof err);
            ::_exit(127);
        }
        (void)!::write(fds[1], &grandchild, sizeof grandchild);
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    ::close(fds[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    pid_t opener = -1;
    int execErr = 0;
    bool ok = ::read(fds[0], &opener, sizeof opener) == static_cast<ssize_t>(sizeof opener) && opener > 0;
    if (ok && ::read(fds[0], &execErr, sizeof execErr) > 0)
        ok = false; // exec failed
    ::close(fds[0]);
    return ok ? static_cast<long>(opener) : 0;
}

} // namespace lumo
