#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace lumo::shell {

/** A Shift-JIS text of the core as the screen shows it. */
QString FromSjis(std::string_view sjis);
/** A typed or pasted text as the core keeps it (Shift-JIS). */
std::string ToSjis(const QString& text);

/** A file system path (bytes as the core passes them) for Qt, and back. */
QString FromPath(const std::string& path);
std::string ToPath(const QString& path);

} // namespace lumo::shell
