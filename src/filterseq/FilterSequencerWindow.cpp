// The filter sequencer window: building, opening, closing, keys, activation,
// the "Close" button, the "Pointer" box and the slider knobs' cursors.
#include "filterseq/FilterSequencerWindow.h"

#include "controls/MenuCommand.h"
#include "controls/Pictures.h"
#include "controls/Shapes.h"
#include "controls/StaticText.h"
#include "controls/StepPointer.h"
#include "core/App.h"
#include "core/ScreenPlace.h"
#include "core/WindowAccess.h"
#include "drumseq/DrumBeatWindow.h"
#include "editor/ComputerKeys.h"
#include "editor/MainMenuBar.h"
#include "filterseq/FilterBarEditor.h"
#include "protocol/BankWinStyle.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

#include <array>
#include <vector>

void (*FilterSequencerWindow::keyControl)(const std::string& key) = &ComputerKeys::handleKey;

namespace {

QPointer<FilterSequencerWindow> g_window;

// The content area: the window's own colour while it uses one, else the
// window's surface, a dark slate on which the white, cyan and green captions
// and the orange line read.
class FilterSequencerWindowContent : public QWidget {
public:
    explicit FilterSequencerWindowContent(FilterSequencerWindow* owner) : QWidget(owner), owner_(owner) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter g(this);
        if (owner_->HasBackColor) {
            Pictures::fill(g, rect(), owner_->BackColor);
            return;
        }
        QLinearGradient shade(0, 0, 0, height());
        shade.setColorAt(0.0, QColor(0x3A, 0x40, 0x4A));
        shade.setColorAt(1.0, QColor(0x1E, 0x22, 0x29));
        Pictures::fill(g, rect(), shade);
        g.setPen(QColor(0x55, 0x5C, 0x68));
        g.drawLine(0, 0, width() - 1, 0);
    }

private:
    FilterSequencerWindow* owner_;
};

// Left edge of the envelope light of each step.
constexpr std::array<int, 32> kGenLeft = {
    90,  110, 130, 150, 172, 192, 212, 232,  // bar 1, steps 1 to 8
    254, 274, 294, 314, 335, 355, 375, 394,  // steps 9 to 16
    421, 441, 461, 481, 503, 523, 543, 563,  // bar 2, steps 1 to 8
    585, 605, 625, 645, 667, 687, 707, 727,  // steps 9 to 16
};

// Each step's dot in the pointer strip (left 88) lies 4 pixels right of the
// left edge of the step's light.
constexpr int kDotFromLight = 84;

// The step numbers 1 to 16, spaced so that each stands above its step.
QString stepNumbers() {
    static const int gaps[] = {7, 6, 5, 5, 5, 5, 4, 5, 4, 3, 2, 3, 3, 3, 2};
    QString s;
    for (int n = 1; n <= 16; ++n) s += QString::number(n) + QString(n <= 15 ? gaps[n - 1] : 2, ' ');
    return s;
}

struct TextLook {
    int points = 12;
    bool bold = false;
    QColor colour = Qt::white;
    bool centred = false;
    // The layout's widths were made for a narrow system face; the common
    // desktop faces are wider, so the texts are set semi-condensed (the
    // group caption condensed, to hold its whole notice).
    int stretch = QFont::SemiCondensed;
};

// The system face at a size in pixels of the window.
QFont systemFont(const TextLook& look) {
    QFont f = BankWinStyle::systemFont(look.points, look.bold);
    f.setStretch(look.stretch);
    return f;
}

