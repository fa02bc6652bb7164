// The overview's kept counts and the view counts kept with them: any bytes as a snapshot.
// An overview's snapshot that is taken back must give figures, and a snapshot of it must be
// taken back to the same figures; view counts taken back must be as many as they claim.

#include "FuzzInput.h"
#include "report/Overview.h"
#include "report/ViewCounts.h"

#include <cstring>
#include <limits>

using namespace lumo;
using namespace lumo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    // View counts, of as many records as the bytes say at their start.
    if (size >= 8) {
        std::uint64_t records = 0;
        std::memcpy(&records, data, 8);
        TViewCounts views;
        if (records <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())
            && views.Restore(Bytes(data, size), static_cast<int>(records)))
            Require(views.Restored() == static_cast<int>(records)
                    && views.Views().size() == static_cast<size_t>(records));
    }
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
