/*
 * Shows the first 24 rows of the controller map as a grid and turns clicks, chosen values and
 * learn-mode input into edits of that map. A click records the row, and for a target also the
 * slot, then opens a list or the channel pop-up; the chosen value comes back later, is stored
 * through ControllerMap and is written to its one cell. The window keeps no copy of the map, only
 * the editing position and the cell texts. Opening reads the default map file; closing writes it
 * and gives the window up, so the next get() builds another.
 */
#include "ccmap/ControllerMappingWindow.h"

#include "ccmap/ControllerMappingMenuBar.h"
#include "ccmap/ControllerPickList.h"
#include "ccmap/ParameterPickList.h"
#include "controls/ControllerMapTables.h"
#include "core/App.h"
#include "core/WindowAccess.h"
#include "protocol/UnitCodes.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>

using namespace ControllerMap;

namespace {

QPointer<ControllerMappingWindow> g_window;

constexpr int kChannels = 16;
constexpr int kPopUpDelayMs = 20;
constexpr int kRowHeight = 20;
// The three columns of width 0 hide target slots 1 to 3, which the map stores but does not apply.
// The others add up to 398 pixels, within the grid's first width of 405.
constexpr int kColumnWidths[ControllerMappingWindow::kColumns] = {34, 140, 34, 140, 0, 0, 0, 50};
const char* const kHeadings[ControllerMappingWindow::kColumns] = {"No.",         "Controller No.", "Chn",         "Parameter ",
                                                   "Parameter 2", "Parameter 3",    "Parameter 4", "On/Off"};
// Slot s is shown in column 3 + s, so slots 0 to 3 take columns 3 to 6.
constexpr int kFirstSlotColumn = 3;
constexpr int kOnOffColumn = 7;

// Every cell on the grid's cream; the selected row's text black, the others
// dark grey.
const QColor kCell(0xFE, 0xF5, 0xD8);
const QColor kText(0x3D, 0x3D, 0x3D);
const QColor kSelectedText(0x00, 0x00, 0x00);
const QColor kSelection(0xE8, 0xD5, 0x9E);

class GridCells : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base call fills the option from the model first, so the colours set after it win over
    // what an item brings along.
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(o, index);
        o->backgroundBrush = kCell;
        o->palette.setColor(QPalette::Text, kText);
        o->palette.setColor(QPalette::HighlightedText, kSelectedText);
        o->palette.setColor(QPalette::Highlight, kSelection);
        // Without the focus state the style draws no focus frame around the current cell of the
        // selected row.
        o->state &= ~QStyle::State_HasFocus;
    }
};

// The content area below the menu bar; its size is the window's size as the
// layout counts it.
class Content : public QWidget {
public:
    explicit Content(ControllerMappingWindow* owner) : QWidget(owner), owner_(owner) {}

protected:
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        owner_->Event_Resized();
    }

private:
    ControllerMappingWindow* owner_;
};

QFont systemFont12() {
    QFont f;
    f.setPixelSize(12);  // the layout is in pixels, its type sizes in 72-dpi points
    return f;
}

QCheckBox* checkBox(QWidget* parent, const char* text, int x, int y, int w, int h) {
    auto* c = new QCheckBox(QString::fromLatin1(text), parent);
    c->setGeometry(x, y, w, h);
    c->setFont(systemFont12());
    return c;
}

std::string threeDigits(int n) { return PickList::threeDigits(n).toStdString(); }

// The controller cell: "007 Main Volume".
std::string controllerText(int32_t n) {
    const auto& names = ControllerMapTables::controllerNames();
    // A number outside the name table gets an empty name, so the cell still shows its digits.
    const std::string name = n >= 0 && n < static_cast<int32_t>(names.size()) ? names[std::size_t(n)] : "";
    return threeDigits(n) + " " + name;
}

}  // namespace

ControllerMappingWindow* ControllerMappingWindow::get() {
    // Event_Open is a step of its own after the constructor: the default map it loads is redrawn
    // through ControllerMappingView::get(), which finds this window only once view_ is set.
    return WindowAccess::getOrCreate(g_window, [] { return new ControllerMappingWindow; }, [](ControllerMappingWindow* w) { w->Event_Open(); });
}

ControllerMappingWindow* ControllerMappingWindow::existing() { return g_window; }

