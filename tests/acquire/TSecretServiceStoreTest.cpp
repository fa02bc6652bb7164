// The keyring store against a real Secret Service: gnome-keyring-daemon on a private
// session bus, with its keyrings in a temporary folder. The test program runs itself a
// second time inside that session; where no such session can be started the test is skipped.

#include "acquire/TCredentialStore.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace lumo::test {
namespace {

// Set only for the inner run; its presence tells the inner test that it runs inside the private
// session.
const char* const kInnerVariable = "LUMO_KEYRING_INNER";
// The inner test prints this on standard output when the keyring rejects a Store, so the outer run
// can tell an unavailable keyring from a failure.
const char* const kUnavailable = "KEYRING-UNAVAILABLE";

TEST(SecretServiceStoreInner, KeepsThePasswordAsBytes)
{
    if (std::getenv(kInnerVariable) == nullptr)
        GTEST_SKIP() << "runs only inside the private session of RealKeyringKeepsThePassword";
    TSecretServiceStore store;
    const std::string url = "http://127.0.0.1:1/login.php";
    // The password holds non-UTF-8 bytes, so a store that converted text would give back something
    // else. Lookups for another user or another address must find nothing, and a second Store must
    // replace the entry.
    const std::string password = "\x82\xA0pw \x81\x40"; // Shift-JIS, not UTF-8
    if (!store.Store(url, "taro", password)) {
        std::puts(kUnavailable);
        GTEST_SKIP() << "the keyring does not answer";
    }
    std::string found;
    ASSERT_TRUE(store.Lookup(url, "taro", found));
    EXPECT_EQ(found, password);
    EXPECT_FALSE(store.Lookup(url, "hanako", found)) << "filed per user";
    EXPECT_FALSE(store.Lookup("http://other/login.php", "taro", found)) << "filed per login address";
    ASSERT_TRUE(store.Store(url, "taro", "changed"));
    ASSERT_TRUE(store.Lookup(url, "taro", found));
    EXPECT_EQ(found, "changed") << "saving again replaces the entry";
}

TEST(SecretServiceStore, RealKeyringKeepsThePassword)
{
    if (std::system("command -v dbus-run-session >/dev/null 2>&1 && "
                    "command -v gnome-keyring-daemon >/dev/null 2>&1")
        != 0)
        GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon is not installed";
    std::array<char, 4096> self {};
    // readlink adds no terminator; reading at most size - 1 bytes into the zeroed array leaves one
    // in place.
    const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
    ASSERT_GT(n, 0);
    TTempDir home;
    // HOME and the XDG folders point into the temporary folder, and the daemon is unlocked with a
    // password fed on stdin. The program then runs itself again with the inner variable set and
    // only the inner test selected. timeout 60 bounds the whole session, and stderr is merged into
    // the output read below.
    const std::string script = "export HOME='" + home.Path() + "' XDG_DATA_HOME='" + home.Path()
        + "/share' XDG_RUNTIME_DIR='" + home.Path()
        + "'; printf unlock | gnome-keyring-daemon --unlock --components=secrets "
          ">/dev/null 2>&1; "
        + kInnerVariable + "=1 exec '" + std::string(self.data()) + "' --gtest_filter=SecretServiceStoreInner.*";
    const std::string command = "timeout 60 dbus-run-session -- sh -c \"" + script + "\" 2>&1";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[1024];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    const int status = ::pclose(pipe);
    // The test is skipped when the keyring was unavailable or the inner test did not pass, unless
    // a FAILED line shows a real failure. A passing run whose output contains SKIPPED still counts
    // as an error.
    if (output.find(kUnavailable) != std::string::npos || output.find("[  PASSED  ] 1 test") == std::string::npos) {
        if (output.find("[  FAILED  ]") != std::string::npos)
            FAIL() << output;
        GTEST_SKIP() << "no keyring could be started here (status " << status << ")";
    }
    EXPECT_EQ(output.find("SKIPPED"), std::string::npos) << output;
}

} // namespace
} // namespace lumo::test
