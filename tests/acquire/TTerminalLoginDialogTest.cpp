#include "acquire/TTerminalLoginDialog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace lumo {
namespace {

/** Runs the prompt on input and returns whether it ended with OK; prompts land in shown. */
bool Answer(std::unique_ptr<TTerminalLoginDialog>& dialog, const std::string& input, std::string& shown, bool keep,
            const std::string& user = "", const std::string& password = "")
{
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    std::fwrite(input.data(), 1, input.size(), in);
    std::rewind(in);
    dialog = std::make_unique<TTerminalLoginDialog>(keep, in, out);
    dialog->SetFields(user, password);
    const bool ok = dialog->Execute();
    std::rewind(out);
    shown.clear();
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, out)) > 0)
        shown.append(buffer, n);
    std::fclose(in);
    std::fclose(out);
    return ok;
}

TEST(TerminalLoginDialog, ReadsTheUserNameAndThePassword)
{
    const struct
    {
        const char* why;
        std::string input;
        std::string oldUser;
        std::string oldPassword;
        bool ok;
        std::string user;
        std::string password;
    } cases[] = {
        {"both typed", "taro\nse cret\n", "", "", true, "taro", "se cret"},
        {"CR LF line ends", "taro\r\npw\r\n", "", "", true, "taro", "pw"},
        {"empty answers keep the fields", "\n\n", "old", "oldpw", true, "old", "oldpw"},
        {"the end of the input cancels", "taro\n", "old", "oldpw", false, "old", "oldpw"},
        {"no input at all cancels", "", "", "", false, "", ""},
    };
    for (const auto& c : cases) {
        std::unique_ptr<TTerminalLoginDialog> dialog;
        std::string shown;
        EXPECT_EQ(Answer(dialog, c.input, shown, true, c.oldUser, c.oldPassword), c.ok) << c.why;
        EXPECT_EQ(dialog->UserName(), c.user) << c.why;
        EXPECT_EQ(dialog->Password(), c.password) << c.why;
        EXPECT_TRUE(dialog->KeepSettings());
        if (!c.oldPassword.empty()) {
            EXPECT_EQ(shown.find(c.oldPassword), std::string::npos) << "the password is never shown";
        }
        EXPECT_EQ(shown.find("se cret"), std::string::npos);
    }
}

} // namespace
} // namespace lumo
