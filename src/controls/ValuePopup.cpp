/*
 * Fills a two-column table with the texts from ValueLabels, places it by the control it belongs to
 * and turns each selection into a parameter message. The two show methods set controlIndex and
 * ListKind, which the later handlers read to decide what to send, where to move and what to
 * request. Selecting the current value while a list opens happens under EchoGuard, so it is not
 * sent back. Losing the focus hides the window for reuse, while closing it also deletes it; both
 * go through request, which asks the unit once per showing.
 */
#include "controls/ValuePopup.h"

#include "controls/ValueLabels.h"
#include "core/CurrentValues.h"
#include "core/ScreenPlace.h"
#include "core/WindowAccess.h"
#include "core/WindowControls.h"
#include "midi/EchoGuard.h"
#include "protocol/ParameterChange.h"
#include "protocol/UnitCodes.h"
#include "protocol/UnitMsg.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>

// Indexed by list row, and the value sent is the code, not the row: row 5 stands for 80.
// showGlobalList searches it the other way, from code to row.
const int32_t ValuePopup::kFootswitchCodes[12] = {33, 34, 36, 40, 48, 80, 35, 76, 193, 194, 196, 200};

namespace {

const QColor kBack(0x49, 0x24, 0x00);
const QColor kDescription(0x81, 0xC6, 0xFE);
const QColor kHighlight(0xFF, 0xCC, 0x66);

constexpr int kClosedListWidth = 160;
// Must equal the two open column widths in setColumns, 100 + 350. With the triangle's 20 and its
// margin of 10 the window is 480 wide open and 190 closed.
constexpr int kOpenListWidth = 450;
constexpr int kTriangleWidth = 20;
constexpr int kTriangleMargin = 10;

// A QPointer turns null by itself when the widget is destroyed, so a deleted pop-up is never
// reached through it.
QPointer<ValuePopup> gValuePopup;
bool g_showsDescriptions = false;
QPointer<QWidget> gContent;

// Cell colours: white values, light blue descriptions, black on the highlight.
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The option arrives const, so the colours are changed on a copy. Clearing State_HasFocus
        // keeps the style from drawing a focus frame around the current cell.
        QStyleOptionViewItem o(option);
        o.palette.setColor(QPalette::Text, index.column() == 0 ? QColor(Qt::white) : kDescription);
        o.palette.setColor(QPalette::HighlightedText, Qt::black);
        o.palette.setColor(QPalette::Highlight, kHighlight);
        o.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(p, o, index);
    }
};

QWidget* mainContent() { return gContent; }

// A control of the main window by name, and by member number for an array.
QWidget* control(const char* name) { return findControl<QWidget>(mainContent(), QString::fromLatin1(name)); }
QWidget* control(const char* name, int index) {
    return findControlMember<QWidget>(mainContent(), QString::fromLatin1(name), index);
}

// A missing control gives the screen origin instead of a crash; the callers likewise count its
// width and height as 0.
QPoint screenPlace(QWidget* w) { return w ? w->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0); }

