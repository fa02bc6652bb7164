#pragma once

#include "filter/TDateField.h"
#include "filter/TItemList.h"
#include "filter/TSelectionIndex.h"
#include "records/IniFile.h"
#include "records/Ports.h"
#include "records/TLog.h"
#include "report/ReportWriter.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace lumo {

/** The lists of the filter window. The first four are the selection lists. */
enum class TListId : unsigned char {
    lstUID,
    lstHost,
    lstIP,
    lstAnalysis,
    lstException,
    lstSqueeze,
    lstAnalyserDiscrimination
};

inline constexpr int kListCount = 7;

/** The six fields of the date range. */
enum class TDateFieldId : unsigned char { StartYear, StartMonth, StartDay, EndYear, EndMonth, EndDay };

inline constexpr int kDateFieldCount = 6;

/** True for the four lists filled from the log. */
bool IsSelectionList(TListId list);
/** The record field a selection list shows. Raises the list-index error for a parts list. */
TRecordField FieldOfList(TListId list);

/** The message shown when AddParts leaves items out because the other parts list holds them. */
extern const char* const kOverlapMessage;
/** Captions of the check-all label: what its next click does. */
extern const char* const kCheckAllCaption; // "Check ALL"
extern const char* const kUncheckAllCaption; // "UnCheck ALL"

/** The records a filter run chose. */
struct TFilterSelection
{
    /** True when the loaded list itself is reported (nothing to leave out). */
    bool wholeLog = false;
    /** The chosen records in log order, when wholeLog is false. */
    std::vector<const TLog*> records;
};

/** What a filter run did. */
struct TFilterSummary : TReportSummary
{
    int recordsSelected = 0;
    bool wholeLog = false;
};

/**
 * The state of the filter window and its operations, free of any widget: the date range,
 * the four selection lists with their count labels, the three parts lists, the browser
 * check box and the check-all caption. The window shows these models (decoding the
 * Shift-JIS texts) and calls the methods on the user's gestures.
 *
 * Only the analyser-identification list and the "exclude crawlers" tick outlive a showing:
 * they are read from the shared settings file (section List, name ANAL; section Filter,
 * key ExcludeCrawlers) at every showing and written back at closing.
 * It is written only once it has been read in this run, so quitting before the window
 * was ever shown leaves the stored list as it is.
 */
class TFilterState
{
public:
    /**
     * messenger shows the overlap message. The settings file is the one shared with the
     * tray program, in the application directory as it is when the state is made.
     */
    explicit TFilterState(TMessenger& messenger);

    // --- The models -------------------------------------------------------------------

    const TItemList& List(TListId list) const { return m_lists[Index(list)]; }
    const TDateField& DateField(TDateFieldId field) const { return m_dates[static_cast<size_t>(field)]; }
    /** The caption and counts of a selection list's label, e.g. "UserID (2/15)" in Japanese. */
    const std::string& CountLabel(TListId list) const;
    const std::string& CheckAllCaption() const { return m_checkAllCaption; }
    bool RunBrowser() const { return m_runBrowser; }
    /** The check box "exclude crawlers": views whose browser text is on the crawler list are left out. */
    bool ExcludeCrawlers() const { return m_excludeCrawlers; }
    const TIniFile& Settings() const { return m_settings; }

    // --- Changes made by the user -------------------------------------------------------

    void SetDateText(TDateFieldId field, std::string text);
    void SetDateItemIndex(TDateFieldId field, int index);
    void SetRunBrowser(bool value) { m_runBrowser = value; }
    void SetExcludeCrawlers(bool value) { m_excludeCrawlers = value; }

    /**
     * Selection of one item. For a selection list the labels and related lists change
     * only through SelectionChanged, which the window calls when the user's change is done.
     * The analyser-identification list selects one item at a time.
     */
    void SetSelected(TListId list, int index, bool selected);
    void ClearSelection(TListId list);
    void SetChecked(int index, bool checked); // analyser-identification list

    // --- Operations ------------------------------------------------------------------

