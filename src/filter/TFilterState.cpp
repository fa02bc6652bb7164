/*
 * Carries out the filter window's gestures on the state. Showing fills the date range and
 * selection lists from the log, edits move parts items into the exception, squeeze and analyser
 * lists, and closing writes the analyser list and crawler tick to the settings file. The first
 * four TListId values equal the TRecordField values, so a selection list's array index is also its
 * field and its label slot. Selection changes spread from the changed list through the IP list via
 * m_index. UpdateCountLabels must follow them for the labels to stay current.
 */
#include "filter/TFilterState.h"

#include "records/Errors.h"
#include "records/SjisString.h"

#include <algorithm>
#include <chrono>

namespace lumo {

const char* const kOverlapMessage = "除外と絞り込みが重複しているものは省略されました。";
const char* const kCheckAllCaption = "Check ALL";
const char* const kUncheckAllCaption = "UnCheck ALL";

namespace {

constexpr const char* kSettingsSection = "List";
constexpr const char* kAnalyserName = "ANAL";
constexpr const char* kFilterSection = "Filter";
constexpr const char* kExcludeCrawlersName = "ExcludeCrawlers";
constexpr int kFirstYear = 2005;

// Indexed by TRecordField; UpdateCountLabels appends the selected and total counts and ")".
const char* const kLabelCaptions[] = {"ﾕｰｻﾞID (", "ﾎｽﾄ名 (", "IP (", "解析ページ ("};

int CurrentYear()
{
    const auto day = std::chrono::floor<std::chrono::days>(TClock::Instance().Now());
    return static_cast<int>(std::chrono::year_month_day(day).year());
}

int YearOf(TAccessTime time)
{
    return static_cast<int>(std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(time)).year());
}

} // namespace

bool IsSelectionList(TListId list)
{
    // This relies on the four selection lists being the first enumerators.
    return static_cast<int>(list) < kRecordFieldCount;
}

TRecordField FieldOfList(TListId list)
{
    if (!IsSelectionList(list))
        RaiseListIndex(static_cast<int>(list));
    // The cast is valid only because lstUID to lstAnalysis share their values with UserID to
    // AnalysisPage.
    return static_cast<TRecordField>(list);
}

TFilterState::TFilterState(TMessenger& messenger)
    : m_messenger(messenger)
    , m_lists {TItemList(true), TItemList(false), TItemList(false), TItemList(true),
               TItemList(true), TItemList(true),  TItemList(false)}
    , m_checkAllCaption(kCheckAllCaption)
{
    m_settings.Loaded(kTrayProgramName);
    // std::max keeps the year items from starting after kFirstYear. A clock reading an earlier
    // year still gives the single item "2005".
    const auto years = NumberTexts(kFirstYear, std::max(kFirstYear, CurrentYear()));
    const auto months = NumberTexts(1, 12);
    const auto days = NumberTexts(1, 31);
    // The empty texts match no item, so those fields start with no current item.
    m_dates = {TDateField(years, "2005"), TDateField(months, "12"), TDateField(days, ""),
               TDateField(years, "2005"), TDateField(months, ""),   TDateField(days, "")};
    UpdateCountLabels();
}

const std::string& TFilterState::CountLabel(TListId list) const
{
    return m_labels[static_cast<size_t>(FieldOfList(list))];
}

void TFilterState::SetDateText(TDateFieldId field, std::string text)
{
    m_dates[static_cast<size_t>(field)].SetText(std::move(text));
}

void TFilterState::SetDateItemIndex(TDateFieldId field, int index)
{
    m_dates[static_cast<size_t>(field)].SetItemIndex(index);
}

void TFilterState::SetSelected(TListId list, int index, bool selected)
{
    TItemList& items = Mutable(list);
    // Selecting first clears the analyser list, so at most one item is selected there; deselecting
    // clears nothing.
    if (selected && list == TListId::lstAnalyserDiscrimination)
        items.ClearSelection();
    items.SetSelected(index, selected);
}

void TFilterState::ClearSelection(TListId list)
{
    Mutable(list).ClearSelection();
}

void TFilterState::SetChecked(int index, bool checked)
{
    Mutable(TListId::lstAnalyserDiscrimination).SetChecked(index, checked);
}

void TFilterState::OnShow(const TLogs& logs, bool afterOpenBrowser)
{
    LoadAnalyserList();
    // Any nonzero stored value sets the tick, and a missing key reads as 0.
    m_excludeCrawlers = m_settings.ReadInteger(kFilterSection, kExcludeCrawlersName, 0) != 0;
    ClearLists();
    m_runBrowser = afterOpenBrowser;
    FillLists(logs);
    UpdateCountLabels();
    // This runs after FillLists so that every analyser item, loaded or default, starts checked in
    // agreement with the caption set next.
    Mutable(TListId::lstAnalyserDiscrimination).SetAllChecked(true);
    m_checkAllCaption = kUncheckAllCaption;
}

