/*
 * Builds the list views of the filter window and turns the user's gestures on them into signals.
 * Selection lists start drags whose data carries only their list id. Parts lists accept drops only
 * from a selection list in the same window, and DropSource makes that check alike for enter, move
 * and drop. Keys and pop-up menu items emit the same clipboard-search and delete signals.
 */
#include "shell/TFilterLists.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

namespace lumo::shell {

namespace {

const char* const kDragFormat = "application/x-lumoview-items";
// When this is non-null, DropSource uses it instead of the event's source; it is set through
// setTestDropSource.
QObject* s_testDropSource = nullptr;

bool IsPartsList(TListId id)
{
    return !IsSelectionList(id);
}

} // namespace

TLumoListView::TLumoListView(TListId id, const TItemList& items, QWidget* parent)
    : QListView(parent)
    , m_id(id)
    , m_model(new TFilterListModel(items, id == TListId::lstAnalyserDiscrimination, this))
    , m_selection(new TListSelectionModel(m_model, this))
{
    setModel(m_model);
    // setModel gives the view its own selection model, and setSelectionModel does not delete the
    // one it replaces, so that one is deleted here by hand.
    QItemSelectionModel* plain = selectionModel();
    setSelectionModel(m_selection);
    delete plain;
    setUniformItemSizes(true);
    if (IsSelectionList(id)) {
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        setDragEnabled(true);
        setDragDropMode(QAbstractItemView::DragOnly);
    } else {
        // The analyser-identification list takes one selected row at a time; the other parts lists
        // take many.
        setSelectionMode(id == TListId::lstAnalyserDiscrimination ? QAbstractItemView::SingleSelection
                                                                  : QAbstractItemView::ExtendedSelection);
        setAcceptDrops(true);
        setDragDropMode(QAbstractItemView::DropOnly);
    }

    if (IsSelectionList(id)) {
        m_popup = new QMenu(this);
        m_popup->addAction(QStringLiteral("クリップボードサーチ"), this,
                           [this] { emit clipboardSearchRequested(m_id); });
    } else if (id == TListId::lstException || id == TListId::lstSqueeze) {
        m_popup = new QMenu(this);
        m_popup->addAction(QStringLiteral("削除"), this, [this] { emit deleteRequested(m_id); });
    }
}

const TLumoListView* TLumoListView::DropSource(const QDropEvent* event) const
{
    if (!IsPartsList(m_id))
        return nullptr;
    // A source that is not a TLumoListView, such as a drag from another program, casts to null and
    // is refused.
    const auto* source = qobject_cast<const TLumoListView*>(s_testDropSource ? s_testDropSource : event->source());
    if (!source || !source->IsSelectionSource() || source->window() != window())
        return nullptr;
    return source;
}

void TLumoListView::setTestDropSource(QObject* source)
{
    s_testDropSource = source;
}

void TLumoListView::startDrag(Qt::DropActions)
{
    if (!selectionModel()->hasSelection())
        return;
    // The drop reads the source's selection; the data only names the list.
    auto* mime = new QMimeData;
    // Holds the list id as decimal text; dropEvent passes the source's own ListId and does not
    // read this payload.
    mime->setData(kDragFormat, QByteArray::number(static_cast<int>(m_id)));
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    // exec runs until the drag ends, and copy is the only action offered.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

void TLumoListView::dragEnterEvent(QDragEnterEvent* event)
{
    if (DropSource(event)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TLumoListView::dragMoveEvent(QDragMoveEvent* event)
{
    if (DropSource(event)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TLumoListView::dropEvent(QDropEvent* event)
{
    const TLumoListView* source = DropSource(event);
    if (!source) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    emit partsDropped(source->ListId(), m_id);
}

void TLumoListView::keyPressEvent(QKeyEvent* event)
{
    // Only Ctrl+V exactly: Ctrl+Shift+V and a plain V are ordinary keys.
    if (IsSelectionList(m_id) && event->key() == Qt::Key_V
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        event->accept();
        emit clipboardSearchRequested(m_id);
        return;
    }
    QListView::keyPressEvent(event);
}

void TLumoListView::keyReleaseEvent(QKeyEvent* event)
{
    // Handled on release and skipped for auto-repeat, so holding Delete down asks only once.
    if (IsPartsList(m_id) && event->key() == Qt::Key_Delete && !event->isAutoRepeat()) {
        event->accept();
        emit deleteRequested(m_id);
        return;
    }
    QListView::keyReleaseEvent(event);
}

void TLumoListView::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_popup) {
        QListView::contextMenuEvent(event);
        return;
    }
    m_popup->exec(event->globalPos());
}

void TLumoListView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    // The region of every changed run is worked out one by one, which for thousands of
    // runs costs far more than painting the few rows on screen.
    constexpr qsizetype kManyRuns = 64;
    // Past 64 changed runs the whole viewport is repainted instead. While accessibility is active
    // the base class still runs, so that it can report the change.
    if (selected.size() + deselected.size() > kManyRuns && !QAccessible::isActive()) {
        viewport()->update();
        return;
    }
    QListView::selectionChanged(selected, deselected);
}

void TClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // A press that is dragged off the label and released outside it does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

} // namespace lumo::shell
