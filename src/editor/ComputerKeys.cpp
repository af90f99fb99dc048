// The single-key control (editor/ComputerKeys.h): one table of keys, each
// edit going through the same setters as the mouse.
#include "editor/ComputerKeys.h"

#include "controls/Canvas.h"
#include "controls/EffectSwitch.h"
#include "controls/ValuePopup.h"
#include "core/WindowControls.h"
#include "drumseq/DrumBeat.h"
#include "editor/DrumTransport.h"
#include "editor/MainWindow.h"
#include "protocol/ParameterChange.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QString>

namespace ComputerKeys {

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
    MainWindow* main = MainWindow::get();
    if (!main) return;
    auto* sw = findControlMember<EffectSwitch>(main, "ParFX", n);
    if (!sw) return;
    sw->Value = sw->Value == 1 ? 0 : 1;
    ParameterChange::setEffectSwitches();
}

// The value pop-up on preset parameter p (0 amp model, 4 FX type).
void showList(int p) {
    if (ValuePopup* list = ValuePopup::get()) list->showPresetList(p);
}

// Drum-beat value n (4 kick, 5 snare, 6 hats, 7 percussion) is its sample
// times 10 plus its level: a sounding voice is muted (level 0, the level
// remembered), a silent one gets the remembered level back. The value is sent
// also when it stays. A value that is no sample and level (outside 0 to 99,
// which only the unit can give) is left alone.
void muteToggle(int n) {
    const int32_t v = DrumBeat::current().values[std::size_t(n)];
    if (v < 0 || v > 99) return;
    DrumBeat::sendDrumBeatValue(n, muteOrUnmute(n, v));
}

}  // namespace

void handleKey(const std::string& key) {
    if (keysDisabled() || keysSwitchedOff()) return;
    if (ModifierHeld ? ModifierHeld() : platformModifierHeld()) return;
    const QString lowered = QString::fromUtf8(key.data(), qsizetype(key.size())).toLower();
    const char16_t code = lowered.isEmpty() ? 0 : lowered.at(0).unicode();
    switch (code) {
    case u's': DrumTransport::startOrStop(32, 0, 0); break;
    case u'a': switchToggle(0); break;
    case u'h': switchToggle(1); break;
    case u'k': switchToggle(2); break;
    case u'r': switchToggle(3); break;
    case u'm': showList(0); break;
    case u'x': showList(4); break;
    case u'd': ParameterChange::sendPresetParameter(11, 0); break;
    case u'f': ParameterChange::sendPresetParameter(11, 100); break;
    case u'g': ParameterChange::sendPresetParameter(11, 200); break;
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

}  // namespace ComputerKeys