QString text(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

std::function<void()> ValuePopup::requestPreset;

ValuePopup* ValuePopup::get() {
    return WindowAccess::getOrCreate(gValuePopup, [] { return new ValuePopup(); });
}

ValuePopup* ValuePopup::current() { return gValuePopup; }

bool ValuePopup::showsDescriptions() { return g_showsDescriptions; }

void ValuePopup::setShowsDescriptions(bool open) { g_showsDescriptions = open; }

void ValuePopup::setMainContent(QWidget* content) {
    gContent = content;
}

ValuePopup::ValuePopup() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName("ValuePopup");
    resize(300, 300);
    // No minimum size: the two- and three-row lists are 32 and 45 high, and
    // the window is exactly as high as its list.
    setWindowTitle(QString());
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBack);
    setPalette(pal);
    setAutoFillBackground(true);

    FMList = new QTableWidget(this);
    FMList->setObjectName("FMList");
    FMList->setGeometry(0, 0, 160, 14);
    FMList->setColumnCount(2);
    FMList->horizontalHeader()->hide();
    FMList->verticalHeader()->hide();
    // The fixed list heights build on this row height: 45 is three rows and 255 is seventeen.
    FMList->verticalHeader()->setDefaultSectionSize(15);
    // Column 1 is given width 0 when it is not shown, so no smallest width may hold it open.
    FMList->horizontalHeader()->setMinimumSectionSize(0);
    FMList->setSelectionMode(QAbstractItemView::SingleSelection);
    FMList->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Without this a double-click could open a cell editor, but here it closes the pop-up.
    FMList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FMList->setShowGrid(false);
    FMList->setFrameShape(QFrame::NoFrame);
    FMList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FMList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FMList->setWordWrap(false);
    FMList->setAttribute(Qt::WA_MacShowFocusRect, false);
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    f.setPixelSize(12);
    // Set narrow like the controls' texts, so the descriptions fit their column.
    f.setStretch(QFont::SemiCondensed);
    FMList->setFont(f);
    QPalette listPalette = FMList->palette();
    listPalette.setColor(QPalette::Base, kBack);
    listPalette.setColor(QPalette::Window, kBack);
    FMList->setPalette(listPalette);
    // The table does not take ownership of a delegate; making the table its parent is what gets it
    // deleted.
    FMList->setItemDelegate(new CellDelegate(FMList));
    // The list receives the keys while it has the focus, so Esc is caught in eventFilter before
    // the table handles it.
    FMList->installEventFilter(this);

    opt = new QToolButton(this);
    opt->setObjectName("opt");
    opt->setGeometry(7, 6, kTriangleWidth, 23);
    opt->setCheckable(true);
    opt->setArrowType(Qt::LeftArrow);
    opt->setAutoRaise(false);  // the button face shows in both states, so the triangle is easy to find
    opt->setFocusPolicy(Qt::NoFocus);
    QPalette buttonPalette = opt->palette();
    buttonPalette.setColor(QPalette::ButtonText, QColor(0xFF, 0xCC, 0x66));
    buttonPalette.setColor(QPalette::WindowText, QColor(0xFF, 0xCC, 0x66));
    buttonPalette.setColor(QPalette::Button, kBack.lighter(160));
    opt->setPalette(buttonPalette);
    opt->hide();

    connect(FMList, &QTableWidget::cellDoubleClicked, this, [this] { FMList_DoubleClick(); });
    connect(FMList, &QTableWidget::itemSelectionChanged, this, [this] { FMList_Change(); });
    // clicked comes from the user's clicks but not from setChecked, so showPresetList can set the
    // button's state without running opt_Action.
    connect(opt, &QToolButton::clicked, this, [this](bool open) { opt_Action(open); });
}

ValuePopup::~ValuePopup() = default;

// Changes the list's width and columns but not the window: the caller must resize the window
// afterwards from FMList->width().
void ValuePopup::setColumns(bool open) {
    const int listWidth = open ? kOpenListWidth : kClosedListWidth;
    FMList->resize(listWidth, FMList->height());
    FMList->setColumnWidth(0, open ? 100 : 160);
    FMList->setColumnWidth(1, open ? 350 : 0);
    opt->setArrowType(open ? Qt::DownArrow : Qt::LeftArrow);
}

// Parameter 17 opens 20 pixels right of the preset grid; the others open directly under their ParC
// control.
void ValuePopup::placePreset() {
    const int tag = controlIndex;
    if (tag == 17) {
        QWidget* grid = control("PrGrid");
        const QPoint g = screenPlace(grid);
        const int left = g.x() + (grid ? grid->width() : 0) + 20;
        const int top = screenPlace(mainContent()).y() + 60;
        ScreenPlace::moveOnScreen(this, {left, top});
        return;
    }
    QWidget* c = control("ParC", tag);
    const QPoint at = screenPlace(c);
    int left = at.x();
    // The wide FX list is shifted left by the control's width plus 150: a control at x 600 that is
    // 100 wide puts the window at 350.
    if (tag == 4 && g_showsDescriptions) left = at.x() - (c ? c->width() : 0) - 150;
    ScreenPlace::moveOnScreen(this, {left, at.y() + (c ? c->height() : 0)});
}

