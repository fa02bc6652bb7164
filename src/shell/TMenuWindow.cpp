/*
 * Builds a small top-level window with the program icon, its name and a button that pops up the
 * given menu, and under them a hidden notice line that can be clicked. ShowNotice fills the notice
 * line and shows it, and a click on its link is passed on as noticeClicked. A right click anywhere
 * opens the same menu, and the close box emits closeRequested instead of closing the window.
 */
#include "shell/TMenuWindow.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumo::shell {

TMenuWindow::TMenuWindow(QMenu* menu, const QIcon& icon, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint)
    , m_menu(menu)
    , m_button(new QPushButton(QStringLiteral("メニュー"), this))
    , m_notice(new QLabel(this))
{
    setObjectName(QStringLiteral("MenuWindow"));
    setWindowTitle(QStringLiteral("lumoView"));
    setWindowIcon(icon);
    auto* picture = new QLabel(this);
    picture->setPixmap(icon.pixmap(32, 32));
    m_button->setObjectName(QStringLiteral("MenuButton"));
    m_button->setMenu(menu);
    auto* row = new QHBoxLayout;
    row->addWidget(picture);
    row->addWidget(new QLabel(QStringLiteral("lumoView"), this));
    row->addStretch();
    row->addWidget(m_button);
    m_notice->setObjectName(QStringLiteral("NoticeLabel"));
    m_notice->setWordWrap(true);
    m_notice->setTextFormat(Qt::RichText);
    m_notice->hide();
    connect(m_notice, &QLabel::linkActivated, this, &TMenuWindow::noticeClicked);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(m_notice);
    setMinimumWidth(260);
}

void TMenuWindow::ShowNotice(const QString& text)
{
    // The whole text becomes one link with the href "notice"; escaping keeps markup in it as plain
    // text, so "a<b" shows as written.
    m_notice->setText(QStringLiteral("<a href=\"notice\">%1</a>").arg(text.toHtmlEscaped()));
    m_notice->show();
    // The window grows to show the whole line (a wrapped label does not make it grow).
    resize(width(), qMax(height(), heightForWidth(width())));
}

void TMenuWindow::contextMenuEvent(QContextMenuEvent* event)
{
    m_menu->exec(event->globalPos());
}

void TMenuWindow::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open, and whoever listens to closeRequested decides
    // whether the program ends.
    event->ignore();
    emit closeRequested();
}

} // namespace lumo::shell
