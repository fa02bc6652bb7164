#pragma once

#include "records/TLog.h"
#include "support/TestSupport.h"

#include <chrono>
#include <stdexcept>
#include <string>

namespace lumo::test {

/** Appends the record of one log line; a line that does not parse is a fault of the test. */
inline void AddLine(TLogs& logs, const std::string& line)
{
    TlumoLog record;
    record.ParseLine(line);
    if (record.Error())
        throw std::runtime_error("bad test record");
    logs.AddCopy(record);
}

/** Appends one record made from a log line of the given fields. */
inline void AddRecord(TLogs& logs, long long seconds, const std::string& user = "guest",
                      const std::string& page = "http://www.example.com/a.html",
                      const std::string& host = "h.example.jp", const std::string& referer = "http://ref.example.jp/",
                      const std::string& browser = "Mozilla/5.0", const std::string& ip = "192.168.0.1")
{
    AddLine(logs,
            LogLine({std::to_string(seconds), "1", user, ip, host, page, referer, browser, "1024", "768", "32", ""}));
}

} // namespace lumo::test