ControllerMappingWindow::ControllerMappingWindow() {
    setWindowTitle(QStringLiteral("Continuous Controllers Mapping "));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                   Qt::CustomizeWindowHint);
    content_ = new Content(this);
    // Minimum and maximum width are the same, so only the height can be changed.
    content_->setMinimumSize(kWidth, kMinHeight);
    content_->setMaximumSize(kWidth, kMaxHeight);
    setCentralWidget(content_);
    Menu = new ControllerMappingMenuBar(this);
    setMenuBar(Menu);
    // The limits are the content's; the menu bar comes on top.
    const int bar = Menu->sizeHint().height();
    setMinimumSize(kWidth, kMinHeight + bar);
    setMaximumSize(kWidth, kMaxHeight + bar);
    resize(kWidth, kMaxHeight + bar);
    layout()->activate();  // the content takes its size now, while the window is hidden
    createControls();
    // Registered last: a call that comes in through the view then finds every control made.
    view_.emplace(*this);
}

ControllerMappingWindow::~ControllerMappingWindow() {
    // By the time a closed window is destroyed, get() may have built its successor; without the
    // test the old window would clear the pointer to the new one.
    if (g_window == this) g_window = nullptr;
}

void ControllerMappingWindow::createControls() {
    Check1 = checkBox(content_, "Activate CC Mapping", 9, 0, 191, 19);

    PrGrid = new QTableWidget(content_);
    PrGrid->setGeometry(1, kGridTop, 405, 412);
    PrGrid->setColumnCount(kColumns);
    QStringList headings;
    for (const char* h : kHeadings) headings << QString::fromLatin1(h);
    PrGrid->setHorizontalHeaderLabels(headings);
    QHeaderView* top = PrGrid->horizontalHeader();
    top->setMinimumSectionSize(0);
    top->setSectionResizeMode(QHeaderView::Fixed);
    top->setStretchLastSection(false);
    top->setSectionsClickable(false);
    top->setHighlightSections(false);
    for (int c = 0; c < kColumns; ++c) PrGrid->setColumnWidth(c, kColumnWidths[c]);
    PrGrid->verticalHeader()->hide();
    PrGrid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    PrGrid->setShowGrid(true);
    PrGrid->setSortingEnabled(false);
    PrGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    PrGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    PrGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PrGrid->setDragEnabled(false);
    PrGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    PrGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    PrGrid->setWordWrap(false);
    PrGrid->setFont(systemFont12());
    // setItemDelegate does not take ownership; the grid as parent deletes the delegate.
    PrGrid->setItemDelegate(new GridCells(PrGrid));

    ChNo = new QMenu(this);
    ChNo->setObjectName("ChNo");

    TimerCH = new QTimer(this);
    TimerCH->setSingleShot(true);
    TimerCH->setInterval(kPopUpDelayMs);

    CheckL = checkBox(content_, "Learn", 277, 0, 54, 19);
    CheckL->setToolTip(QStringLiteral("When Enabled, the editor selects received CC number automaticaly."));

    // toggled also follows a setChecked from code, but only when the state really changes, so a
    // box and its switch can set each other without looping.
    connect(Check1, &QCheckBox::toggled, this, [this] { Check1_Action(); });
    connect(PrGrid, &QTableWidget::cellPressed, this, [this](int row, int column) { PrGrid_CellClick(row, column); });
    connect(ChNo, &QMenu::triggered, this, [this](QAction* item) { ChNo_Action(item->text()); });
    connect(TimerCH, &QTimer::timeout, this, [this] { TimerCH_Action(); });
    connect(CheckL, &QCheckBox::toggled, this, [this] { CheckL_Action(); });
    connect(Menu->FileNew, &QAction::triggered, this, [this] { FileNew_Action(); });
    connect(Menu->FileLoad, &QAction::triggered, this, [this] { FileLoad_Action(); });
    connect(Menu->FileSave, &QAction::triggered, this, [this] { FileSave_Action(); });
    connect(Menu->FileClose, &QAction::triggered, this, [this] { FileClose_Action(); });
}

// ---- Opening, drawing, sizing ----

