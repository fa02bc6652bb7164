#pragma once

#include "commands/TLumoCommands.h"
#include "shell/TFilterLists.h"

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace lumo::shell {

/**
 * The filter window "絞り込み設定": a view over the core's filter state. It shows the date
 * fields, the four selection lists with their count labels, the three parts lists, the
 * browser tick and the "exclude crawlers" tick, and turns each gesture into one call of the core, then shows the models
 * again. The lists are views of the core's lists (TFilterListModel); a selection goes
 * between a view and the core as whole runs of rows, never item by item.
 *
 * Showing it fills it from the loaded log; closing it, whichever way ("更新", the close box,
 * Esc, the tray's exit), saves the analyser-identification list first. When that save
 * fails the error is shown and the window stays open. "更新" that writes nothing (the end
 * date before the start date, no record passing) leaves the window open after the core's
 * message.
 */
class TFilterWindow : public QDialog
{
    Q_OBJECT

public:
    /**
     * Runs a core call, showing what it raises in the error box; returns whether it ran
     * through. A long call gets a progress dialog and is refused while another long
     * command is running.
     */
    using TRunner = std::function<bool(const std::function<void()>& call, bool longCall)>;

    TFilterWindow(TLumoCommands& commands, TRunner runner, QWidget* parent = nullptr);

    TLumoListView* List(TListId id) const { return m_lists[static_cast<size_t>(id)]; }
    QComboBox* DateCombo(TDateFieldId id) const { return m_dates[static_cast<size_t>(id)]; }
    /** The count label of a selection list. */
    QLabel* CountLabel(TListId id) const { return m_countLabels[static_cast<size_t>(id)]; }
    TClickLabel* CheckAllLabel() const { return m_checkAll; }
    QCheckBox* RunBrowserBox() const { return m_runBrowser; }
    /** "クローラーを除く": kept in the settings file between runs. */
    QCheckBox* ExcludeCrawlersBox() const { return m_excludeCrawlers; }
    QPushButton* UpdateButton() const { return m_update; }

    /** Fills the window anew from the loaded log, as a new showing does. */
    void Refill();
    /**
     * Another log was loaded while the window is open: the date range and the lists show
     * it; the analyser list keeps what the user made of it.
     */
    void Reload();

signals:
    /** The window is about to close: the tray enables its filter item again. */
    void closing();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    QWidget* BuildPanel();
    TLumoListView* MakeList(TListId id, const char* name);

    void ShowAll();
    void ShowItems(TListId id);
    void ShowSelection(TListId id);
    void ShowCounts();
    void ShowDates();

    void PushSelection(TListId id);
    void OnSelectionChanged(TListId id);
    void OnCheckToggled(int row, bool checked);
    void OnDropped(TListId source, TListId target);
    void OnClipboardSearch(TListId id);
    void OnDelete(TListId id);
    void OnCheckAll();
    void OnUpdate();

    bool Run(const std::function<void()>& call) { return m_runner(call, false); }

    TLumoCommands& m_commands;
    TFilterState& m_filter;
    TRunner m_runner;
    std::array<TLumoListView*, kListCount> m_lists {};
    std::array<QComboBox*, kDateFieldCount> m_dates {};
    std::array<QLabel*, 4> m_countLabels {};
    TClickLabel* m_checkAll = nullptr;
    QCheckBox* m_runBrowser = nullptr;
    QCheckBox* m_excludeCrawlers = nullptr;
    QPushButton* m_update = nullptr;
    bool m_showing = false; // set while the widgets are being filled from the models
};

} // namespace lumo::shell
