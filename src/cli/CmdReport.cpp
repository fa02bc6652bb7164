#include "CliCommon.h"

namespace lumo::cli {

int RunReport(const std::vector<std::string>& /*args*/)
{
    throw EUsage("the report command is not available yet");
}

} // namespace lumo::cli
