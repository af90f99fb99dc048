// The red LED on/off switch of an effect block. A press on the LED face shows
// it pushed in; the release toggles it (Increment), which raises ValueChanged
// and then shows the new face. SetValue shows a value without any event.
#pragma once
#include "controls/Canvas.h"

class EffectSwitch : public Canvas {
    Q_OBJECT
public:
    explicit EffectSwitch(QWidget* parent = nullptr);

    int32_t Value = 0;
    int32_t Min = 0;
    int32_t Max = 0;
    QString Caption;
    int32_t paintedValue = 0;
    float Range = 0;
    int32_t ValueLabelWidth = 0;
    QString ValueLabel;
    int32_t TextStyle = 0;
    int32_t ControlType = 1;
    int32_t ValueLabelRow = 0;
    int32_t SliderZone = 0;

    // Character codes of the arrow keys: 28 left, 29 right, 30 up, 31 down.
    bool Event_KeyDown(int key);
    void Event_Open();
    void Event_MouseDrag(int32_t, int32_t) {}
    bool Event_MouseDown(int32_t x, int32_t y);
    bool Event_MouseWheel(int32_t x, int32_t y, int32_t deltaX, int32_t deltaY);
    void Event_MouseUp(int32_t x, int32_t y);
    void SetMinMax(int32_t lo, int32_t hi);
    void Increment(int32_t step);
    void Repaint();
    void PaintSwitch();
    void SetValue(int32_t v);

signals:
    void ValueChanged();
    void ShowMenu();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    bool held_ = false;
};
