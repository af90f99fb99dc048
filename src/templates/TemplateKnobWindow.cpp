/*
 * Turns a constant layout table into a working template window and ties it to the template store
 * and the main window. The constructor makes one control per table row and binds events and menu
 * items; open() later runs the opening steps and shows the window. After that, sendKnob passes
 * knob values on as preset parameters, and a selected row is applied or only previewed, depending
 * on AutoL. The on/off switch is copied from the main window whenever this window is shown or
 * activated. List commands go to Templates, with kind() naming the list they work on.
 */
#include "templates/TemplateKnobWindow.h"

#include "controls/EffectSwitch.h"
#include "controls/Parameter.h"
#include "controls/Pictures.h"
#include "controls/StaticText.h"
#include "core/TemplateStore.h"
#include "editor/MainWindow.h"
#include "midi/EchoGuard.h"
#include "protocol/BankWinStyle.h"
#include "protocol/ParameterChange.h"
#include "templates/TemplateMenuBar.h"
#include "templates/Templates.h"

#include <QCheckBox>
#include <QEvent>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>

#include <functional>
#include <utility>
#include <vector>

using KnobLayout::Row;
using KnobLayout::What;

namespace {

constexpr int kTextPoints = 12;
constexpr int kCaptionPoints = 11;

// The panel behind the knobs; its painting belongs to the window.
class GroupPanel : public QWidget {
public:
    GroupPanel(QWidget* parent, std::function<void(QPainter&)> paint) : QWidget(parent), paint_(std::move(paint)) {}

protected:
    // The painter is opened on the panel itself, so the callback draws in panel coordinates, with
    // (0, 0) at the panel's top left corner.
    void paintEvent(QPaintEvent*) override {
        QPainter g(this);
        paint_(g);
    }

private:
    std::function<void(QPainter&)> paint_;
};

// What a knob and a switch take from their row alike: name, place, value
// range and kind, caption and visibility; neither takes the keys.
template <class Control> void setUpFromRow(Control* c, const char* name, const Row& r, const QRect& place) {
    // A template because Parameter and EffectSwitch share these member names. create() calls it
    // before connecting the control's signals, so setting the layout values cannot reach this
    // window's handlers.
    WindowControls::name(c, name, r.index);
    c->setGeometry(place);
    c->ControlType = r.controlType;
    c->TextStyle = r.param;
    c->Min = r.min;
    c->Max = r.max;
    c->ValueLabelWidth = r.valueLabWidth;
    c->Caption = QString::fromLatin1(r.text);
    c->setFocusPolicy(Qt::NoFocus);
    c->setVisible(r.visible);
}

// Callers give only the horizontal alignment; vertical centring is added to it here.
StaticText* makeText(QWidget* parent, const QString& name, int index, const QRect& place, const QString& text,
                     int points, const QColor& colour, Qt::Alignment align) {
    auto* t = new StaticText(parent);
    WindowControls::name(t, name, index);
    t->setGeometry(place);
    t->setFont(BankWinStyle::systemFont(points));
    t->setTextColour(colour);
    t->setAlignment(align | Qt::AlignVCenter);
    t->setText(text);
    return t;
}

}  // namespace

TemplateKnobWindow::TemplateKnobWindow(const KnobLayout::Window& layout)
    : TemplateWindow(nullptr, frameFlags()), layout_(layout) {
    setObjectName(QString::fromLatin1(layout.name));
    // The order counts: Layout() attaches the menu bar that AddMenuHandlers() binds to.
    // Event_Open() is left to open(), because a virtual call made from this constructor would not
    // reach the derived class.
    Layout();
    createControls();
    AddMenuHandlers();
    // The window's background is painted by Event_Paint.
    content()->installEventFilter(this);
}

TemplateKnobWindow::~TemplateKnobWindow() = default;

// ---- Building ----

void TemplateKnobWindow::Layout() {
    attachMenuBar();
    setWindowTitle(QString::fromLatin1(layout_.title));
    setContentSize(layout_.width, layout_.height);
}

void TemplateKnobWindow::createControls() {
    // Controls are made in table order, so the Group row must come before the knob, switch and
    // caption rows that take Group as their parent.
    for (const Row& row : layout_.rows) create(row);
}

