#include "CliCommon.h"

namespace lumo::cli {

int RunNewest(const std::vector<std::string>& /*args*/)
{
    throw EUsage("the newest command is not available yet");
}

} // namespace lumo::cli
