#include "CliCommon.h"

namespace lumo::cli {

int RunFilter(const std::vector<std::string>& /*args*/)
{
    throw EUsage("the filter command is not available yet");
}

} // namespace lumo::cli
