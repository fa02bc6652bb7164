#pragma once

#include "filter/TFilterState.h"
#include "shell/TFilterListModel.h"
#include "shell/TListSelectionModel.h"

#include <QLabel>
#include <QListView>

class QMenu;

namespace lumo::shell {

/**
 * One list of the filter window, a view of one of the core's lists (items all of one
 * height, so that a list of a hundred thousand values lays out and scrolls at once). The
 * four selection lists are drag sources (their selected items) and answer Ctrl+V with the
 * clipboard search; the three parts lists take drops from the selection lists of the same
 * window only, and answer the Delete key on its release. What these gestures do is the
 * window's business: the list only reports them as signals.
 */
class TLumoListView : public QListView
{
    Q_OBJECT

public:
    TLumoListView(TListId id, const TItemList& items, QWidget* parent);

    TListId ListId() const { return m_id; }
    bool IsSelectionSource() const { return IsSelectionList(m_id); }
    TFilterListModel* ListModel() const { return m_model; }
    TListSelectionModel* ListSelection() const { return m_selection; }

    /** The list's pop-up menu; null for the analyser-identification list, which has none. */
    QMenu* PopupMenu() const { return m_popup; }

    /**
     * Tests cannot start a real drag on the offscreen platform: while set, drops are taken
     * as coming from source (null restores the real drag source).
     */
    static void setTestDropSource(QObject* source);

    /** The selection list that a drop comes from, or null when it may not be dropped here. */
    const TLumoListView* DropSource(const QDropEvent* event) const;

signals:
    /** Selected items of source were dropped on this list. */
    void partsDropped(lumo::TListId source, lumo::TListId target);
    /** Ctrl+V, or the menu item "クリップボードサーチ". */
    void clipboardSearchRequested(lumo::TListId list);
    /** Delete released, or the menu item "削除". */
    void deleteRequested(lumo::TListId list);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    TListId m_id;
    TFilterListModel* m_model;
    TListSelectionModel* m_selection;
    QMenu* m_popup = nullptr;
};

/** A label that reports a left click (the check-all toggle). */
class TClickLabel : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace lumo::shell
