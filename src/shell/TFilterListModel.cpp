/*
 * Presents one of the core's item lists to Qt views. Each item is decoded from Shift-JIS only when
 * first asked for and then kept in a per-row cache. Check-box clicks are forwarded as a signal
 * instead of being stored. Reset takes a new row count and empties the cache, while ChecksChanged
 * only repaints the check marks.
 */
#include "shell/TFilterListModel.h"

#include "shell/SjisText.h"

namespace lumo::shell {

TFilterListModel::TFilterListModel(const TItemList& items, bool checkable, QObject* parent)
    : QAbstractListModel(parent)
    , m_items(items)
    , m_checkable(checkable)
    , m_rows(items.Count())
    , m_texts(static_cast<size_t>(m_rows))
{
}

int TFilterListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

QString TFilterListModel::Text(int row) const
{
    if (!HasRow(row))
        return {};
    // The cache is mutable, so this const method can fill a row's slot on its first request.
    QString& text = m_texts[static_cast<size_t>(row)];
    // An empty text is decoded again each time: only the empty item decodes to it.
    if (text.isEmpty())
        text = FromSjis(m_items.Item(row));
    return text;
}

QVariant TFilterListModel::data(const QModelIndex& index, int role) const
{
    const int row = index.row();
    if (!index.isValid() || !HasRow(row))
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return Text(row);
    case Qt::UserRole:
        return QByteArray::fromStdString(m_items.Item(row));
    case Qt::CheckStateRole:
        if (m_checkable)
            return static_cast<int>(m_items.Checked(row) ? Qt::Checked : Qt::Unchecked);
        return {};
    default:
        return {};
    }
}

bool TFilterListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const int row = index.row();
    if (!m_checkable || role != Qt::CheckStateRole || !index.isValid() || !HasRow(row))
        return false;
    // The model stores no check state, since data reads it from the core. dataChanged therefore
    // follows checkToggled, so that views read back whatever a directly connected handler has set.
    emit checkToggled(row, value.toInt() == Qt::Checked);
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags TFilterListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
    if (m_checkable)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

void TFilterListModel::Reset()
{
    beginResetModel();
    m_rows = m_items.Count();
    m_texts.clear();
    // Cleared before resizing so that every slot starts empty and is decoded anew.
    m_texts.resize(static_cast<size_t>(m_rows));
    endResetModel();
}

void TFilterListModel::ChecksChanged()
{
    // With no rows, index(0, 0) would be invalid, so nothing is emitted.
    if (m_rows > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, 0), {Qt::CheckStateRole});
}

} // namespace lumo::shell
