// The link search over a control panel's page: the first line is the link text looked
// for, the rest is the page (EUC-JP as received).

#include "FuzzInput.h"
#include "acquire/HtmlAnalysis.h"
#include "records/FileUtil.h"
#include "records/SjisString.h"

#include <vector>

using namespace lumo;
using namespace lumo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    std::vector<std::string> lines;
    SplitLines(Bytes(data, size), lines);
    if (lines.empty())
        return 0;
    const std::string key = EucToSjis(lines.front());
    lines.erase(lines.begin());

    std::vector<std::string> tokens;
    AnalyzeHtml(tokens, lines);
    for (const auto& token : tokens)
        Require(!token.empty());

    for (const char* scheme : {"http", "https"}) {
        const std::string link = FindLinkByText("panel.example.com", key, lines, scheme);
        // Whatever the page says, an address found is absolute.
        const std::string head = JLowerAscii(link.substr(0, 8));
        Require(link.empty() || head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0);
    }
    return 0;
}
