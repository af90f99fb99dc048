// The window-transparency pop-up: a small borderless window with one slider
// that sets a window's opacity, 10 to 100 percent, and keeps the value for the
// rest of the run (editor/WindowOpacity). It hides as soon as it loses
// activation.
#pragma once
#include <QPointer>
#include <QWidget>

#include <cstdint>

class QLabel;
class QSlider;

class TransparencyPopup : public QWidget {
    Q_OBJECT
public:
    // The single pop-up, made (and shown) on the first call; nullptr while the
    // program quits and there is none.
    static TransparencyPopup* get();

    // Shows the pop-up for `target`, its value kept in slot `slot` (0 to 10)
    // of WindowOpacity::chosen(): the slider takes the stored value when one was
    // chosen in this run. Nothing changes on the target until the slider
    // moves. A slot outside 0 to 10 does nothing. Shown again, the pop-up
    // stays where it was, moved onto the screen where that place is not.
    static void showFor(QWidget* target, int32_t slot);

    int32_t transparencySlot = 0;      // the slot of WindowOpacity::chosen() being edited
    QPointer<QWidget> targetWindow;   // the window whose opacity the slider sets

    QSlider* Slider1 = nullptr;  // the opacity slider, 10 to 100 percent
    QLabel* StaticT = nullptr;   // the slider's value followed by " %"

    // The target's opacity := value / 100, the text, and the slot's entry.
    void Slider1_ValueChanged(int value);
    void Event_Open();
    void Event_Deactivate();

protected:
    void changeEvent(QEvent* e) override;

private:
    TransparencyPopup();
    void Layout();
    void createControls();
};
