#pragma once

#include "TLog.h"
#include "TestSupport.h"

#include <chrono>
#include <string>

namespace lumo::test {

/** Unix seconds of a Japan Standard Time wall-clock moment. */
inline long long JstSeconds(int y, unsigned m, unsigned d, int hh = 12, int mm = 0, int ss = 0)
{
    using namespace std::chrono;
    const auto date = sys_days(year(y) / month(m) / day(d));
    return (date + hours(hh) + minutes(mm) + seconds(ss) - hours(9)).time_since_epoch().count();
}

/** Appends one record made from a log line of the given fields. */
inline void AddRecord(TLogs& logs, long long seconds, const std::string& user = "guest",
                      const std::string& page = "http://www.example.com/a.html",
                      const std::string& host = "h.example.jp", const std::string& referer = "http://ref.example.jp/",
                      const std::string& browser = "Mozilla/5.0", const std::string& ip = "192.168.0.1")
{
    TlumoLog record;
    record.ParseLine(
        LogLine({std::to_string(seconds), "1", user, ip, host, page, referer, browser, "1024", "768", "32", ""}));
    if (record.Error())
        throw std::runtime_error("bad test record");
    logs.AddCopy(record);
}

} // namespace lumo::test
