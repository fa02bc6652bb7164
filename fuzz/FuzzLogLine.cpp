// The log line parser and the line reader: any bytes, as one line and as a whole log.

#include "FuzzInput.h"
#include "records/FileUtil.h"
#include "records/TLog.h"

#include "records/Errors.h"

#include <vector>

using namespace lumo;
using namespace lumo::fuzz;

namespace {

std::vector<std::string> ReadAll(const std::string& path, size_t limit)
{
    TLineReader reader(path, limit);
    std::vector<std::string> lines;
    std::string line;
    while (reader.Next(line))
        lines.push_back(line);
    return lines;
}

/**
 * The line parsed the slow way, field by field through the setters: the second way of
 * computing what ParseLine gives. True when the line is kept.
 */
bool ParseBySetters(std::string_view line, TLog& record)
{
    using TSetter = void (TLog::*)(std::string_view);
    static const TSetter setters[] = {
        &TLog::SetNumber,       &TLog::SetUserID,    &TLog::SetIP,      &TLog::SetHostName,
        &TLog::SetAnalysisPage, &TLog::SetReferer,   &TLog::SetBrowser, &TLog::SetScreenWidth,
        &TLog::SetScreenHeight, &TLog::SetColorBits, &TLog::SetExtra,
    };
    if (line.empty())
        return false;
    int i = 0;
    std::string_view rest = line;
    while (!rest.empty() && i <= 11) {
        const auto tab = rest.find('\t');
        const std::string_view item = rest.substr(0, tab);
        rest = tab == std::string_view::npos ? std::string_view() : rest.substr(tab + 1);
        if (i == 0)
            record.SetAccessTime(item);
        else
            (record.*setters[i - 1])(item);
        if (record.Error())
            return false;
        ++i;
    }
    return i > 10;
}

std::vector<std::string_view> Fields(const TLog& r)
{
    return {r.Number(),  r.UserID(),      r.IP(),           r.HostName(),  r.AnalysisPage(), r.Referer(),
            r.Browser(), r.ScreenWidth(), r.ScreenHeight(), r.ColorBits(), r.Extra()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const std::string_view bytes = Bytes(data, size);
    TlumoLog record;
    TLogs logs;
    try {
        record.ParseLine(bytes);
        TLog slow;
        const bool kept = ParseBySetters(bytes, slow);
        Require(kept == !record.Error());
        if (kept)
            Require(Fields(slow) == Fields(record) && slow.AccessTime() == record.AccessTime());
        if (!record.Error()) {
            logs.AddCopy(record);
            Require(!logs.Get(0).AccessTimeText().empty());
        }
    } catch (const EConvertError&) {
        // a time beyond 32 bits
    }

    // The buffered reader splits exactly as the whole-text splitter, and a limit drops
    // exactly the longer lines.
    const TMemoryFile file(data, size);
    std::vector<std::string> expected;
    SplitLines(bytes, expected);
    Require(ReadAll(file.Path(), 0) == expected);
    constexpr size_t kLimit = 16;
    std::vector<std::string> shortLines;
    for (const auto& line : expected) {
        if (line.size() <= kLimit)
            shortLines.push_back(line);
    }
    Require(ReadAll(file.Path(), kLimit) == shortLines);

    for (const auto& line : expected) {
        try {
            record.ParseLine(line);
        } catch (const EConvertError&) {
        }
    }
    return 0;
}