// Places a caption and gives it its text and look.
void setUp(StaticText* t, QRect place, const QString& text, const TextLook& look) {
    t->setGeometry(place);
    t->setFont(systemFont(look));
    t->setTextColour(look.colour);
    t->setAlignment((look.centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
    t->setText(text);
}

const QColor kCyan(0x00, 0xFF, 0xFF);

}  // namespace

// ---- Building ----

FilterSequencerWindow* FilterSequencerWindow::get() {
    return WindowAccess::getOrCreate(g_window, [] { return new FilterSequencerWindow; }, [](FilterSequencerWindow* w) { w->open(); });
}

FilterSequencerWindow* FilterSequencerWindow::existing() { return g_window; }

FilterSequencerWindow::FilterSequencerWindow() {
    Layout();
    createControls();
    // Every key of the window reaches Event_KeyDown, whichever control has
    // the focus (see eventFilter), and no button takes the focus, so that
    // none is pressed by Space or Return.
    ComputerKeys::buttonsTakeNoFocus(this);
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    // Centred over the window in front when it is made, and on the screen.
    ensurePolished();
    layout()->activate();
    if (QWidget* front = QApplication::activeWindow(); front && front != this)
        ScreenPlace::moveOnScreen(this, front->frameGeometry().center() - QPoint(width() / 2, height() / 2));
}

FilterSequencerWindow::~FilterSequencerWindow() {
    if (g_window == this) g_window = nullptr;
}

void FilterSequencerWindow::Layout() {
    bar_ = MainMenuBar::make();
    setMenuBar(bar_);
    setWindowTitle("Filter Sequencer  - EDITING  NOT IMPLEMENTED IN THE CURRENT KUVO CUBE OS VERSION");
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    content_ = new FilterSequencerWindowContent(this);
    content_->setFixedSize(kContentWidth, kContentHeight);
    setCentralWidget(content_);
    AddMenuHandlers();
    // The window keeps its content size below the bar; the user cannot
    // resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void FilterSequencerWindow::createControls() {
    QWidget* c = content_;
    auto parL = [&](int i, QRect place, const char* text, TextLook look) {
        auto* t = new FilterSequencerControls::ParL(i, c);
        WindowControls::name(t, "ParL", i);
        setUp(t, place, QString::fromLatin1(text), look);
        ParL.add(i, t);
        return t;
    };
    auto line = [&](const char* name, QPoint from, QPoint to) {
        auto* l = new LineShape(from, to, kCyan, c);
        WindowControls::name(l, name);
        return l;
    };
    auto rect = [&](const char* name, QRect place, QColor fill) {
        auto* r = new RectShape(c);
        WindowControls::name(r, name);
        r->setGeometry(place);
        r->setFillColour(fill);
        r->setBorder(Qt::black, 1);
        return r;
    };

    // "BAR 1" and "BAR 2" stand in the gaps of their frames' top edges,
    // clear of the group caption above them and of the step numbers below.
    parL(0, QRect(231, 11, 41, 13), "BAR 1", {.colour = kCyan, .centred = true});

    auto* edit = new FilterSequencerControls::BarLab(0, c);
    WindowControls::name(edit, "BarLab", 0);
    setUp(edit, QRect(11, 69, 56, 15), "Edit", {.colour = QColor(0xFF, 0xFF, 0x66), .centred = true});
    edit->MouseEnter = [this, edit] { BarLab_MouseEnter(edit->Index); };
    edit->MouseExit = [this, edit] { BarLab_MouseExit(edit->Index); };
    edit->MouseDown = [this, edit](int32_t x, int32_t y) { return BarLab_MouseDown(edit->Index, x, y); };
    BarLab.add(0, edit);

    parL(1, QRect(562, 11, 41, 13), "BAR 2", {.colour = kCyan, .centred = true});
    parL(2, QRect(51, 152, 28, 13), "Level", {});

    auto* group = new FilterSequencerControls::ParGrp(0, c);
    WindowControls::name(group, "ParGrp", 0);
    setUp(group, QRect(28, -2, 589, 20),
          "Filter Sequence  -EDITING  NOT IMPLEMENTED IN THE CURRENT KUVO CUBE OS VERSION",
          {.points = 15, .bold = true, .colour = QColor(0xCC, 0xFF, 0x66), .stretch = QFont::Condensed});
    ParGrp.add(0, group);

    parL(3, QRect(5, 15, 77, 30), "Envelope Generator->", {})->setWordWrap(true);

    for (int i = 0; i < 32; ++i) {
        auto* light = new FilterSequencerControls::Gen(i, c);
        WindowControls::name(light, "Gen", i);
        light->setGeometry(kGenLeft[std::size_t(i)], 31, 12, 10);
        light->MouseDown = [this, light](int32_t x, int32_t y) { return Gen_MouseDown(light->Index, x, y); };
        Gen.add(i, light);
    }

    auto stepNo = [&](int i, QRect place) {
        auto* t = new FilterSequencerControls::StepNo(i, c);
        WindowControls::name(t, "StepNo", i);
        setUp(t, place, stepNumbers(), {.points = 9, .stretch = QFont::Unstretched});
        // Each number stands centred over its step's light, whatever the
        // face's spacing.
        std::vector<int> stops;
        for (int s = 0; s < 16; ++s) stops.push_back(kGenLeft[std::size_t(16 * i + s)] + 6 - place.x());
        t->setWordStops(std::move(stops));
        StepNo.add(i, t);
    };
    // Below the frames' captions and above the lights, which the numbers'
    // place must not cover.
    stepNo(0, QRect(94, 22, 312, 9));

    Rectangle1 = rect("Rectangle1", QRect(93, 170, 643, 7), QColor(0x99, 0x66, 0x33));
    Rectangle1->MouseDown = [this](int32_t x, int32_t y) { return Rectangle1_MouseDown(x, y); };
    Rectangle1->MouseDrag = [this](int32_t x, int32_t y) { Rectangle1_MouseDrag(x, y); };
    RHSV = rect("RHSV", QRect(94, 170, 8, 6), QColor(0xFF, 0xFF, 0x00));
    RHSV->passPressesTo(Rectangle1);

    stepNo(1, QRect(424, 22, 312, 9));

    Rectangle2 = rect("Rectangle2", QRect(749, 46, 7, 106), QColor(0x99, 0x66, 0x33));
    Rectangle2->MouseDown = [this](int32_t x, int32_t y) { return Rectangle2_MouseDown(x, y); };
    Rectangle2->MouseDrag = [this](int32_t x, int32_t y) { Rectangle2_MouseDrag(x, y); };
    RVSV = rect("RVSV", QRect(749, 145, 7, 7), QColor(0xFF, 0xFF, 0x00));
    RVSV->passPressesTo(Rectangle2);

    PopMenuPar = new QMenu(c);
    WindowControls::name(PopMenuPar, "PopMenuPar");
    connect(PopMenuPar, &QMenu::triggered, this,
            [this](QAction* item) { PopMenuPar_Action(MenuCommand::of<MainCommands::GroupCommand>(item)); });

    PushButton1 = new QPushButton("Close", c);
    WindowControls::name(PushButton1, "PushButton1");
    PushButton1->setGeometry(11, 101, 56, 18);
    PushButton1->setFont(systemFont({}));
    PushButton1->setDefault(true);
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });

    // The frames of the two bars, open at the top where "BAR 1" and "BAR 2" sit.
    Line6 = line("Line6", {412, 17}, {412, 166});
    Line8 = line("Line8", {609, 17}, {747, 17});
    Line9 = line("Line9", {417, 17}, {417, 166});
    Line10 = line("Line10", {417, 17}, {556, 17});
    Line11 = line("Line11", {747, 17}, {747, 166});
    Line12 = line("Line12", {83, 17}, {83, 166});
    Line13 = line("Line13", {84, 17}, {221, 17});
    Line14 = line("Line14", {276, 17}, {412, 17});
    Line15 = line("Line15", {83, 168}, {412, 168});
    Line16 = line("Line16", {417, 168}, {747, 168});

    SFC = new FilterBarEditor(c);
    WindowControls::name(SFC, "SFC");
    SFC->setGeometry(88, 45, 659, 122);
    SFC->Mode = 0;
    SFC->EraseBackground = false;
    // Every level change draws its bar at once (SetValue), so the kept
    // surface is always whole: the pointer strip above the editor's top row
    // repaints only its dots, not the 32 bars.
    SFC->PaintOnExpose = false;
    SFC->setFocusPolicy(Qt::NoFocus);
    SFC->ValueChanged = [this](int32_t bar) { SFC_ValueChanged(bar); };
    connect(SFC, &Canvas::Paint, this, [this] { SFC_Paint(); });
    SFC->LineDRAG = [this](int32_t bar, int32_t value) { SFC_LineDRAG(bar, value); };
    SFC->LineCancel = [this] { SFC_LineCancel(); };
    SFC->LineOFF = [this](int32_t bar, int32_t value) { SFC_LineOFF(bar, value); };
    SFC->LineON = [this](int32_t bar, int32_t value) { SFC_LineON(bar, value); };
    SFC->LinePOINT = [this](int32_t bar, int32_t value) { SFC_LinePOINT(bar, value); };
    SFC->MouseExit = [this] { SFC_MouseExit(); };

    LineM = new LineShape({28, 101}, {196, 95}, QColor(0xFF, 0x80, 0x00), c);
    WindowControls::name(LineM, "LineM");
    LineM->hide();

    StatV = new StaticText(c);
    WindowControls::name(StatV, "StatV");
    setUp(StatV, QRect(51, 131, 36, 12), "0,0", {.points = 11, .colour = QColor(0x00, 0xFF, 0x00), .centred = true});
    StatV->hide();

    // Gold on dark gold, above the bar editor; it draws whether or not the
    // drum machine runs, and a click goes through it to the bars.
    Runner1 = new StepPointer({.drum = false,
                               .dotSize = QSize(2, 4),
                               .lit = QColor(0xF8, 0xDC, 0x7E),
                               .unlit = QColor(0x83, 0x67, 0x07),
                               .mayDraw = {},
                               .passesMouse = true},
                              c);
    WindowControls::name(Runner1, "Runner1");
    Runner1->setGeometry(88, 42, 659, 4);

    CheckBox1 = new QCheckBox(c);
    WindowControls::name(CheckBox1, "CheckBox1");
    CheckBox1->setGeometry(5, 46, 16, 16);
    CheckBox1->setChecked(true);
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1_Action(); });

    parL(37, QRect(28, 47, 48, 15), "Pointer", {.points = 10})->setToolTip("Running pointer");
}

