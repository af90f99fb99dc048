#include "controls/CategorySelector.h"

#include "core/CategoryNames.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

// The selector answers its paint itself: the stored text over the erased area.
CategorySelector::CategorySelector(QWidget* parent) : Canvas(parent) { connect(this, &Canvas::Paint, this, &CategorySelector::Repaint); }

bool CategorySelector::Event_KeyDown(int key) {
    if (ControlType >= 1 && ControlType <= 4) {
        if (const int step = arrowStep(key)) Increment(step);
    }
    return false;
}

void CategorySelector::Event_Open() {
    paintedValue = -99;
    Value = Min;
    SetMinMax(Min, Max);
}

bool CategorySelector::Event_MouseDown(int32_t, int32_t) {
    emit ShowMenu();
    return false;
}

bool CategorySelector::Event_MouseWheel(int32_t, int32_t, int32_t, int32_t deltaY) {
    if (deltaY < 0) Increment(-1);
    else if (deltaY > 0) Increment(1);
    return false;
}

void CategorySelector::SetMinMax(int32_t lo, int32_t hi) {
    Min = lo;
    Max = hi;
    if (ControlType == 1) {
        Min = 0;
        Max = 1;
    }
}

void CategorySelector::SetValueLabel(const QString& s) {
    ValueLabel = s;
    setBold(false);
    setFontName("system");
    setTextSize(12);
    setColour(QColor(0x00, 0xFF, 0x00));
    drawText(s, 0, 12);
}

void CategorySelector::Increment(int32_t step) {
    const int32_t v = Value + step;
    if (v < Min || v > Max) return;
    if (v == paintedValue) return;
    Value = v;
    SetValue(v);
}

void CategorySelector::Repaint() { SetValueLabel(ValueLabel); }

void CategorySelector::SetValue(int32_t v) {
    Value = v;
    if (v == paintedValue) return;
    hide();
    paintedValue = v;
    // Showing again erases the area, so the new text never lies over the old one.
    clearSurface();
    const std::string name = v >= 0 && v < int32_t(CategoryNames::names().size()) ? CategoryNames::names()[std::size_t(v)] : std::string();
    SetValueLabel("Cat: " + QString::number(v) + " " + QString::fromLatin1(name.data(), qsizetype(name.size())));
    show();
    emit ValueChanged();
}

void CategorySelector::keyPressEvent(QKeyEvent* e) {
    Event_KeyDown(arrowKeyCode(e->key()));
    e->ignore();
}

void CategorySelector::mousePressEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    Event_MouseDown(p.x(), p.y());
    e->ignore();
}

void CategorySelector::wheelEvent(QWheelEvent* e) {
    const QPoint p = e->position().toPoint();
    Event_MouseWheel(p.x(), p.y(), 0, wheelDeltaY(e));
    e->ignore();
}
