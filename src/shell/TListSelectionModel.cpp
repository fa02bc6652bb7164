/*
 * Keeps a flat list's selection as one flag per row in three vectors: the committed selection, the
 * rows of the change still being made, and the union that is shown. select() folds each command
 * into these flags, Apply() lays the pending rows over the committed ones, and Show() diffs the
 * result against the last one, rewrites the base class's ranges under a signal blocker and emits a
 * single selectionChanged. Fit() runs first in every entry point, so the vectors match the model's
 * row count before they are indexed.
 */
#include "shell/TListSelectionModel.h"

#include <QSignalBlocker>

#include <algorithm>

namespace lumo::shell {

TListSelectionModel::TListSelectionModel(QAbstractItemModel* model, QObject* parent)
    : QItemSelectionModel(model, parent)
{
}

// One pass over the flags, one range per maximal run of set flags: for 0,1,1,0,1 the result is
// rows 1 to 2 and row 4. An empty or all-zero vector gives an empty selection.
QItemSelection TListSelectionModel::Runs(const QAbstractItemModel* model, const std::vector<unsigned char>& rows)
{
    QItemSelection runs;
    const int count = static_cast<int>(rows.size());
    for (int row = 0; row < count;) {
        if (!rows[static_cast<size_t>(row)]) {
            ++row;
            continue;
        }
        const int first = row;
        while (row < count && rows[static_cast<size_t>(row)])
            ++row;
        runs.append(QItemSelectionRange(model->index(first, 0), model->index(row - 1, 0)));
    }
    return runs;
}

bool TListSelectionModel::Fit()
{
    // Only m_shown is compared, since all three vectors are always resized together. A list whose
    // row count changed starts with nothing selected; one that kept its count keeps its flags even
    // if its rows now hold other items.
    const auto rows = static_cast<size_t>(model() ? model()->rowCount() : 0);
    if (m_shown.size() == rows)
        return false;
    m_committed.assign(rows, 0);
    m_current.assign(rows, 0);
    m_shown.assign(rows, 0);
    m_currentCommand = NoUpdate;
    return true;
}

// Deselect wins over Toggle, and Toggle over Select, by the order of the tests: with base 1,0 and
// both rows pending under Toggle the result is 0,1. Expects m_current to be as long as base, which
// Fit keeps.
TListSelectionModel::TRows TListSelectionModel::Apply(const TRows& base) const
{
    TRows result = base;
    for (size_t row = 0; row < result.size(); ++row) {
        if (!m_current[row])
            continue;
        if (m_currentCommand & Deselect)
            result[row] = 0;
        else if (m_currentCommand & Toggle)
            result[row] = !result[row];
        else if (m_currentCommand & Select)
            result[row] = 1;
    }
    return result;
}

void TListSelectionModel::select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command)
{
    // A changed number of rows is a new list, whatever QItemSelectionModel still holds of the old one.
    const bool refitted = Fit();
    // Clear drops both the committed and the pending rows first, so ClearAndSelect leaves only the
    // new ranges.
    if (command & Clear) {
        std::fill(m_committed.begin(), m_committed.end(), 0);
        std::fill(m_current.begin(), m_current.end(), 0);
    }
    // Without Current the change made so far is done: it becomes part of the selection.
    if (!(command & Current)) {
        // The previous change is folded in here before m_current is overwritten below; with
        // Current the old pending rows are instead replaced, since a drag reports its whole extent
        // again on each move.
        m_committed = Apply(m_committed);
        std::fill(m_current.begin(), m_current.end(), 0);
        m_currentCommand = NoUpdate;
    }
    if (command & (Toggle | Select | Deselect)) {
        std::fill(m_current.begin(), m_current.end(), 0);
        const int rows = static_cast<int>(m_current.size());
        for (const QItemSelectionRange& range : selection) {
            // Ranges of another model, child indexes and ranges starting right of column 0 are
            // skipped; rows are clipped to the fitted count so no range indexes past the vectors.
            if (!range.isValid() || range.model() != model() || range.parent().isValid() || range.left() > 0)
                continue;
            const int top = std::max(range.top(), 0);
            const int bottom = std::min(range.bottom(), rows - 1);
            for (int row = top; row <= bottom; ++row)
                m_current[static_cast<size_t>(row)] = 1;
        }
        m_currentCommand = command;
    }

    TRows shown = Apply(m_committed);
    // Nothing is emitted for an unchanged selection, except after a refit, when the base class's
    // stale ranges must still be replaced.
    if (shown == m_shown && !refitted)
        return;
    Show(std::move(shown));
}

void TListSelectionModel::SelectRows(std::vector<unsigned char> rows)
{
    const bool refitted = Fit();
    // Shorter input is padded with unselected rows and longer input cut off; any nonzero byte
    // counts as selected.
    rows.resize(m_shown.size(), 0);
    for (auto& row : rows)
        row = row ? 1 : 0;
    m_committed = rows;
    std::fill(m_current.begin(), m_current.end(), 0);
    m_currentCommand = NoUpdate;
    if (rows == m_shown && !refitted)
        return;
    Show(std::move(rows));
}

void TListSelectionModel::Show(TRows shown)
{
    // Per-row differences between the new and old shown flags, turned into ranges for the signal.
    TRows added(shown.size(), 0);
    TRows removed(shown.size(), 0);
    for (size_t row = 0; row < shown.size(); ++row) {
        added[row] = shown[row] && !m_shown[row];
        removed[row] = m_shown[row] && !shown[row];
    }
    m_shown = std::move(shown);
    {
        // QItemSelectionModel keeps the result; what it would report is replaced by the one report below.
        const QSignalBlocker blocker(this);
        QItemSelectionModel::select(QItemSelection(), Clear);
        QItemSelectionModel::select(Runs(model(), m_shown), Select);
    }
    emit selectionChanged(Runs(model(), added), Runs(model(), removed));
}

} // namespace lumo::shell
