// The bar editor of the filter sequencer window: the 32 filter step levels as
// 32 bars, edited with the mouse by slider, draw or line tool. It holds its
// own levels and tells its window about every change through its events; it
// knows nothing of the preset or the unit.
#pragma once
#include "controls/Canvas.h"

#include <array>
#include <cstdint>
#include <functional>

class SeqFiltCont : public Canvas {
    Q_OBJECT
public:
    explicit SeqFiltCont(QWidget* parent = nullptr);

    // The editor's opening, run once when its window has made it: the bar
    // edges.
    void Event_Open();

    // ---- Properties (0 at creation) ----
    // x of the left edge of each bar (32: the right edge of bar 31).
    std::array<int32_t, 33> Thmleft{};
    // The level last painted for each bar.
    std::array<int32_t, 32> mValue{};
    // The current level of each bar, 0 to 99.
    std::array<int32_t, 32> Value{};
    // The tool: 0 slider, 1 draw, 2 line.
    int32_t Mode = 0;
    // The bar of the last press.
    int32_t BarIndex = 0;
    // The point of the last drag handled.
    int32_t mx = 0;
    int32_t my = 0;
    // Line tool: the bar and level where the line starts (press) and ends
    // (release).
    int32_t XXX1 = 0;
    int32_t XXX2 = 0;
    int32_t YYY2 = 0;
    int32_t YYY1 = 0;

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

protected:
    void leaveEvent(QEvent* e) override;
};
