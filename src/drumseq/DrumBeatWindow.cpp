// The drum beat window: building, opening, closing, keys and the menu bar.
#include "drumseq/DrumBeatWindow.h"

#include "controls/MenuCommand.h"
#include "controls/Pictures.h"
#include "controls/StepPointer.h"
#include "core/App.h"
#include "core/Selection.h"
#include "core/WindowAccess.h"
#include "drumseq/DrumBeat.h"
#include "drumseq/DrumBeatMenuBar.h"
#include "editor/ComputerKeys.h"
#include "editor/DrumTransport.h"
#include "editor/KeysSuspended.h"
#include "editor/MainCommands.h"
#include "library/LibraryWindow.h"
#include "protocol/BankWinStyle.h"
#include "protocol/UnitCodes.h"
#include "protocol/UnitLink.h"
#include "protocol/UnitMsg.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>

#include <array>
#include <utility>
#include <vector>

void (*DrumBeatWindow::keyControl)(const std::string& key) = &ComputerKeys::handleKey;

namespace {

QPointer<DrumBeatWindow> g_drumBeatWindow;

// The content area: the backdrop, and the window's own mouse events. Drags
// and the release reach the window only after a press it took.
class DrumBeatWindowContent : public QWidget {
public:
    explicit DrumBeatWindowContent(DrumBeatWindow* owner) : QWidget(owner), owner_(owner) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter g(this);
        if (const Pictures::Picture surface = Pictures::parSurface()) Pictures::draw(g, QPoint(0, 0), *surface);
    }
    void mousePressEvent(QMouseEvent* e) override {
        const QPoint at = e->position().toPoint();
        held_ = owner_->Event_MouseDown(at.x(), at.y());
        e->setAccepted(held_);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!held_) return;
        const QPoint at = e->position().toPoint();
        owner_->Event_MouseDrag(at.x(), at.y());
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (!held_) return;
        held_ = false;
        const QPoint at = e->position().toPoint();
        owner_->Event_MouseUp(at.x(), at.y());
    }

private:
    DrumBeatWindow* owner_;
    bool held_ = false;
};

// ---- The controls, in creation order (a later control lies above an
// earlier one). Places are content coordinates. ----

// clang-format off
enum class Kind {
    CnT, ParGrp, BeatPanel, ParV, ParL, PrGrid, PopBankMenu, PushButton1, StepNo, Line, ParSVT,
    PopSam, BevelB, RunnerS, CheckBox1
};
// clang-format on

struct ControlSpec {
    Kind kind;
    const char* name;
    int index = 0;
    QRect place{};  // a line: from place's top left to `to`
    QString text{};
    int points = 12;
    bool bold = false;
    QColor colour = Qt::black;
    bool centred = false;
    const char* helpTag = nullptr;
    QPoint to{};
};

// The step numbers 1 to 16 spaced so that each stands above its step in
// 9-point type.
QString stepNumbers() {
    static const int gaps[] = {7, 6, 5, 5, 5, 5, 4, 5, 4, 3, 2, 3, 3, 3, 2};
    QString s;
    for (int n = 1; n <= 16; ++n) s += QString::number(n) + QString(n <= 15 ? gaps[n - 1] : 2, ' ');
    return s;
}

int lightLeft(int step) { return 136 + 20 * step + 4 * (step / 8); }

// Where the light of a voice (0 to 3) at a step is laid out: in its step's
// column, on the middle row of its lane, its voice's picture's size. The
// opening moves it to the level the program holds, or hides it.
QRect lightPlace(int voice, int step) {
    const int heights[] = {9, 9, 10, 10};
    return QRect(lightLeft(step), 43 + 40 * voice + 14, 16, heights[voice]);
}

