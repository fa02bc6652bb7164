#pragma once

#include "acquire/TCredentialStore.h"
#include "acquire/TLoginDialog.h"
#include "records/AppFolder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

namespace lumo::test {

/** A keyring in memory; Available false plays a machine where none runs. */
class TFakeKeyring : public TCredentialStore
{
public:
    bool Lookup(const std::string& loginUrl, const std::string& userName, std::string& password) override
    {
        ++lookups;
        const auto it = entries.find({loginUrl, userName});
        if (!available || it == entries.end())
            return false;
        password = it->second;
        return true;
    }
    bool Store(const std::string& loginUrl, const std::string& userName, const std::string& password) override
    {
        if (!available)
            return false;
        entries[{loginUrl, userName}] = password;
        return true;
    }

    bool available = true;
    int lookups = 0;
    std::map<std::pair<std::string, std::string>, std::string> entries;
};

/** A login dialog that answers as scripted and keeps its fields like the real one. */
class TScriptedLoginDialog : public TLoginDialog
{
public:
    void SetFields(const std::string& userName, const std::string& password) override
    {
        user = userName;
        pass = password;
        ++filled;
    }
    void SetLoginURL(const std::string& address) override { url = address; }
    bool Execute() override
    {
        ++shown;
        shownURL = url;
        shownUser = user;
        if (!typedURL.empty())
            url = typedURL;
        if (!answerOk)
            return false;
        user = typedUser;
        pass = typedPassword;
        return true;
    }
    std::string UserName() const override { return user; }
    std::string Password() const override { return pass; }
    bool KeepSettings() const override { return keep; }
    std::string LoginURL() const override { return url; }

    // What the user does at the next showing.
    bool answerOk = true;
    std::string typedURL; // "" leaves the address field as it is
    std::string typedUser;
    std::string typedPassword;
    bool keep = false;

    // The fields as they stand, what the last showing presented, and how often the dialog was used.
    std::string url;
    std::string user;
    std::string pass;
    std::string shownURL;
    std::string shownUser;
    int filled = 0;
    int shown = 0;
};

/** What the acquisition tests share: a private application folder and fakes behind every port. */
class TAcquireTest : public ::testing::Test
{
protected:
    TTempDir m_dir;
    TAppDirOverride m_appDir {m_dir.Path()};
    TRecordingMessenger m_messenger;
    TRecordingShell m_shell;
    TScriptedLoginDialog m_dialog;
    TFakeKeyring m_keyring;
};

} // namespace lumo::test
