#pragma once

#include "records/Ports.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace lumo::shell {

/**
 * The file-open dialog of "open log file": text logs (*.txt) first, archives (*.zip)
 * second, starting in the folder the core names. Paths are file system bytes, passed
 * through unchanged.
 *
 * setNextFileName and setNextCancel answer the next Execute without showing anything
 * (tests); the last folder and filters it was asked with are kept all the same.
 */
class TQtFileDialog : public TFileDialog
{
public:
    bool Execute(const std::string& initialDir, std::string& chosen) override;

    static void setNextFileName(const QString& path);
    static void setNextCancel();

    /** The name filters the dialog offers, in order. */
    static QStringList NameFilters();
    /** The folder the last Execute started in. */
    static QString LastInitialDir();

private:
    static std::optional<QString> s_nextAnswer;
    static QString s_lastInitialDir;
};

} // namespace lumo::shell