const std::vector<ControlSpec>& controlTable() {
    static const std::vector<ControlSpec> table = [] {
        std::vector<ControlSpec> t;
        auto add = [&t](Kind kind, const char* name, int index, QRect place, QString text = {}) -> ControlSpec& {
            t.push_back({.kind = kind, .name = name, .index = index, .place = place, .text = std::move(text)});
            return t.back();
        };
        // 1. The lanes.
        for (int i = 0; i < 4; ++i) add(Kind::CnT, "CnT", i, QRect(134, 43 + 40 * i, 653, 37));
        // 2. The voice names.
        add(Kind::ParGrp, "ParGrp", 1, QRect(9, 48, 41, 11), "Kick").bold = true;
        add(Kind::ParGrp, "ParGrp", 4, QRect(9, 88, 45, 12), "Snare").bold = true;
        add(Kind::ParGrp, "ParGrp", 5, QRect(8, 127, 41, 14), "Hats").bold = true;
        add(Kind::ParGrp, "ParGrp", 6, QRect(9, 168, 75, 13), "Percussion").bold = true;
        // 3. The panel over them, which draws the step lights (see
        // lightPlace) and the level digits, sample names and level thumbs
        // above it.
        add(Kind::BeatPanel, "BeatPanel", 0, QRect(8, 43, 779, 157));
        // 4. The level digits, then the sample names.
        for (int i = 4; i <= 7; ++i) {
            ControlSpec& digit = add(Kind::ParV, "ParV", i, QRect(86, 47 + 40 * (i - 4), 27, 12), "0");
            digit.colour = QColor(0xFF, 0xFF, 0xFF);
            digit.centred = true;
        }
        for (int i = 14; i <= 17; ++i) {
            const QRect place = i < 17 ? QRect(10, 63 + 40 * (i - 14), 100, 13) : QRect(10, 183, 104, 13);
            add(Kind::ParV, "ParV", i, place, "-").colour = QColor(0xCC, 0xFF, 0x66);
        }
        // 5. to 8. The list's heading, the list, its pop-up, the Write button.
        add(Kind::ParL, "ParL", 27, QRect(799, 3, 178, 15), "Drum Sequence Banks");
        add(Kind::PrGrid, "PrGrid", 0, QRect(793, 42, 193, 158));
        add(Kind::PopBankMenu, "PopBankMenu", 0, QRect());
        add(Kind::PushButton1, "PushButton1", 0, QRect(23, 3, 55, 18), "Write");
        // 9. The bar captions, 10. the first step numbers.
        add(Kind::ParL, "ParL", 0, QRect(277, 13, 41, 13), "BAR 1").centred = true;
        add(Kind::ParL, "ParL", 1, QRect(606, 13, 41, 13), "BAR 2").centred = true;
        add(Kind::StepNo, "StepNo", 0, QRect(141, 26, 319, 11), stepNumbers()).points = 9;
        // 11. The second step numbers.
        add(Kind::StepNo, "StepNo", 1, QRect(468, 26, 319, 11), stepNumbers()).points = 9;
        // 12. The bar brackets, each from one point to another.
        const struct {
            const char* name;
            QPoint from, to;
        } lines[] = {
            {"Line1", {135, 18}, {273, 18}}, {"Line2", {134, 18}, {134, 42}}, {"Line3", {320, 18}, {459, 18}},
            {"Line4", {463, 18}, {601, 18}}, {"Line5", {786, 18}, {786, 42}}, {"Line6", {458, 18}, {458, 42}},
            {"Line7", {462, 18}, {462, 42}}, {"Line8", {648, 18}, {786, 18}},
        };
        for (const auto& l : lines) add(Kind::Line, l.name, 0, QRect(l.from, QSize(1, 1))).to = l.to;
        // 13. The level thumbs.
        const int thumbTops[] = {70, 110, 123, 163};
        for (int i = 4; i <= 7; ++i) add(Kind::ParSVT, "ParSVT", i, QRect(117, thumbTops[i - 4], 15, 8));
        // 14. The sample pop-up, 15. the bank buttons.
        add(Kind::PopSam, "PopSam", 0, QRect());
        const char* banks[] = {"User", "Factory", "Library"};
        const int bankLefts[] = {793, 860, 926};
        for (int i = 0; i < 3; ++i) add(Kind::BevelB, "BevelB", i, QRect(bankLefts[i], 18, 60, 20), banks[i]);
        // 16. The running pointer, 17. its box, 18. the box's label.
        add(Kind::RunnerS, "RunnerS", 0, QRect(134, 36, 653, 6));
        add(Kind::CheckBox1, "CheckBox1", 0, QRect(25, 26, 15, 15), "Untitled");
        ControlSpec& pointer = add(Kind::ParL, "ParL", 37, QRect(48, 26, 48, 15), "Pointer");
        pointer.points = 10;
        pointer.helpTag = "Running pointer";
        return t;
    }();
    return table;
}

