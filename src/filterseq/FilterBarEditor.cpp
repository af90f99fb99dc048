/*
 * Turns mouse events into bar numbers and levels. The Qt handlers pass widget coordinates to the
 * Event_ methods, which use barAt and levelAt and then act by Mode. Slider drags, draw drags and
 * wheel steps end in SetValue, which calls PaintMe only when the level differs from paintedLevel;
 * the line tool just reports to the window's callbacks. Event_Open has to run first, because barAt
 * finds no bar while the edges are all 0.
 */
#include "filterseq/FilterBarEditor.h"

#include "controls/Pictures.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

namespace {

constexpr int32_t kBars = 32;
// The level bar's height, and where its number box starts.
constexpr int kBarHeight = 109;
constexpr int kNumberHeight = 16;
// The lowest level shows the picture's top rows from this height down.
constexpr int kPictureZero = 100;
const QColor kBarBack(0x00, 0x00, 0x59);
// Bar 15, the last of the first half, is painted this wide.
constexpr int32_t kHalfEndBar = 15;
constexpr int32_t kHalfEndWidth = 18;

// The extra gap before each group of four bars (the last entry also gives the
// right edge of bar 31).
constexpr std::array<int32_t, 8> kGroupGap = {0, 2, 4, 6, 12, 14, 16, 18};

}  // namespace

FilterBarEditor::FilterBarEditor(QWidget* parent) : Canvas(parent) {
    // Moves with the button up reach the line tool's read-out.
    setMouseTracking(true);
}

void FilterBarEditor::Event_Open() {
    // Bar 3 starts at 60 and bar 4 at 80 + 2 = 82. The loop includes edge 32, whose group number
    // would be 8, so min holds it at 7: 640 + 18 = 658.
    for (int32_t i = 0; i <= kBars; ++i)
        barLeft[std::size_t(i)] = 20 * i + kGroupGap[std::size_t(std::min<int32_t>(i / 4, 7))];
}

int32_t FilterBarEditor::barAt(int32_t x) const {
    // Both comparisons are strict, so x = 20, the edge shared by bars 0 and 1, gives -1.
    for (int32_t i = 0; i < kBars; ++i)
        if (barLeft[std::size_t(i)] < x && x < barLeft[std::size_t(i + 1)]) return i;
    return -1;
}

// Height 60 gives level 49. The clamp keeps a drag beyond the area in range: y = 0 would give 109
// and becomes 99, and y = 150 becomes 0.
int32_t FilterBarEditor::levelAt(int32_t y) { return std::clamp(kBarHeight - y, 0, 99); }

int32_t FilterBarEditor::paintedWidth(int32_t bar) const {
    // Bar 15's column runs from 306 to 332, 26 pixels, but only 18 are painted. barAt still uses
    // the whole column, so x = 328 picks bar 15.
    if (bar == kHalfEndBar) return kHalfEndWidth;
    return barLeft[std::size_t(bar + 1)] - barLeft[std::size_t(bar)];
}

// ---- Mouse ----

bool FilterBarEditor::Event_MouseDown(int32_t x, int32_t y) {
    // A press over no bar leaves BarIndex alone, so a line begun there starts at the previously
    // pressed bar.
    if (const int32_t bar = barAt(x); bar >= 0) BarIndex = bar;
    if (Mode == 2) {
        lineStartLevel = levelAt(y);
        lineStartBar = BarIndex;
        if (LineON) LineON(BarIndex, lineStartLevel);
    }
    return true;
}

void FilterBarEditor::Event_MouseDrag(int32_t x, int32_t y) {
    // A repeated move to the same point is dropped, so it does not raise ValueChanged again.
    if (x == dragX && y == dragY) return;
    dragX = x;
    dragY = y;
    if (Mode == 2) {
        if (const int32_t bar = barAt(x); bar >= 0 && LineDRAG) LineDRAG(bar, levelAt(y));
        return;
    }
    // Draw mode looks up the bar at every point, while slider mode stays with the pressed bar even
    // when the pointer leaves it.
    const int32_t bar = Mode == 1 ? barAt(x) : BarIndex;
    if (bar < 0) return;
    // The level is stored before the event, so the handler reads the new Value[bar]. The event is
    // raised even when the level is the same as before.
    SetValue(bar, levelAt(y));
    if (ValueChanged) ValueChanged(bar);
}

bool FilterBarEditor::Event_MouseWheel(int32_t x, int32_t y, int32_t deltaX, int32_t deltaY) {
    (void)y;
    (void)deltaX;
    int32_t bar = 0;
    if (Mode == 0) bar = BarIndex;
    else if (Mode == 1) bar = std::max<int32_t>(barAt(x), 0);
    if (deltaY < 0) Increment(bar, -1);
    else if (deltaY > 0) Increment(bar, 1);
    // With false returned, wheelEvent ignores the event and Qt offers it to the parent widget.
    return false;
}

