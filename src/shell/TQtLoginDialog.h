#pragma once

#include "acquire/TLoginDialog.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace lumo::shell {

/**
 * The login dialog "ログイン設定": the control panel's login address, user name, masked
 * password and the tick "ログイン設定を保存する", with OK and Cancel. Esc cancels; there is
 * no default button, so Enter in a field does not close it. OK with an address that cannot
 * be one says why and keeps the dialog open. The fields keep what was typed between
 * showings, also after Cancel.
 *
 * setNextAnswer answers the next Execute without showing the dialog (tests fill the fields
 * through the widgets beforehand).
 */
class TQtLoginDialog : public QDialog, public TLoginDialog
{
    Q_OBJECT

public:
    explicit TQtLoginDialog(QWidget* parent = nullptr);

    void SetFields(const std::string& userName, const std::string& password) override;
    void SetLoginURL(const std::string& url) override;
    bool Execute() override;
    std::string UserName() const override;
    std::string Password() const override;
    bool KeepSettings() const override;
    std::string LoginURL() const override;

    static void setNextAnswer(bool accepted);

    QLineEdit* LoginURLEdit() const { return m_loginURL; }
    QLineEdit* UserNameEdit() const { return m_userName; }
    QLineEdit* PasswordEdit() const { return m_password; }
    QCheckBox* KeepBox() const { return m_keep; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

public slots:
    void accept() override;

private:
    QLineEdit* m_loginURL;
    QLineEdit* m_userName;
    QLineEdit* m_password;
    QCheckBox* m_keep;
    QPushButton* m_ok;
    QPushButton* m_cancel;

    static std::optional<bool> s_nextAnswer;
};

} // namespace lumo::shell