void ControllerMappingWindow::Event_Open() {
    // The default map first: the grid has no rows yet, so its redraw changes nothing.
    loadMapFile(App::preferencesFolder() + kDefaultMapName);
    // ChNo_Click reads the channel back out of these texts, so the number has to stay at their
    // end.
    for (int c = 1; c <= kChannels; ++c) ChNo->addAction(QStringLiteral("Chn. %1").arg(c));
    onOffTexts = {"-", "ON"};
    targetTexts[0] = "     -";
    // Slot value n stands for target n - 1, and the text carries the target's number: value 1
    // starts with "000", value 24 with "023".
    for (int n = 1; n <= kMaxSlot; ++n)
        targetTexts[std::size_t(n)] = threeDigits(n - 1) + " " + UnitCodes::targetLabels()[std::size_t(n - 1)];
    // Until the rows exist setCell drops every text, so the map loaded above reaches the grid only
    // with the showMap below, which also needs the texts just filled in.
    PrGrid->setRowCount(kAppliedRows);
    for (int r = 0; r < kAppliedRows; ++r) setCell(r, 0, threeDigits(r + 1));
    showMap();
    // Qt holds back the resize event of a hidden widget until it is shown, so a window built
    // hidden has its grid fitted here.
    Event_Resized();
}

void ControllerMappingWindow::setCell(int row, int column, const std::string& text) {
    if (row < 0 || row >= PrGrid->rowCount()) return;
    const QString t = QString::fromLatin1(text.c_str());
    // A cell's item is made once and then reused; the grid owns it after setItem.
    if (QTableWidgetItem* item = PrGrid->item(row, column)) {
        item->setText(t);
        return;
    }
    auto* item = new QTableWidgetItem(t);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    PrGrid->setItem(row, column, item);
}

void ControllerMappingWindow::showMap() {
    for (int r = 0; r < kAppliedRows && r < PrGrid->rowCount(); ++r) {
        setCell(r, 1, controllerText(rowController(r)));
        // Channels are stored as 0 to 15 and shown as 1 to 16.
        setCell(r, 2, std::to_string(rowChannel(r) + 1));
        for (int s = 0; s < kSlots; ++s) {
            const int32_t v = rowTarget(r, s);
            setCell(r, kFirstSlotColumn + s, v >= 0 && v <= kMaxSlot ? targetTexts[std::size_t(v)] : "");
        }
        setCell(r, kOnOffColumn, rowOn(r) == 1 ? onOffTexts[1] : onOffTexts[0]);
    }
}

void ControllerMappingWindow::Event_Resized() {
    if (!PrGrid) return;
    // Starting at x 1 and taking 2 off the width leaves one pixel free on each side; the last 1
    // leaves one at the bottom.
    PrGrid->setGeometry(1, kGridTop, content_->width() - 2, content_->height() - kGridTop - 1);
}

// ---- The grid ----

bool ControllerMappingWindow::PrGrid_CellClick(int32_t row, int32_t column) {
    PrGrid_Click(row, column);
    return false;  // the grid goes on to select the row
}

// Sets what is being edited and opens the chooser for the column. CntNo_Click, ChNo_Click and
// CntPar_Click take no row, so they write wherever editedRow and editedSlot point when the value
// arrives.
void ControllerMappingWindow::PrGrid_Click(int32_t row, int32_t column) {
    if (row < 0 || row >= kAppliedRows) return;
    switch (column) {
        case 0:
        case 1:
            if (ControllerPickList* list = ControllerPickList::get()) {
                list->select(rowController(row));
                editedRow = row;
                list->showPick();
            }
            break;
        case 2:
            editedRow = row;
            // The pop-up opens once the click has been handled.
            TimerCH->start();
            break;
        case 3:
        case 4:
        case 5:
        case 6:
            editedRow = row;
            // Column 5, for example, gives 5 - 3 = slot 2.
            editedSlot = column - kFirstSlotColumn;
            if (ParameterPickList* list = ParameterPickList::get()) {
                list->select(rowTarget(row, editedSlot));
                list->showPick();
            }
            break;
        case kOnOffColumn:
            toggleRowOn(row);
            // rowOn is 0 or 1 and serves directly as the index: "-" or "ON".
            setCell(row, kOnOffColumn, onOffTexts[std::size_t(rowOn(row))]);
            break;
        default:
            break;
    }
}

// popup() returns at once; the choice arrives later through the menu's triggered signal and
// ChNo_Action.
void ControllerMappingWindow::TimerCH_Action() { ChNo->popup(QCursor::pos()); }

void ControllerMappingWindow::ChNo_Action(const QString& text) { ChNo_Click(text.toStdString()); }

// ---- Values into the row being edited ----

