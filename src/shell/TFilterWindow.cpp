/*
 * Builds the non-modal filter dialog and keeps it in step with the core's filter state in both
 * directions. The Show methods copy the core's dates, lists, selections, counts and tick boxes
 * into the widgets under a TFlagGuard on m_showing, so the widget signals they trigger are
 * ignored. The On handlers push the user's selection into the core with PushSelection and call the
 * core inside Run. They then show again the parts the call may have changed. A program-made show
 * refills the window from the core, and closing it tells the core before the dialog finishes.
 */
#include "shell/TFilterWindow.h"

#include "shell/SjisText.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QItemSelection>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QVBoxLayout>

namespace lumo::shell {

namespace {

// Same order as the list names, count labels and m_countLabels slots used in BuildPanel and
// ShowCounts.
constexpr TListId kSelectionLists[] = {TListId::lstUID, TListId::lstHost, TListId::lstIP, TListId::lstAnalysis};

/** Sets a flag for as long as it lives (the widgets' own signals are ignored meanwhile). */
class TFlagGuard
{
public:
    explicit TFlagGuard(bool& flag)
        : m_flag(flag)
        , m_old(flag)
    {
        m_flag = true;
    }
    // Restores the old value rather than false, so nested guards, as when ShowAll calls ShowDates,
    // leave the flag set until the outermost guard ends.
    ~TFlagGuard() { m_flag = m_old; }
    TFlagGuard(const TFlagGuard&) = delete;
    TFlagGuard& operator=(const TFlagGuard&) = delete;

private:
    bool& m_flag;
    bool m_old;
};

QLabel* PanelLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: silver;"));
    return label;
}

} // namespace

TFilterWindow::TFilterWindow(TLumoCommands& commands, TRunner runner, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_commands(commands)
    , m_filter(commands.Filter())
    , m_runner(std::move(runner))
{
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral("絞り込み設定"));
    setModal(false);

    auto* status = new QStatusBar(this);
    status->setFixedHeight(19);
    status->setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(BuildPanel(), 1);
    layout->addWidget(status);
    resize(751, 590);
}

TLumoListView* TFilterWindow::MakeList(TListId id, const char* name)
{
    auto* list = new TLumoListView(id, m_filter.List(id), this);
    list->setObjectName(QString::fromLatin1(name));
    // Stored by list id so that List(id) finds it; each list's selection change is reported with
    // its own id.
    m_lists[static_cast<size_t>(id)] = list;
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this, id] { OnSelectionChanged(id); });
    connect(list, &TLumoListView::partsDropped, this, &TFilterWindow::OnDropped);
    connect(list, &TLumoListView::clipboardSearchRequested, this, &TFilterWindow::OnClipboardSearch);
    connect(list, &TLumoListView::deleteRequested, this, &TFilterWindow::OnDelete);
    // Only the analyser-identification model is checkable, so only its check clicks are wired up.
    if (id == TListId::lstAnalyserDiscrimination)
        connect(list->ListModel(), &TFilterListModel::checkToggled, this, &TFilterWindow::OnCheckToggled);
    return list;
}