// The text settings of a row on a text control.
void applyText(QWidget* w, const ControlSpec& c) {
    w->setFont(BankWinStyle::systemFont(c.points, c.bold));
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, c.colour);
    w->setPalette(pal);
    if (c.helpTag) w->setToolTip(c.helpTag);
}

template <class T> T* placed(T* w, const ControlSpec& c) {
    w->setObjectName(c.name);
    w->setGeometry(c.place);
    return w;
}

// Keys that only change the modifier state raise no key of their own.
bool isModifierOnly(int key) {
    switch (key) {
    case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Meta: case Qt::Key_Alt: case Qt::Key_AltGr:
    case Qt::Key_CapsLock: case Qt::Key_NumLock: case Qt::Key_ScrollLock:
        return true;
    default:
        return false;
    }
}

}  // namespace

// ---- Building ----

DrumBeatWindow* DrumBeatWindow::get() {
    return WindowAccess::getOrCreate(g_drumBeatWindow, [] { return new DrumBeatWindow; }, [](DrumBeatWindow* w) { w->open(); });
}

DrumBeatWindow* DrumBeatWindow::existing() { return g_drumBeatWindow; }

DrumBeatWindow::DrumBeatWindow() {
    Layout();
    createControls();
    // Every key of the window reaches the single-key control, whichever
    // control has the focus (see eventFilter), and no button takes the focus,
    // so that none is pressed by Space or Return.
    ComputerKeys::buttonsTakeNoFocus(this);
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

DrumBeatWindow::~DrumBeatWindow() = default;

void DrumBeatWindow::Layout() {
    setWindowTitle("Drum Beat  -EDITING  NOT IMPLEMENTED IN THE CURRENT KUVO CUBE OS VERSION");
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    content_ = new DrumBeatWindowContent(this);
    content_->setFixedSize(kContentWidth, kContentHeight);
    setCentralWidget(content_);
    bar_ = DrumBeatMenuBar::get();
    setMenuBar(bar_);
    AddMenuHandlers();
    // The window keeps its content size below the bar; the user cannot
    // resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void DrumBeatWindow::createControls() {
    using namespace DrumBeatWindowControls;
    for (const ControlSpec& c : controlTable()) {
        const int i = c.index;
        switch (c.kind) {
        case Kind::CnT: {
            auto* w = placed(new DrumBeatWindowControls::CnT(i, content_), c);
            w->Open = [this, w] { CnT_Open(w->Index); };
            w->MouseDown = [this, w](int x, int y) { return CnT_MouseDown(w->Index, x, y); };
            CnT[i] = w;
            break;
        }
        case Kind::BeatPanel: {
            auto* w = placed(new DrumBeatWindowControls::BeatPanel(content_), c);
            for (int v = 0; v < DrumBeatWindowControls::BeatPanel::kVoices; ++v)
                for (int s = 0; s < DrumBeatWindowControls::BeatPanel::kSteps; ++s) w->layOut(v, s, lightPlace(v, s));
            BeatPanel = w;
            break;
        }
        case Kind::ParGrp: {
            auto* w = placed(new DrumBeatWindowControls::ParGrp(i, content_), c);
            applyText(w, c);
            w->setText(c.text);
            ParGrp[i] = w;
            break;
        }
        case Kind::ParV: {
            auto* w = placed(new DrumBeatWindowControls::ParV(i, content_), c);
            applyText(w, c);
            if (c.centred) w->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            w->setText(c.text);
            w->MouseDown = [this, w](int x, int y) { return ParV_MouseDown(w->Index, x, y); };
            BeatPanel->drawText(w);
            ParV[i] = w;
            break;
        }
        case Kind::ParL: {
            auto* w = placed(new DrumBeatWindowControls::ParL(i, content_), c);
            applyText(w, c);
            if (c.centred) w->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            w->setText(c.text);
            ParL[i] = w;
            break;
        }
        case Kind::StepNo: {
            auto* w = placed(new DrumBeatWindowControls::StepNo(i, content_), c);
            applyText(w, c);
            w->setText(c.text);
            StepNo[i] = w;
            break;
        }
        case Kind::PrGrid: {
            auto* w = placed(new ListBox(content_), c);
            w->setFont(BankWinStyle::systemFont(c.points));
            w->fitRowsToFont();
            w->setColumnCount(3);
            w->setHorizontalHeaderLabels({"No.", " Drum Beat", ""});
            w->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            w->horizontalHeader()->setSectionsClickable(false);
            w->setShowGrid(false);
            w->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            w->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            // The name column runs on under the scroll bar; the numbers stay
            // (a list without a horizontal bar never scrolls sideways).
            w->CellClick = [this](int row, int column, int x, int y) { return PrGrid_CellClick(row, column, x, y); };
            w->CellTextPaint = [this](QPainter& g, int row, int column, int x, int y) {
                return PrGrid_CellTextPaint(g, row, column, x, y);
            };
            w->CellBackgroundPaint = [this](QPainter& g, int row, int column) {
                return PrGrid_CellBackgroundPaint(g, row, column);
            };
            w->Change = [this] { PrGrid_Change(); };
            w->DoubleClick = [this] { PrGrid_DoubleClick(); };
            PrGrid = w;
            break;
        }
        case Kind::PopBankMenu:
        case Kind::PopSam: {
            auto* m = new QMenu(content_);
            m->setObjectName(c.name);
            if (c.kind == Kind::PopBankMenu) {
                connect(m, &QMenu::triggered, this,
                        [this](QAction* a) { PopBankMenu_Action(MenuCommand::of<MainCommands::BankItemCommand>(a)); });
                PopBankMenu = m;
            } else {
                connect(m, &QMenu::triggered, this, [this](QAction* a) { PopSam_Action(MenuCommand::of<int32_t>(a)); });
                PopSam = m;
            }
            break;
        }
        case Kind::PushButton1: {
            auto* w = placed(new QPushButton(c.text, content_), c);
            w->setFont(BankWinStyle::systemFont(c.points));
            w->setDefault(true);
            connect(w, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
            PushButton1 = w;
            break;
        }
        case Kind::Line: {
            auto* w = new DrumBeatWindowControls::Line(c.place.topLeft(), c.to, content_);
            w->setObjectName(c.name);
            DrumBeatWindowControls::Line** slot[] = {&Line1, &Line2, &Line3, &Line4, &Line5, &Line6, &Line7, &Line8};
            *slot[QString(c.name).mid(4).toInt() - 1] = w;
            break;
        }
        case Kind::ParSVT:
            ParSVT[i] = placed(new DrumBeatWindowControls::ParSVT(i, content_), c);
            BeatPanel->drawPicture(ParSVT[i]);
            break;
        case Kind::BevelB: {
            auto* w = placed(new DrumBeatWindowControls::BevelB(i, content_), c);
            w->setFont(BankWinStyle::systemFont(c.points));
            w->setText(c.text);
            w->Action = [this, w] { BevelB_Action(w->Index); };
            BevelB[i] = w;
            break;
        }
        case Kind::RunnerS: {
            // Red on grey, above the lanes; it draws only while the drum
            // machine runs.
            StepPointer::Settings pointer{.drum = true,
                                          .dotSize = QSize(3, 6),
                                          .lit = QColor(0xFF, 0x00, 0x00),
                                          .unlit = QColor(0xC0, 0xC0, 0xC0),
                                          .mayDraw = [] { return DrumTransport::isRunning(); },
                                          .passesMouse = false};
            RunnerS = placed(new StepPointer(std::move(pointer), content_), c);
            break;
        }
        case Kind::CheckBox1: {
            auto* w = placed(new QCheckBox(c.text, content_), c);
            w->setFont(BankWinStyle::systemFont(c.points));
            w->setChecked(true);
            connect(w, &QCheckBox::toggled, this, [this] { CheckBox1_Action(); });
            CheckBox1 = w;
            break;
        }
        }
    }
}

void DrumBeatWindow::open() {
    for (DrumBeatWindowControls::CnT* lane : CnT)
        if (lane->Open) lane->Open();
    RunnerS->Event_Open();
    Event_Open();
}

QObject* DrumBeatWindow::control(const QString& name, int index) const {
    for (QObject* o : content_->findChildren<QObject*>(name, Qt::FindDirectChildrenOnly))
        if (o->property("Index").toInt() == index) return o;
    return nullptr;
}

// ---- Window events ----

void DrumBeatWindow::Event_Open() {
    RunnerS->setDriven(true);
    PrGrid->setColumnCount(3);
    PrGrid->setColumnWidths("40,150,0");
    for (int r = 0; r < 4; ++r) levelRowY_[std::size_t(r)] = 12 * r;
    // The x of each step's dot inside the pointer strip (left 134): 8 pixels
    // right of the left edge of the step's light.
    std::array<int32_t, 32> places{};
    for (int i = 0; i < 32; ++i) places[std::size_t(i)] = BeatPanel->place(0, i).x() - 126;
    RunnerS->setPlaces(places);
    for (int i = 0; i < 32; ++i) stepColumnX_[std::size_t(i)] = 20 * i + 4 * (i / 8);
    // The lights show the drum beat the program holds from the start: a voice
    // at level 0 on a step has no light there.
    for (int32_t step = 0; step < DrumBeat::kSteps; ++step) DrumBeat::showStepLights(DrumBeat::kFirstStepValue + step);
    showBank(Bank::User);
}

// Until a drum beat comes from the unit, the program holds level 0 for every
// voice while the unit plays its own pattern, and a press on a lane would
// send that step with the other voices cleared. The answer is shown as any
// edit-buffer drum beat; nothing waits for it, and without a unit nothing
// comes.
void DrumBeatWindow::Event_FirstShow() {
    if (UnitLink::drumBeatReceived()) return;
    UnitCodes::requestDump(UnitMsg::kRequestEditDrum, Selection::currentDrumBeatNumber(), 0);
}

bool DrumBeatWindow::Event_CancelClose(bool quitting) {
    if (quitting) return false;
    hide();
    return true;
}

void DrumBeatWindow::Event_Close() { RunnerS->setDriven(false); }

bool DrumBeatWindow::Event_KeyDown(const std::string& key) {
    keyControl(key);
    if (key.size() == 1 && key[0] == '\x1B') hide();
    return false;
}

void DrumBeatWindow::closeEvent(QCloseEvent* e) {
    if (Event_CancelClose(App::isQuitting())) {
        e->ignore();
        return;
    }
    e->accept();
    Event_Close();
}

void DrumBeatWindow::changeEvent(QEvent* e) {
    if (e->type() == QEvent::ActivationChange) {
        if (isActiveWindow())
            Event_Activate();
        else
            Event_Deactivate();
    }
    QMainWindow::changeEvent(e);
}

void DrumBeatWindow::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (shownBefore_) return;
    shownBefore_ = true;
    Event_FirstShow();
}

QObject* DrumBeatWindow::keyReceiver() {
    QWidget* f = focusWidget();
    return f ? static_cast<QObject*>(f) : this;
}

// A key press travels from the focus widget up to the window, and a control
// may take it on the way (a button the space bar, the list its arrows): the
// window sees it where it starts.
bool DrumBeatWindow::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress && watched == keyReceiver()) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (!isModifierOnly(k->key())) Event_KeyDown(ComputerKeys::KeyText(*k));
    }
    return QMainWindow::eventFilter(watched, e);
}

