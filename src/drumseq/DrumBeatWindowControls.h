// The control classes of the drum beat window DrumBeatWindow, one per control array,
// and the plain line it needs besides Qt's own controls (its list is the
// shared list box, controls/ListBox.h).
//
// A class fixes the look every member starts with and which events it has;
// the members carry their Index, and the window binds each event (the
// std::function members named after the events) to one handler that all
// members of the array share. An event left unbound does nothing.
#pragma once
#include "controls/Canvas.h"

#include <QLabel>
#include <QPushButton>

#include <functional>

namespace DrumBeatWindowControls {

// ---- Picture canvases ----

// A lane of the step grid (0 kick, 1 snare, 2 hats, 3 percussion) on the
// picture `grid`. A press reaches MouseDown in lane coordinates; the lane
// keeps every press to itself.
class CnT : public Canvas {
    Q_OBJECT
public:
    CnT(int index, QWidget* parent);
    std::function<void()> Open;
    std::function<bool(int x, int y)> MouseDown;

protected:
    void mousePressEvent(QMouseEvent* e) override;
};

// The step lights, one class per voice, each on its own picture. A light
// takes no mouse input: a press on it reaches the lane beneath at the same
// place.
class StepLight : public Canvas {
    Q_OBJECT
protected:
    StepLight(int index, QWidget* parent, std::shared_ptr<QImage> picture);
};
class Kick : public StepLight {
    Q_OBJECT
public:
    Kick(int index, QWidget* parent);
};
class Snare : public StepLight {
    Q_OBJECT
public:
    Snare(int index, QWidget* parent);
};
class Hat : public StepLight {
    Q_OBJECT
public:
    Hat(int index, QWidget* parent);
};
class Perc : public StepLight {
    Q_OBJECT
public:
    Perc(int index, QWidget* parent);
};

// A level thumb (member i belongs to drum beat value i) on `Sqthumb0`. It is
// disabled and takes no mouse input, so a press on it reaches the window's
// own mouse events, which drag it.
class ParSVT : public Canvas {
    Q_OBJECT
public:
    ParSVT(int index, QWidget* parent);
};

// ---- Texts ----

// A fixed text of the window, with an Index. Text is drawn from the top left
// of the control (or centred across it) and cut off at its edges.
class IndexedText : public QLabel {
    Q_OBJECT
    Q_PROPERTY(int Index MEMBER Index)
public:
    int Index = 0;

protected:
    IndexedText(int index, QWidget* parent);
};
// The voice names.
class ParGrp : public IndexedText {
    Q_OBJECT
public:
    ParGrp(int index, QWidget* parent);
};
// 4 to 7: a voice's level digit; 14 to 17: a voice's sample name. A press
// reaches MouseDown in the text's coordinates; the text keeps it.
class ParV : public IndexedText {
    Q_OBJECT
public:
    ParV(int index, QWidget* parent);
    std::function<bool(int x, int y)> MouseDown;

protected:
    void mousePressEvent(QMouseEvent* e) override;
};
// Fixed captions.
class ParL : public IndexedText {
    Q_OBJECT
public:
    ParL(int index, QWidget* parent);
};
// The step numbers above a bar.
class StepNo : public IndexedText {
    Q_OBJECT
public:
    StepNo(int index, QWidget* parent);
};

// ---- Buttons ----

// A bank button ("User", "Factory", "Library"); a click raises Action.
class BevelB : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(int Index MEMBER Index)
public:
    BevelB(int index, QWidget* parent);
    int Index = 0;
    std::function<void()> Action;
};

// ---- Plain controls ----

// A straight black line, 1 pixel wide, between two points of its parent.
class Line : public QWidget {
    Q_OBJECT
public:
    Line(QPoint from, QPoint to, QWidget* parent);
    QPoint from() const { return from_; }
    QPoint to() const { return to_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QPoint from_, to_;
};

}  // namespace DrumBeatWindowControls
