#pragma once

#include <QWidget>

class QLabel;
class QMenu;
class QPushButton;

namespace lumo::shell {

/**
 * Where the desktop has no notification area: a small window of its own that offers the
 * tray menu (its button and a right click anywhere in it), so every command stays
 * reachable, and shows the notices the tray would show as a line that can be clicked.
 * Its close box asks for the exit command instead of closing by itself.
 */
class TMenuWindow : public QWidget
{
    Q_OBJECT

public:
    TMenuWindow(QMenu* menu, const QIcon& icon, QWidget* parent = nullptr);

    QPushButton* MenuButton() const { return m_button; }
    QLabel* NoticeLabel() const { return m_notice; }

    /** Shows text as the window's notice line, replacing the one before. */
    void ShowNotice(const QString& text);

signals:
    void closeRequested();
    /** The notice line was clicked. */
    void noticeClicked();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QMenu* m_menu;
    QPushButton* m_button;
    QLabel* m_notice;
};

} // namespace lumo::shell