// ---- Menu bar ----

QAction* DrumBeatWindow::menuItem(const QString& name) const { return bar_ ? bar_->item(name) : nullptr; }

void DrumBeatWindow::AddMenuHandlers() {
    const struct {
        const char* name;
        bool (DrumBeatWindow::*handler)();
    } handlers[] = {
        {"FileLoadUserData", &DrumBeatWindow::FileLoadUserData_Action},
        {"FileSaveUserDataAs", &DrumBeatWindow::FileSaveUserDataAs_Action},
        {"FileLibrary", &DrumBeatWindow::FileLibrary_Action},
        {"FileDrumBeatTemplates", &DrumBeatWindow::FileDrumBeatTemplates_Action},
        {"FileClose", &DrumBeatWindow::FileClose_Action},
        {"EditCopy", &DrumBeatWindow::EditCopy_Action},
        {"EditPaste", &DrumBeatWindow::EditPaste_Action},
        {"EditWrite", &DrumBeatWindow::EditWrite_Action},
        {"MidiMidiSetup", &DrumBeatWindow::MidiMidiSetup_Action},
        {"MidiTransmitUserDrumSequenceData", &DrumBeatWindow::MidiTransmitUserDrumSequenceData_Action},
        {"MidiReceiveUserData", &DrumBeatWindow::MidiReceiveUserData_Action},
        {"ResetAllSteps", &DrumBeatWindow::ResetAllSteps_Action},
        {"ResetKick", &DrumBeatWindow::ResetKick_Action},
        {"ResetSnare", &DrumBeatWindow::ResetSnare_Action},
        {"ResetHats", &DrumBeatWindow::ResetHats_Action},
        {"ResetPerc", &DrumBeatWindow::ResetPerc_Action},
    };
    for (const auto& h : handlers)
        if (QAction* item = menuItem(h.name))
            connect(item, &QAction::triggered, this, [this, fn = h.handler] { (this->*fn)(); });
}

