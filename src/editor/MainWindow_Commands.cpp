// The main window's command buttons, its "Edit" labels with the group pop-up,
// the click on the preset name and the drum transport buttons.
#include "editor/MainWindow.h"

#include "controls/MenuCommand.h"
#include "controls/PictureCanvas.h"
#include "controls/Pictures.h"
#include "controls/RoundButton.h"
#include "controls/StaticText.h"
#include "core/Clipboards.h"
#include "core/PortChoice.h"
#include "core/Selection.h"
#include "core/Views.h"
#include "core/WindowAccess.h"
#include "core/WindowControls.h"
#include "drumseq/DrumBeatWindow.h"
#include "editor/DrumTransport.h"
#include "editor/MainCommands.h"
#include "protocol/PendingRequests.h"
#include "protocol/RenameDialog.h"
#include "protocol/UnitCodes.h"
#include "protocol/UnitLink.h"
#include "protocol/UnitMsg.h"

#include <QAction>
#include <QLayout>
#include <QMenu>
#include <QPainter>
#include <QTimer>

using WindowControls::TimerMode;

namespace {

// The parameter groups of the "Edit" labels: the label's member number, the
// group (its template kind) and the word the pop-up's items are built from.
struct Group {
    int label;
    TemplateKind kind;
    const char* name;
};
constexpr Group kGroups[] = {{8, TemplateKind::Effect, "Effect"},
                             {9, TemplateKind::Amp, "Amp"},
                             {10, TemplateKind::Delay, "Delay"},
                             {11, TemplateKind::Reverb, "Reverb"}};

const Group* groupOfLabel(int label) {
    for (const Group& g : kGroups)
        if (g.label == label) return &g;
    return nullptr;
}

const Group* groupOfKind(TemplateKind kind) {
    for (const Group& g : kGroups)
        if (g.kind == kind) return &g;
    return nullptr;
}

// The "Edit" label of the drum section.
constexpr int kDrumLabel = 5;

// The drum beat window, brought to the front (made on first use).
void showDrumWindow() {
    WindowAccess::bringToFront(DrumBeatWindow::get());
}

void setBold(StaticText* t, bool bold) {
    if (!t) return;
    QFont f = t->font();
    f.setBold(bold);
    t->setFont(f);
}

}  // namespace

// ---- "Edit" labels and the group pop-up ----

// Keeps the press, so that the release arrives.
bool MainWindow::BarLab_MouseDown(int index, int x, int y) {
    (void)index;
    (void)x;
    (void)y;
    return true;
}

// The release runs the label's command wherever the pointer now is; the group
// pop-up opens under the pointer.
void MainWindow::BarLab_MouseUp(int index, int x, int y) {
    if (index == kDrumLabel) {
        showDrumWindow();
        return;
    }
    const Group* g = groupOfLabel(index);
    StaticText* label = BarLab[index];
    if (!g || !label) return;
    ParGrp_Click(g->kind);
    PopMenuPar->popup(label->mapToGlobal(QPoint(x, y)));
}

void MainWindow::BarLab_MouseEnter(int index) { setBold(BarLab[index], true); }

void MainWindow::BarLab_MouseExit(int index) { setBold(BarLab[index], false); }

// Builds the group pop-up anew: Copy, Paste (an empty row that does nothing
// while the group's clipboard entry is empty) and the group's templates.
void MainWindow::ParGrp_Click(TemplateKind kind) {
    const Group* g = groupOfKind(kind);
    if (!g) return;
    popupGroup = kind;
    const QString name = QString::fromLatin1(g->name);
    PopMenuPar->clear();
    MenuCommand::add(PopMenuPar, "Copy " + name, MainCommands::GroupCommand::Copy);
    if (Clipboards::parameters(popupGroup).empty())
        PopMenuPar->addAction(QString())->setEnabled(false);
    else
        MenuCommand::add(PopMenuPar, "Paste " + name, MainCommands::GroupCommand::Paste);
    MenuCommand::add(PopMenuPar, name + " Templates", MainCommands::GroupCommand::ShowTemplates);
}

