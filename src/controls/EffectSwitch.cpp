#include "controls/EffectSwitch.h"

#include "controls/Pictures.h"
#include "controls/ControlFaces.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace {
const QImage* face(int32_t v) {
    const auto& faces = ControlFaces::redLedFaces();
    if (v < 0 || v >= int32_t(faces.size())) return nullptr;
    return faces[std::size_t(v)].get();
}
bool steps(int32_t controlType) { return controlType >= 1 && controlType <= 4; }
}  // namespace

EffectSwitch::EffectSwitch(QWidget* parent) : Canvas(parent) {}

bool EffectSwitch::Event_KeyDown(int key) {
    if (!steps(ControlType)) return false;
    if (const int step = arrowStep(key)) Increment(step);
    return false;
}

void EffectSwitch::Event_Open() {
    paintedValue = -99;
    Value = Min;
    SetMinMax(Min, Max);
}

bool EffectSwitch::Event_MouseDown(int32_t x, int32_t) {
    if (ControlType != 1) return false;
    const QImage* f = face(Value);
    const int w = f ? f->width() : 0, h = f ? f->height() : 0;
    if (x > w) return false;
    drawPicture(f, 1, 1);
    setColour(QColor(0xBF, 0xBF, 0xBF));
    drawRect(0, 0, w, h);
    setColour(Qt::black);
    drawLine(0, 0, 0, h);
    drawLine(0, 0, w, 0);
    return true;
}

bool EffectSwitch::Event_MouseWheel(int32_t, int32_t, int32_t, int32_t deltaY) {
    if (deltaY < 0) Increment(-1);
    else if (deltaY > 0) Increment(1);
    return false;
}

void EffectSwitch::Event_MouseUp(int32_t, int32_t) { Increment(Value > 0 ? -1 : 1); }

void EffectSwitch::SetMinMax(int32_t lo, int32_t hi) {
    Min = lo;
    Max = hi;
    if (ControlType == 1) {
        Min = 0;
        Max = 1;
    }
}

void EffectSwitch::Increment(int32_t step) {
    const int32_t v = Value + step;
    if (v < Min || v > Max) return;
    if (v == paintedValue) return;
    Value = v;
    emit ValueChanged();
    if (steps(ControlType)) SetValue(Value);
}

void EffectSwitch::Repaint() {
    if (ControlType == 1) PaintSwitch();
}

void EffectSwitch::PaintSwitch() { drawPicture(face(Value), 0, 0); }

void EffectSwitch::SetValue(int32_t v) {
    Value = v;
    if (v != paintedValue && ControlType == 1) {
        paintedValue = v;
        PaintSwitch();
    }
}

void EffectSwitch::keyPressEvent(QKeyEvent* e) {
    Event_KeyDown(arrowKeyCode(e->key()));
    e->ignore();  // the window still sees the key
}

void EffectSwitch::mousePressEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    held_ = Event_MouseDown(p.x(), p.y());
    if (held_) e->accept();
    else e->ignore();
}

void EffectSwitch::mouseReleaseEvent(QMouseEvent* e) {
    if (!held_) return e->ignore();
    held_ = false;
    const QPoint p = e->position().toPoint();
    Event_MouseUp(p.x(), p.y());
}

void EffectSwitch::wheelEvent(QWheelEvent* e) {
    const QPoint p = e->position().toPoint();
    Event_MouseWheel(p.x(), p.y(), 0, wheelDeltaY(e));
    e->ignore();
}