// One control: made at its place (a child of Group at its place on the panel),
// named, given its layout values, and bound to its handlers.
void TemplateKnobWindow::create(const Row& r) {
    // Rows give their places in window content coordinates, while a child of Group needs them
    // relative to the panel. With a panel at (200, 20), for example, a row at (288, 94) would land
    // at (88, 74).
    const QRect onPanel = r.place.translated(-KnobLayout::kGroup.x(), -KnobLayout::kGroup.y());
    switch (r.what) {
    case What::Group: {
        auto* g = new GroupPanel(content(), [this](QPainter& p) { Group_Paint(p); });
        WindowControls::name(g, "Group");
        g->setGeometry(r.place);
        g->setFocusPolicy(Qt::NoFocus);
        Group = g;
        break;
    }
    case What::AutoL:
        makeAutoSend(r.place, QString(), true, kTextPoints);
        break;
    case What::RenTxT:
        makeRenameField(r.place, QColor(0x53, 0xB3, 0xCE), kTextPoints);
        break;
    case What::LbGrid:
        makeList(r.place, kTextPoints);
        break;
    case What::PushC:
        makeCloseButton(r.place, kTextPoints);
        PushC->setVisible(false);
        break;
    case What::StaticText1:
        StaticText1 = makeText(content(), "StaticText1", WindowControls::kSingle, r.place,
                               QString::fromLatin1(layout_.title), kTextPoints, Qt::black, Qt::AlignLeft);
        break;
    case What::StaticText2:
        StaticText2 = makeText(content(), "StaticText2", WindowControls::kSingle, r.place, "Auto Send", kTextPoints,
                               Qt::black, Qt::AlignLeft);
        StaticText2->MouseDown = [this](int32_t x, int32_t y) { return StaticText2_MouseDown(x, y); };
        break;
    case What::StaticText3: {
        StaticText3 = makeText(Group, "StaticText3", WindowControls::kSingle, onPanel, QString::fromLatin1(r.text),
                               kCaptionPoints, Qt::white, Qt::AlignLeft);
        // Each caption stands centred over its knob, whatever the font's
        // spacing; the text itself stays as given.
        std::vector<int> stops;
        // Stops are knob centres measured from the caption's left edge. Both places are in content
        // coordinates, so the panel's position drops out: a knob at x 300, 40 wide, under a
        // caption at x 288 gives 300 + 20 - 288 = 32. Their order follows captionsOver, not the
        // rows; a listed knob without a ParC row adds no stop, and the later stops move up by one.
        for (int knob : layout_.captionsOver)
            for (const Row& k : layout_.rows)
                if (k.what == What::ParC && k.index == knob)
                    stops.push_back(k.place.x() + k.place.width() / 2 - r.place.x());
        StaticText3->setWordStops(std::move(stops));
        break;
    }
    case What::ParC: {
        auto* c = new Parameter(Group);
        setUpFromRow(c, "ParC", r, onPanel);
        c->offset = r.offset;
        // Only these two events are bound: no value pop-up, no click.
        const int index = r.index;
        // The handlers capture a copy of the index, so they do not depend on how long the row
        // lives. ParC_ValueChanged is virtual, so the derived window's version runs.
        connect(c, &ParameterBase::ValueChanged, this, [this, index] { ParC_ValueChanged(index); });
        connect(c, &Canvas::Paint, this, [this, index] { ParC_Paint(index); });
        ParC.add(r.index, c);
        break;
    }
    case What::ParFX: {
        auto* s = new EffectSwitch(Group);
        setUpFromRow(s, "ParFX", r, onPanel);
        s->setToolTip("FX On/Off");
        const int index = r.index;
        connect(s, &Canvas::Paint, this, [this, index] { ParFX_Paint(index); });
        connect(s, &EffectSwitch::ValueChanged, this, [this, index] { ParFX_ValueChanged(index); });
        ParFX.add(r.index, s);
        break;
    }
    case What::LabFX: {
        // Parent and coordinates must be chosen by the same flag: a caption on the panel takes the
        // shifted place, one on the content the row's own place.
        StaticText* t = makeText(r.onGroup ? Group : content(), "LabFX", r.index, r.onGroup ? onPanel : r.place,
                                 QString::fromLatin1(r.text), kCaptionPoints, Qt::white, Qt::AlignHCenter);
        LabFX.add(r.index, t);
        break;
    }
    case What::BevelButton1: {
        auto* b = new QPushButton("Add Current", content());
        WindowControls::name(b, "BevelButton1");
        b->setGeometry(r.place);
        b->setFont(BankWinStyle::systemFont(kTextPoints));
        b->setToolTip("Add Current settings");
        b->setFocusPolicy(Qt::NoFocus);
        // In a QDialog an auto-default button can be pressed by the Return key; this rules that
        // out for a button that changes the list.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this] { BevelButton1_Action(); });
        BevelButton1 = b;
        break;
    }
    }
}

