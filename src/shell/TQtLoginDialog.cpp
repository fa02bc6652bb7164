/*
 * Builds the login settings dialog and maps its fields to the core's TLoginDialog calls,
 * converting text with FromSjis and ToSjis at that boundary. Execute either returns a scripted
 * answer or shows the dialog modally. OK goes through the overridden accept, which checks the
 * address with LoginURLProblem before the dialog may close. Field contents stay in the widgets
 * between calls, so only SetFields and SetLoginURL replace them.
 */
#include "shell/TQtLoginDialog.h"

#include "acquire/ConnectSettings.h"
#include "shell/SjisText.h"
#include "shell/TMessageBox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace lumo::shell {

// Holds a scripted answer for the next Execute only; when empty, the dialog is shown.
std::optional<bool> TQtLoginDialog::s_nextAnswer;

TQtLoginDialog::TQtLoginDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_loginURL(new QLineEdit(this))
    , m_userName(new QLineEdit(this))
    , m_password(new QLineEdit(this))
    , m_keep(new QCheckBox(QStringLiteral("ログイン設定を保存する"), this))
    , m_ok(new QPushButton(QStringLiteral("OK"), this))
    , m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setWindowTitle(QStringLiteral("ログイン設定"));
    setObjectName(QStringLiteral("frmLoginConf"));
    m_loginURL->setObjectName(QStringLiteral("tboxLoginURL"));
    m_loginURL->setToolTip(QStringLiteral("コントロールパネルのログインページのアドレス"));
    m_loginURL->setFixedWidth(210);
    m_userName->setObjectName(QStringLiteral("tboxUserName"));
    m_password->setObjectName(QStringLiteral("tboxPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_keep->setObjectName(QStringLiteral("chkKeep"));
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    // With neither auto-default nor default set, Enter in a line edit does not press OK.
    for (QPushButton* button : {m_ok, m_cancel}) {
        button->setAutoDefault(false);
        button->setDefault(false);
        button->setFixedSize(75, 25);
    }
    m_userName->setFixedWidth(121);
    m_password->setFixedWidth(121);

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(16);
    fields->setVerticalSpacing(16);
    fields->addWidget(new QLabel(QStringLiteral("ログインページ"), this), 0, 0, Qt::AlignRight);
    fields->addWidget(m_loginURL, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("ユーザ名"), this), 1, 0, Qt::AlignRight);
    fields->addWidget(m_userName, 1, 1, Qt::AlignLeft);
    fields->addWidget(new QLabel(QStringLiteral("パスワード"), this), 2, 0, Qt::AlignRight);
    fields->addWidget(m_password, 2, 1, Qt::AlignLeft);
    fields->addWidget(m_keep, 3, 0, 1, 2, Qt::AlignCenter);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addSpacing(35);
    buttons->addWidget(m_cancel);
    buttons->addStretch();

    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 24, 0, 0);
    layout->addLayout(fields);
    layout->addStretch();
    layout->addLayout(buttons);
    layout->addSpacing(8);
    layout->addWidget(status);
    resize(350, 272);

    // Tab moves down through the fields, then the tick, OK and Cancel.
    setTabOrder(m_loginURL, m_userName);
    setTabOrder(m_userName, m_password);
    setTabOrder(m_password, m_keep);
    setTabOrder(m_keep, m_ok);
    setTabOrder(m_ok, m_cancel);

    // clicked calls the virtual accept, so OK reaches the address check below.
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TQtLoginDialog::SetFields(const std::string& userName, const std::string& password)
{
    m_userName->setText(FromSjis(userName));
    m_password->setText(FromSjis(password));
}

void TQtLoginDialog::SetLoginURL(const std::string& url)
{
    m_loginURL->setText(FromSjis(url));
}

std::string TQtLoginDialog::LoginURL() const
{
    // Blanks at both ends are dropped, both for the check in accept and for what the core
    // receives.
    return ToSjis(m_loginURL->text().trimmed());
}

void TQtLoginDialog::accept()
{
    // An empty result means the address is acceptable; anything else is the text to show.
    const std::string problem = LoginURLProblem(LoginURL());
    if (!problem.empty()) {
        TMessageBox::Information(this, FromSjis(problem));
        // Focus returns to the address with all of it selected, so typing replaces the rejected
        // text.
        m_loginURL->setFocus();
        m_loginURL->selectAll();
        return;
    }
    QDialog::accept();
}

bool TQtLoginDialog::Execute()
{
    // A scripted answer skips the focus choice and leaves the fields as they stand.
    if (s_nextAnswer) {
        const bool answer = *s_nextAnswer;
        s_nextAnswer.reset();
        return answer;
    }
    // Until the panel's own address is entered, that is the field to fill first.
    if (BaseHostOf(LoginURL()) == ControlPanelHost())
        m_loginURL->setFocus();
    else
        m_userName->setFocus();
    // exec blocks until OK passes accept or until Cancel, Esc or the close box rejects.
    return exec() == QDialog::Accepted;
}

std::string TQtLoginDialog::UserName() const
{
    // Unlike the address, the user name and password are passed on untrimmed.
    return ToSjis(m_userName->text());
}

std::string TQtLoginDialog::Password() const
{
    return ToSjis(m_password->text());
}

bool TQtLoginDialog::KeepSettings() const
{
    return m_keep->isChecked();
}

void TQtLoginDialog::setNextAnswer(bool accepted)
{
    s_nextAnswer = accepted;
}

} // namespace lumo::shell
