/*
 * Tests TTerminalLoginDialog by feeding its prompts from one temporary file and reading back what
 * it wrote to another. The Answer helper builds a fresh dialog, optionally hands it a URL, sets
 * the old address and fields, runs Execute and collects the output. The tests then compare the
 * resulting address, user name and password, and search the output for what must and must not
 * appear.
 */
#include "acquire/TTerminalLoginDialog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace lumo {
namespace {

/**
 * Runs the prompt on input and returns whether it ended with OK; prompts land in shown.
 * givenURL, when not empty, is given beforehand as with --url.
 */
bool Answer(std::unique_ptr<TTerminalLoginDialog>& dialog, const std::string& input, std::string& shown, bool keep,
            const std::string& user = "", const std::string& password = "", const std::string& givenURL = "")
{
    // Both streams are temporary files. The input is written and then rewound so Execute reads it
    // from the start; the output is rewound after Execute so every prompt can be read back.
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    std::fwrite(input.data(), 1, input.size(), in);
    std::rewind(in);
    dialog = std::make_unique<TTerminalLoginDialog>(keep, in, out);
    // The given URL is set before SetLoginURL, and the later test shows that the given address is
    // kept even though the old default is set afterwards.
    if (!givenURL.empty())
        dialog->GiveLoginURL(givenURL);
    dialog->SetLoginURL("http://old.example/login.php");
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

TEST(TerminalLoginDialog, ReadsTheAddressTheUserNameAndThePassword)
{
    const struct
    {
        const char* why;
        std::string input;
        std::string oldUser;
        std::string oldPassword;
        bool ok;
        std::string url;
        std::string user;
        std::string password;
    } cases[] = {
        {"all typed", "http://new.example/login.php\ntaro\nse cret\n", "", "", true, "http://new.example/login.php",
         "taro", "se cret"},
        {"CR LF line ends", "\r\ntaro\r\npw\r\n", "", "", true, "http://old.example/login.php", "taro", "pw"},
        {"empty answers keep the fields", "\n\n\n", "old", "oldpw", true, "http://old.example/login.php", "old",
         "oldpw"},
        {"an address that is none is asked again", "new.example\nhttps://new.example/\ntaro\npw\n", "", "", true,
         "https://new.example/", "taro", "pw"},
        {"the end of the input cancels", "\ntaro\n", "old", "oldpw", false, "http://old.example/login.php", "old",
         "oldpw"},
        {"no input at all cancels", "", "", "", false, "http://old.example/login.php", "", ""},
    };
    // Empty lines keep the old values, and CR LF ends count as line ends. A line that is no
    // address, such as new.example, brings the question again. Input that ends before all answers
    // are given cancels and leaves the fields as they were. The old address appears in brackets as
    // the default, and neither password may ever appear in the output.
    for (const auto& c : cases) {
        std::unique_ptr<TTerminalLoginDialog> dialog;
        std::string shown;
        EXPECT_EQ(Answer(dialog, c.input, shown, true, c.oldUser, c.oldPassword), c.ok) << c.why;
        EXPECT_EQ(dialog->LoginURL(), c.url) << c.why;
        EXPECT_EQ(dialog->UserName(), c.user) << c.why;
        EXPECT_EQ(dialog->Password(), c.password) << c.why;
        EXPECT_TRUE(dialog->KeepSettings());
        EXPECT_NE(shown.find("[http://old.example/login.php]"), std::string::npos) << c.why;
        if (!c.oldPassword.empty()) {
            EXPECT_EQ(shown.find(c.oldPassword), std::string::npos) << "the password is never shown";
        }
        EXPECT_EQ(shown.find("se cret"), std::string::npos);
    }
}

TEST(TerminalLoginDialog, AnAddressGivenBeforehandIsNotAskedFor)
{
    std::unique_ptr<TTerminalLoginDialog> dialog;
    std::string shown;
    EXPECT_TRUE(Answer(dialog, "taro\npw\n", shown, true, "", "", "http://given.example/login.php"));
    EXPECT_EQ(dialog->LoginURL(), "http://given.example/login.php");
    EXPECT_EQ(dialog->UserName(), "taro");
    EXPECT_EQ(shown.find("http://"), std::string::npos) << shown;
}

} // namespace
} // namespace lumo