void TFilterState::OnClose()
{
    SaveAnalyserList();
    // Written only when changed, so that a settings file never holding it stays as it is.
    const int tick = m_excludeCrawlers ? 1 : 0;
    // m_analyserLoaded applies the list's rule to the tick: nothing is written before the window's
    // first showing.
    if (m_analyserLoaded && m_settings.ReadInteger(kFilterSection, kExcludeCrawlersName, 0) != tick)
        m_settings.WriteInteger(kFilterSection, kExcludeCrawlersName, tick);
}

void TFilterState::LoadAnalyserList()
{
    TItemList& list = Mutable(TListId::lstAnalyserDiscrimination);
    // The items currently held are passed in as the defaults that ReadStrings starts from.
    std::vector<std::string> items = list.Items();
    m_settings.ReadStrings(kSettingsSection, kAnalyserName, items);
    list.Assign(std::move(items));
    m_analyserLoaded = true;
}

void TFilterState::SaveAnalyserList()
{
    if (!m_analyserLoaded)
        return;
    m_settings.WriteStrings(kSettingsSection, kAnalyserName, List(TListId::lstAnalyserDiscrimination).Items());
}

void TFilterState::ClearLists()
{
    for (int i = 0; i < kListCount; ++i) {
        const auto list = static_cast<TListId>(i);
        // The analyser list is skipped so that ClearLists, which OnShow calls after
        // LoadAnalyserList, does not undo that load.
        if (list != TListId::lstAnalyserDiscrimination)
            Mutable(list).Clear();
    }
    m_index.Clear();
}

void TFilterState::FillLists(const TLogs& logs)
{
    // Build returns one item vector per record field, moved into the first four lists in
    // TRecordField order.
    auto items = m_index.Build(logs);
    for (size_t f = 0; f < kRecordFieldCount; ++f)
        m_lists[f].Assign(std::move(items[f]));
    // With no records, the early return leaves the year items and date texts as they were.
    if (logs.Count() == 0)
        return;

    // The year items reach from 2005, or the log's earliest year, to this year or the log's latest.
    int minYear = std::min(kFirstYear, CurrentYear());
    int maxYear = std::max(kFirstYear, CurrentYear());
    // Every record is scanned rather than trusting log order, so the year items cover a record
    // that is out of order.
    auto earliest = logs.Get(0).AccessTime();
    auto latest = earliest;
    for (const TLog& record : logs) {
        earliest = std::min(earliest, record.AccessTime());
        latest = std::max(latest, record.AccessTime());
    }
    minYear = std::min(minYear, YearOf(earliest));
    maxYear = std::max(maxYear, YearOf(latest));
    const auto years = NumberTexts(minYear, maxYear);
    for (const auto field : {TDateFieldId::StartYear, TDateFieldId::EndYear})
        m_dates[static_cast<size_t>(field)].SetItems(years);

    const auto setDate = [this](const TLog& record, TDateFieldId year, TDateFieldId month, TDateFieldId day) {
        const auto date = record.AccessDate();
        m_dates[static_cast<size_t>(year)].SelectText(std::to_string(static_cast<int>(date.year())));
        m_dates[static_cast<size_t>(month)].SelectText(std::to_string(static_cast<unsigned>(date.month())));
        m_dates[static_cast<size_t>(day)].SelectText(std::to_string(static_cast<unsigned>(date.day())));
    };
    // The start fields come from the first record and the end fields from the last, by log
    // position and not from the earliest and latest found above. Each SelectText empties its field
    // when the value is not among the items.
    setDate(logs.Get(logs.Count() - 1), TDateFieldId::EndYear, TDateFieldId::EndMonth, TDateFieldId::EndDay);
    setDate(logs.Get(0), TDateFieldId::StartYear, TDateFieldId::StartMonth, TDateFieldId::StartDay);
}

void TFilterState::UpdateCountLabels()
{
    for (int f = 0; f < kRecordFieldCount; ++f) {
        const TItemList& list = m_lists[static_cast<size_t>(f)];
        // For example, 2 of 15 user IDs selected gives the user-ID caption followed by "2/15)".
        m_labels[static_cast<size_t>(f)] = std::string(kLabelCaptions[f]) + std::to_string(list.SelectedCount()) + "/"
            + std::to_string(list.Count()) + ")";
    }
}

