#pragma once

#include <string>

namespace lumo {

/**
 * The login dialog ("ログイン設定"): a user name, a masked password and the tick
 * "ログイン設定を保存する". The implementation keeps its fields between showings, so what
 * was typed before a Cancel is shown again next time. All texts are Shift-JIS.
 * The Qt dialog, the terminal prompt and the tests implement it.
 */
class TLoginDialog
{
public:
    virtual ~TLoginDialog() = default;
    /** Fills both fields; called once at start-up with the stored credentials. */
    virtual void SetFields(const std::string& userName, const std::string& password) = 0;
    /** Shows the dialog modally; true when it was closed with OK. */
    virtual bool Execute() = 0;
    virtual std::string UserName() const = 0;
    /** The password as typed; the caller never shows or logs it. */
    virtual std::string Password() const = 0;
    /** Whether "ログイン設定を保存する" is ticked. */
    virtual bool KeepSettings() const = 0;
};

} // namespace lumo
