#pragma once

#include "filter/TItemList.h"

#include <QAbstractListModel>

#include <vector>

namespace lumo::shell {

/**
 * One list of the filter state as Qt's views see it, served straight from the core's
 * items: no copy of the values is made. The text shown (Qt::DisplayRole) is decoded from
 * Shift-JIS only when a view asks for it, and kept until the next Reset; Qt::UserRole
 * gives the item's own bytes. A checkable list shows the core's check marks and reports a
 * click on one as checkToggled: the window changes the core, which the model then shows.
 *
 * The core changes its lists on its own; the window calls Reset after every change of the
 * items and ChecksChanged after a change of check marks only. Until then the model keeps
 * the number of rows of its last Reset and answers nothing for a row the core no longer
 * has, so a view painted meanwhile (behind a message box) never reads past the list.
 */
class TFilterListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    TFilterListModel(const TItemList& items, bool checkable, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    /** The text shown for row: the item decoded, or an empty text for a row the core no longer has. */
    QString Text(int row) const;

    /** The core's items changed: the views show them anew (their selections are cleared). */
    void Reset();
    /** The core's check marks changed, the items did not. */
    void ChecksChanged();

signals:
    /** The user clicked the check mark of row. */
    void checkToggled(int row, bool checked);

private:
    bool HasRow(int row) const { return row >= 0 && row < m_rows && row < m_items.Count(); }

    const TItemList& m_items;
    const bool m_checkable;
    int m_rows = 0;
    mutable std::vector<QString> m_texts; // decoded on first use; empty until then
};

} // namespace lumo::shell
