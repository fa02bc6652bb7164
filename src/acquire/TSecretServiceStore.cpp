/*
 * Keeps the control panel password in the desktop secret service through libsecret, under a schema
 * with two string attributes: the login address and the user name. Lookup and Store pass the same
 * attribute pair, so a password is found again only with that exact pair. The password is stored
 * as raw bytes without text conversion, while the attributes and the label are converted from
 * Shift-JIS to UTF-8.
 */
#include "acquire/TCredentialStore.h"

#include "records/Charset.h"

#include <libsecret/secret.h>

namespace lumo {

namespace {

const SecretSchema* Schema()
{
    // The entry with a null name ends the attribute list.
    static const SecretSchema schema = {
        "org.lumoview.ControlPanel",
        SECRET_SCHEMA_NONE,
        {
            {"login-url", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return &schema;
}

/** Attribute values travel as UTF-8 text. */
std::string Attribute(const std::string& sjis)
{
    return SjisToUtf8(sjis);
}

} // namespace

bool TSecretServiceStore::Lookup(const std::string& loginUrl, const std::string& userName, std::string& password)
{
    GError* error = nullptr;
    SecretValue* value
        = secret_password_lookup_binary_sync(Schema(), nullptr, &error, "login-url", Attribute(loginUrl).c_str(),
                                             "user", Attribute(userName).c_str(), nullptr);
    // A failed lookup and a missing entry give the same result: false, with password left
    // untouched.
    if (error != nullptr)
        g_error_free(error);
    if (value == nullptr)
        return false;
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    // The length from secret_value_get is used rather than a terminator, so every stored byte
    // comes back.
    password.assign(bytes, length);
    secret_value_unref(value);
    return true;
}

bool TSecretServiceStore::Store(const std::string& loginUrl, const std::string& userName, const std::string& password)
{
    SecretValue* value
        = secret_value_new(password.data(), static_cast<gssize>(password.size()), "application/octet-stream");
    const std::string label = "lumoView: " + Attribute(userName) + " @ " + Attribute(loginUrl);
    GError* error = nullptr;
    const gboolean ok = secret_password_store_binary_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value,
                                                          nullptr, &error, "login-url", Attribute(loginUrl).c_str(),
                                                          "user", Attribute(userName).c_str(), nullptr);
    secret_value_unref(value);
    if (error != nullptr)
        g_error_free(error);
    return ok != FALSE;
}

} // namespace lumo
