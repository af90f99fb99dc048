/*
 * Builds the two windows that list templates beside a rename field, an auto-send box and four
 * buttons, and turns their clicks into template commands. The constructor lays out the window,
 * makes the controls and binds the menu; the accessors hand Event_Open to
 * WindowAccess::getOrCreate to set up the grid's columns. The buttons and the save, load and clear
 * items end in Templates::runTemplateCommand with the window's kind and the grid's row, so the
 * templates themselves stay in the store. The drawer also takes the shown drum beat window as its
 * parent at each showing and hides along with it.
 */
#include "templates/TemplateListWindow.h"

#include "controls/StaticText.h"
#include "core/ScreenPlace.h"
#include "core/TemplateStore.h"
#include "core/WindowAccess.h"
#include "protocol/BankWinStyle.h"
#include "templates/TemplateMenuBar.h"
#include "templates/Templates.h"

#include <QApplication>
#include <QCheckBox>
#include <QPointer>

namespace {

constexpr int kWidth = 410;
constexpr int kHeight = 254;
constexpr int kPoints = 12;

// Guarded pointers: the drawer is deleted with the drum beat window that owns it, and its pointer
// then turns null instead of dangling.
QPointer<TemplateListWindow> g_steps;
QPointer<TemplateListWindow> g_drumBeats;

// The shown top-level window of a class, or nullptr.
QWidget* shownWindowOf(const char* className) {
    // The class is matched by its meta-object name, so its header is not needed here; a hidden
    // window does not count.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits(className) && w->isVisible()) return w;
    return nullptr;
}

}  // namespace

namespace TemplateControls {

PushB::PushB(int index, const QString& caption, QWidget* parent) : QPushButton(caption, parent), Index(index) {
    WindowControls::name(this, "PushB", index);
    setAutoDefault(false);
    // Action is looked up at each click, so it may be set after construction, and a click with
    // none set does nothing.
    connect(this, &QPushButton::clicked, this, [this] {
        if (Action) Action();
    });
}

}  // namespace TemplateControls

TemplateListWindow::TemplateListWindow(TemplateKind kind, Frame frame)
    : TemplateWindow(nullptr, frameFlags(Qt::Window)), listedKind(kind), frame_(frame) {
    setObjectName(frame == Frame::Drawer ? "DrumBeatTemplateWindow" : "StepTemplateWindow");
    // Layout comes first because the later steps use its results: createControls copies the window
    // title into StaticText1, and AddMenuHandlers binds to the menu bar attached there.
    Layout();
    createControls();
    AddMenuHandlers();
}

TemplateListWindow::~TemplateListWindow() = default;

void TemplateListWindow::Layout() {
    attachMenuBar();
    const Templates::KindRow* k = Templates::FindKind(listedKind);
    setWindowTitle(k ? k->title : "");
    setContentSize(kWidth, kHeight);
}

void TemplateListWindow::createControls() {
    makeAutoSend(QRect(293, 132, 113, 14), "Auto Send", false, kPoints);
    makeRenameField(QRect(20, 24, 196, 18), QColor(0xd4, 0xff, 0x23), kPoints);
    makeList(QRect(8, 46, 240, 200), kPoints);
    const struct {
        int index;
        int top;
        const char* caption;
    } buttons[] = {{6, 6, "Add Current"}, {3, 36, "Up"}, {4, 68, "Down"}, {5, 100, "Delete"}};
    for (const auto& b : buttons) {
        auto* w = new TemplateControls::PushB(b.index, b.caption, content());
        w->setGeometry(293, b.top, 106, 20);
        w->setFont(BankWinStyle::systemFont(kPoints));
        // The number is copied into the lambda because b is gone once the loop ends; a click on
        // "Down", member 4, runs PushB_Action(4).
        w->Action = [this, index = b.index] { PushB_Action(index); };
        PushB.add(b.index, w);
    }
    setDefaultButton(PushB[6]);
    makeCloseButton(QRect(320, 220, 53, 20), kPoints);

    StaticText1 = new StaticText(content());
    WindowControls::name(StaticText1, "StaticText1");
    StaticText1->setGeometry(58, 2, 152, 20);
    StaticText1->setFont(BankWinStyle::systemFont(kPoints));
    StaticText1->setTextColour(Qt::black);
    StaticText1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    StaticText1->setText(windowTitle());
}

void TemplateListWindow::AddMenuHandlers() {
    TemplateMenuBar::bindItems(menuBar(), this,
                       {
                           {"FileSaveTemplate", [this] { FileSaveTemplate_Action(); }},
                           {"FileLoadTemplate", [this] { FileLoadTemplate_Action(); }},
                           {"FileClearAll", [this] { FileClearAll_Action(); }},
                           {"FileClose", [this] { FileClose_Action(); }},
                       });
}