void FilterSequencerWindow::open() {
    RHSV_Open();
    RVSV_Open();
    SFC->Event_Open();
    Runner1->Event_Open();
    Event_Open();
    loadSteps();
}

QAction* FilterSequencerWindow::menuItem(const QString& name) const { return bar_ ? bar_->item(name) : nullptr; }

// The quit item's platform role quits nothing by itself here: it is bound to
// the program's quit, the one item of this bar that acts.
void FilterSequencerWindow::AddMenuHandlers() {
    if (QAction* quit = menuItem("FileQuit"))
        connect(quit, &QAction::triggered, this, [] {
            if (App::quitProgram) App::quitProgram();
        });
}

// ---- Window events ----

void FilterSequencerWindow::Event_Open() {
    Runner1->setDriven(true);
    std::array<int32_t, 32> places{};
    for (int i = 0; i < 32; ++i) places[std::size_t(i)] = Gen[i]->x() - kDotFromLight;
    Runner1->setPlaces(places);
    HasBackColor = false;
    content_->update();
}

bool FilterSequencerWindow::Event_KeyDown(const std::string& key) {
    if (!key.empty() && key[0] == '\x1B')
        close();
    else
        keyControl(key);
    return false;
}

void FilterSequencerWindow::Event_Close() { Runner1->setDriven(false); }