void TemplateKnobWindow::AddMenuHandlers() {
    // The lambdas drop the bool that each action returns, so these results do not reach the menu.
    TemplateMenuBar::bindItems(menuBar(), this,
                       {
                           {"FileSaveTemplate", [this] { FileSaveTemplate_Action(); }},
                           {"FileLoadTemplate", [this] { FileLoadTemplate_Action(); }},
                           {"FileLoadsettingsfromtheUserBank", [this] { FileLoadsettingsfromtheUserBank_Action(); }},
                           {"FileClose", [this] { FileClose_Action(); }},
                           {"EditAddCurrent", [this] { EditAddCurrent_Action(); }},
                           {"EditMoveUp", [this] { EditMoveUp_Action(); }},
                           {"EditMoveDown", [this] { EditMoveDown_Action(); }},
                           {"EditDelete", [this] { EditDelete_Action(); }},
                           {"FileClearAll", [this] { FileClearAll_Action(); }},
                       });
}

// The controls' own opening steps run before the window's Event_Open(), so what a derived window
// copies from the main window there is not overwritten by them. Showing comes last, when
// showEvent() brings the switch up to date.
void TemplateKnobWindow::open() {
    for (const Row& r : layout_.rows) {
        // No null test is needed: the constructor added a control for each ParC and ParFX row of
        // this same table.
        if (r.what == What::ParC) ParC[r.index]->Event_Open();
        else if (r.what == What::ParFX) ParFX[r.index]->Event_Open();
    }
    Event_Open();
    show();
}

// ---- The main window's controls ----

Parameter* TemplateKnobWindow::mainParC(int index) {
    MainWindow* m = MainWindow::existing();
    return m ? findControlMember<Parameter>(m, "ParC", index) : nullptr;
}

EffectSwitch* TemplateKnobWindow::mainParFX(int index) {
    MainWindow* m = MainWindow::existing();
    return m ? findControlMember<EffectSwitch>(m, "ParFX", index) : nullptr;
}

StaticText* TemplateKnobWindow::mainLabFX(int index) {
    MainWindow* m = MainWindow::existing();
    return m ? findControlMember<StaticText>(m, "LabFX", index) : nullptr;
}

// Runs the steps in the order the caller lists them, and does nothing at all when either knob is
// missing. The order can change the result: LabelRowRedrawn compares the two rows, so after
// LabelRow it would find them equal and leave paintedValue alone.
void TemplateKnobWindow::mirror(int index, std::initializer_list<Mirror> steps) {
    Parameter* own = ParC[index];
    const Parameter* main = mainParC(index);
    if (!own || !main) return;
    for (Mirror step : steps) {
        switch (step) {
        case Mirror::Picture: own->ValueBackdrop = main->ValueBackdrop; break;
        case Mirror::Reset: own->paintedValue = -1; break;
        case Mirror::ValueLabelWidth: own->ValueLabelWidth = main->ValueLabelWidth; break;
        case Mirror::LabelRow: own->ValueLabelRow = main->ValueLabelRow; break;
        case Mirror::LabelRowRedrawn:
            // paintedValue is reset only when the row really differs, so mirroring an unchanged
            // knob again leaves it as it was.
            if (own->ValueLabelRow != main->ValueLabelRow) {
                own->ValueLabelRow = main->ValueLabelRow;
                own->paintedValue = -1;
            }
            break;
        case Mirror::Range: own->SetMinMax(main->Min, main->Max); break;
        case Mirror::Value: own->SetValue(main->Value); break;
        // The control's own flag: the main window itself may be hidden.
        case Mirror::Visibility: own->setVisible(!main->isHidden()); break;
        case Mirror::Caption: own->SetCaption(main->Caption); break;
        }
    }
}

