// The control classes of the filter sequencer window FilterSequencerWindow, one per control
// array: the captions ParL, BarLab, ParGrp and StepNo (static texts) and the
// envelope lights Gen (canvases). Each member carries its Index; the window
// binds an event of the class (the std::function members named after the
// events) to one handler shared by every member of the array. An event left
// unbound does nothing (an unbound press on a caption falls through to what
// lies beneath).
#pragma once
#include "controls/Canvas.h"
#include "controls/StaticText.h"

#include <cstdint>
#include <functional>

namespace FilterSequencerControls {

// A caption with an Index, drawn from its top left (or centred across it).
class IndexedText : public StaticText {
    Q_OBJECT
    Q_PROPERTY(int Index MEMBER Index)
public:
    int Index = 0;

protected:
    IndexedText(int index, QWidget* parent);
};

// Fixed captions: "BAR 1", "BAR 2", "Level", "Envelope Generator->", "Pointer".
class ParL : public IndexedText {
    Q_OBJECT
public:
    ParL(int index, QWidget* parent);
};
// The "Edit" label that opens the window's pop-up.
class BarLab : public IndexedText {
    Q_OBJECT
public:
    BarLab(int index, QWidget* parent);
};
// The group caption over the window.
class ParGrp : public IndexedText {
    Q_OBJECT
public:
    ParGrp(int index, QWidget* parent);
};
// The step numbers above a bar.
class StepNo : public IndexedText {
    Q_OBJECT
public:
    StepNo(int index, QWidget* parent);
};

// The envelope-trigger light of one step (Index = the step, 0 to 31), on the
// dark light picture. A press reaches MouseDown in the light's coordinates.
class Gen : public Canvas {
    Q_OBJECT
public:
    Gen(int index, QWidget* parent);
    std::function<bool(int32_t x, int32_t y)> MouseDown;

protected:
    void mousePressEvent(QMouseEvent* e) override;
};

}  // namespace FilterSequencerControls
