// The library window: building, opening, closing, the window's own mouse and
// keys, and the operations of its views.
#include "library/LibraryWindow.h"

#include "controls/EditField.h"
#include "controls/ListBox.h"
#include "controls/PictureCanvas.h"
#include "controls/Pictures.h"
#include "controls/PopupArrow.h"
#include "core/App.h"
#include "core/CategoryNames.h"
#include "core/Library.h"
#include "core/SectionFiles.h"
#include "core/Selection.h"
#include "core/WindowAccess.h"
#include "editor/ComputerKeys.h"
#include "library/LibraryMenuBar.h"
#include "library/LibraryWindowControls.h"
#include "protocol/BankWinStyle.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalBlocker>

#include <memory>
#include <vector>

namespace {

// Turns null by itself when the window is destroyed, so existing never returns a dangling pointer.
QPointer<LibraryWindow> g_libraryWindow;

// Reads each byte as one Latin-1 character. The length is passed along, so a zero byte does not
// end the text early.
QString latin1(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

// The content area: the window's own mouse presses, where no control took
// them.
class LibraryWindowContent : public QWidget {
public:
    explicit LibraryWindowContent(LibraryWindow* owner) : QWidget(owner), owner_(owner) {}

protected:
    void mousePressEvent(QMouseEvent* e) override {
        const QPoint at = e->position().toPoint();
        // Event_MouseDown returns false on every path, so the press stays unaccepted and Qt offers
        // it to the parent window as well, even when it has moved the arrow button.
        e->setAccepted(owner_->Event_MouseDown(at.x(), at.y()));
    }

private:
    // Not owned: this widget is a child of that same window and is deleted with it.
    LibraryWindow* owner_;
};

// ---- The controls, in creation order (a later control lies above an earlier
// one). Places are content coordinates. ----

enum class Kind { AutoL, CatN, CatNu, BankLab, LbGrid, CatArr, RenTxT, RadioButton1, SSCommand1, PushBB, Canvas2 };

// One row per control. The members with defaults may be left out of the initialiser: add sets only
// the first four and returns the row, so that a caller can change the rest.
struct ControlSpec {
    Kind kind;
    // The control's number within its kind. The event handlers receive it, and CatN, CatNu and the
    // control groups store the widget under it.
    int index;
    QRect place;
    QString text{};
    int pixels = 12;
    bool bold = false;
    QColor colour = Qt::black;
    Qt::Alignment align = Qt::AlignLeft;
    // Null for a control without a tool tip; otherwise a string literal, which nobody frees.
    const char* tip = nullptr;
};

// The rows are built on the first call and kept until the program ends, so a window made again
// after a deletion gets the same controls.
const std::vector<ControlSpec>& controlTable() {
    static const std::vector<ControlSpec> table = [] {
        std::vector<ControlSpec> t;
        auto add = [&t](Kind kind, int index, QRect place, QString text = {}) -> ControlSpec& {
            t.push_back({.kind = kind, .index = index, .place = place, .text = std::move(text)});
            // The reference holds only until the next add, because push_back may move the rows.
            // Set a row's extras before adding another one.
            return t.back();
        };
        auto name = [&](int i) { add(Kind::CatN, i, QRect(16, LibraryWindow::rowTop(i), 140, 15), "-"); };
        // Wide enough for a full category, "(5001)", and centred where the
        // counts always stood, between the names and the move target.
        auto count = [&](int i) {
            add(Kind::CatNu, i, QRect(159, LibraryWindow::rowTop(i), 42, 15), "-").align = Qt::AlignHCenter;
        };
        add(Kind::AutoL, 0, QRect(251, 44, 103, 18), "Auto Send").pixels = 10;
        // The runs below make each name and each count from 0 to 31 exactly once. Their direction
        // changes only the stacking, since rowTop gives the place. Leave no number out: Event_Open
        // and Event_MouseDown use the labels without a null test.
        for (int i = 31; i >= 24; --i) name(i);
        for (int i = 31; i >= 24; --i) count(i);
        for (int i = 16; i <= 23; ++i) name(i);
        for (int i = 16; i <= 23; ++i) count(i);
        for (int i = 15; i >= 0; --i) count(i);
        for (int i = 15; i >= 0; --i) name(i);
        ControlSpec& heading = add(Kind::BankLab, 1, QRect(13, 3, 138, 13), "PRESET CATEGORY:");
        heading.bold = true;
        heading.colour = QColor(0x00, 0x00, 0x40);
        // 18 pixels is the height of the list without rows, heading and frame only;
        // setItemListHeight stretches it later.
        add(Kind::LbGrid, 0, QRect(248, 107, 260, 18));
        add(Kind::CatArr, 0, QRect(6, 22, 10, 10));
        add(Kind::RenTxT, 0, QRect(254, 131, 75, 20));
        ControlSpec& drag = add(Kind::RadioButton1, 0, QRect(251, 8, 106, 18), "Drag and Drop");
        drag.pixels = 10;
        drag.tip = "Enable Drag and Drop of patches";
        ControlSpec& multi = add(Kind::RadioButton1, 1, QRect(251, 24, 103, 20), "Multi Select");
        multi.pixels = 10;
        multi.tip = "Enable multi select of patches";
        // Event_MouseDown looks this button up by its number 2 and moves it from row to row, so
        // the place given here is only its start, beside category 0.
        add(Kind::SSCommand1, 2, QRect(206, 19, 30, 14), " ");
        add(Kind::PushBB, 7, QRect(248, 79, 54, 20), "New");
        add(Kind::PushBB, 5, QRect(310, 79, 54, 20), "Load");
        add(Kind::PushBB, 6, QRect(372, 79, 54, 20), "Save");
        add(Kind::PushBB, 8, QRect(434, 79, 87, 20), "Add Current").tip = "add Current Preset ";
        add(Kind::Canvas2, 0, QRect(387, 8, 121, 65));
        return t;
    }();
    return table;
}

// The text settings of a row on a text control.
void applyText(StaticText* w, const ControlSpec& c) {
    w->setFont(BankWinStyle::systemFont(c.pixels, c.bold));
    w->setTextColour(c.colour);
    // A row gives only the horizontal alignment; the vertical centring is added here.
    w->setAlignment(c.align | Qt::AlignVCenter);
    w->setText(c.text);
}

}  // namespace

// ---- Building ----

LibraryWindow* LibraryWindow::get() {
    // The order matters: the file read starts first so that it runs alongside the building, and
    // open comes last because it writes into controls that the constructor has made.
    return WindowAccess::getOrCreate(g_libraryWindow,
                                     [] {
                                         // The automatic library file is read while the window is built.
                                         Library::startAutomaticLibraryRead();
                                         return new LibraryWindow;
                                     },
                                     [](LibraryWindow* w) {
                                         // Shown, and its fonts loaded, while the library file is still
                                         // being read: its open waits for the read.
                                         w->show();
                                         WindowAccess::loadFontsOf(w);
                                         w->open();
                                     });
}

// Unlike get, this never makes the window: it gives null before the first one is made and after it
// has been deleted.
LibraryWindow* LibraryWindow::existing() { return g_libraryWindow; }

// Rows stand 16 pixels apart. Categories 0 to 23 run downwards from 19 to 387. Categories 24 to 31
// run the other way: 31 is at 403, right below 23, and 24 is at the bottom, 403 + 16 x 7 = 515.
int LibraryWindow::rowTop(int i) { return i < 24 ? 19 + 16 * i : 403 + 16 * (31 - i); }

LibraryWindow::LibraryWindow() {
    // Makes bar_ and content_ and so has to run first: createControls gives content_ to its
    // widgets as their parent, and AddMenuHandlers binds commands to the items of the bar.
    Layout();
    createControls();
    // Its keys go to the single-key control, whichever button was clicked.
    ComputerKeys::buttonsTakeNoFocus(this);
    AddMenuHandlers();
}

LibraryWindow::~LibraryWindow() = default;

void LibraryWindow::Layout() {
    bar_ = LibraryMenuBar::get();
    setMenuBar(bar_);
    setWindowTitle("Preset Library");
    // CustomizeWindowHint switches off the default title bar set, so only the hints named here
    // apply. The maximise button is left out, in keeping with the fixed size set below.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    content_ = new LibraryWindowContent(this);
    content_->setFixedSize(kContentWidth, kContentHeight);
    setCentralWidget(content_);
    // The window keeps its content size; the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

// Walks the table once, makes the widget for each row and connects its events to this window's
// handlers, with the control's number captured by value. The widgets are children of content_, so
// the pointers kept in the members own nothing.
void LibraryWindow::createControls() {
    using namespace LibraryWindowControls;
    for (const ControlSpec& c : controlTable()) {
        const int i = c.index;
        switch (c.kind) {
        case Kind::AutoL: {
            AutoL = new QCheckBox(c.text, content_);
            WindowControls::name(AutoL, "AutoL");
            AutoL->setFont(BankWinStyle::systemFont(c.pixels));
            AutoL->setGeometry(c.place);
            // Qt sends clicked for the user's clicks but not for setChecked, so code can set the
            // box without running AutoL_Action.
            connect(AutoL, &QCheckBox::clicked, this, [this] { AutoL_Action(); });
            break;
        }
        case Kind::CatN: {
            // The type needs its full name here: inside the class, the member CatN hides the type
            // of the same name that the using directive brings in.
            auto* w = new LibraryWindowControls::CatN(i, content_);
            w->setGeometry(c.place);
            applyText(w, c);
            w->MouseEnter = [this, i] { CatN_MouseEnter(i); };
            w->MouseExit = [this, i] { CatN_MouseExit(i); };
            w->MouseDown = [this, i](int x, int y) { return CatN_MouseDown(i, x, y); };
            w->DropObject = [this, i](const QMimeData& data, int action) { CatN_DropObject(i, data, action); };
            CatN[std::size_t(i)] = w;
            break;
        }
        case Kind::CatNu: {
            auto* w = new LibraryWindowControls::CatNu(i, content_);
            w->setGeometry(c.place);
            applyText(w, c);
            w->MouseDown = [this, i](int x, int y) { return CatNu_MouseDown(i, x, y); };
            CatNu[std::size_t(i)] = w;
            break;
        }
        case Kind::BankLab: {
            auto* w = new LibraryWindowControls::BankLab(i, content_);
            w->setGeometry(c.place);
            applyText(w, c);
            BankLab.add(i, w);
            break;
        }
        case Kind::LbGrid: {
            auto* l = new ListBox(content_);
            WindowControls::name(l, "LbGrid");
            l->setGeometry(c.place);
            l->setFont(BankWinStyle::systemFont(c.pixels));
            l->setColumnCount(4);
            l->setHorizontalHeaderLabels({"No.", "Preset", "u", ""});
            // Of the 260 pixels, 40 go to the number and 200 to the name. The index column has no
            // width, so its text is held but not seen, and the stretched fourth column takes what
            // is left.
            l->setColumnWidths("40,200,0");
            l->horizontalHeader()->setStretchLastSection(true);
            l->horizontalHeader()->setFont(BankWinStyle::systemFont(c.pixels));
            l->horizontalHeader()->setFixedHeight(Library::kRowHeight);
            l->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            // Lowers the style's own minimum first, which could otherwise hold the rows taller
            // than kRowHeight.
            l->verticalHeader()->setMinimumSectionSize(1);
            l->verticalHeader()->setDefaultSectionSize(Library::kRowHeight);
            // Heading and frame together take kListExtra pixels.
            l->setFrameStyle(QFrame::Box | QFrame::Plain);
            // Halved because the frame lies both above and below the rows. The difference must be
            // even, or the division drops a pixel and the total falls short of kListExtra.
            l->setLineWidth((Library::kListExtra - Library::kRowHeight) / 2);
            l->setShowGrid(false);
            l->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            l->setAttribute(Qt::WA_MacShowFocusRect, false);
            l->setMultiSelect(true);
            l->setHeadingSort(true);
            l->setRowDragging(true);
            l->DoubleClick = [this] { LbGrid_DoubleClick(); };
            l->CellTextPaint = [this](QPainter& g, int row, int column, int x, int y) {
                return LbGrid_CellTextPaint(g, row, column, x, y);
            };
            l->CellBackgroundPaint = [this](QPainter& g, int row, int column) {
                return LbGrid_CellBackgroundPaint(g, row, column);
            };
            l->Change = [this] { LbGrid_Change(); };
            l->DropObject = [this](const QMimeData& data, int action) { LbGrid_DropObject(data, action); };
            l->DragRow = [this](QMimeData& data, int row) { return LbGrid_DragRow(data, row); };
            LbGrid = l;
            break;
        }
        case Kind::CatArr: {
            CatArr = new PopupArrow(content_);
            WindowControls::name(CatArr, "CatArr");
            CatArr->setGeometry(c.place);
            CatArr->setFacing(0);
            CatArr->MouseDown = [this](int x, int y) { return CatArr_MouseDown(x, y); };
            CatArr->MouseUp = [this](int x, int y) { CatArr_MouseUp(x, y); };
            break;
        }
        case Kind::RenTxT: {
            RenTxT = new EditField(content_);
            WindowControls::name(RenTxT, "RenTxT");
            RenTxT->setGeometry(c.place);
            RenTxT->setFont(BankWinStyle::systemFont(c.pixels));
            RenTxT->setFrame(true);
            RenTxT->setStyleSheet("QLineEdit { color: #000000; background: #FFFFFF; border: 1px solid #808080; }");
            RenTxT->hide();
            RenTxT->TextChange = [this] { RenTxT_TextChange(); };
            RenTxT->KeyDown = [this](const std::string& key) { return RenTxT_KeyDown(key); };
            break;
        }
        case Kind::RadioButton1: {
            auto* w = new LibraryWindowControls::RadioButton1(i, content_);
            w->setGeometry(c.place);
            w->setText(c.text);
            w->setFont(BankWinStyle::systemFont(c.pixels));
            w->setToolTip(QString::fromLatin1(c.tip));
            // Number 0, Drag and Drop, starts checked. Action is not bound yet, so this first
            // setting cannot run RadioButton1_Action.
            w->setChecked(i == 0);
            w->Action = [this, i] { RadioButton1_Action(i); };
            RadioButton1.add(i, w);
            break;
        }
        case Kind::SSCommand1: {
            auto* w = new LibraryWindowControls::SSCommand1(i, content_);
            w->setGeometry(c.place);
            w->setText(c.text);
            // Without a picture the button stays usable, with its blank text and no icon.
            if (const Pictures::Picture arrow = Pictures::ArrowRedLeft()) {
                w->setIcon(QIcon(QPixmap::fromImage(*arrow)));
                w->setIconSize(arrow->size());
            }
            w->setStyleSheet("QPushButton { padding: 0px; }");
            w->Action = [this, i] { SSCommand1_Action(i); };
            // Stored under its number from the table, not its position, which is why
            // Event_MouseDown can ask for SSCommand1[2] although it is the only one.
            SSCommand1.add(i, w);
            break;
        }
        case Kind::PushBB: {
            auto* w = new LibraryWindowControls::PushBB(i, content_);
            w->setGeometry(c.place);
            w->setText(c.text);
            w->setFont(BankWinStyle::systemFont(c.pixels));
            if (c.tip) w->setToolTip(QString::fromLatin1(c.tip));
            w->Action = [this, i] { PushBB_Action(i); };
            PushBB.add(i, w);
            break;
        }
        case Kind::Canvas2: {
            Canvas2 = new PictureCanvas(content_);
            WindowControls::name(Canvas2, "Canvas2");
            Canvas2->setGeometry(c.place);
            Canvas2->setBackdrop(Pictures::kcsmall());
            break;
        }
        }
    }
}

// Runs the openings of the single controls before the window's own, because Event_Open writes the
// names into the labels and may fill the list.
void LibraryWindow::open() {
    for (int i = 0; i < Library::kCategories; ++i) CatN_Open(i);
    LbGrid_Open();
    Event_Open();
}

// ---- Window events ----

// Paste off, the category names (the defaults when none are stored), then the
// library: read from the automatic file the first time, else shown as it is.
void LibraryWindow::Event_Open() {
    // Paste offers nothing until a Copy or Cut has copied.
    if (QAction* paste = EditPaste()) paste->setEnabled(false);
    // Only name 0 is tested: when it is empty the names count as not stored, and the defaults are
    // written before the next line reads them.
    if (CategoryNames::names()[0].empty()) CategoryNames::writeDefaults();
    for (int i = 0; i < Library::kCategories; ++i) CatN[std::size_t(i)]->setText(latin1(CategoryNames::names()[std::size_t(i)]));
    if (Library::loadAutomaticLibraryOnce()) return;
    // Without a file read this run the window keeps its creation look.
    if (!SectionFiles::libraryTextLoaded()) return;
    Library::showCategoryCounts();
    Library::showCategory(Selection::currentCategory());
}

// True cancels the close. A close by the user only hides the window, so its controls keep their
// state. While the program quits the answer is false, and closeEvent goes on to Event_Close.
bool LibraryWindow::Event_CancelClose(bool quitting) {
    if (quitting) return false;
    hide();
    return true;
}

// closeEvent calls this only after accepting the close, so a close that merely hides the window
// writes no file.
void LibraryWindow::Event_Close() { Library::saveAutomaticLibrary(); }

// A press in the column of the arrow button brings the button to the pressed row and makes that
// row's category the move target. Both side edges are left out: with the button at 206 and 30
// wide, x counts from 207 to 235.
bool LibraryWindow::Event_MouseDown(int32_t x, int32_t y) {
    LibraryWindowControls::SSCommand1* b = SSCommand1[2];
    if (!b || !(b->x() < x && x < b->x() + b->width())) return false;
    for (int i = 0; i < Library::kCategories; ++i) {
        const int top = CatNu[std::size_t(i)]->y();
        // The top line of a label lies outside its row: y = 19 matches no category, and the button
        // and the target stay as they were.
        if (top < y && y < top + Library::kRowHeight) {
            // Only y changes, so the column test holds for the next press. The button and
            // moveTarget have to change together, as the button's row is what shows the target.
            b->move(b->x(), top);
            moveTarget = i;
            break;
        }
    }
    return false;
}

bool LibraryWindow::Event_KeyDown(const std::string& key) {
    ComputerKeys::handleKey(key);
    return false;
}

void LibraryWindow::closeEvent(QCloseEvent* e) {
    if (Event_CancelClose(App::isQuitting())) {
        // An ignored close event tells Qt not to close the window, so it stays alive, merely
        // hidden.
        e->ignore();
        return;
    }
    e->accept();
    Event_Close();
}

// Every typed character that no control kept (the list keeps only its
// navigation keys, the rename field every key); the arrow keys as the codes
// 28 to 31.
void LibraryWindow::keyPressEvent(QKeyEvent* e) {
    const std::string key = ComputerKeys::KeyText(*e);
    // An empty text means that the key has nothing to pass on.
    if (!key.empty()) Event_KeyDown(key);
    // Left unaccepted even after Event_KeyDown has run, so Qt treats the key as not consumed.
    e->ignore();
}

// ---- LibraryView ----

void LibraryWindow::setCategoryNameStyle(int i, bool bold, int size) {
    // A number outside the categories is dropped silently, here as in showCategoryCount; without
    // the test it would index past the array.
    if (i < 0 || i >= Library::kCategories) return;
    CatN[std::size_t(i)]->setFont(BankWinStyle::systemFont(size, bold));
}

int LibraryWindow::categoryNameTop(int i) const {
    // No label stands at 0, the topmost being at 19, so this answer cannot be mistaken for a real
    // row.
    if (i < 0 || i >= Library::kCategories) return 0;
    return CatN[std::size_t(i)]->y();
}

// The marker keeps its own x, left of the names, and only moves up or down.
void LibraryWindow::setCategoryMarkerTop(int top) { CatArr->move(CatArr->x(), top); }

void LibraryWindow::showCategoryCount(int i, const std::string& text) {
    if (i < 0 || i >= Library::kCategories) return;
    CatNu[std::size_t(i)]->setText(latin1(text));
}

void LibraryWindow::setItemListVisible(bool visible) { LbGrid->setVisible(visible); }

// A refill changes the selection without the user: it raises no Change, so it
// never sends a preset.
void LibraryWindow::clearItemList() {
    // The blocker puts back the earlier state when the function ends, so a call made while the
    // list is already blocked does not unblock it.
    const QSignalBlocker quiet(LbGrid);
    LbGrid->DeleteAllRows();
}

void LibraryWindow::addItemListRow(const std::string& number, const std::string& name, const std::string& index) {
    const QSignalBlocker quiet(LbGrid);
    const int row = LbGrid->AddRow(QString::fromStdString(number));
    // Names are Latin-1 bytes and need latin1. Number and index are decoded as UTF-8, which reads
    // plain digits just the same.
    LbGrid->setCell(row, 1, latin1(name));
    LbGrid->setCell(row, 2, QString::fromStdString(index));
}

// The rows are served from the records the category held when the list was
// filled, each read when its row is read or drawn: the list makes nothing
// for a row before.
void LibraryWindow::addItemListRows(const PresetRef* items, int count) {
    const QSignalBlocker quiet(LbGrid);
    // Copies the PresetRef entries, so the caller's array need not outlast the call. The lambda
    // shares ownership of the copy and keeps it alive for as long as the lambda itself is kept. A
    // negative count copies nothing.
    auto listed = std::make_shared<const std::vector<PresetRef>>(items, items + std::max(count, 0));
    LbGrid->ServeRows(count, 3, [listed](int i, int column) {
        switch (column) {
        // Counts from 1 and pads to three digits without ever cutting: i = 6 gives 007, and i =
        // 1233 gives 1234.
        case 0: return QString::number(i + 1).rightJustified(3, QLatin1Char('0'));
        case 1: {
            const PresetRef& item = (*listed)[std::size_t(i)];
            // An empty entry shows a blank name but keeps its number and its index.
            if (!item) return QString();
            // The view only borrows the record's characters; fromLatin1 copies them before the
            // lambda returns.
            const std::string_view name = item->Name;
            return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
        }
        // The position counted from 0, for the column without width: the row numbered 001 has 0
        // here.
        default: return QString::number(i);
        }
    });
}

void LibraryWindow::setItemListHeight(int height, bool scrollBar) {
    LbGrid->resize(LbGrid->width(), height);
    // Without a bar asked for, the policy is still AsNeeded and not off, so rows that outgrow the
    // height can be scrolled to.
    LbGrid->setVerticalScrollBarPolicy(scrollBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
}

// ---- LibraryListView ----

void LibraryWindow::setSelectedName(const std::string& name) {
    const int row = LbGrid->ListIndex();
    // A negative ListIndex means that there is no row to rename; the category change is told in
    // either case.
    if (row >= 0) LbGrid->setCell(row, 1, latin1(name));
    Library::tellCategoryChanged(Selection::currentCategory());
}

// A disabled Qt widget takes no mouse or key input, so the user cannot change the selection until
// the list is enabled again.
void LibraryWindow::setListEnabled(bool enabled) { LbGrid->setEnabled(enabled); }