void FilterBarEditor::Event_MouseUp(int32_t x, int32_t y) {
    if (Mode != 2) return;
    const int32_t bar = barAt(x);
    if (bar < 0) {
        if (LineCancel) LineCancel();
        return;
    }
    // The end fields are filled in before LineOFF runs, so its handler can read them. A cancelled
    // line leaves them as they were.
    lineEndLevel = levelAt(y);
    lineEndBar = bar;
    if (LineOFF) LineOFF(lineEndBar, lineEndLevel);
}

void FilterBarEditor::Event_MouseMove(int32_t x, int32_t y) {
    if (Mode != 2) return;
    const int32_t bar = barAt(x);
    if (bar < 0) {
        if (LineCancel) LineCancel();
    } else if (LinePOINT) {
        LinePOINT(bar, levelAt(y));
    }
}

void FilterBarEditor::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return e->ignore();
    const QPoint at = e->position().toPoint();
    pressed_ = Event_MouseDown(at.x(), at.y());
    if (!pressed_) e->ignore();
}

void FilterBarEditor::mouseMoveEvent(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    if (e->buttons() & Qt::LeftButton) {
        // A drag counts only if its press began in this editor.
        if (pressed_) Event_MouseDrag(at.x(), at.y());
    } else {
        Event_MouseMove(at.x(), at.y());
    }
}

void FilterBarEditor::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    const QPoint at = e->position().toPoint();
    Event_MouseUp(at.x(), at.y());
}

void FilterBarEditor::wheelEvent(QWheelEvent* e) {
    const QPoint at = e->position().toPoint();
    const int32_t dx = e->angleDelta().x() > 0 ? 1 : (e->angleDelta().x() < 0 ? -1 : 0);
    if (!Event_MouseWheel(at.x(), at.y(), dx, wheelDeltaY(e))) e->ignore();
}

void FilterBarEditor::leaveEvent(QEvent* e) {
    if (MouseExit) MouseExit();
    Canvas::leaveEvent(e);
}

// ---- Levels and drawing ----

void FilterBarEditor::SetValue(int32_t bar, int32_t level) {
    if (bar < 0 || bar >= kBars) return;
    const auto b = std::size_t(bar);
    Value[b] = level;
    // The comparison is with the painted level, not the former Value, because Increment has
    // already written Value when it calls this. Both arrays start at 0, so setting a new editor's
    // bar to 0 paints nothing.
    if (Value[b] != paintedLevel[b]) {
        paintedLevel[b] = Value[b];
        PaintMe(bar);
    }
}

void FilterBarEditor::Increment(int32_t bar, int32_t delta) {
    if (bar < 0 || bar >= kBars) return;
    const auto b = std::size_t(bar);
    const int32_t n = Value[b] + delta;
    // A step past either end is refused rather than clamped: 99 + 1 = 100 returns with no event
    // and no repaint.
    if (n < 0 || n > 99 || n == paintedLevel[b]) return;
    Value[b] = n;
    if (ValueChanged) ValueChanged(bar);
    // Value[b] is read again after the event, so a level the handler stored there is the one
    // painted.
    SetValue(bar, Value[b]);
}

void FilterBarEditor::PaintMe(int32_t bar) {
    if (bar < 0 || bar >= kBars) return;
    const auto b = std::size_t(bar);
    const int w = paintedWidth(bar);
    if (w <= 0) return;  // before the opening has placed the bars

    // The level: the bar's top picture, the higher the level the more of it
    // above the bottom of the area.
    QImage level(w, kBarHeight, QImage::Format_RGB32);
    level.fill(kBarBack);
    if (const Pictures::Picture top = Pictures::VLedsm3(); top && !top->isNull()) {
        QPainter p(&level);
        // The picture's top edge moves up as the level rises: y = 1 at level 99, y = 50 at level
        // 50 and y = 100 at level 0, which leaves 9 rows visible. Starting at x = 1 keeps one
        // background column at the left.
        p.drawImage(QPoint(1, kPictureZero - Value[b]), *top);
    }
    drawPicture(&level, barLeft[b], 0);

    // The number box below it.
    QImage number(w, kNumberHeight, QImage::Format_RGB32);
    number.fill(kBarBack);
    setFontName("system");
    setTextSize(11);
    setBold(false);
    setColour(Qt::white);
    {
        // The inner block ends this painter before drawPicture reads the image.
        QPainter p(&number);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(currentFont());
        p.setPen(Qt::white);
        p.drawText(QPoint(4, 12), QString::number(Value[b]));
    }
    drawPicture(&number, barLeft[b], kBarHeight);
}
