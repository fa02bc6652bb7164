#pragma once

#include <string>

namespace lumo {

/**
 * The login dialog ("ログイン設定"): the address of the control panel's login page, a user
 * name, a masked password and the tick "ログイン設定を保存する". The implementation keeps
 * its fields between showings, so what was typed before a Cancel is shown again next time.
 * All texts are Shift-JIS. The Qt dialog, the terminal prompt and the tests implement it.
 */
class TLoginDialog
{
public:
    virtual ~TLoginDialog() = default;
    /** Fills both fields with the stored credentials (at start-up, and again when they changed). */
    virtual void SetFields(const std::string& userName, const std::string& password) = 0;
    /** Fills the address field with the login address in force (at start-up, and again when it changed). */
    virtual void SetLoginURL(const std::string& /*url*/) { }
    /** Shows the dialog modally; true when it was closed with OK. */
    virtual bool Execute() = 0;
    virtual std::string UserName() const = 0;
    /** The password as typed; the caller never shows or logs it. */
    virtual std::string Password() const = 0;
    /** Whether "ログイン設定を保存する" is ticked. */
    virtual bool KeepSettings() const = 0;
    /** The login address as entered; "" from a dialog without the field (the address stays). */
    virtual std::string LoginURL() const { return {}; }
};

} // namespace lumo
