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
#include <QStaticText>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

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

// The panel of the four voices (0 kick, 1 snare, 2 hats, 3 percussion): one
// widget that draws everything a drum beat changes there, so that a beat
// shown repaints this widget alone, in the parts that changed. It lies over
// the lanes and the voices' names and under the voices' level thumbs, level
// digits and sample names, which stay the controls they are (their places,
// texts, pictures, and the presses they take) but draw nothing themselves:
// the panel draws each of them, as it would draw itself, where it stands.
//
// The step lights (steps 0 to 31 of each voice) are the panel's own, drawn
// from what it holds of each light: its place in the parent (the voice's
// picture's size) and whether it is shown. A light's change repaints where it
// was shown and where it is shown now, a control's change where it stood and
// stands (told by the window); the changes a voice gets together are
// repainted as one rectangle that holds them all.
//
// Once shown, the panel is opaque and keeps its own picture: what the window
// shows beneath it (the window's surface, the lanes' grids, the voices'
// names, in colours and fonts of their own: nothing there changes while the
// window is shown; the window paints it at each showing), with the lights,
// texts and thumbs over it. A change redraws its places in the picture, each
// thing from a picture of it over what lies beneath made the first time it
// stands there so, and a repaint copies from the picture. It takes no mouse
// input: a press on it reaches whatever lies beneath.
class BeatPanel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Index MEMBER Index)
public:
    static constexpr int kVoices = 4;
    static constexpr int kSteps = 32;

    explicit BeatPanel(QWidget* parent);
    int Index = 0;

    // The panel draws a text control (its text, font, text colour and
    // horizontal alignment, from its top, cut at its edges) or a picture
    // control (its backdrop at its top left, cut at its edges), a sibling
    // above it that draws nothing itself. The control's own updates are
    // turned off, so that it takes no part in a repaint: whoever changes it
    // tells the panel (changed).
    void drawText(QLabel* text);
    void drawPicture(Canvas* picture);

    // Lays a light out at place (parent coordinates), hidden, repainting
    // nothing: for the building of the window. Out of range: nothing.
    void layOut(int voice, int step, QRect place);
    // Shows or hides a light and moves its top (parent coordinates); its
    // left and size stay. Out of range: nothing.
    void setLight(int voice, int step, bool shown, int top);
    // Something the panel draws for a voice changed at place (parent
    // coordinates): repainted with the voice's other changes. Out of range
    // or empty: nothing.
    void changed(int voice, const QRect& place);

    // Out of range: hidden, an empty place.
    bool isShown(int voice, int step) const;
    QRect place(int voice, int step) const;
    // The picture of a voice's lights (none out of range).
    const std::shared_ptr<QImage>& picture(int voice) const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    struct Light {
        QRect place;  // parent coordinates
        bool shown = false;
        // Its picture over what lies beneath at each top it stood at.
        std::vector<std::pair<int, QImage>> cells;
    };
    struct DrawnText {
        const QLabel* control;
        std::map<QString, QStaticText> laidOut;  // each text shown so far, laid out once
        std::map<QString, QImage> cells;         // and its picture over what lies beneath
    };
    struct DrawnPicture {
        const Canvas* control;
        // Its picture over what lies beneath at each top and backdrop it had.
        std::vector<std::tuple<int, std::shared_ptr<QImage>, QImage>> cells;
    };
    // One thing the panel draws: a light (voice, step), a text or a picture
    // (its index), and where (own coordinates).
    enum class Kind { Light, Text, Picture };
    struct Item {
        Kind kind;
        int index;
        int step;
        QRect place;
    };

    static bool inRange(int voice, int step) { return voice >= 0 && voice < kVoices && step >= 0 && step < kSteps; }
    // A place in the parent as this widget's coordinates.
    QRect own(const QRect& place) const { return place.translated(-geometry().topLeft()); }
    // What the panel draws over area (own coordinates), in the order the
    // things lie over one another: lights voice by voice, texts, pictures.
    // Of the lights only those of onlyStep, unless it is below 0.
    void itemsOver(const QRect& area, std::vector<Item>& items, int onlyStep = -1) const;
    void draw(QPainter& p, const Item& item);
    void paintText(QPainter& p, DrawnText& text);
    // The item's picture over what lies beneath, made the first time.
    const QImage& cellOf(const Item& item);
    // Makes shown_ right within area (own coordinates); onlyStep as for
    // itemsOver.
    void redraw(const QRect& area, int onlyStep = -1);
    // The pixels of beneath_ and shown_ a place touches.
    QRect pixelsOf(const QRect& at) const;

    std::array<std::array<Light, kSteps>, kVoices> lights_{};
    std::array<std::shared_ptr<QImage>, kVoices> pictures_{};
    std::vector<DrawnText> texts_;
    std::vector<DrawnPicture> drawnPictures_;
    // Where the controls drawn stand or stood (parent coordinates): a place
    // outside has none of them over it.
    QRect controlsSpan_;
    std::vector<Item> over_;  // itemsOver's answer, kept for its memory
    // Each voice's part (own coordinates) changed and not yet asked to be
    // repainted; repaintChanges asks for it.
    std::array<QRect, kVoices> unpainted_{};
    bool repaintAsked_ = false;
    void askRepaint(int voice, const QRect& area);
    void repaintChanges();
    // What the window shows beneath the panel, and the panel's own picture:
    // the same with everything the panel draws over it (own coordinates, at
    // the window's pixel ratio); null until the first showing.
    QImage beneath_;
    QImage shown_;
    bool takingBeneath_ = false;  // the window paints beneath the panel for beneath_
    bool retakeAsked_ = false;    // a paint found the pixel ratio changed
    void takeBeneath();
};

// A level thumb (member i belongs to drum beat value i) on `Sqthumb0`. It is
// disabled and takes no mouse input, so a press on it reaches the window's
// own mouse events, which drag it. The panel beneath draws it (BeatPanel).
class ParSVT : public Canvas {
    Q_OBJECT
public:
    ParSVT(int index, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* e) override;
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
// reaches MouseDown in the text's coordinates; the text keeps it. The panel
// beneath draws it (BeatPanel).
class ParV : public IndexedText {
    Q_OBJECT
public:
    ParV(int index, QWidget* parent);
    std::function<bool(int x, int y)> MouseDown;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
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