bool DrumBeatWindow::FileLoadUserData_Action() {
    KeysSuspended keysOff;
    MainCommands::loadUserDataFromDrumBeatWindow();
    return false;
}

bool DrumBeatWindow::FileSaveUserDataAs_Action() {
    KeysSuspended keysOff;
    MainCommands::saveUserDataAsFromDrumBeatWindow();
    return false;
}

bool DrumBeatWindow::FileLibrary_Action() {
    WindowAccess::bringToFront(LibraryWindow::get());
    return false;
}

bool DrumBeatWindow::FileDrumBeatTemplates_Action() {
    MainCommands::showDrumBeatTemplates();
    return false;
}

bool DrumBeatWindow::FileClose_Action() {
    hide();
    return false;
}

bool DrumBeatWindow::EditCopy_Action() {
    MainCommands::copyCurrentDrumBeat();
    return false;
}

bool DrumBeatWindow::EditPaste_Action() {
    MainCommands::pasteDrumBeat();
    return false;
}

// The same command as the Write button.
bool DrumBeatWindow::EditWrite_Action() {
    PushButton1_Action();
    return false;
}

bool DrumBeatWindow::MidiMidiSetup_Action() {
    MainCommands::showMidiSetup();
    return false;
}

bool DrumBeatWindow::MidiTransmitUserDrumSequenceData_Action() {
    MainCommands::transmitUserDrumBeats();
    return false;
}

bool DrumBeatWindow::MidiReceiveUserData_Action() {
    MainCommands::receiveUserData();
    return false;
}

bool DrumBeatWindow::ResetAllSteps_Action() {
    MainCommands::resetAllVoices();
    return false;
}

bool DrumBeatWindow::ResetKick_Action() {
    MainCommands::resetVoiceSteps(0);
    return false;
}

bool DrumBeatWindow::ResetSnare_Action() {
    MainCommands::resetVoiceSteps(1);
    return false;
}

bool DrumBeatWindow::ResetHats_Action() {
    MainCommands::resetVoiceSteps(2);
    return false;
}

bool DrumBeatWindow::ResetPerc_Action() {
    MainCommands::resetVoiceSteps(3);
    return false;
}
