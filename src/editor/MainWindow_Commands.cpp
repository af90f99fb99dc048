// The main window's command buttons, its "Edit" labels with the group pop-up,
// the click on the preset name and the drum transport buttons.
#include "editor/LMain.h"

#include "controls/ButtonClass.h"
#include "controls/PictureCanvas.h"
#include "controls/Pictures.h"
#include "controls/StaticText.h"
#include "core/A____A.h"
#include "core/Views.h"
#include "core/WindowAccess.h"
#include "core/WindowControls.h"
#include "drumseq/LSeq.h"
#include "editor/L_Menu_Module.h"
#include "editor/Menus_Module.h"
#include "protocol/RenameX.h"
#include "protocol/UnitMsg.h"
#include "protocol/VORN_MIDI_Module.h"
#include "protocol/Vorn_Functions.h"

#include <QAction>
#include <QLayout>
#include <QMenu>
#include <QPainter>
#include <QTimer>

using WindowControls::TimerMode;

namespace {

// The parameter groups of the "Edit" labels: the label's member number, the
// group's template kind (A____A::COPYPARTYPE) and the word the pop-up's items
// are built from.
struct Group {
    int label;
    int kind;
    const char* name;
};
constexpr Group kGroups[] = {{8, 0, "Effect"}, {9, 2, "Amp"}, {10, 3, "Delay"}, {11, 4, "Reverb"}};

const Group* groupOfLabel(int label) {
    for (const Group& g : kGroups)
        if (g.label == label) return &g;
    return nullptr;
}

const Group* groupOfKind(int kind) {
    for (const Group& g : kGroups)
        if (g.kind == kind) return &g;
    return nullptr;
}

// The "Edit" label of the drum section.
constexpr int kDrumLabel = 5;

// The drum beat window, brought to the front (made on first use).
void showDrumWindow() {
    WindowAccess::bringToFront(LSeq::get());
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
bool LMain::BarLab_MouseDown(int index, int x, int y) {
    (void)index;
    (void)x;
    (void)y;
    return true;
}

// The release runs the label's command wherever the pointer now is; the group
// pop-up opens under the pointer.
void LMain::BarLab_MouseUp(int index, int x, int y) {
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

void LMain::BarLab_MouseEnter(int index) { setBold(BarLab[index], true); }

void LMain::BarLab_MouseExit(int index) { setBold(BarLab[index], false); }

// Builds the group pop-up anew: Copy, Paste (an empty row that does nothing
// while the group's clipboard entry is empty) and the group's templates.
void LMain::ParGrp_Click(int kind) {
    const Group* g = groupOfKind(kind);
    if (!g) return;
    A____A::COPYPARTYPE = kind;
    const QString name = QString::fromLatin1(g->name);
    PopMenuPar->clear();
    PopMenuPar->addAction("Copy " + name);
    if (A____A::COPYPAR[std::size_t(kind)].empty())
        PopMenuPar->addAction(QString())->setEnabled(false);
    else
        PopMenuPar->addAction("Paste " + name);
    PopMenuPar->addAction(name + " Templates");
}

// The chosen item's first four characters pick the command; the group is the
// one the pop-up was built for.
void LMain::PopMenuPar_Action(const QString& item) {
    const QString key = item.left(4).toLower();
    if (key == "copy") Menus_Module::Lmenu_mnuCopyPar_Click();
    else if (key == "past") Menus_Module::Lmenu_mnuPastePar_Click();
    else if (key == "effe" || key == "amp " || key == "dela" || key == "reve" || key == "filt")
        Menus_Module::Lmenu_mnuTempl_Click();
    else if (key == "slid") Menus_Module::Lmenu_mnuFD_Click(0);
    else if (key == "draw") Menus_Module::Lmenu_mnuFD_Click(1);
    else if (key == "line") Menus_Module::Lmenu_mnuFD_Click(2);
}

// ---- The preset name and the drum beat labels ----

// Renames the edit buffer live: each change is sent as it is typed, and the
// name shows here when the dialog closes.
bool LMain::CurPName_MouseDown(int x, int y) {
    (void)x;
    (void)y;
    if (RenameX* r = RenameX::get()) r->ShowMe(CurPNameText(), "EDIT", 0, 0);
    return false;
}

bool LMain::CurDName_MouseDown(int index, int x, int y) {
    (void)index;
    (void)x;
    (void)y;
    showDrumWindow();
    return false;
}

bool LMain::CurDNo_MouseDown(int index, int x, int y) {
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
void LMain::WriteCommand() {
    if (WriteSndView::get()->isOpen()) {
        StatusView::get()->setStatus("Preset not written: finish the open Write dialog first");
        return;
    }
    A____A::WRTYPE = 2;
    VORN_MIDI_Module::AwaitAnswer(VORN_MIDI_Module::EditCommand::Write);
    Vorn_Functions::Dump_Reqest(UnitMsg::kReqEditPreset, A____A::Cur_PST, 0);
    if (!A____A::KuvoCube_ON) Menus_Module::Lmenu_mnuTrnC_Click();
}

void LMain::ButtonCM_Click(int index) {
    ButtonClass* b = ButtonCM[index];
    if (!b) return;
    switch (index) {
    case 0: WriteCommand(); break;
    case 1: Vorn_Functions::Dump_Reqest(UnitMsg::kReqGlobal, 0, 0); break;
    case 2: Menus_Module::Lmenu_mnuRecC_Click(); break;
    case 3:  // "Sensing": the edit buffer every second while latched
        b->Value = !b->Value;
        WindowControls::setMode(ReqTimer1, b->Value ? TimerMode::Multiple : TimerMode::Off);
        break;
    case 4: Menus_Module::Lmenu_mnuTrnC_Click(); break;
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
void LMain::ButtonCM_OnReset(int index) {
    (void)index;
    WindowControls::setMode(ReqTimer1, TimerMode::Off);
}

// ---- Drum transport ----

// The pressed look: the button's own face one pixel right and down.
bool LMain::SeqBut_MouseDown(int index, int x, int y) {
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

// Start and Pause set the run state first, so that the toggle always starts
// (Start) or always stops (Pause). Continue only ends its pressed look: the
// unit is never sent a MIDI continue.
void LMain::SeqBut_MouseUp(int index, int x, int y) {
    (void)x;
    (void)y;
    PictureCanvas* b = SeqBut[index];
    if (!b) return;
    switch (index) {
    case 0:
        b->setBackdrop(Pictures::kc_butround_play());
        L_Menu_Module::ParLedSeqOn = 0;
        L_Menu_Module::Menu_FUN(32, 0, 0);
        break;
    case 1:
        b->setBackdrop(Pictures::kc_butround_pause());
        L_Menu_Module::ParLedSeqOn = 1;
        L_Menu_Module::Menu_FUN(32, 0, 0);
        break;
    case 2: b->setBackdrop(Pictures::kc_butround_cont()); break;
    default: break;
    }
}
