#pragma once

#include "records/TCustomDate.h"
#include "records/TLog.h"
#include "support/TestSupport.h"

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumo::test {

/** The fields of a record that the filter looks at. */
struct TRec
{
    long long seconds = JstSeconds(2026, 3, 10);
    std::string user = "guest";
    std::string ip = "192.168.0.1";
    std::string host = "h.example.jp";
    std::string page = "/index.html";
    std::string browser = "Mozilla/5.0";
};

inline std::string LineOf(const TRec& r)
{
    return LogLine({std::to_string(r.seconds), "1", r.user, r.ip, r.host, r.page, "http://ref.example.jp/", r.browser,
                    "1024", "768", "32", "x"});
}

inline void Add(TLogs& logs, const TRec& r)
{
    TlumoLog record;
    record.ParseLine(LineOf(r));
    if (record.Error())
        throw std::runtime_error("bad test record");
    logs.AddCopy(record);
}

inline TlumoLogs Logs(const std::vector<TRec>& records)
{
    TlumoLogs logs;
    for (const auto& r : records)
        Add(logs, r);
    return logs;
}

/** A clock that always says the same moment, installed for as long as it lives. */
class TFixedClock : public TClock
{
public:
    explicit TFixedClock(TDateTime now)
        : m_now(now)
    {
        SetInstance(this);
    }
    ~TFixedClock() override { SetInstance(nullptr); }
    TDateTime Now() const override { return m_now; }

private:
    TDateTime m_now;
};

} // namespace lumo::test