void TFilterState::AddParts(TListId source, TListId target)
{
    if (!IsSelectionList(source))
        return;
    const TRecordField field = FieldOfList(source);
    const TItemList& from = List(source);
    // All items are gathered first, so AddPartsItems shows the overlap message at most once.
    std::vector<std::string> items;
    for (const int i : from.SelectedIndexes())
        items.push_back(MakePartsItem(field, from.Item(i)));
    AddPartsItems(items, target);
}

void TFilterState::AddPartsItems(const std::vector<std::string>& items, TListId target)
{
    TListId other;
    if (target == TListId::lstException)
        other = TListId::lstSqueeze;
    else if (target == TListId::lstSqueeze)
        other = TListId::lstException;
    else
        return;
    bool overlap = false;
    for (const auto& item : items) {
        // An item that the other list holds is skipped, and the message waits until the loop ends.
        if (List(other).Contains(item))
            overlap = true;
        else
            Mutable(target).Add(item);
    }
    if (overlap)
        m_messenger.ShowInfo(kOverlapMessage);
}

void TFilterState::AddAnalyserParts(TListId source)
{
    if (!IsSelectionList(source))
        return;
    const TRecordField field = FieldOfList(source);
    const TItemList& from = List(source);
    for (const int i : from.SelectedIndexes())
        Mutable(TListId::lstAnalyserDiscrimination).Add(MakePartsItem(field, from.Item(i)), false);
}

void TFilterState::DeleteSelected(TListId list)
{
    if (list == TListId::lstException || list == TListId::lstSqueeze)
        Mutable(list).DeleteSelected();
}

void TFilterState::DeleteChecked()
{
    Mutable(TListId::lstAnalyserDiscrimination).DeleteChecked();
}

void TFilterState::ToggleCheckAll()
{
    // The caption names the next action, so it decides the direction. After OnShow it reads
    // "UnCheck ALL", and the first click unchecks everything.
    const bool checkAll = m_checkAllCaption == kCheckAllCaption;
    m_checkAllCaption = checkAll ? kUncheckAllCaption : kCheckAllCaption;
    Mutable(TListId::lstAnalyserDiscrimination).SetAllChecked(checkAll);
}

void TFilterState::SelectRelated(TListId source, TListId target)
{
    // A list related to itself would change nothing, so that case returns early along with
    // non-selection lists.
    if (!IsSelectionList(source) || !IsSelectionList(target) || source == target)
        return;
    m_index.SelectRelated(FieldOfList(source), List(source), FieldOfList(target), Mutable(target));
}

void TFilterState::SelectionChanged(TListId list)
{
    using enum TListId;
    // Each chain first settles the IP list and then spreads from it, so the later steps see the IP
    // selection already updated; this order matters.
    switch (list) {
    case lstUID:
        SelectRelated(lstUID, lstIP);
        SelectRelated(lstIP, lstHost);
        SelectRelated(lstIP, lstAnalysis);
        break;
    case lstHost:
        SelectRelated(lstHost, lstIP);
        SelectRelated(lstIP, lstUID);
        SelectRelated(lstIP, lstAnalysis);
        break;
    case lstIP:
        SelectRelated(lstIP, lstHost);
        SelectRelated(lstIP, lstUID);
        SelectRelated(lstIP, lstAnalysis);
        break;
    case lstAnalysis:
        SelectRelated(lstAnalysis, lstIP);
        SelectRelated(lstIP, lstHost);
        SelectRelated(lstIP, lstUID);
        break;
    // Parts lists have no related lists and no labels, so the labels are not rebuilt for them.
    default:
        return;
    }
    UpdateCountLabels();
}

bool TFilterState::SelectByPrefix(TListId list, std::string_view key)
{
    TItemList& items = Mutable(list);
    // The length counts characters and JStrCopy takes that many starting at position 1, so a
    // two-byte character counts once. The comparison is byte for byte, so letter case matters.
    const int length = JStrLength(key);
    std::vector<int> matches;
    for (int i = 0; i < items.Count(); ++i) {
        if (JStrCopy(items.Item(i), 1, length) == key)
            matches.push_back(i);
    }
    if (matches.empty())
        return false;
    items.ClearSelection();
    for (const int i : matches)
        items.SetSelected(i, true);
    return true;
}

void TFilterState::ClipboardSearch(TListId list, std::string_view clipboardText)
{
    if (clipboardText.empty())
        return;
    // When there is no line break, npos makes substr take the whole text.
    const auto lineEnd = clipboardText.find_first_of("\r\n");
    SelectByPrefix(list, clipboardText.substr(0, lineEnd));
    // This runs even when nothing matched, so the related lists and labels are refreshed in every
    // case.
    SelectionChanged(list);
}

} // namespace lumo
