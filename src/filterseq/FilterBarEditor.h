// The bar editor of the filter sequencer window: the 32 filter step levels as
// 32 bars, each with its level as a number below it, edited with the mouse.
//
// Tools (Mode):
// - 0 slider: the pressed bar follows the pointer's height while the button
//   is held, wherever the pointer goes;
// - 1 draw: whichever bar lies under a drag point takes that point's height;
// - 2 line: the press, drag, release and moves over the bars are reported to
//   the window (LineON, LineDRAG, LineOFF, LineCancel, LinePOINT), which draws
//   and applies the line; no level of the editor changes.
// The wheel steps one bar by one level (up raises).
//
// Geometry, in the editor's own coordinates: bar i runs from barLeft(i) to
// barLeft(i + 1), in groups of four with 2 pixels more from one group to the
// next and 6 more between bars 15 and 16. A point lies over bar i when
// barLeft(i) < x < barLeft(i + 1): a point on an edge lies over no bar. The
// level at height y is 109 - y, within 0 to 99.
//
// It holds its own levels and tells its window about every change through its
// events; it knows nothing of the preset or the unit.
#pragma once
#include "controls/Canvas.h"

#include <array>
#include <cstdint>
#include <functional>

class FilterBarEditor : public Canvas {
    Q_OBJECT
public:
    explicit FilterBarEditor(QWidget* parent = nullptr);

    // The editor's opening, run once when its window has made it: the bar
    // edges.
    void Event_Open();

    // ---- Properties (0 at creation) ----
    // x of the left edge of each bar (32: the right edge of bar 31).
    std::array<int32_t, 33> barLeft{};
    // The level last painted for each bar.
    std::array<int32_t, 32> paintedLevel{};
    // The current level of each bar, 0 to 99.
    std::array<int32_t, 32> Value{};
    // The tool: 0 slider, 1 draw, 2 line.
    int32_t Mode = 0;
    // The bar of the last press.
    int32_t BarIndex = 0;
    // The point of the last drag handled.
    int32_t dragX = 0;
    int32_t dragY = 0;
    // Line tool: the bar and level where the line starts (press) and ends
    // (release).
    int32_t lineStartBar = 0;
    int32_t lineEndBar = 0;
    int32_t lineEndLevel = 0;
    int32_t lineStartLevel = 0;

    // ---- Events, each bound by the window ----
    // A slider or draw drag has set Value(bar), or a wheel step changed it.
    std::function<void(int32_t bar)> ValueChanged;
    // Line tool: the press (start of a line), a drag over a bar, the release
    // over a bar (end of the line), a release or a move over no bar, a move
    // with the button up over a bar.
    std::function<void(int32_t bar, int32_t level)> LineON;
    std::function<void(int32_t bar, int32_t level)> LineDRAG;
    std::function<void(int32_t bar, int32_t level)> LineOFF;
    std::function<void()> LineCancel;
    std::function<void(int32_t bar, int32_t level)> LinePOINT;
    // The pointer left the editor (the canvas's own Paint signal is the
    // other event the window handles).
    std::function<void()> MouseExit;

    // ---- The mouse, in the editor's coordinates ----
    // A press: picks the bar under x (else keeps BarIndex); in line mode
    // starts a line. Always keeps the press (true).
    bool Event_MouseDown(int32_t x, int32_t y);
    // A move with the button held.
    void Event_MouseDrag(int32_t x, int32_t y);
    // A wheel turn; deltaY > 0 raises. Never takes the event (false).
    bool Event_MouseWheel(int32_t x, int32_t y, int32_t deltaX, int32_t deltaY);
    // The release (line mode: the end of the line).
    void Event_MouseUp(int32_t x, int32_t y);
    // A move with the button up (line mode: the read-out).
    void Event_MouseMove(int32_t x, int32_t y);

    // ---- Levels and drawing ----
    // Sets a bar's level and repaints it when it differs from what is
    // painted. Raises no event.
    void SetValue(int32_t bar, int32_t level);
    // Draws one bar and its number onto the editor.
    void PaintMe(int32_t bar);
    // Changes a bar's level by delta when the result stays within 0 to 99
    // and differs from what is painted: raises ValueChanged, then repaints.
    void Increment(int32_t bar, int32_t delta);

    // The bar under x, or -1 over an edge or outside the bars.
    int32_t barAt(int32_t x) const;
    // The level at height y, 0 to 99.
    static int32_t levelAt(int32_t y);
    // How wide bar i is painted (its column; bar 15 stops short of the gap
    // between the two halves).
    int32_t paintedWidth(int32_t bar) const;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    bool pressed_ = false;  // a left press of this editor is held
};
