#include "CliCommon.h"

namespace lumo::cli {

int RunLogin(const std::vector<std::string>& /*args*/)
{
    throw EUsage("the login command is not available yet");
}

} // namespace lumo::cli
