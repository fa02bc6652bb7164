// Writes the benchmarks' synthetic log, and the same records as an Apache combined log, for
// timing other programs on them.
//
//   lumo_generate_log LINES LOG.txt [COMBINED.log]

#include "LogGenerator.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: lumo_generate_log LINES LOG.txt [COMBINED.log]\n");
        return 2;
    }
    try {
        lumo::bench::WriteSyntheticLog(argv[2], std::atoll(argv[1]), 1, argc > 3 ? argv[3] : "");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
