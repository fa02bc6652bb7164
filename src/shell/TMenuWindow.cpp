#include "shell/TMenuWindow.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace lumo::shell {

TMenuWindow::TMenuWindow(QMenu* menu, const QIcon& icon, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint)
    , m_menu(menu)
    , m_button(new QPushButton(QStringLiteral("メニュー"), this))
{
    setObjectName(QStringLiteral("MenuWindow"));
    setWindowTitle(QStringLiteral("lumoView"));
    setWindowIcon(icon);
    auto* picture = new QLabel(this);
    picture->setPixmap(icon.pixmap(32, 32));
    m_button->setObjectName(QStringLiteral("MenuButton"));
    m_button->setMenu(menu);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(picture);
    layout->addWidget(new QLabel(QStringLiteral("lumoView"), this));
    layout->addStretch();
    layout->addWidget(m_button);
    setMinimumWidth(260);
}

void TMenuWindow::contextMenuEvent(QContextMenuEvent* event)
{
    m_menu->exec(event->globalPos());
}

void TMenuWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
    emit closeRequested();
}

} // namespace lumo::shell
