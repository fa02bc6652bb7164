#pragma once

#include "acquire/TLoginDialog.h"

#include <cstdio>

namespace lumo {

/**
 * The login dialog on a terminal: asks for the control panel's login address, the user
 * name and the password (typed without echo when the input is a terminal) on standard
 * input, prompting on standard error. An empty answer keeps the value shown before; an
 * address that cannot be one is asked again; the end of the input cancels. keep is the
 * answer of "ログイン設定を保存する". An address given beforehand (GiveLoginURL) is not
 * asked for.
 */
class TTerminalLoginDialog : public TLoginDialog
{
public:
    explicit TTerminalLoginDialog(bool keep, std::FILE* in = stdin, std::FILE* prompt = stderr);
    ~TTerminalLoginDialog() override;

    void SetFields(const std::string& userName, const std::string& password) override;
    void SetLoginURL(const std::string& url) override;
    bool Execute() override;
    std::string UserName() const override { return m_userName; }
    std::string Password() const override { return m_password; }
    bool KeepSettings() const override { return m_keep; }
    std::string LoginURL() const override { return m_url; }

    /** The login address is this one (Shift-JIS) and is not asked for. */
    void GiveLoginURL(const std::string& url);

private:
    bool AskLoginURL();
    bool ReadAnswer(std::string& answer, bool secret);
    void Prompt(const std::string& sjis);

    bool m_keep;
    std::FILE* m_in;
    std::FILE* m_prompt;
    std::string m_userName;
    std::string m_password;
    std::string m_url;
    bool m_urlGiven = false;
};

} // namespace lumo
