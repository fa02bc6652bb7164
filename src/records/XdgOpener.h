#pragma once

#include "records/Ports.h"

namespace lumo {

/**
 * Opens files and addresses with the desktop's opener (xdg-open). The opener runs as a
 * detached process with the target as its one argument and no shell in between; the call
 * never waits for it.
 */
class TXdgOpener : public TDesktopOpener
{
public:
    explicit TXdgOpener(std::string opener = "xdg-open");

    long ExecuteFile(const std::string& fileName) override;

private:
    std::string m_opener;
};

} // namespace lumo
