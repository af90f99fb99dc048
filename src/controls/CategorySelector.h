// The library category selector: "Cat: n name" in green. A press anywhere asks
// the window for the category menu (ShowMenu); the wheel steps the category.
// Unlike the other parameter controls, SetValue announces every new category
// with ValueChanged, after drawing it.
#pragma once
#include "controls/Canvas.h"

class CategorySelector : public Canvas {
    Q_OBJECT
public:
    explicit CategorySelector(QWidget* parent = nullptr);

    int32_t Value = 0;
    int32_t Min = 0;
    int32_t Max = 0;
    QString Caption;
    int32_t TextStyle = 0;
    float Range = 0;
    int32_t ValueLabelWidth = 0;
    QString ValueLabel;
    int32_t ControlType = 0;
    int32_t ValueLabelRow = 0;
    int32_t SliderZone = 0;
    int32_t offset = 0;
    int32_t KnobIndex = 0;
    int32_t paintedValue = 0;
    int32_t ValueLabelLeft = 0;

    bool Event_KeyDown(int key);
    void Event_Open();
    bool Event_MouseDown(int32_t x, int32_t y);
    bool Event_MouseWheel(int32_t x, int32_t y, int32_t deltaX, int32_t deltaY);
    void SetMinMax(int32_t lo, int32_t hi);
    void SetValueLabel(const QString& s);
    void Increment(int32_t step);
    void Repaint();
    void SetValue(int32_t v);

signals:
    void ValueChanged();
    void ShowMenu();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
};
