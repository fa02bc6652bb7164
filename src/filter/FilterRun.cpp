// The filter run: choosing the records of a filtered report and writing it.

#include "filter/PartsItem.h"
#include "filter/TFilterState.h"
#include "report/CrawlerList.h"
#include "report/RecordView.h"

#include <unordered_map>

namespace lumo {

// Turns the filter state into a report. Bounds reads the six date-field texts through ReadBounds.
// SelectRecords walks the log once and keeps the records that lie inside those bounds, that no
// exclusion item or checked analyser item matches, that are not crawler views when that tick is
// set, and that the squeeze list matches when it has items. ApplyFilter runs SelectRecords and
// passes either the whole log or the chosen pointers to WriteReport. Each call reads the date
// texts again, so their conversion errors arise before anything is written. The chosen records are
// pointers into logs, so logs must outlive the selection.
TFilterBounds TFilterState::Bounds() const
{
    const auto text = [this](TDateFieldId field) -> std::string_view { return DateField(field).Text(); };
    return ReadBounds(text(TDateFieldId::StartYear), text(TDateFieldId::StartMonth), text(TDateFieldId::StartDay),
                      text(TDateFieldId::EndYear), text(TDateFieldId::EndMonth), text(TDateFieldId::EndDay));
}

bool TFilterState::RangeReversed() const
{
    const TFilterBounds bounds = Bounds();
    return bounds.end < bounds.start;
}

TFilterSelection TFilterState::SelectRecords(const TLogs& logs) const
{
    const TFilterBounds bounds = Bounds();
    const TItemList& exclusion = List(TListId::lstException);
    const TItemList& squeeze = List(TListId::lstSqueeze);
    const TItemList& analyser = List(TListId::lstAnalyserDiscrimination);

    TFilterSelection out;
    // Bounds was already read above, so bad date texts raise an error even for an empty log.
    if (logs.Count() == 0) {
        out.wholeLog = true;
        return out;
    }
    // Unchecked analyser items count here too: any item at all rules out the shortcut.
    if (!m_excludeCrawlers && exclusion.Count() == 0 && squeeze.Count() == 0 && analyser.Count() == 0
        && bounds.start <= logs.Get(0).AccessTime() && bounds.end >= logs.Get(logs.Count() - 1).AccessTime()) {
        // Only the first and last records are compared with the range, so this shortcut relies on
        // the log being in access-time order.
        out.wholeLog = true;
        return out;
    }

    const TPartsMatcher excluded(exclusion.Items());
    // Only checked analyser items exclude a record, while unchecked ones still ruled out the
    // shortcut above.
    const TPartsMatcher analysers(analyser.CheckedItems());
    const TPartsMatcher squeezed(squeeze.Items());
    // The crawler list is loaded only when the tick is set, and isCrawler is called only in that
    // case.
    const TCrawlerList crawlers = m_excludeCrawlers ? TCrawlerList::Load() : TCrawlerList();
    std::unordered_map<std::string_view, bool> crawlerBrowsers; // each browser text is looked up once
    const auto isCrawler = [&](std::string_view browser) {
        // The keys are views into the records' browser texts, valid as long as logs. try_emplace
        // stores false first, so the crawler match runs once per distinct browser text.
        auto [it, added] = crawlerBrowsers.try_emplace(browser, false);
        if (added)
            it->second = crawlers.Matches(browser);
        return it->second;
    };
    for (const TLog& record : logs) {
        const auto time = record.AccessTime();
        if (time < bounds.start || time > bounds.end)
            continue;
        if (excluded.Matches(record) || analysers.Matches(record))
            continue;
        if (m_excludeCrawlers && isCrawler(record.Browser()))
            continue;
        // A squeeze list whose items all name no field is not Empty, so it lets nothing through.
        if (squeezed.Empty() || squeezed.Matches(record))
            out.records.push_back(&record);
    }
    return out;
}

TFilterSummary TFilterState::ApplyFilter(const TLogs& logs, TDesktopOpener& shell, const TProgressFn& progress) const
{
    const TFilterSelection selection = SelectRecords(logs);
    TFilterSummary summary;
    summary.wholeLog = selection.wholeLog;
    if (selection.wholeLog) {
        summary.recordsSelected = logs.Count();
        static_cast<TReportSummary&>(summary) = WriteReport(TRecordView(logs), m_runBrowser, shell, progress);
    } else {
        summary.recordsSelected = static_cast<int>(selection.records.size());
        // This assigns only the TReportSummary base, which keeps recordsSelected and wholeLog as
        // set above.
        static_cast<TReportSummary&>(summary)
            = WriteReport(TRecordView(selection.records), m_runBrowser, shell, progress);
    }
    return summary;
}

} // namespace lumo