QWidget* TFilterWindow::BuildPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, QColor(0x1f, 0x3f, 0x9f));
    panel->setPalette(palette);

    // The date range, the update button and the browser tick along the top.
    static const char* const dateNames[] = {"StartYear", "StartMonth", "StartDay", "EndYear", "EndMonth", "EndDay"};
    auto* top = new QHBoxLayout;
    for (int i = 0; i < kDateFieldCount; ++i) {
        auto* combo = new QComboBox(panel);
        combo->setObjectName(QString::fromLatin1(dateNames[i]));
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        // Fields 0 and 3 are the years and get the wider box.
        combo->setMinimumWidth(i % 3 == 0 ? 72 : 52);
        m_dates[static_cast<size_t>(i)] = combo;
        const auto field = static_cast<TDateFieldId>(i);
        // A typed date goes to the core as Shift-JIS at once, but not while ShowDates is filling
        // the boxes.
        connect(combo, &QComboBox::editTextChanged, this, [this, field](const QString& text) {
            if (!m_showing)
                Run([&] { m_filter.SetDateText(field, ToSjis(text)); });
        });
        top->addWidget(combo);
        // After the third field, the start day, comes the separator between the start and end
        // dates.
        if (i == 2)
            top->addWidget(PanelLabel(QStringLiteral("～"), panel));
    }
    top->addSpacing(24);
    m_update = new QPushButton(QStringLiteral("更新"), panel);
    m_update->setObjectName(QStringLiteral("btnUpdate"));
    m_update->setAutoDefault(false);
    m_update->setMinimumWidth(175);
    connect(m_update, &QPushButton::clicked, this, &TFilterWindow::OnUpdate);
    top->addWidget(m_update);
    top->addSpacing(12);
    m_runBrowser = new QCheckBox(QStringLiteral("ﾌﾞﾗｳｻﾞを起動する"), panel);
    m_runBrowser->setObjectName(QStringLiteral("chkRunBrowser"));
    m_runBrowser->setStyleSheet(QStringLiteral("color: silver;"));
    connect(m_runBrowser, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_showing)
            m_filter.SetRunBrowser(on);
    });
    top->addWidget(m_runBrowser);
    top->addSpacing(12);
    m_excludeCrawlers = new QCheckBox(QStringLiteral("クローラーを除く"), panel);
    m_excludeCrawlers->setObjectName(QStringLiteral("chkExcludeCrawlers"));
    m_excludeCrawlers->setStyleSheet(QStringLiteral("color: silver;"));
    connect(m_excludeCrawlers, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_showing)
            m_filter.SetExcludeCrawlers(on);
    });
    top->addWidget(m_excludeCrawlers);
    top->addStretch();

    // The selection lists on the left: three side by side, the pages below them.
    auto* left = new QGridLayout;
    static const char* const listNames[] = {"lstUID", "lstHost", "lstIP", "lstAnalysis"};
    static const char* const labelNames[] = {"lblUserID", "lblHostName", "lblIP", "lblAnalysis"};
    for (int i = 0; i < 4; ++i) {
        const TListId id = kSelectionLists[i];
        auto* label = PanelLabel(QString(), panel);
        label->setObjectName(QString::fromLatin1(labelNames[i]));
        m_countLabels[static_cast<size_t>(i)] = label;
        auto* list = MakeList(id, listNames[i]);
        // The first three lists sit side by side in rows 0 and 1; the fourth spans all three
        // columns in rows 2 and 3.
        if (i < 3) {
            left->addWidget(label, 0, i);
            left->addWidget(list, 1, i);
        } else {
            left->addWidget(label, 2, 0, 1, 3);
            left->addWidget(list, 3, 0, 1, 3);
        }
    }
    // The three columns share the width as 85 : 201 : 111.
    left->setColumnStretch(0, 85);
    left->setColumnStretch(1, 201);
    left->setColumnStretch(2, 111);

    // The parts lists on the right.
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    auto* right = new QVBoxLayout;
    right->addWidget(PanelLabel(QStringLiteral("除外ﾊﾟｰﾂ"), panel));
    // Only the exclusion and analyser-identification lists get the fixed-width font; the last
    // parts list keeps the default font.
    MakeList(TListId::lstException, "lstException")->setFont(fixed);
    right->addWidget(List(TListId::lstException), 167);
    auto* analyserHead = new QHBoxLayout;
    analyserHead->addWidget(PanelLabel(QStringLiteral("解析者識別ﾊﾟｰﾂ"), panel));
    analyserHead->addStretch();
    m_checkAll = new TClickLabel(panel);
    m_checkAll->setObjectName(QStringLiteral("lblAnalyserCheckAll"));
    m_checkAll->setStyleSheet(QStringLiteral("color: silver; text-decoration: underline;"));
    m_checkAll->setCursor(Qt::PointingHandCursor);
    m_checkAll->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(m_checkAll, &TClickLabel::clicked, this, &TFilterWindow::OnCheckAll);
    analyserHead->addWidget(m_checkAll);
    right->addLayout(analyserHead);
    MakeList(TListId::lstAnalyserDiscrimination, "lstAnalyserDiscrimination")->setFont(fixed);
    right->addWidget(List(TListId::lstAnalyserDiscrimination), 109);
    right->addWidget(PanelLabel(QStringLiteral("絞り込みﾊﾟｰﾂ"), panel));
    MakeList(TListId::lstSqueeze, "lstSqueeze");
    right->addWidget(List(TListId::lstSqueeze), 160);

    auto* body = new QHBoxLayout;
    // The selection lists and the parts lists divide the width as 424 : 261.
    body->addLayout(left, 424);
    body->addSpacing(12);
    body->addLayout(right, 261);

    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(16, 10, 16, 12);
    layout->addLayout(top);
    layout->addSpacing(8);
    layout->addLayout(body, 1);
    return panel;
}

void TFilterWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A show sent by the window system, such as restoring after minimising, is spontaneous and
    // leaves the lists as they are; a show made by the program refills them.
    if (!event->spontaneous())
        Refill();
}

void TFilterWindow::Refill()
{
    // The core is told first, then every widget shows what the core now holds.
    Run([this] { m_commands.FilterShown(); });
    ShowAll();
}

void TFilterWindow::Reload()
{
    Run([this] { m_commands.FilterRefill(); });
    ShowAll();
}

void TFilterWindow::done(int result)
{
    emit closing();
    // closing is emitted before the core is asked. When Run returns false, the dialog stays open
    // and QDialog::done is not called.
    if (!Run([this] { m_commands.FilterClosed(); }))
        return;
    QDialog::done(result);
}

// --- Models to widgets -----------------------------------------------------------------

void TFilterWindow::ShowAll()
{
    // One guard covers the whole refill; the inner Show methods take their own guards, so each can
    // also be called alone.
    TFlagGuard guard(m_showing);
    ShowDates();
    for (int i = 0; i < kListCount; ++i)
        ShowItems(static_cast<TListId>(i));
    ShowCounts();
    m_runBrowser->setChecked(m_filter.RunBrowser());
    m_excludeCrawlers->setChecked(m_filter.ExcludeCrawlers());
}

void TFilterWindow::ShowDates()
{
    TFlagGuard guard(m_showing);
    for (int i = 0; i < kDateFieldCount; ++i) {
        const TDateField& field = m_filter.DateField(static_cast<TDateFieldId>(i));
        QComboBox* combo = m_dates[static_cast<size_t>(i)];
        // clear and addItem fire the box's signals, and the guard keeps them from reaching the
        // core.
        combo->clear();
        for (const std::string& item : field.Items())
            combo->addItem(FromSjis(item));
        combo->setCurrentIndex(field.ItemIndex());
        // The edit text is set after the index, because choosing an index replaces it; the core's
        // text need not match any item.
        combo->setEditText(FromSjis(field.Text()));
    }
}

void TFilterWindow::ShowItems(TListId id)
{
    TFlagGuard guard(m_showing);
    // Reset clears the view's selection, so the selection is shown again from the core right
    // after.
    List(id)->ListModel()->Reset();
    ShowSelection(id);
    if (id == TListId::lstAnalyserDiscrimination)
        m_checkAll->setText(FromSjis(m_filter.CheckAllCaption()));
}

void TFilterWindow::ShowSelection(TListId id)
{
    TFlagGuard guard(m_showing);
    const TItemList& model = m_filter.List(id);
    // One byte of 0 or 1 per row of the core's list, handed to the selection model in a single
    // call.
    std::vector<unsigned char> rows(static_cast<size_t>(model.Count()));
    for (int i = 0; i < model.Count(); ++i)
        rows[static_cast<size_t>(i)] = model.Selected(i) ? 1 : 0;
    List(id)->ListSelection()->SelectRows(std::move(rows));
}

