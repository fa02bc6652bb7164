#pragma once

#include <string>

namespace lumo {

/**
 * Where the control panel's password is kept between runs: the desktop keyring. The
 * password is filed under the login address and the user name (Shift-JIS). A store that
 * cannot reach a keyring answers false, and the caller falls back to ConnectIndo.txt.
 */
class TCredentialStore
{
public:
    virtual ~TCredentialStore() = default;
    /** The password filed for loginUrl and userName into password; false when none is found or no keyring answers. */
    virtual bool Lookup(const std::string& loginUrl, const std::string& userName, std::string& password) = 0;
    /** Files the password; false when no keyring answers (nothing is kept then). */
    virtual bool Store(const std::string& loginUrl, const std::string& userName, const std::string& password) = 0;
};

/**
 * The Secret Service (GNOME Keyring, KWallet...) through libsecret. The password is kept
 * as bytes, so a Shift-JIS password survives unchanged.
 */
class TSecretServiceStore : public TCredentialStore
{
public:
    bool Lookup(const std::string& loginUrl, const std::string& userName, std::string& password) override;
    bool Store(const std::string& loginUrl, const std::string& userName, const std::string& password) override;
};

} // namespace lumo
