#include "CliCommon.h"

namespace lumo::cli {

int RunOpen(const std::vector<std::string>& /*args*/)
{
    throw EUsage("the open command is not available yet");
}

} // namespace lumo::cli