// The chosen item's command, for the group the pop-up was built for; an item
// without one does nothing.
void MainWindow::PopMenuPar_Action(std::optional<MainCommands::GroupCommand> command) {
    if (command) MainCommands::runGroupCommand(*command, popupGroup);
}

// ---- The preset name and the drum beat labels ----

// Renames the edit buffer live: each change is sent as it is typed, and the
// name shows here when the dialog closes.
bool MainWindow::CurPName_MouseDown(int x, int y) {
    (void)x;
    (void)y;
    if (RenameDialog* r = RenameDialog::get()) r->showFor(shownPresetName(), RenameKind::EditBuffer, Bank::User, 0);
    return false;
}

bool MainWindow::CurDName_MouseDown(int index, int x, int y) {
    (void)index;
    (void)x;
    (void)y;
    showDrumWindow();
    return false;
}

bool MainWindow::CurDNo_MouseDown(int index, int x, int y) {
    (void)index;
    (void)x;
    (void)y;
    showDrumWindow();
    return false;
}

// ---- Command buttons ----

// While the one Write dialog is open (the drum beat window's, for a drum
// beat) no preset can be written: the request would only turn that dialog's
// write into a preset write, which refuses the drum beat's data.
void MainWindow::WriteCommand() {
    if (WriteDialogView::get()->isOpen()) {
        StatusView::get()->setStatus("Preset not written: finish the open Write dialog first");
        return;
    }
    PendingRequests::requestWrite(PendingWrite::Preset);
    UnitLink::awaitAnswer(UnitLink::EditCommand::Write);
    UnitCodes::requestDump(UnitMsg::kRequestEditPreset, Selection::currentPreset(), 0);
    if (!PortChoice::unitPortsFound()) MainCommands::sendCurrentPreset();
}

void MainWindow::ButtonCM_Click(int index) {
    RoundButton* b = ButtonCM[index];
    if (!b) return;
    switch (index) {
    case 0: WriteCommand(); break;
    case 1: UnitCodes::requestDump(UnitMsg::kRequestGlobal, 0, 0); break;
    case 2: MainCommands::requestCurrentPreset(); break;
    case 3:  // "Sensing": the edit buffer every second while latched
        b->Value = !b->Value;
        WindowControls::setMode(ReqTimer1, b->Value ? TimerMode::Multiple : TimerMode::Off);
        break;
    case 4: MainCommands::sendCurrentPreset(); break;
    case 5: {  // "Full Screen"
        b->Value = !b->Value;
        // The window keeps its size only while it is not full screen.
        layout()->setSizeConstraint(b->Value ? QLayout::SetDefaultConstraint : QLayout::SetFixedSize);
        if (b->Value) {
            setMinimumSize(0, 0);
            setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
        setWindowState(b->Value ? windowState() | Qt::WindowFullScreen : windowState() & ~Qt::WindowFullScreen);
        break;
    }
    default: break;
    }
}

// Only "Sensing" is ever released by code; its polling stops with it.
void MainWindow::ButtonCM_OnReset(int index) {
    (void)index;
    WindowControls::setMode(ReqTimer1, TimerMode::Off);
}

// ---- Drum transport ----

// The pressed look: the button's own face one pixel right and down.
bool MainWindow::SeqBut_MouseDown(int index, int x, int y) {
    (void)x;
    (void)y;
    PictureCanvas* b = SeqBut[index];
    if (b && b->Backdrop()) {
        const Pictures::Picture face = b->Backdrop();
        QPainter g(&b->Graphics());
        g.drawImage(QPoint(1, 1), *face);
    }
    return true;
}

// Start always starts and Pause always stops, whatever the run state.
// Continue only ends its pressed look: the unit is never sent a MIDI
// continue.
void MainWindow::SeqBut_MouseUp(int index, int x, int y) {
    (void)x;
    (void)y;
    PictureCanvas* b = SeqBut[index];
    if (!b) return;
    switch (index) {
    case 0:
        b->setBackdrop(Pictures::kc_butround_play());
        DrumTransport::start();
        break;
    case 1:
        b->setBackdrop(Pictures::kc_butround_pause());
        DrumTransport::stop();
        break;
    case 2: b->setBackdrop(Pictures::kc_butround_cont()); break;
    default: break;
    }
}
