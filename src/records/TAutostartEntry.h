#pragma once

#include <string>

namespace lumo {

/**
 * The desktop's autostart entry that starts the tray program at login:
 * $XDG_CONFIG_HOME/autostart/lumoview.desktop (by default under ~/.config). The folder is
 * read from the environment at every call.
 */
class TAutostartEntry
{
public:
    /** programPath: the tray program the entry starts, as a full path. */
    explicit TAutostartEntry(std::string programPath);

    /** The entry's file. */
    std::string Path() const;
    /** True when the entry is there and not switched off by the desktop (Hidden=true). */
    bool Exists() const;
    /** Writes the entry (creating the folder), replacing one that is there. Raises the file errors. */
    void Write() const;
    /** Removes the entry; nothing happens when there is none. Raises the input/output error on failure. */
    void Remove() const;

    /** The entry's text: a desktop entry whose Exec line starts programPath. */
    std::string Text() const;

private:
    std::string m_programPath;
};

} // namespace lumo
