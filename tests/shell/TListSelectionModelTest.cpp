// The list selection model against Qt's own: the same commands select the same rows, and
// each change is reported once, naming exactly the rows it selected and deselected.

#include "shell/TListSelectionModel.h"

#include <QSet>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>

#include <initializer_list>
#include <utility>
#include <vector>

using lumo::shell::TListSelectionModel;
using Flags = QItemSelectionModel::SelectionFlags;

namespace {

constexpr int kRows = 12;

/** One call of select(): runs of rows (first, last) and the command. */
struct TStep
{
    std::vector<std::pair<int, int>> runs;
    Flags command;
};

QItemSelection Selection(const QAbstractItemModel& model, const std::vector<std::pair<int, int>>& runs)
{
    QItemSelection selection;
    for (const auto& [first, last] : runs)
        selection.select(model.index(first, 0), model.index(last, 0));
    return selection;
}

QSet<int> Rows(const QItemSelection& selection)
{
    QSet<int> rows;
    for (const QItemSelectionRange& range : selection)
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.insert(row);
    return rows;
}

QSet<int> SelectedRows(const QItemSelectionModel& selection, const QAbstractItemModel& model)
{
    QSet<int> rows;
    for (int row = 0; row < model.rowCount(); ++row)
        if (selection.isSelected(model.index(row, 0)))
            rows.insert(row);
    return rows;
}

QStringList Items(int count)
{
    QStringList items;
    for (int i = 0; i < count; ++i)
        items << QString::number(i);
    return items;
}

} // namespace

class TListSelectionModelTest : public QObject
{
    Q_OBJECT

private slots:
    void commandsSelectWhatQtsOwnModelSelects()
    {
        using S = QItemSelectionModel;
        const struct
        {
            const char* why;
            std::vector<TStep> steps;
        } cases[] = {
            // A click replaces the selection.
            {"two clicks", {{{{2, 2}}, S::ClearAndSelect}, {{{5, 5}}, S::ClearAndSelect}}},
            // Ctrl+click toggles one row, inside and outside the selection.
            {"ctrl-clicks", {{{{2, 4}}, S::ClearAndSelect}, {{{3, 3}}, S::Toggle}, {{{8, 8}}, S::Toggle}}},
            // Shift+click: the part being made is replaced, not added to.
            {"shift-clicks",
             {{{{2, 2}}, S::ClearAndSelect}, {{{2, 6}}, S::SelectCurrent}, {{{2, 4}}, S::SelectCurrent}}},
            // A Ctrl+drag toggles what it covers now; a later command keeps it.
            {"ctrl-drag, then a ctrl-click",
             {{{{0, 5}}, S::ClearAndSelect},
              {{{4, 7}}, S::ToggleCurrent},
              {{{4, 5}}, S::ToggleCurrent},
              {{{9, 9}}, S::Toggle}}},
            // A drag that selects, shrinking back.
            {"drag-select",
             {{{{5, 5}}, S::ClearAndSelect},
              {{{5, 8}}, S::Clear | S::SelectCurrent},
              {{{5, 6}}, S::Clear | S::SelectCurrent}}},
            {"deselect", {{{{0, 11}}, S::Select}, {{{3, 6}}, S::Deselect}}},
            {"deselect being made",
             {{{{0, 9}}, S::Select}, {{{2, 5}}, S::Deselect | S::Current}, {{{2, 3}}, S::Deselect | S::Current}}},
            // Select all over scattered runs: the case that is slow in Qt's own model.
            {"select all over scattered runs",
             {{{{0, 0}, {2, 2}, {4, 5}, {9, 9}}, S::ClearAndSelect}, {{{0, 11}}, S::ClearAndSelect}}},
            {"clear", {{{{1, 3}, {7, 7}}, S::Select}, {{}, S::Clear}}},
            {"no update", {{{{1, 1}}, S::Select}, {{{4, 4}}, S::NoUpdate}}},
            {"the same selection again", {{{{1, 3}}, S::ClearAndSelect}, {{{1, 3}}, S::ClearAndSelect}}},
        };
        for (const auto& c : cases) {
            QStringListModel model(Items(kRows));
            QItemSelectionModel qt(&model);
            TListSelectionModel list(&model);
            QSignalSpy changes(&list, &QItemSelectionModel::selectionChanged);
            QSet<int> reported;
            for (const TStep& step : c.steps) {
                const QSet<int> before = SelectedRows(list, model);
                qt.select(Selection(model, step.runs), step.command);
                list.select(Selection(model, step.runs), step.command);
                const QSet<int> after = SelectedRows(list, model);
                QVERIFY2(after == SelectedRows(qt, model), c.why);
                QVERIFY2(Rows(list.selection()) == after, c.why);
                // One report for a change, none without one; it names exactly the difference.
                QCOMPARE(changes.count(), before == after ? 0 : 1);
                if (changes.count() == 1) {
                    const auto selected = Rows(changes[0][0].value<QItemSelection>());
                    const auto deselected = Rows(changes[0][1].value<QItemSelection>());
                    QVERIFY2(selected == after - before, c.why);
                    QVERIFY2(deselected == before - after, c.why);
                }
                changes.clear();
            }
        }
    }

    void selectRowsReplacesTheSelectionInOneReport()
    {
        QStringListModel model(Items(kRows));
        TListSelectionModel list(&model);
        list.select(Selection(model, {{0, 2}}), QItemSelectionModel::Select);
        list.select(Selection(model, {{4, 5}}), QItemSelectionModel::Select);
        list.select(Selection(model, {{5, 6}}), QItemSelectionModel::SelectCurrent);
        QCOMPARE(SelectedRows(list, model), QSet<int>({0, 1, 2, 5, 6}));
        QSignalSpy changes(&list, &QItemSelectionModel::selectionChanged);
        list.SelectRows({0, 1, 0, 0, 0, 0, 1, 1});
        QCOMPARE(SelectedRows(list, model), QSet<int>({1, 6, 7}));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(Rows(changes[0][0].value<QItemSelection>()), QSet<int>({7}));
        QCOMPARE(Rows(changes[0][1].value<QItemSelection>()), QSet<int>({0, 2, 5}));
        // The change a drag was making is over: a later one starts from these rows.
        list.select(Selection(model, {{9, 9}}), QItemSelectionModel::SelectCurrent);
        QCOMPARE(SelectedRows(list, model), QSet<int>({1, 6, 7, 9}));
        list.SelectRows({0, 1, 0, 0, 0, 0, 1, 1, 0, 1});
        QCOMPARE(changes.count(), 2);
    }

    void aResetModelStartsWithNothingSelected()
    {
        QStringListModel model(Items(kRows));
        TListSelectionModel list(&model);
        list.select(Selection(model, {{2, 5}}), QItemSelectionModel::Select);
        model.setStringList(Items(4));
        QVERIFY(!list.hasSelection());
        list.select(Selection(model, {{3, 3}}), QItemSelectionModel::Toggle);
        QCOMPARE(SelectedRows(list, model), QSet<int>({3}));
        // The same number of rows after a reset: still a new list.
        model.setStringList(Items(4));
        QVERIFY(!list.hasSelection());
        list.select(Selection(model, {{0, 0}}), QItemSelectionModel::Toggle);
        QCOMPARE(SelectedRows(list, model), QSet<int>({0}));
    }
};

QTEST_MAIN(TListSelectionModelTest)
#include "TListSelectionModelTest.moc"
