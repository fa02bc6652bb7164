#pragma once

#include <string>

// The small interfaces through which the core reaches the desktop. The tray program, the
// command-line program and the tests each implement them; the core never shows anything
// by itself. Every text crossing them is Shift-JIS.

namespace lumo {

/** The information box: caption "情報", the message, one button "OK"; returns once it is closed. */
class TMessenger
{
public:
    virtual ~TMessenger() = default;
    virtual void ShowInfo(const std::string& message) = 0;
};

/**
 * Hands a file or an address to the desktop, which opens it with the program registered
 * for it (the report pages go to the browser).
 */
class TDesktopOpener
{
public:
    virtual ~TDesktopOpener() = default;
    /** Opens fileName (a path or an address); returns the process started, or 0 on failure, showing nothing. */
    virtual long ExecuteFile(const std::string& fileName) = 0;
};

/** The file-open dialog of "ﾛｸﾞﾌｧｲﾙを開く". */
class TFileDialog
{
public:
    virtual ~TFileDialog() = default;
    /**
     * Shows the dialog starting in initialDir with the filter "ﾃｷｽﾄ|*.txt|書庫|*.zip".
     * Returns false when the user cancels, else the chosen full path in chosen.
     */
    virtual bool Execute(const std::string& initialDir, std::string& chosen) = 0;
};

} // namespace lumo
