/*
 * Turns mouse and wheel input into value steps and paints the result as a value text, an LED
 * switch or a knob. Qt's mouse events go through the Event_ methods to pressed and released, where
 * the two subclasses differ; a drag or a wheel step then changes Value and raises ValueChanged.
 * The painting methods share paintedValue, which SetValue keeps in step with the picture.
 * Event_Open has to run once the layout fields and the control's place are set, since it derives
 * the label position, the range and the knob's backdrop from them.
 */
#include "controls/Parameter.h"

#include "controls/KnobMath.h"
#include "controls/ControlFaces.h"
#include "controls/ValueLabels.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace {

constexpr int32_t kCaptionLine = 17;  // a value text's caption ends here; below it opens the pop-up
constexpr int32_t kValueBoxTop = 68;  // a knob's value box starts here
constexpr int32_t kValueBoxHeight = 13;
constexpr int32_t kKnobTop = 16;

// A value outside the label table (a value the unit should never send) is shown
// as its number; a row outside the table shows nothing.
QString tableText(const std::string& cell, int32_t v) {
    if (v < 0 || v >= ValueLabels::kValues) return QString::number(v);
    return QString::fromStdString(cell);
}

const QImage* ledFace(int32_t v) {
    const auto& faces = ControlFaces::greenLedFaces();
    if (v < 0 || v >= int32_t(faces.size())) return nullptr;
    return faces[std::size_t(v)].get();
}

}  // namespace

ParameterBase::ParameterBase(QWidget* parent) : Canvas(parent) {}

void ParameterBase::Event_Open() {
    // Marks nothing as painted yet, so that the first SetValue draws even when it is given Min,
    // which Value already holds.
    paintedValue = -99;
    Value = Min;
    SetMinMax(Min, Max);
    ValueLabelLeft = width() / 2 - ValueLabelWidth / 2;
    if (ControlType == 3) {
        // The width is at least 1 because a QImage of width 0 would be null and could not be
        // painted on.
        auto strip = std::make_shared<QImage>(std::max(ValueLabelWidth, 1), kValueBoxHeight, QImage::Format_ARGB32_Premultiplied);
        strip->fill(Qt::black);
        if (Pictures::Picture back = Pictures::kcback()) {
            QPainter p(strip.get());
            // The source rectangle is in the parent's coordinates, hence x() and y(): a control at
            // (100, 50) with ValueLabelLeft 10 copies from (110, 118).
            p.drawImage(QPoint(0, 0), *back, QRect(x() + ValueLabelLeft, y() + kValueBoxTop, ValueLabelWidth, kValueBoxHeight));
        }
        ValueBackdrop = strip;
    }
}

std::optional<int32_t> ParameterBase::KnobOffsetAt(int32_t x, int32_t y, int32_t c) const {
    return KnobMath::turn(x, y, c, Range);
}

void ParameterBase::Event_MouseDrag(int32_t x, int32_t y) {
    if (ControlType != 3) return;
    const int32_t c = KnobMath::toInt(width() / 2.0);
    std::optional<int32_t> t = KnobOffsetAt(x, y, c);
    if (!t) return;  // exactly at the centre: no angle, no step
    // The turn counts from 0, so Min shifts it into the value range: with Min -12 and Max 12, an
    // offset of 0 means -12 and 24 means 12.
    int32_t v = *t + Min;
    if (v < Min) v = Min;
    if (v > Max) v = Max;
    // Pointer moves that stay within one step end here, so a drag raises ValueChanged once per new
    // value and not once per mouse event.
    if (v == paintedValue) return;
    // The midpoint depends on the subclass: for Min 10 and Max 30 it is 20 in Parameter and 15 in
    // GlobalParameter.
    if (KnobMath::blocksJump(v, paintedValue, Min, Max, jumpMidpoint())) return;
    SetValue(v);
    emit ValueChanged();
}

bool ParameterBase::Event_MouseDown(int32_t x, int32_t y) { return pressed(x, y); }