    /**
     * The window is shown: reads the analyser list (the items held serve as defaults) and
     * the "exclude crawlers" tick (section Filter, key ExcludeCrawlers), empties the other lists, copies
     * afterOpenBrowser into the check box, fills the date range from the first and last record and the selection lists
     * from logs, updates the labels, checks every analyser item and sets the caption to "UnCheck ALL". With no record
     * the date fields stay as they are and the selection lists stay empty.
     */
    void OnShow(const TLogs& logs, bool afterOpenBrowser);
    /** The window closes, whichever way: writes the analyser list and the crawler tick (see the class comment). */
    void OnClose();

    void LoadAnalyserList();
    /** Raises the settings-file error when the file cannot be written. */
    void SaveAnalyserList();

    /** Empties every list but the analyser-identification list. */
    void ClearLists();
    /** Rebuilds the year items, the date range and the four selection lists from logs. */
    void FillLists(const TLogs& logs);
    void UpdateCountLabels();

    /**
     * Adds the parts items of the selected items of a selection list to lstException or
     * lstSqueeze. An item the other of the two holds is left out, and then the overlap
     * message is shown once after all are done. Any other source or target does nothing.
     */
    void AddParts(TListId source, TListId target);
    /** The same for ready-made parts items (the command line's --exclude and --squeeze). */
    void AddPartsItems(const std::vector<std::string>& items, TListId target);
    /** Appends the parts items of the selected items of a selection list to the analyser list, unchecked. */
    void AddAnalyserParts(TListId source);
    /** Removes the selected items of lstException or lstSqueeze. */
    void DeleteSelected(TListId list);
    /** Removes the checked items of the analyser list. */
    void DeleteChecked();
    /** The click on the check-all label. */
    void ToggleCheckAll();

    /** Selects in target the values that occur in some record together with a value selected in source. */
    void SelectRelated(TListId source, TListId target);
    /** The user changed the selection of list: runs its chain through the IP list, then the labels. */
    void SelectionChanged(TListId list);
    /**
     * Selects the items of list whose first JStrLength(key) characters equal key byte
     * for byte; when none does, the selection stays as it was. Returns whether one did.
     */
    bool SelectByPrefix(TListId list, std::string_view key);
    /**
     * The clipboard search, given the clipboard's text in Shift-JIS (the window reads the
     * clipboard). An empty text does nothing; otherwise the first line is the key of
     * SelectByPrefix and the list's selection change runs whether or not anything matched.
     */
    void ClipboardSearch(TListId list, std::string_view clipboardText);

    /**
     * The records that pass the filter: inside the date range, matching no exclusion
     * item and no checked analyser item, and matching the squeeze list when it has items;
     * with "exclude crawlers" set, no crawler's view either (the list in crawlers.txt).
     * When crawlers are kept and all three parts lists are empty and the range covers the first and the last
     * record, the loaded list itself is chosen. Raises the conversion errors of ReadBounds.
     */
    TFilterSelection SelectRecords(const TLogs& logs) const;
    /** Whether the end date lies before the start date. Raises the conversion errors of ReadBounds. */
    bool RangeReversed() const;
    /**
     * Writes the report of SelectRecords, opening it afterwards when the browser check box
     * is set. Nothing in the state changes; errors leave it as it was.
     */
    TFilterSummary ApplyFilter(const TLogs& logs, TDesktopOpener& shell, const TProgressFn& progress = {}) const;

private:
    static size_t Index(TListId list) { return static_cast<size_t>(list); }
    TItemList& Mutable(TListId list) { return m_lists[Index(list)]; }
    TFilterBounds Bounds() const;

    TMessenger& m_messenger;
    TIniFile m_settings;
    std::array<TItemList, kListCount> m_lists;
    std::array<TDateField, kDateFieldCount> m_dates;
    std::array<std::string, 4> m_labels;
    std::string m_checkAllCaption;
    TSelectionIndex m_index;
    bool m_runBrowser = true;
    bool m_excludeCrawlers = false;
    bool m_analyserLoaded = false;
};

} // namespace lumo
