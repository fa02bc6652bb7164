#pragma once

#include "records/Ports.h"

#include <QMessageBox>
#include <QString>
#include <QVector>

namespace lumo::shell {

/**
 * The two boxes the program speaks through: the information box (caption "情報",
 * information icon, one "OK") and the error box (caption "lumoView", error icon, one
 * "OK"). Both are modal and return once closed.
 *
 * Tests get past them without blocking: setNextAnswer answers the next box without showing
 * it, and setNonInteractive answers every box until switched off. Every box, shown or
 * answered, is kept in History() so that tests can see what the user would have read.
 */
class TMessageBox
{
public:
    struct TShown
    {
        QString caption;
        QString text;
        QMessageBox::Icon icon;
    };

    static QMessageBox::StandardButton Information(QWidget* parent, const QString& text);
    static QMessageBox::StandardButton Error(QWidget* parent, const QString& text);

    /** The next box is answered with button instead of being shown. */
    static void setNextAnswer(QMessageBox::StandardButton button);
    /** While set, every box is answered "OK" instead of being shown. */
    static void setNonInteractive(bool on);

    static const QVector<TShown>& History();
    static void ClearHistory();

private:
    static QMessageBox::StandardButton Show(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                                            const QString& text);
};

/** The core's information box (TMessenger) on TMessageBox::Information. */
class TQtMessenger : public TMessenger
{
public:
    void ShowInfo(const std::string& message) override;
};

} // namespace lumo::shell
