/*
 * Converts text between the core's Shift-JIS bytes and Qt strings by way of UTF-8, and converts
 * file paths between raw bytes and QString using Qt's file-name encoding.
 */
#include "shell/SjisText.h"

#include "records/Charset.h"

#include <QFile>

namespace lumo::shell {

QString FromSjis(std::string_view sjis)
{
    return QString::fromStdString(SjisToUtf8(sjis));
}

std::string ToSjis(const QString& text)
{
    return Utf8ToSjis(text.toStdString());
}

QString FromPath(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string ToPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

} // namespace lumo::shell