void ValuePopup::showPresetList(int32_t index) {
    controlIndex = index;
    const int tag = controlIndex;
    // Each showing may ask the unit once more when it goes.
    requested_ = false;
    FMList->setRowCount(0);
    setColumns(g_showsDescriptions);

    int rows = 0;
    // Rows run from value 0 without gaps, so a row number is the value itself; FMList_Change
    // relies on this. An index not listed here gives an empty list.
    switch (tag) {
    case 0: rows = 40; break;
    case 4: rows = 121; break;
    case 13: rows = 11; break;
    case 17: rows = 100; break;
    default: rows = 0; break;
    }
    // The list is filled in one go (no other event is handled meanwhile).
    FMList->setRowCount(rows);
    for (int v = 0; v < rows; ++v) {
        FMList->setItem(v, 0, new QTableWidgetItem(text(ValueLabels::presetValueText(tag, v))));
        QString description;
        // The unchecked index is in range: there are at most 121 rows and the description tables
        // have 129 entries.
        if (tag == 0) description = text(ValueLabels::ampModelDescriptions()[std::size_t(v)]);
        else if (tag == 4) description = text(ValueLabels::effectTypeDescriptions()[std::size_t(v)]);
        else if (tag == 13) description = text(ValueLabels::pedalTargetDescription(v));
        FMList->setItem(v, 1, new QTableWidgetItem(description));
    }

    opt->setChecked(g_showsDescriptions);
    opt->show();
    const int listLeft = kTriangleWidth + kTriangleMargin;
    const int listHeight = tag == 17 ? 500 : 200;
    FMList->setGeometry(listLeft, 0, FMList->width(), listHeight);
    // The window gets its final size before placePreset, because whether it fits on the screen
    // depends on that size.
    resize(FMList->width() + kTriangleWidth + kTriangleMargin, listHeight);
    placePreset();

    ListKind = ValueList::Preset;
    show();
    raise();
    activateWindow();

    // Held to the end of the method: selectRow triggers FMList_Change, which returns while the
    // guard is set, so opening a list changes nothing on the unit.
    const EchoGuard::Scope showing;
    // -1 stands for no known value; it and values beyond the last row leave the list without a
    // selection.
    const int32_t current = tag >= 0 && tag < 64 ? CurrentValues::presetValues()[std::size_t(tag)] : -1;
    if (current >= 0 && current < rows) {
        FMList->selectRow(current);
        FMList->scrollToItem(FMList->item(current, 0));
    }
}

void ValuePopup::showGlobalList(int32_t index) {
    controlIndex = index;
    const int tag = controlIndex;
    requested_ = false;
    QWidget* c = control("ParM", tag);
    const int listWidth = (c ? c->width() : 0) + 40;
    // The widths are set here and not through setColumns, so column 1 stays hidden even when
    // descriptions are switched on for preset lists.
    FMList->setColumnWidth(0, listWidth);
    FMList->setColumnWidth(1, 0);
    FMList->setRowCount(0);

    int rows = 0, listHeight = 200;
    switch (tag) {
    case 3:
    case 4: rows = 12; listHeight = 200; break;
    case 5: rows = 2; listHeight = 32; break;
    case 6: rows = 6; listHeight = 200; break;
    case 10: rows = 3; listHeight = 45; break;
    case 12: rows = 17; listHeight = 255; break;
    default: rows = 0; break;
    }
    FMList->setRowCount(rows);
    const bool footswitch = tag == 3 || tag == 4;
    for (int r = 0; r < rows; ++r) {
        const int32_t value = footswitch ? kFootswitchCodes[r] : r;
        FMList->setItem(r, 0, new QTableWidgetItem(text(ValueLabels::globalValueText(tag, value))));
        // The hidden column carries the footswitch code for FMList_Change to send: row 7 holds
        // "76".
        FMList->setItem(r, 1, new QTableWidgetItem(footswitch ? QString::number(value) : QString()));
    }

    opt->hide();
    FMList->setGeometry(0, 0, listWidth, listHeight);
    resize(listWidth, listHeight);
    const QPoint at = screenPlace(c);
    ScreenPlace::moveOnScreen(this, {at.x(), at.y() + (c ? c->height() : 0)});

    ListKind = ValueList::Global;
    show();
    raise();
    activateWindow();

    const EchoGuard::Scope showing;
    const int32_t current = tag >= 0 && tag < 64 ? CurrentValues::globalValues()[std::size_t(tag)] : -1;
    int row = -1;
    if (footswitch) {
        // Code 48 selects row 4; a code that is not in the table leaves row at -1 and nothing
        // selected.
        for (int r = 0; r < rows; ++r)
            if (kFootswitchCodes[r] == current) row = r;
    } else if (current >= 0 && current < rows) {
        row = current;
    }
    if (row >= 0) FMList->selectRow(row);
}

