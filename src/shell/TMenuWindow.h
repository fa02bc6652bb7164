#pragma once

#include <QWidget>

class QMenu;
class QPushButton;

namespace lumo::shell {

/**
 * Where the desktop has no notification area: a small window of its own that offers the
 * tray menu (its button and a right click anywhere in it), so every command stays
 * reachable. Its close box asks for the exit command instead of closing by itself.
 */
class TMenuWindow : public QWidget
{
    Q_OBJECT

public:
    TMenuWindow(QMenu* menu, const QIcon& icon, QWidget* parent = nullptr);

    QPushButton* MenuButton() const { return m_button; }

signals:
    void closeRequested();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QMenu* m_menu;
    QPushButton* m_button;
};

} // namespace lumo::shell
