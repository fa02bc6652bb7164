#pragma once

#include "records/Ports.h"
#include "records/TLog.h"
#include "report/RecordView.h"

#include <string>
#include <string_view>

namespace lumo {

/** What a report run did. */
struct TReportSummary
{
    /** The report's pages, one per day, including those already there as they would be written. */
    int pagesWritten = 0;
    /** Of those, the pages that were already there with the same bytes and were left alone. */
    int pagesUnchanged = 0;
    /**
     * Of those, the pages the last report wrote from the same records and templates, found
     * untouched since and so not even built (see WrittenPages.h).
     */
    int pagesRecognised = 0;
    /**
     * The records the overview counted: all of them, or those after the ones whose counts
     * the last report kept (see OverviewCache.h).
     */
    int overviewRecordsCounted = 0;
    /** Full path of the page of the last record's date; empty when nothing was written. */
    std::string newestPage;
    /** Full path of the overview page (html/index.html); empty when nothing was written. */
    std::string overviewPage;
};

/**
 * Writes one page per day into <appdir>/html from the templates tablehtml.ini and
 * newpage.html, then the overview of the same records (html/index.html, see Overview.h;
 * crawlers told by <appdir>/crawlers.txt), and when openAfter is set hands the page of the last record's date to
 * shell. Values from the log are escaped; each page is written beside and renamed into
 * place, unless the page already there holds the same bytes. The days are divided among
 * workers threads (0: as many as WorkerCount gives); the pages do not depend on their
 * number. An empty list writes and opens nothing. Raises the input/output error when html
 * cannot be created, the file-open error for a missing template and the file-create error
 * for a page that cannot be saved.
 */
TReportSummary WriteReport(const TRecordView& records, bool openAfter, TDesktopOpener& shell,
                           const TProgressFn& progress = {}, unsigned workers = 0);

/**
 * How many records at indexes 0..index have the user ID of record index, byte for byte.
 * (The writer computes all counts in one pass; this is the single-record form.)
 */
int CountViews(const TRecordView& records, int index);

/** The part of an access-time text before its first blank; "" when it has none. */
std::string DateTextDate(std::string_view text);

/** The address of the sample page that the table template uses as its placeholder. */
extern const char* const kSamplePageAddress;

/** <appdir>/html */
std::string ReportDir();

} // namespace lumo
