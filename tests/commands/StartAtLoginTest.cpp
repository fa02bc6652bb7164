// "ログイン時に起動": the commands write and remove the desktop's autostart entry.

#include "AcquireFakes.h"
#include "commands/TLumoCommands.h"
#include "records/AppFolder.h"
#include "records/FileUtil.h"
#include "records/TAutostartEntry.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace lumo;
using namespace lumo::test;

namespace {

class StartAtLoginTest : public ::testing::Test
{
protected:
    // The entry lies under the XDG_CONFIG_HOME that m_config points into the temporary folder.
    std::string Entry() const { return m_dir / "config/autostart/lumoview.desktop"; }

    TTempDir m_dir;
    TAppDirOverride m_appDir {m_dir / "app"};
    TEnvOverride m_config {"XDG_CONFIG_HOME", (m_dir / "config").c_str()};
    TRecordingMessenger m_messenger;
    TRecordingShell m_shell;
    TScriptedFileDialog m_fileDialog;
    TScriptedLoginDialog m_dialog;
    TFakeKeyring m_keyring;
    // Declared last, so every port passed to it is already constructed.
    TLumoCommands m_commands {TLumoPorts {m_messenger, m_shell, m_fileDialog, m_dialog, m_keyring}};
};

TEST_F(StartAtLoginTest, WritesAndRemovesTheAutostartEntry)
{
    EXPECT_FALSE(m_commands.StartsAtLogin());
    m_commands.SetStartAtLogin(true);
    ASSERT_TRUE(FileExists(Entry()));
    EXPECT_TRUE(m_commands.StartsAtLogin());
    const std::string text = ReadFile(Entry());
    // The newlines on both sides make the search match a whole Exec line naming lumoview in the
    // program folder.
    EXPECT_NE(text.find("\nExec=" + GetProgramDir() + "/lumoview\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nType=Application\n"), std::string::npos) << text;

    // The desktop's validator accepts it, where it is installed.
    if (std::system("command -v desktop-file-validate >/dev/null") == 0) {
        EXPECT_EQ(std::system(("desktop-file-validate '" + Entry() + "'").c_str()), 0);
    }

    m_commands.SetStartAtLogin(false);
    EXPECT_FALSE(FileExists(Entry()));
    EXPECT_FALSE(m_commands.StartsAtLogin());
    // Switching off what is off is no error.
    EXPECT_NO_THROW(m_commands.SetStartAtLogin(false));
}

TEST_F(StartAtLoginTest, AnEntrySwitchedOffByTheDesktopCountsAsAbsentAndIsReplaced)
{
    // An entry with Hidden=true does not count as starting at login, and switching on rewrites it
    // without the Hidden key.
    WriteFile(Entry(), "[Desktop Entry]\nType=Application\nExec=lumoview\nHidden=true\n");
    EXPECT_FALSE(m_commands.StartsAtLogin());
    m_commands.SetStartAtLogin(true);
    EXPECT_TRUE(m_commands.StartsAtLogin());
    EXPECT_EQ(ReadFile(Entry()).find("Hidden"), std::string::npos);
}

TEST_F(StartAtLoginTest, FollowsXdgConfigHomeAndItsDefault)
{
    TEnvOverride home("HOME", (m_dir / "home").c_str());
    // With XDG_CONFIG_HOME unset, the entry goes to HOME/.config/autostart.
    TEnvOverride unset("XDG_CONFIG_HOME", nullptr);
    m_commands.SetStartAtLogin(true);
    EXPECT_TRUE(FileExists(m_dir / "home/.config/autostart/lumoview.desktop"));

    TEnvOverride deep("XDG_CONFIG_HOME", (m_dir / "a/b/c").c_str());
    // No entry exists under the new folder yet. Switching on must create the missing folders
    // a/b/c/autostart.
    EXPECT_FALSE(m_commands.StartsAtLogin());
    m_commands.SetStartAtLogin(true);
    EXPECT_TRUE(FileExists(m_dir / "a/b/c/autostart/lumoview.desktop"));
}

TEST(AutostartEntry, ExecQuotesWhatTheDesktopWouldSplitOrExpand)
{
    const struct
    {
        const char* program;
        const char* exec;
    } cases[] = {
        {"/usr/bin/lumoview", "Exec=/usr/bin/lumoview\n"},
        // a space: quoted as one argument
        {"/home/me/my apps/lumoview", "Exec=\"/home/me/my apps/lumoview\"\n"},
        // "$" is escaped inside the quotes, and the backslash is escaped again for the string value
        {"/opt/$x/lumoview", "Exec=\"/opt/\\\\$x/lumoview\"\n"},
        // "%" would be a field code
        {"/opt/100%/lumoview", "Exec=/opt/100%%/lumoview\n"},
    };
    for (const auto& c : cases) {
        // Each case's Exec line is matched as a whole line of the entry text.
        const std::string text = TAutostartEntry(c.program).Text();
        EXPECT_NE(text.find(std::string("\n") + c.exec), std::string::npos) << c.program << "\n" << text;
    }
}

} // namespace
