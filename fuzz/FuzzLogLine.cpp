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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const std::string_view bytes = Bytes(data, size);
    TlumoLog record;
    TLogs logs;
    try {
        record.ParseLine(bytes);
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
