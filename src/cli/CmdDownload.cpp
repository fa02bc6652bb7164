#include "CliCommon.h"

namespace lumo::cli {

int RunDownload(const std::vector<std::string>& /*args*/)
{
    throw EUsage("the download command is not available yet");
}

} // namespace lumo::cli