// ---- Handlers ----

void TemplateListWindow::Event_Open() {
    LbGrid->setColumnCount(3);
    LbGrid->setColumnWidths("40,320,0");
}

void TemplateListWindow::PushB_Action(int32_t index) {
    Templates::runTemplateCommand(listedKind, Templates::commandNumbered(index), LbGrid->ListIndex());
}

void TemplateListWindow::handleSelectedRow(int32_t row) {
    if (row < 0 || LbGrid->rowCount() == 0) {
        showRowName(-1);
        return;
    }
    showRowName(row);
    // The bound is checked before the store is indexed; a row at or past it still shows its name
    // but sends nothing.
    if (!AutoL->isChecked() || row >= Templates::kMaxTemplates) return;
    const std::string entry = TemplateStore::entries(listedKind)[static_cast<std::size_t>(row)];
    if (!entry.empty()) Templates::applyTemplate(listedKind, entry);
}

bool TemplateListWindow::FileSaveTemplate_Action() {
    if (LbGrid->rowCount() > 0) Templates::runTemplateCommand(listedKind, Templates::TemplateCommand::SaveTemplate, LbGrid->ListIndex());
    return false;
}

bool TemplateListWindow::FileLoadTemplate_Action() {
    Templates::runTemplateCommand(listedKind, Templates::TemplateCommand::LoadTemplate, LbGrid->ListIndex());
    // The row count is read after the command, as loading may have changed the list; with no rows,
    // -1 empties the field.
    showRowName(LbGrid->rowCount() > 0 ? LbGrid->ListIndex() : -1);
    return false;
}

bool TemplateListWindow::FileClearAll_Action() {
    Templates::runTemplateCommand(listedKind, Templates::TemplateCommand::ClearAll, LbGrid->ListIndex());
    RenTxT->setText(QString());
    return false;
}

bool TemplateListWindow::FileClose_Action() {
    hide();
    return false;
}

// ---- Showing ----

void TemplateListWindow::attachToDrumBeatWindow() {
    QWidget* drumWindow = shownWindowOf("DrumBeatWindow");
    if (parentWidget() != drumWindow) {
        if (parentWidget()) parentWidget()->removeEventFilter(this);
        // A window owned by the drum beat window (kept above it, hidden and
        // gone with it), else a window of its own. Not a tool window: while a
        // tool window is in front, its owner's shortcuts act too, and those
        // the two bars share (Ctrl+S, Ctrl+L, Ctrl+E) would then do nothing.
        const bool visible = isVisible();
        // Changing the parent hides a widget, so its visibility was read beforehand and is
        // restored below.
        setParent(drumWindow, frameFlags(Qt::Window));
        if (drumWindow) drumWindow->installEventFilter(this);
        // The class's own show() would call back into this method, so the base version is named.
        if (visible) QMainWindow::show();
    }
    // On the right of the drum beat window, else on its left, and where the
    // screen has room on neither side, moved onto the screen.
    if (drumWindow) ScreenPlace::moveBeside(this, drumWindow);
}

bool TemplateListWindow::eventFilter(QObject* watched, QEvent* e) {
    // Hidden with the drum beat window it belongs to.
    if (watched == parentWidget() && e->type() == QEvent::Hide) hide();
    // The hide event is not swallowed here; the base class gets it too, and its answer decides.
    return TemplateWindow::eventFilter(watched, e);
}

void TemplateListWindow::show() {
    const bool drawer = frame_ == Frame::Drawer;
    // Before showing, this sets the owner and a first place; the second call normally finds the
    // same parent and only moves the window.
    if (drawer) attachToDrumBeatWindow();
    TemplateWindow::show();
    // Placed again once shown: only then is its width its own.
    if (drawer) attachToDrumBeatWindow();
}

// ---- Accessors ----

namespace StepTemplateWindow {
TemplateListWindow* get() {
    return WindowAccess::getOrCreate(
        g_steps, [] { return new TemplateListWindow(TemplateKind::FilterSteps, TemplateListWindow::Frame::Sheet); },
        [](TemplateListWindow* w) { w->Event_Open(); });
}
// Makes nothing: nullptr before the first get() and after the window was deleted.
TemplateListWindow* existing() { return g_steps; }
}  // namespace StepTemplateWindow

namespace DrumBeatTemplateWindow {
TemplateListWindow* get() {
    return WindowAccess::getOrCreate(
        g_drumBeats, [] { return new TemplateListWindow(TemplateKind::DrumBeat, TemplateListWindow::Frame::Drawer); },
        [](TemplateListWindow* w) { w->Event_Open(); });
}
TemplateListWindow* existing() { return g_drumBeats; }
}  // namespace DrumBeatTemplateWindow