void ControllerMappingWindow::ChNo_Click(const std::string& text) {
    // The last two characters: " 7" of "Chn. 7", "12" of "Chn. 12", "05" from learn mode.
    const int32_t n = App::parseLineNumber(text.size() > 2 ? text.substr(text.size() - 2) : text);
    if (n < 1 || n > kChannels) return;  // 0: no channel; others cannot be stored
    // "Chn. 12" is stored as 11, and the cell, read back from the map, shows 12 again.
    setRowChannel(editedRow, n - 1);
    setCell(editedRow, 2, std::to_string(rowChannel(editedRow) + 1));
}

void ControllerMappingWindow::CntNo_Click(int32_t n) {
    if (n < 0 || n >= static_cast<int32_t>(ControllerMapTables::controllerNames().size())) return;  // -1: no row
    // In learn mode each received control change ends here, so the edited row keeps the last
    // controller moved.
    setRowController(editedRow, n);
    setCell(editedRow, 1, controllerText(n));
}

void ControllerMappingWindow::CntPar_Click(int32_t n) {
    if (n < 0 || n > kMaxSlot) return;  // -1: no row
    // n is the slot value, not the target number: 5 stores target 4, and 0 takes the target away
    // and shows the dash.
    setRowTarget(editedRow, editedSlot, n);
    setCell(editedRow, kFirstSlotColumn + editedSlot, targetTexts[std::size_t(n)]);
}

// ---- Switches ----

void ControllerMappingWindow::setCheck1(bool on) { Check1->setChecked(on); }

// Also runs when setCheck1 or Event_Activate changes the box; the switch then gets the value it
// already has.
void ControllerMappingWindow::Check1_Action() { setMappingOn(Check1->isChecked()); }

void ControllerMappingWindow::CheckL_Action() { setLearnMode(CheckL->isChecked()); }

// ---- Window events ----

void ControllerMappingWindow::Event_Activate() { Check1->setChecked(mappingOn()); }

// Learn mode lasts only while this window is in front: a pick list shown
// over it ends it too.
void ControllerMappingWindow::Event_Deactivate() { CheckL->setChecked(false); }

bool ControllerMappingWindow::Event_KeyDown(int key) {
    // 27 is the Escape character; close() goes through closeEvent, so the map is saved as with the
    // close button.
    if (key == 27) close();
    return false;
}

void ControllerMappingWindow::Event_Close() {
    // The result is not looked at: the window closes even when the map could not be written.
    saveMapFile(App::preferencesFolder() + kDefaultMapName);
    // If learn mode stayed on, the next control change would call ControllerMappingView::open()
    // and build the window again.
    setLearnMode(false);
    // A pick list left open would write into a window that is gone.
    if (ControllerPickList* list = ControllerPickList::existing()) list->hide();
    if (ParameterPickList* list = ParameterPickList::existing()) list->hide();
}

void ControllerMappingWindow::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    // Qt sends this event both when the window gains and when it loses the front, so
    // isActiveWindow() has to tell the two apart.
    if (e->type() != QEvent::ActivationChange) return;
    if (isActiveWindow())
        Event_Activate();
    else
        Event_Deactivate();
}

void ControllerMappingWindow::keyPressEvent(QKeyEvent* e) {
    const QString text = e->text();
    // Event_KeyDown takes a character code: Escape becomes 27, a key without text 0, and "a" 97.
    Event_KeyDown(e->key() == Qt::Key_Escape ? 27 : text.isEmpty() ? 0 : text.at(0).unicode());
    e->ignore();
}

void ControllerMappingWindow::closeEvent(QCloseEvent* e) {
    Event_Close();
    e->accept();
    // Gone from now on: the next use builds a fresh window.
    view_.reset();
    if (g_window == this) g_window = nullptr;
    // Deleted only back in the event loop, because close() may have been called from this window's
    // own key or menu handler, which still has to return.
    deleteLater();
}

// ---- The File menu ----

bool ControllerMappingWindow::FileNew_Action() {
    // Empties all 128 rows, not just the 24 shown. The default file keeps the old map until
    // Event_Close writes the emptied one over it.
    runFileCommand(2);
    return false;
}

bool ControllerMappingWindow::FileLoad_Action() {
    // A map loaded from another file also becomes the default map when this window closes.
    runFileCommand(0);
    return false;
}

bool ControllerMappingWindow::FileSave_Action() {
    // Writes the map to a chosen path; the default file is still written separately at the close.
    runFileCommand(1);
    return false;
}

bool ControllerMappingWindow::FileClose_Action() {
    close();
    return false;
}

bool ControllerMappingWindow::FileQuit_Action() {
    hide();
    return false;
}
