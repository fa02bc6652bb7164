/*
 * Implements the login dialog on two text streams. Execute asks for the address unless one was
 * given beforehand, then for the user name and the password. Each question goes out through
 * Prompt, which converts Shift-JIS to the terminal's encoding, and the answer comes back through
 * ReadAnswer, which reads one line. An empty answer keeps the stored value and the end of input
 * cancels. The password is read with echo off and wiped from temporaries, and from the member when
 * it is replaced or destroyed.
 */
#include "acquire/TTerminalLoginDialog.h"

#include "acquire/ConnectSettings.h"
#include "records/Charset.h"

#include <optional>
#include <string.h>
#include <termios.h>
#include <unistd.h>

namespace lumo {

namespace {

/** Turns the echo of a terminal off while it lives. */
class TNoEcho
{
public:
    explicit TNoEcho(int fd)
        : m_fd(fd)
    {
        // Only a terminal whose settings can be read is changed. ECHONL still echoes the newline,
        // so the prompt line ends when Enter is pressed.
        if (::isatty(fd) && ::tcgetattr(fd, &m_saved) == 0) {
            termios quiet = m_saved;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            quiet.c_lflag |= ECHONL;
            // m_active is set only when the change took effect, so the destructor restores only
            // what was changed.
            m_active = ::tcsetattr(fd, TCSAFLUSH, &quiet) == 0;
        }
    }
    ~TNoEcho()
    {
        if (m_active)
            ::tcsetattr(m_fd, TCSAFLUSH, &m_saved);
    }
    TNoEcho(const TNoEcho&) = delete;
    TNoEcho& operator=(const TNoEcho&) = delete;

private:
    int m_fd;
    termios m_saved {};
    bool m_active = false;
};

void Wipe(std::string& s)
{
    if (!s.empty())
        explicit_bzero(s.data(), s.size());
    s.clear();
}

} // namespace

TTerminalLoginDialog::TTerminalLoginDialog(bool keep, std::FILE* in, std::FILE* prompt)
    : m_keep(keep)
    , m_in(in)
    , m_prompt(prompt)
{
}

TTerminalLoginDialog::~TTerminalLoginDialog()
{
    Wipe(m_password);
}

void TTerminalLoginDialog::SetFields(const std::string& userName, const std::string& password)
{
    m_userName = userName;
    Wipe(m_password);
    m_password = password;
}

void TTerminalLoginDialog::SetLoginURL(const std::string& url)
{
    // An address from GiveLoginURL is not overwritten by later SetLoginURL calls.
    if (!m_urlGiven)
        m_url = url;
}

void TTerminalLoginDialog::GiveLoginURL(const std::string& url)
{
    m_url = url;
    m_urlGiven = true;
}

bool TTerminalLoginDialog::AskLoginURL()
{
    for (;;) {
        Prompt(m_url.empty() ? std::string("コントロールパネルのログインページのアドレス: ")
                             : "コントロールパネルのログインページのアドレス [" + m_url + "]: ");
        std::string answer;
        if (!ReadAnswer(answer, false))
            return false;
        // An empty answer keeps the address shown, even when that address is empty.
        if (answer.empty())
            return true;
        const std::string url = TerminalToSjis(answer);
        const std::string problem = LoginURLProblem(url);
        if (problem.empty()) {
            m_url = url;
            return true;
        }
        // The reason is shown and the question is asked again until a usable address, an empty
        // answer or the end of input arrives.
        Prompt(problem + "\n");
    }
}

bool TTerminalLoginDialog::Execute()
{
    if (!m_urlGiven && !AskLoginURL())
        return false;
    std::string user;
    Prompt(m_userName.empty() ? std::string("ユーザ名: ") : "ユーザ名 [" + m_userName + "]: ");
    if (!ReadAnswer(user, false))
        return false;
    std::string password;
    Prompt(m_password.empty() ? "パスワード (表示されません): "
                              : "パスワード (表示されません。空のままなら今のパスワードを使います): ");
    if (!ReadAnswer(password, true))
        return false;
    // Fields change only after all answers have been read, so a cancel at the password prompt
    // leaves the user name as it was.
    if (!user.empty())
        m_userName = TerminalToSjis(user);
    if (!password.empty()) {
        Wipe(m_password);
        m_password = TerminalToSjis(password);
    }
    Wipe(password);
    return true;
}

void TTerminalLoginDialog::Prompt(const std::string& sjis)
{
    const std::string text = SjisToTerminal(sjis);
    std::fwrite(text.data(), 1, text.size(), m_prompt);
    std::fflush(m_prompt);
}

bool TTerminalLoginDialog::ReadAnswer(std::string& answer, bool secret)
{
    std::optional<TNoEcho> quiet;
    if (secret)
        quiet.emplace(::fileno(m_in));
    answer.clear();
    int c;
    while ((c = std::fgetc(m_in)) != EOF && c != '\n')
        answer += static_cast<char>(c);
    if (!answer.empty() && answer.back() == '\r')
        answer.pop_back();
    if (!::isatty(::fileno(m_in)))
        std::fputc('\n', m_prompt); // nothing was echoed, so end the prompt's line here
    // A last line without a newline is still returned; only an end of input before any byte
    // cancels.
    if (c == EOF && answer.empty()) {
        std::fputc('\n', m_prompt);
        return false;
    }
    return true;
}

} // namespace lumo
