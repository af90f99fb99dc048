#include "controls/ParamLib.h"

#include "core/A____A.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

// The selector answers its paint itself: the stored text over the erased area.
ParamLib::ParamLib(QWidget* parent) : Canvas(parent) { connect(this, &Canvas::Paint, this, &ParamLib::Repaint); }

bool ParamLib::Event_KeyDown(int key) {
    if (CntType >= 1 && CntType <= 4) {
        if (const int step = arrowStep(key)) Increment(step);
    }
    return false;
}

void ParamLib::Event_Open() {
    mValue = -99;
    Value = Min;
    SetMinMax(Min, Max);
}

bool ParamLib::Event_MouseDown(int32_t, int32_t) {
    emit ShowMenu();
    return false;
}

bool ParamLib::Event_MouseWheel(int32_t, int32_t, int32_t, int32_t deltaY) {
    if (deltaY < 0) Increment(-1);
    else if (deltaY > 0) Increment(1);
    return false;
}

void ParamLib::SetMinMax(int32_t lo, int32_t hi) {
    Min = lo;
    Max = hi;
    if (CntType == 1) {
        Min = 0;
        Max = 1;
    }
}

void ParamLib::ValueLab(const QString& s) {
    ValueLabel = s;
    setBold(false);
    setFontName("system");
    setTextSize(12);
    setColour(QColor(0x00, 0xFF, 0x00));
    drawText(s, 0, 12);
}

void ParamLib::Increment(int32_t step) {
    const int32_t v = Value + step;
    if (v < Min || v > Max) return;
    if (v == mValue) return;
    Value = v;
    SetValue(v);
}

void ParamLib::Repaint() { ValueLab(ValueLabel); }

void ParamLib::SetValue(int32_t v) {
    Value = v;
    if (v == mValue) return;
    hide();
    mValue = v;
    // Showing again erases the area, so the new text never lies over the old one.
    clearSurface();
    const std::string name = v >= 0 && v < int32_t(A____A::CatLabel.size()) ? A____A::CatLabel[std::size_t(v)] : std::string();
    ValueLab("Cat: " + QString::number(v) + " " + QString::fromLatin1(name.data(), qsizetype(name.size())));
    show();
    emit ValueChanged();
}

void ParamLib::keyPressEvent(QKeyEvent* e) {
    Event_KeyDown(arrowKeyCode(e->key()));
    e->ignore();
}

void ParamLib::mousePressEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    Event_MouseDown(p.x(), p.y());
    e->ignore();
}

void ParamLib::wheelEvent(QWheelEvent* e) {
    const QPoint p = e->position().toPoint();
    Event_MouseWheel(p.x(), p.y(), 0, wheelDeltaY(e));
    e->ignore();
}