// The text comes from the main window's caption but the visibility from its knob of the same
// index: with knob 5 hidden there, caption 5 is hidden here, whatever the state of the main
// caption.
void TemplateKnobWindow::mirrorLabFX(int index) {
    StaticText* own = LabFX[index];
    const StaticText* caption = mainLabFX(index);
    const Parameter* knob = mainParC(index);
    if (!own || !caption || !knob) return;
    own->setText(caption->text());
    own->setVisible(!knob->isHidden());
}

// While EchoGuard is set nothing is sent or recorded, and false is returned. If 40 was sent and
// the knob then moves to 60 under the guard, this method leaves lastSentValue at 40.
bool TemplateKnobWindow::sendKnob(int index) {
    Parameter* c = ParC[index];
    if (EchoGuard::isSet() || !c) return false;
    lastSentValue = c->Value;
    ParameterChange::sendPresetParameter(index, c->Value);
    return true;
}

// ---- Handlers ----

void TemplateKnobWindow::Event_Activate() {
    // The main window's switch is the source: whatever this window's switch showed is replaced.
    // With either switch missing nothing changes.
    EffectSwitch* own = ParFX[switchIndex()];
    if (const EffectSwitch* main = mainParFX(switchIndex()); own && main) own->SetValue(main->Value);
}

void TemplateKnobWindow::ParC_Paint(int index) {
    if (Parameter* c = ParC[index]) c->Repaint();
}

void TemplateKnobWindow::ParFX_Paint(int index) {
    if (EffectSwitch* s = ParFX[index]) s->Repaint();
}

void TemplateKnobWindow::ParFX_ValueChanged(int index) {
    const EffectSwitch* own = ParFX[index];
    if (!own) return;
    // setEffectSwitches() is given no value, so the new state is put into the main window's switch
    // before the call. Without a main window the call is still made.
    if (EffectSwitch* main = mainParFX(index)) main->SetValue(own->Value);
    ParameterChange::setEffectSwitches();
}

bool TemplateKnobWindow::StaticText2_MouseDown(int32_t, int32_t) {
    // A click on the label acts like one on the box. setChecked() emits toggled() but not
    // clicked(), so code that must notice both kinds of click has to listen to toggled().
    AutoL->setChecked(!AutoL->isChecked());
    return false;
}

void TemplateKnobWindow::BevelButton1_Action() { Templates::runTemplateCommand(kind(), Templates::TemplateCommand::AddCurrent, LbGrid->ListIndex()); }

void TemplateKnobWindow::Event_Paint(QPainter& g) {
    // The picture is laid down twice, shifted 5 pixels to the left, with the upper copy drawn last
    // so that it covers any overlap. In a window 253 high the lower copy begins 53 pixels above
    // the bottom edge. Without the picture nothing is painted.
    if (Pictures::Picture back = Pictures::silverBack()) {
        Pictures::draw(g, QPoint(-5, 200), *back);
        Pictures::draw(g, QPoint(-5, 0), *back);
    }
}

// The part of the main window's backdrop behind its effect section. The
// value windows the backdrop has there belong to the main window's effect
// knobs; this window's knobs stand elsewhere and draw their own, so each is
// painted over with the panel beside it (the panel's shading runs from top
// to bottom): no second box shows behind a knob's value.
void TemplateKnobWindow::Group_Paint(QPainter& g) {
    const Pictures::Picture back = Pictures::kcback();
    if (!back) return;
    // part is cut from the backdrop and at is where it lands on the panel. A backdrop point
    // therefore moves by (-585, -281): (600, 300) appears at (15, 19).
    const QRect part(585, 290, 293, 121);
    const QPoint at(0, 9);
    Pictures::draw(g, at, *back, part);
    for (const QRect& box : KnobLayout::kBackdropValueWindows) {
        // The source stays in backdrop coordinates, while the target below is moved to the
        // panel's. For a box whose left edge is 600 the column at x 598 is used, which leaves one
        // pixel between it and the box.
        const QRect beside(box.left() - 2, box.top(), 1, box.height());
        // Drawn stretched: one column of pixels across the box.
        g.drawImage(box.translated(at - part.topLeft()), *back, beside);
    }
}

// Whether anything is written is decided in saveAutomaticTemplates(), by the preference, the state
// of the file and whether it was opened in this run.
void TemplateKnobWindow::Event_Close() { Templates::saveAutomaticTemplates(kind()); }

