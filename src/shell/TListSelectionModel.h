#pragma once

#include <QItemSelectionModel>

#include <vector>

namespace lumo::shell {

/**
 * The selection of a flat list of many rows, changed in time that grows with the number of
 * rows. QItemSelectionModel works out every change by comparing its ranges with each
 * other, which takes time that grows with the product of their numbers: selecting all of
 * a list that holds twenty thousand scattered selected runs took ten seconds. This model
 * works the change out on one flag per row, with the same meaning of every command
 * (Clear, Select, Deselect, Toggle, and Current for a selection that a mouse drag is still
 * making), then hands the result to QItemSelectionModel as ranges selected into an empty
 * selection and reports it in one selectionChanged, naming the rows selected and the rows
 * deselected.
 *
 * Only the rows of column 0 under the root count; the model is meant for list models.
 */
class TListSelectionModel : public QItemSelectionModel
{
    Q_OBJECT

public:
    explicit TListSelectionModel(QAbstractItemModel* model, QObject* parent = nullptr);

    using QItemSelectionModel::select;
    void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override;

    /** The same as select(Runs(model(), rows), ClearAndSelect), without making those runs first. */
    void SelectRows(std::vector<unsigned char> rows);

    /** The rows as contiguous ranges, one per run of rows whose flag is set. */
    static QItemSelection Runs(const QAbstractItemModel* model, const std::vector<unsigned char>& rows);

private:
    using TRows = std::vector<unsigned char>;

    /** Adjusts the flags to the model's number of rows, nothing selected; true when they had another. */
    bool Fit();
    TRows Apply(const TRows& base) const;
    /** Makes shown what is selected: hands it to QItemSelectionModel and reports the change. */
    void Show(TRows shown);

    TRows m_committed; // the selection before the change now being made
    TRows m_current; // the rows of the change now being made ...
    QItemSelectionModel::SelectionFlags m_currentCommand; // ... and how they change m_committed
    TRows m_shown; // m_committed with m_current applied: what is selected
};

} // namespace lumo::shell
