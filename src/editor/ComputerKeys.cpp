// The single-key control (editor/Vorn_FunctionsQt.h): one table of keys, each
// edit going through the same setters as the mouse.
#include "editor/Vorn_FunctionsQt.h"

#include "controls/Canvas.h"
#include "controls/ParameterSW.h"
#include "controls/Selector.h"
#include "core/A____A.h"
#include "core/WindowControls.h"
#include "drumseq/LDrum_Seq.h"
#include "editor/LMain.h"
#include "editor/L_Menu_Module.h"
#include "protocol/Cube_Param_Module.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QString>

namespace Vorn_Functions {

namespace {

// The keys that stop the control. Qt names the command key of a Mac keyboard
// Control and its control key Meta; the command key is no modifier here.
bool platformModifierHeld() {
#ifdef Q_OS_MACOS
    constexpr Qt::KeyboardModifiers blocking = Qt::ShiftModifier | Qt::MetaModifier | Qt::AltModifier;
#else
    constexpr Qt::KeyboardModifiers blocking = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
#endif
    return (QGuiApplication::queryKeyboardModifiers() & blocking) != Qt::NoModifier;
}

// Switch n of the main window's ParFX (0 Amp, 1 FX, 2 Delay, 3 Reverb) over:
// its Value is written directly (no change event, no repaint), then the four
// switches are folded into preset parameter 15, which repaints and sends.
void switchToggle(int n) {
    LMain* main = LMain::get();
    if (!main) return;
    auto* sw = RuntimeWindowControlByNameIndex<ParameterSW>(main, "ParFX", n);
    if (!sw) return;
    sw->Value = sw->Value == 1 ? 0 : 1;
    Cube_Param_Module::SetFXSwitch();
}

// The value pop-up on preset parameter p (0 amp model, 4 FX type).
void showList(int p) {
    A____A::ListTag = p;
    if (Selector* list = Selector::get()) list->ShowMePR();
}

// Drum-beat value n (4 kick, 5 snare, 6 hats, 7 percussion) is its sample
// times 10 plus its level: a sounding voice is muted (level 0, the level
// remembered), a silent one gets the remembered level back. The value is sent
// also when it stays. A value that is no sample and level (outside 0 to 99,
// which only the unit can give) is left alone.
void muteToggle(int n) {
    const int32_t v = A____A::GSVal[n];
    if (v < 0 || v > 99) return;
    const int32_t sample = v / 10, level = v % 10;
    int32_t next;
    if (level > 0) {
        MuteSQ[std::size_t(n)] = level;
        next = sample * 10;
    } else {
        next = sample * 10 + MuteSQ[std::size_t(n)];
    }
    LDrum_Seq::SENDVORNSEQ(n, next);
}

}  // namespace

void Komputer(const std::string& key) {
    if (KeyDis || KeyboardOFF) return;
    if (ModifierHeld ? ModifierHeld() : platformModifierHeld()) return;
    const QString lowered = QString::fromUtf8(key.data(), qsizetype(key.size())).toLower();
    const char16_t code = lowered.isEmpty() ? 0 : lowered.at(0).unicode();
    switch (code) {
    case u's': L_Menu_Module::Menu_FUN(32, 0, 0); break;
    case u'a': switchToggle(0); break;
    case u'h': switchToggle(1); break;
    case u'k': switchToggle(2); break;
    case u'r': switchToggle(3); break;
    case u'm': showList(0); break;
    case u'x': showList(4); break;
    case u'd': Cube_Param_Module::SENDVORNPAR(11, 0); break;
    case u'f': Cube_Param_Module::SENDVORNPAR(11, 100); break;
    case u'g': Cube_Param_Module::SENDVORNPAR(11, 200); break;
    case u'u': muteToggle(4); break;
    case u'i': muteToggle(5); break;
    case u'o': muteToggle(6); break;
    case u'p': muteToggle(7); break;
    default: break;
    }
}

std::string KeyText(const QKeyEvent& e) {
    if (const int arrow = Canvas::arrowKeyCode(e.key())) return std::string(1, static_cast<char>(arrow));
    if (e.key() == Qt::Key_Escape) return std::string(1, '\x1B');
    return e.text().toStdString();
}

void buttonsTakeNoFocus(QWidget* window) {
    if (!window) return;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) b->setFocusPolicy(Qt::NoFocus);
}

}  // namespace Vorn_Functions