bool ParameterBase::Event_MouseWheel(int32_t, int32_t, int32_t, int32_t dy) {
    // Only the sign of dy counts, so a wheel event moves the value by one step however large its
    // delta is.
    if (dy < 0) Increment(-1);
    else if (dy > 0) Increment(1);
    return false;
}

void ParameterBase::Event_MouseUp(int32_t, int32_t) { released(); }

void ParameterBase::SetMinMax(int32_t min, int32_t max) {
    Min = min;
    Max = max;
    // A switch has the range 0 to 1 whatever the caller passes; Range is set for knobs alone, the
    // type whose angle and frame are computed from it.
    if (ControlType == 1) {
        Min = 0;
        Max = 1;
    } else if (ControlType == 3) {
        Range = float(Max - Min);
    }
}

void ParameterBase::SetValueLabel(const QString& text) {
    if (ControlType == 0) {
        ValueLabel = text;
        drawValueText(text);
    } else if (ControlType == 3) {
        ValueLabel = text;
        setFontName("system");
        setTextSize(12);
        // The backdrop strip goes down first to wipe the previous text, which would otherwise show
        // through the new one.
        drawPicture(ValueBackdrop.get(), ValueLabelLeft, kValueBoxTop);
        setColour(Qt::white);
        drawText(text, ValueLabelLeft + 5, 79);
    }
}

void ParameterBase::Increment(int32_t step) {
    const int32_t n = Value + step;
    // A step that would leave the range is refused whole, not clamped: with Value 9 and Max 10, a
    // step of 2 leaves 9.
    if (n < Min || n > Max) return;
    if (n == paintedValue) return;
    Value = n;
    emit ValueChanged();
    // A value text is not redrawn here; its new text appears when SetValue is called for it.
    if (ControlType == 1 || ControlType == 3) SetValue(n);
}

void ParameterBase::toggleSwitch() { Increment(Value < 1 ? 1 : -1); }

void ParameterBase::Repaint() {
    // Draws from the stored fields without consulting paintedValue, so the picture is renewed even
    // though the value has not changed.
    switch (ControlType) {
    case 0:
        SetCaption(Caption);
        SetValueLabel(ValueLabel);
        break;
    case 1:
        SetCaption(Caption);
        PaintSwitch();
        break;
    case 3:
        PaintKnob();
        SetValueLabel(ValueLabel);
        break;
    default:
        break;
    }
}

void ParameterBase::PaintSwitch() { drawPicture(ledFace(Value), 0, 3); }

void ParameterBase::SetValue(int32_t v) {
    // Stored ahead of the comparison, so Value is right even when nothing needs drawing.
    Value = v;
    if (v == paintedValue) return;
    paintedValue = v;
    switch (ControlType) {
    case 0:
        SetValueLabel(LabelFor(v));
        break;
    case 1:
        PaintSwitch();
        break;
    case 3:
        PaintKnob();
        SetValueLabel(LabelFor(v));
        break;
    default:
        break;
    }
}

void ParameterBase::SetCaption(const QString& text) {
    Caption = text;
    if (ControlType == 0) {
        drawTextCaption(text);
    } else if (ControlType == 1) {
        setFontName("system");
        setTextSize(11);
        setColour(Qt::white);
        // The caption is placed by the width of the face for 0 in either state, so it does not
        // shift when the switch toggles; a face 12 pixels wide puts it at 20.
        const QImage* off = ledFace(0);
        drawText(text, (off ? off->width() : 0) + 8, 13);
    }
}

void ParameterBase::PaintKnob() {
    KnobIndex = KnobMath::frameIndex(Value, Min, Range);
    const QImage* frame = ControlFaces::knobFrames()[std::size_t(KnobIndex)].get();
    if (!frame) return;
    // Half the frame's width centres it: a frame of 40 in a control 60 wide is drawn at 10.
    const int32_t h = frame->width() / 2;
    drawPicture(frame, KnobMath::toInt(width() / 2.0 - h), kKnobTop);
}

void ParameterBase::mousePressEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    // The result decides the whole gesture: an unclaimed press is left to the parent widget, and
    // the moves and release that follow are ignored here too.
    held_ = Event_MouseDown(p.x(), p.y());
    if (held_) e->accept();
    else e->ignore();
}

