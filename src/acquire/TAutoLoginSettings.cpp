// Reading ConnectIndo.txt and keeping the credentials.

#include "acquire/TAutoLogin.h"
#include "records/Charset.h"

#include "acquire/PrivateFiles.h"
#include "acquire/TCredentialStore.h"
#include "acquire/TLoginDialog.h"
#include "records/Errors.h"
#include "records/FileUtil.h"
#include "records/Ports.h"

#include <string.h>
#include <sys/stat.h>

namespace lumo {

void TAutoLogin::DataModuleCreate()
{
    m_ini.SetFileName(kConnectFileName);
    ReadConnectSettings();
    ReadCredentials();
    FillDialog();
}

void TAutoLogin::ReadConnectSettings()
{
    ReadSettings(m_ini);
}

void TAutoLogin::ReadCredentials()
{
    if (m_credentialsTyped)
        return;
    UserName = m_ini.ReadString("UserInfo", "UserName", "");
    explicit_bzero(m_password.data(), m_password.size());
    // A password in the file comes from an earlier installation or a machine without a
    // keyring; it is used as it is until the user saves the login settings again.
    m_password = m_ini.ReadString("UserInfo", "Password", "");
    if (m_password.empty() && !UserName.empty()) {
        std::string kept;
        if (m_store.Lookup(LoginURL, UserName, kept))
            m_password = kept;
        explicit_bzero(kept.data(), kept.size());
    }
}

void TAutoLogin::FillDialog()
{
    if (!m_dialogFilled || UserName != m_filledUser || m_password != m_filledPassword) {
        m_dialog.SetFields(UserName, m_password);
        m_filledUser = UserName;
        explicit_bzero(m_filledPassword.data(), m_filledPassword.size());
        m_filledPassword = m_password;
    }
    if (!m_dialogFilled || LoginURL != m_filledURL) {
        m_dialog.SetLoginURL(LoginURL);
        m_filledURL = LoginURL;
    }
    m_dialogFilled = true;
}

int TAutoLogin::EditUserSettings()
{
    ReadConnectSettings();
    ReadCredentials();
    FillDialog();
    if (!m_dialog.Execute())
        return 0;
    const std::string url = m_dialog.LoginURL();
    if (!url.empty() && url != LoginURL)
        SaveLoginURL(url);
    m_filledURL = LoginURL;
    UserName = m_dialog.UserName();
    explicit_bzero(m_password.data(), m_password.size());
    m_password = m_dialog.Password();
    m_filledUser = UserName;
    explicit_bzero(m_filledPassword.data(), m_filledPassword.size());
    m_filledPassword = m_password;
    m_credentialsTyped = !m_dialog.KeepSettings();
    if (m_dialog.KeepSettings()) {
        m_ini.WriteString("UserInfo", "UserName", UserName);
        SavePassword();
    }
    return 1;
}

void TAutoLogin::SaveLoginURL(const std::string& url)
{
    const std::string problem = LoginURLProblem(url);
    if (!problem.empty())
        throw ELumoError(problem);
    m_ini.WriteString("GETPRM", "LoginURL", url);
    m_ini.WriteString("GETPRM", "LoginReferer", url);
    LoginURL = url;
    LoginReferer = url;
    BaseHost = BaseHostOf(url);
}

void TAutoLogin::SavePassword()
{
    if (m_store.Store(LoginURL, UserName, m_password)) {
        // The keyring holds it now: no copy may stay behind in the file.
        m_ini.DeleteKey("UserInfo", "Password");
        return;
    }
    {
        // The file is made private before the password goes in: the replacement written
        // beside it takes over its permissions, so the password is never readable by others.
        TPrivateFiles privateFiles;
        if (!FileExists(m_ini.Path()))
            m_ini.WriteString("UserInfo", "UserName", UserName);
        CheckWritable(m_ini.Path()); // a file made read-only stays as it is, mode included
        if (::chmod(m_ini.Path().c_str(), S_IRUSR | S_IWUSR) != 0)
            RaiseIniWrite(m_ini.Path());
        // Quoted, so that blanks and quotes at its ends come back: the store takes off
        // one pair of enclosing quotes, and a password saved bare still reads as before.
        m_ini.WriteQuotedString("UserInfo", "Password", m_password);
    }
    m_messenger.ShowInfo(FormatMessage("キーリングが使えないため、パスワードを %s に保存しました。"
                                       "このファイルは所有者だけが読めるようにしてあります。",
                                       PathText(m_ini.Path())));
}

} // namespace lumo
