#pragma once

#include "records/TLog.h"

#include <vector>

namespace lumo {

/**
 * Read access to the records a report is written from: a whole list, or a selection of
 * records of a list (the filter's result), without copying them.
 */
class TRecordView
{
public:
    TRecordView(const TLogs& logs)
        : m_logs(&logs)
    {
    }
    TRecordView(const std::vector<const TLog*>& records)
        : m_records(&records)
    {
    }

    int Count() const { return m_logs ? m_logs->Count() : static_cast<int>(m_records->size()); }
    const TLog& Get(int index) const
    {
        return m_logs ? m_logs->Get(index) : *(*m_records).at(static_cast<size_t>(index));
    }

private:
    const TLogs* m_logs = nullptr;
    const std::vector<const TLog*>* m_records = nullptr;
};

} // namespace lumo
