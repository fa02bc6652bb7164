// lumoview-fakepanel: a stand-in control panel on 127.0.0.1, to try the automatic download
// without an account. Point LoginURL (and LoginReferer) in ConnectIndo.txt at the address
// it prints, and log in with the user name and password given on its command line.

#include "FakePanel.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <signal.h>
#include <string>

int main(int argc, char** argv)
{
    // --slow: the archives pause for a few seconds halfway, to watch the download's progress.
    bool slow = false;
    if (argc > 1 && std::string(argv[1]) == "--slow") {
        slow = true;
        --argc;
        ++argv;
    }
    if (argc < 2 || argc > 4 || std::string(argv[1]) == "--help") {
        std::fprintf(stderr,
                     "usage: lumoview-fakepanel [--slow] PORT [USER [PASSWORD]]\n"
                     "Serves a stand-in control panel on http://127.0.0.1:PORT/login.php\n"
                     "(default credentials: user / secret; ASCII only). Ctrl+C stops it.\n"
                     "--slow makes every archive pause for 5 s after its first bytes.\n");
        return 2;
    }
    const int port = std::atoi(argv[1]);
    if (port <= 0 || port > 65535) {
        std::fprintf(stderr, "lumoview-fakepanel: not a port: %s\n", argv[1]);
        return 2;
    }
    // The server's threads inherit the blocked signals, so Ctrl+C reaches sigwait below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    lumo::test::TFakePanel panel;
    panel.SetCredentials(argc > 2 ? argv[2] : "user", argc > 3 ? argv[3] : "secret");
    if (slow) {
        for (const char* term : {"today", "yesterday", "week", "month"})
            panel.StallPath(std::string("/files/log_") + term + ".zip", std::chrono::seconds(5), 512);
    }
    try {
        panel.Start(port);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lumoview-fakepanel: %s (port %d)\n", e.what(), port);
        return 1;
    }
    std::printf("Control panel at %s\n[GETPRM]\nLoginURL=%s\nLoginReferer=%s\n", panel.LoginURL().c_str(),
                panel.LoginURL().c_str(), panel.LoginURL().c_str());
    std::fflush(stdout);
    int received = 0;
    sigwait(&stopSignals, &received);
    panel.Stop();
    return 0;
}
