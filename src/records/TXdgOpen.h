#pragma once

#include "Ports.h"

namespace lumo {

/**
 * Opens files and addresses with the desktop's opener (xdg-open). The opener runs as a
 * detached process with the target as its one argument and no shell in between; the call
 * never waits for it.
 */
class TXdgOpen : public TWinUtility
{
public:
    explicit TXdgOpen(std::string opener = "xdg-open");

    long ExecuteFile(const std::string& fileName, const std::string& parameters = "", const std::string& verb = "open",
                     const std::string& directory = "", int showCommand = 5, bool wait = false) override;

private:
    std::string m_opener;
};

} // namespace lumo
