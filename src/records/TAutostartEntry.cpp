#include "records/TAutostartEntry.h"

#include "records/AppFolder.h"
#include "records/Charset.h"
#include "records/Errors.h"
#include "records/FileUtil.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace lumo {

namespace {

constexpr off_t kLargestEntry = 64 * 1024;

/**
 * A program path as the Exec key of a desktop entry holds it: quoted when it contains a
 * reserved character, with the quoting's and the string value's escapes, and "%" doubled.
 */
std::string ExecValue(const std::string& path)
{
    const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string exec;
    if (path.find_first_of(reserved) == std::string::npos) {
        exec = path;
    } else {
        exec = "\"";
        for (const char c : path) {
            if (c == '"' || c == '`' || c == '$' || c == '\\')
                exec += '\\';
            exec += c;
        }
        exec += '"';
    }
    std::string value;
    for (const char c : exec) {
        if (c == '\\')
            value += "\\\\";
        else if (c == '\n')
            value += "\\n";
        else if (c == '%')
            value += "%%";
        else
            value += c;
    }
    return value;
}

} // namespace

TAutostartEntry::TAutostartEntry(std::string programPath)
    : m_programPath(std::move(programPath))
{
}

std::string TAutostartEntry::Path() const
{
    return JoinPath(JoinPath(XdgConfigHome(), "autostart"), "lumoview.desktop");
}

bool TAutostartEntry::Exists() const
{
    struct stat st = {};
    if (::stat(Path().c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // A desktop entry is a few lines; anything larger is not looked into.
    if (st.st_size > kLargestEntry)
        return true;
    for (const std::string& line : ReadLines(Path())) {
        if (line == "Hidden=true")
            return false;
    }
    return true;
}

std::string TAutostartEntry::Text() const
{
    // A desktop entry is UTF-8; the Japanese comment is converted from the program's text.
    std::string text = "[Desktop Entry]\nType=Application\nName=lumoView\n";
    text += "Comment=Access log reports in the tray\n";
    text += "Comment[ja]=" + SjisToUtf8("アクセスログのレポートをトレイから") + "\n";
    text += "Exec=" + ExecValue(m_programPath) + "\n";
    text += "Icon=lumoview\nTerminal=false\nStartupNotify=false\nX-GNOME-Autostart-enabled=true\n";
    return text;
}

void TAutostartEntry::Write() const
{
    CreateFolders(ExtractFileDir(Path()));
    WriteFileAtomic(Path(), Text());
}

void TAutostartEntry::Remove() const
{
    if (std::remove(Path().c_str()) != 0 && errno != ENOENT)
        throw EInOutError(FormatMessage("%s を削除できません。", PathText(Path())) + " (" + std::strerror(errno) + ")");
}

} // namespace lumo