void ParameterBase::mouseMoveEvent(QMouseEvent* e) {
    if (!held_) return e->ignore();
    const QPoint p = e->position().toPoint();
    Event_MouseDrag(p.x(), p.y());
}

void ParameterBase::mouseReleaseEvent(QMouseEvent* e) {
    if (!held_) return e->ignore();
    held_ = false;
    const QPoint p = e->position().toPoint();
    Event_MouseUp(p.x(), p.y());
}

// The event is passed on (not claimed).
void ParameterBase::wheelEvent(QWheelEvent* e) {
    const QPoint p = e->position().toPoint();
    Event_MouseWheel(p.x(), p.y(), 0, wheelDeltaY(e));
    e->ignore();
}

// ------------------------------------------------------------------ Parameter

QString Parameter::LabelFor(int32_t v) const { return tableText(ValueLabels::presetValueText(ValueLabelRow, v), v); }

bool Parameter::pressed(int32_t, int32_t y) {
    knobHeld_ = false;
    switch (ControlType) {
    case 0:
        if (y > kCaptionLine) emit ShowMenu();
        return false;
    case 1:
        return true;
    case 3:
        // Above the value box a press begins a turn; on the box it raises Click and claims
        // nothing, so no drag can follow.
        if (y < kValueBoxTop) {
            knobHeld_ = true;
            return true;
        }
        emit Click();
        return false;
    default:
        return false;
    }
}

void Parameter::released() {
    if (ControlType == 3 && knobHeld_) {
        knobHeld_ = false;
        // Each step of the drag has already raised ValueChanged; this one marks the end of the
        // gesture and comes even if the knob was not turned.
        emit ValueChanged();
    } else if (ControlType == 1) {
        // The switch changes on release, wherever the pointer then is, as the position is not
        // passed on.
        toggleSwitch();
    }
}

void Parameter::drawValueText(const QString& text) {
    setColour(Qt::black);
    // Filling the box erases the old text, so it has to come before the text colour is chosen and
    // drawn.
    fillRoundRect(0, 17, width() - 1, 15, 6, 6);
    setFontName("system");
    switch (TextStyle) {
    case 1:
        setBold(true);
        setTextSize(12);
        setColour(QColor(0x00, 0xFF, 0xFF));
        break;
    case 2:
        setBold(true);
        setTextSize(14);
        setColour(QColor(0x00, 0xFF, 0x80));
        break;
    case 22:
        setBold(true);
        setTextSize(14);
        setColour(QColor(0x00, 0x88, 0x44));
        break;
    default:
        setBold(false);
        setTextSize(12);
        setColour(QColor(0xFE, 0xDF, 0xD8));
        break;
    }
    drawText(text, 6, 29);
}

void Parameter::drawTextCaption(const QString& text) {
    setFontName("system");
    setTextSize(11);
    setColour(Qt::white);
    drawText(text, offset, 13);
}

// ------------------------------------------------------------------ GlobalParameter

QString GlobalParameter::LabelFor(int32_t v) const { return tableText(ValueLabels::globalValueText(ValueLabelRow, v), v); }

bool GlobalParameter::pressed(int32_t, int32_t y) {
    switch (ControlType) {
    case 0:
        if (y > kCaptionLine) emit ShowMenu();
        return false;
    case 1:
        // Toggles at the press itself, unlike Parameter; released does nothing in this class, so
        // one click still makes one change.
        toggleSwitch();
        return true;
    case 3:
        return true;
    default:
        return false;
    }
}

void GlobalParameter::drawValueText(const QString& text) {
    setFontName("system");
    setTextSize(12);
    setColour(QColor(0x00, 0x00, 0x24));
    fillRoundRect(0, 17, width() - 1, 15, 6, 6);
    setColour(Qt::black);
    drawRoundRect(0, 17, width() - 1, 15, 6, 6);
    setColour(QColor(0xFE, 0xDF, 0xD8));
    drawText(text, 6, 29);
}

void GlobalParameter::drawTextCaption(const QString& text) {
    setFontName("arial");
    setTextSize(11);
    setColour(Qt::white);
    drawText(text, offset, 13);
}
