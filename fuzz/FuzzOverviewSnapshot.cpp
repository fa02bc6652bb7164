// The overview's kept counts: any bytes as a snapshot. A snapshot that is taken back must
// give figures, and a snapshot of it must be taken back to the same figures.

#include "FuzzInput.h"
#include "report/Overview.h"

using namespace lumo;
using namespace lumo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const TCrawlerList crawlers(std::vector<std::string> {"bot", "Googlebot"});
    TOverview overview(crawlers);
    if (!overview.Restore(Bytes(data, size)))
        return 0;
    const std::vector<std::string> lines = OverviewLines(overview.Figures());
    TOverview again(crawlers);
    Require(again.Restore(overview.Snapshot()));
    Require(OverviewLines(again.Figures()) == lines);
    return 0;
}