// The drum beat window's pointer stands still while this window is in front;
// the drum beat window is built, hidden, when it does not exist.
void FilterSequencerWindow::Event_Activate() {
    if (DrumBeatWindow* drum = DrumBeatWindow::get()) {
        drumPointerWasOn = drum->RunnerS->pointerOn;
        drum->RunnerS->pointerOn = false;
    }
}

void FilterSequencerWindow::Event_Deactivate() {
    if (DrumBeatWindow* drum = DrumBeatWindow::get()) drum->RunnerS->pointerOn = drumPointerWasOn;
}

void FilterSequencerWindow::leaveFront() {
    if (!inFront_) return;
    inFront_ = false;
    Event_Deactivate();
}

void FilterSequencerWindow::changeEvent(QEvent* e) {
    if (e->type() == QEvent::ActivationChange) {
        if (isActiveWindow() && isVisible()) {
            if (!inFront_) {
                inFront_ = true;
                Event_Activate();
            }
        } else {
            leaveFront();
        }
    }
    QMainWindow::changeEvent(e);
}

// Hidden while in front ("Close", minimised): the other window's pointer gets
// its switch back at once, whatever the platform does about the front.
void FilterSequencerWindow::hideEvent(QHideEvent* e) {
    leaveFront();
    QMainWindow::hideEvent(e);
}

// Shown again: the bars show the preset's steps as they are now.
void FilterSequencerWindow::showEvent(QShowEvent* e) {
    loadSteps();
    QMainWindow::showEvent(e);
}

// The close box or Escape: the instance goes, and the next call of the
// accessor builds a fresh window.
void FilterSequencerWindow::closeEvent(QCloseEvent* e) {
    leaveFront();
    Event_Close();
    e->accept();
    if (g_window == this) g_window = nullptr;
    deleteLater();
}

QObject* FilterSequencerWindow::keyReceiver() {
    QWidget* f = focusWidget();
    return f ? static_cast<QObject*>(f) : this;
}

// A key press travels from the focus widget up to the window, and a control
// may take it on the way: the window sees it where it starts.
bool FilterSequencerWindow::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress && watched == keyReceiver()) {
        const std::string key = ComputerKeys::KeyText(*static_cast<QKeyEvent*>(e));
        if (!key.empty()) Event_KeyDown(key);
    }
    return QMainWindow::eventFilter(watched, e);
}

// ---- Controls handled here ----

void FilterSequencerWindow::PushButton1_Action() { hide(); }

void FilterSequencerWindow::CheckBox1_Action() { Runner1->pointerOn = CheckBox1->isChecked(); }

void FilterSequencerWindow::RHSV_Open() { RHSV->setCursor(Pictures::resizeCursor()); }

void FilterSequencerWindow::RVSV_Open() { RVSV->setCursor(Pictures::resizeCursor()); }