void TFilterWindow::ShowCounts()
{
    for (int i = 0; i < 4; ++i)
        m_countLabels[static_cast<size_t>(i)]->setText(FromSjis(m_filter.CountLabel(kSelectionLists[i])));
}

// --- Gestures to the core ----------------------------------------------------------------

void TFilterWindow::PushSelection(TListId id)
{
    // The core's selection for the list is cleared, then every row of every range is set. For
    // example, ranges covering rows 2 to 4 and row 9 select rows 2, 3, 4 and 9.
    m_filter.ClearSelection(id);
    // Walked range by range: selectedRows() takes time that grows with the square of the
    // number of ranges, seconds for a list of many scattered selected values.
    for (const QItemSelectionRange& range : List(id)->selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            m_filter.SetSelected(id, row, true);
    }
}

void TFilterWindow::OnSelectionChanged(TListId id)
{
    // Ignored while the window itself changes the selection, since ShowSelection would otherwise
    // feed back into the core.
    if (m_showing)
        return;
    Run([&] {
        PushSelection(id);
        // For a parts list the core only learns the selection.
        if (!IsSelectionList(id))
            return;
        // The core works out the other lists' selections from this one, so those lists and the
        // counts are shown anew.
        m_filter.SelectionChanged(id);
        // The list the user changed stays as the user left it.
        for (TListId other : kSelectionLists)
            if (other != id)
                ShowSelection(other);
        ShowCounts();
    });
}

void TFilterWindow::OnCheckToggled(int row, bool checked)
{
    if (m_showing)
        return;
    Run([&] { m_filter.SetChecked(row, checked); });
}

void TFilterWindow::OnDropped(TListId source, TListId target)
{
    Run([&] {
        // The source's current selection is pushed first, because it is what the core adds to the
        // target.
        PushSelection(source);
        if (target == TListId::lstAnalyserDiscrimination)
            m_filter.AddAnalyserParts(source);
        else
            m_filter.AddParts(source, target);
    });
    // Only the target list is shown again.
    ShowItems(target);
}

void TFilterWindow::OnClipboardSearch(TListId id)
{
    // The clipboard is read as Unicode text and handed to the core as Shift-JIS.
    const QString text = QGuiApplication::clipboard()->text();
    Run([&] {
        PushSelection(id);
        m_filter.ClipboardSearch(id, ToSjis(text));
    });
    // All four selection lists, the searched one included, are shown again along with the counts.
    for (TListId list : kSelectionLists)
        ShowSelection(list);
    ShowCounts();
}

void TFilterWindow::OnDelete(TListId id)
{
    Run([&] {
        if (id == TListId::lstAnalyserDiscrimination) {
            // In the analyser-identification list, Delete removes the checked items rather than
            // the selected ones, so its selection is not pushed.
            m_filter.DeleteChecked();
        } else {
            PushSelection(id);
            m_filter.DeleteSelected(id);
        }
    });
    ShowItems(id);
}

void TFilterWindow::OnCheckAll()
{
    Run([this] { m_filter.ToggleCheckAll(); });
    // Only the check marks change, so the model repaints them without a Reset and the selection
    // stays as it is.
    List(TListId::lstAnalyserDiscrimination)->ListModel()->ChecksChanged();
    // The caption follows the core's new check state.
    m_checkAll->setText(FromSjis(m_filter.CheckAllCaption()));
}

void TFilterWindow::OnUpdate()
{
    TFilterSummary summary;
    // The report is written through m_runner directly; when m_runner returns false, the window
    // stays open.
    if (!m_runner([&] { summary = m_commands.WriteFilteredReport(); }, true))
        return;
    // Nothing written (a reversed range, no record passes): the core has said why, and the
    // window stays for the user to change the filter.
    if (summary.pagesWritten > 0)
        close();
}

} // namespace lumo::shell