// A negative row or an empty list clears the rename field; a row beyond the store's limit or an
// empty entry leaves the field and the knobs as they are.
void TemplateKnobWindow::handleSelectedRow(int32_t row) {
    if (row < 0 || LbGrid->rowCount() == 0) {
        showRowName(-1);
        return;
    }
    // Must come before the store is indexed: a row equal to kMaxTemplates is already one past the
    // last slot.
    if (row >= Templates::kMaxTemplates) return;
    // Copied, not referenced, so the text stays the same even if the stored list changes while the
    // template is being applied.
    const std::string entry = TemplateStore::entries(kind())[static_cast<std::size_t>(row)];
    if (entry.empty()) return;
    showRowName(row);
    if (AutoL->isChecked())
        Templates::applyTemplate(kind(), entry);
    else
        Templates::previewTemplate(kind(), entry);
}

// ---- Menu items ----

bool TemplateKnobWindow::FileSaveTemplate_Action() {
    // An empty list has nothing to save, so the command is not started.
    if (LbGrid->rowCount() > 0) Templates::runTemplateCommand(kind(), Templates::TemplateCommand::SaveTemplate, LbGrid->ListIndex());
    return false;
}

bool TemplateKnobWindow::FileClose_Action() {
    // The window is hidden, not destroyed, so its list and knobs are still there when it is shown
    // again.
    hide();
    return false;
}

bool TemplateKnobWindow::FileLoadTemplate_Action() {
    Templates::runTemplateCommand(kind(), Templates::TemplateCommand::LoadTemplate, LbGrid->ListIndex());
    // Loading can replace the rows, so the name is taken afresh from the current row; -1 empties
    // the field when the list has none.
    showRowName(LbGrid->rowCount() > 0 ? LbGrid->ListIndex() : -1);
    return false;
}

bool TemplateKnobWindow::FileClearAll_Action() {
    Templates::runTemplateCommand(kind(), Templates::TemplateCommand::ClearAll, LbGrid->ListIndex());
    RenTxT->setText(QString());
    return false;
}

bool TemplateKnobWindow::FileLoadsettingsfromtheUserBank_Action() {
    Templates::addUserBankTemplates(kind());
    return false;
}

// Runs the same command as the "Add Current" button. This and the other edit actions hand over
// just the command and the list's current row; the change to the list is made in
// runTemplateCommand().
bool TemplateKnobWindow::EditAddCurrent_Action() {
    Templates::runTemplateCommand(kind(), Templates::TemplateCommand::AddCurrent, LbGrid->ListIndex());
    return false;
}

bool TemplateKnobWindow::EditMoveUp_Action() {
    Templates::runTemplateCommand(kind(), Templates::TemplateCommand::MoveUp, LbGrid->ListIndex());
    return false;
}

bool TemplateKnobWindow::EditMoveDown_Action() {
    Templates::runTemplateCommand(kind(), Templates::TemplateCommand::MoveDown, LbGrid->ListIndex());
    return false;
}

bool TemplateKnobWindow::EditDelete_Action() {
    Templates::runTemplateCommand(kind(), Templates::TemplateCommand::DeleteSelected, LbGrid->ListIndex());
    return false;
}

// ---- TemplateView ----

void TemplateKnobWindow::showPresetValue(int32_t p, int32_t v) {
    // A parameter without a knob in this window is skipped, so callers need not know which knobs
    // it has: in the reverb window 20, 21 and 22 have one, while 5 has no effect.
    if (Parameter* c = ParC[p]) c->SetValue(v);
}

// ---- Platform events ----

void TemplateKnobWindow::changeEvent(QEvent* e) {
    TemplateWindow::changeEvent(e);
    // Qt sends ActivationChange on losing the activation as well as on gaining it;
    // isActiveWindow() lets only the gain through.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) Event_Activate();
}

void TemplateKnobWindow::showEvent(QShowEvent* e) {
    // Some platforms never activate a window (offscreen); the switch must
    // still show the main window's as soon as the window shows.
    Event_Activate();
    TemplateWindow::showEvent(e);
}

bool TemplateKnobWindow::eventFilter(QObject* watched, QEvent* e) {
    // Qt allows painting on a widget only during its own paint event, so the background is drawn
    // from this filter. It runs before the content's own painting, and the painter's scope ends
    // before the event goes on. The event is passed to the base class, not swallowed, so normal
    // handling can follow.
    if (watched == content() && e->type() == QEvent::Paint) {
        QPainter g(content());
        Event_Paint(g);
    }
    return TemplateWindow::eventFilter(watched, e);
}
