// The parameter controls: Parameter shows and edits one preset parameter,
// GlobalParameter one global setting. Each is, by ControlType, a value text that asks
// for the value pop-up (0), an LED switch (1) or a knob drawn from the shared
// knob frames (3); 2 and 4 are reserved slider forms that draw nothing.
//
// User changes raise ValueChanged (the host then reads Value); values from
// elsewhere are shown with SetValue, which never raises an event and draws
// only when the value differs from the one last painted (paintedValue).
#pragma once
#include "controls/Canvas.h"
#include "controls/Pictures.h"

#include <optional>

class ParameterBase : public Canvas {
    Q_OBJECT
public:
    explicit ParameterBase(QWidget* parent = nullptr);

    // Layout values (given by the window before Event_Open) and state.
    int32_t Value = 0;
    int32_t Min = 0;
    int32_t Max = 0;
    QString Caption;
    int32_t paintedValue = 0;
    float Range = 0;
    int32_t ValueLabelWidth = 0;
    QString ValueLabel;
    int32_t TextStyle = 0;
    int32_t ControlType = 0;
    int32_t ValueLabelRow = 0;
    int32_t SliderZone = 0;
    int32_t offset = 0;
    int32_t KnobIndex = 0;
    int32_t ValueLabelLeft = 0;
    // Copy of the window backdrop under a knob's value box.
    Pictures::Picture ValueBackdrop;

    void Event_Open();
    void Event_MouseDrag(int32_t x, int32_t y);
    bool Event_MouseDown(int32_t x, int32_t y);
    bool Event_MouseWheel(int32_t x, int32_t y, int32_t dx, int32_t dy);
    void Event_MouseUp(int32_t x, int32_t y);
    void SetMinMax(int32_t min, int32_t max);
    void PaintSlider() {}
    void SetValueLabel(const QString& text);
    void Increment(int32_t step);
    void Repaint();
    void PaintSwitch();
    void SetValue(int32_t v);
    void SetCaption(const QString& text);
    void PaintKnob();
    // Value offset 0..Range of a pointer position; none exactly at the centre.
    std::optional<int32_t> KnobOffsetAt(int32_t x, int32_t y, int32_t c) const;
    void PaintVertical() {}

    // Display text of a value in this control's label row (bounds-checked).
    virtual QString LabelFor(int32_t v) const = 0;

signals:
    void ValueChanged();
    void ShowMenu();

protected:
    virtual bool pressed(int32_t x, int32_t y) = 0;
    virtual void released() = 0;
    virtual double jumpMidpoint() const = 0;
    virtual void drawValueText(const QString& text) = 0;
    virtual void drawTextCaption(const QString& text) = 0;
    void toggleSwitch();

    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    bool held_ = false;
};

// One preset parameter; texts from ValueLabels::presetValueTexts().
class Parameter : public ParameterBase {
    Q_OBJECT
public:
    explicit Parameter(QWidget* parent = nullptr) : ParameterBase(parent) {}
    QString LabelFor(int32_t v) const override;

signals:
    // A press on a knob's value box.
    void Click();

protected:
    bool pressed(int32_t x, int32_t y) override;
    void released() override;
    double jumpMidpoint() const override { return (double(Max) + double(Min)) / 2.0; }
    void drawValueText(const QString& text) override;
    void drawTextCaption(const QString& text) override;

private:
    bool knobHeld_ = false;
};

// One global setting; texts from ValueLabels::globalValueTexts().
class GlobalParameter : public ParameterBase {
    Q_OBJECT
public:
    explicit GlobalParameter(QWidget* parent = nullptr) : ParameterBase(parent) {}
    QString LabelFor(int32_t v) const override;

    // The names this class gives to the caption place and the backdrop strip.
    int32_t& Offset = offset;
    Pictures::Picture& valueBackdrop = ValueBackdrop;

protected:
    bool pressed(int32_t x, int32_t y) override;
    void released() override {}
    double jumpMidpoint() const override { return double(Max) / 2.0; }
    void drawValueText(const QString& text) override;
    void drawTextCaption(const QString& text) override;
};