// Runs on each selection change, by mouse or arrow keys, so moving through the list sends every
// row passed. An empty selection, as after the rows are cleared, sends nothing.
void ValuePopup::FMList_Change() {
    const QModelIndexList sel = FMList->selectionModel()->selectedRows();
    if (sel.isEmpty() || EchoGuard::isSet()) return;
    const int row = sel.first().row();
    const int32_t tag = controlIndex;
    if (ListKind == ValueList::Preset) {
        ParameterChange::sendPresetParameter(tag, row);
    } else if (ListKind == ValueList::Global) {
        if (tag == 3 || tag == 4) {
            const QTableWidgetItem* code = FMList->item(row, 1);
            if (code) ParameterChange::sendGlobalSetting(tag, code->text().toInt());
        } else {
            ParameterChange::sendGlobalSetting(tag, row);
        }
    }
}

void ValuePopup::opt_Action(bool open) {
    g_showsDescriptions = open;
    setColumns(open);
    // The height stays as showPresetList set it; only the width follows the columns.
    resize(FMList->width() + kTriangleWidth + kTriangleMargin, height());
    const int tag = controlIndex;
    // The place beside the grid does not depend on the description column, so the window need not
    // move.
    if (tag == 17) return;
    QWidget* c = control("ParC", tag);
    const QPoint at = screenPlace(c);
    const int left = tag == 4 && open ? at.x() - (c ? c->width() : 0) - 150 : at.x();
    ScreenPlace::moveOnScreen(this, {left, y()});
}

// The selection has already sent the row by now, so closing is all that is left; closeEvent then
// makes the request.
void ValuePopup::FMList_DoubleClick() { close(); }

// The unit is asked for what it now holds, so the main window shows it.
void ValuePopup::request() {
    // Closing and losing the focus can both happen in one showing; the flag keeps the second from
    // asking again.
    if (requested_) return;
    requested_ = true;
    if (ListKind == ValueList::Preset) {
        if (requestPreset) requestPreset();
        else UnitCodes::requestDump(UnitMsg::kRequestEditPreset, 0, 0);
    } else if (ListKind == ValueList::Global) {
        UnitCodes::requestDump(UnitMsg::kRequestGlobal, 0, 0);
    }
}

void ValuePopup::Event_Deactivate() {
    request();
    hide();
}

// 27 is the code for Esc; other codes do nothing, and the result is false in either case.
bool ValuePopup::Event_KeyDown(int key) {
    if (key == 27) close();
    return false;
}

void ValuePopup::Event_Close() {
    request();
    hide();
}

void ValuePopup::keyPressEvent(QKeyEvent* e) {
    Event_KeyDown(e->key() == Qt::Key_Escape ? 27 : 0);
    e->ignore();
}

void ValuePopup::changeEvent(QEvent* e) {
    // The event also comes when the window becomes active, hence the isActiveWindow test;
    // isVisible skips a window that is already hidden.
    if (e->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow()) Event_Deactivate();
    QWidget::changeEvent(e);
}

void ValuePopup::closeEvent(QCloseEvent* e) {
    Event_Close();
    e->accept();
    // deleteLater destroys the object only once control is back in the event loop. Until then the
    // QPointer would still hold it, and get could hand out a window about to vanish.
    if (gValuePopup == this) gValuePopup = nullptr;
    deleteLater();
}

bool ValuePopup::eventFilter(QObject* watched, QEvent* e) {
    // Only Esc is swallowed; other keys go on to the table, so the arrow keys still move the
    // selection.
    if (watched == FMList && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        Event_KeyDown(27);
        return true;
    }
    return QWidget::eventFilter(watched, e);
}
