// The least widgets the floors of bench/ paint with: what a program must at
// least do to show the same pictures, so that what the program costs above
// them is its own. kcube-repaint-floor (repaint_floor.cpp) shows the step
// dots of the sequencer windows with them; the window benchmarks show the
// pictures of the program's own widgets.
#pragma once
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QRect>
#include <QWidget>

#include <vector>

namespace RepaintFloor {

// A child widget that shows one of two pictures of its size, lit or unlit:
// opaque, so that repainting it paints nothing under it. It stays hidden
// until it is first lit or put out, as a step dot the program has not drawn
// yet; each change repaints the part of it given (the whole by default), and
// a paint draws only the pixels asked for.
class Dot : public QWidget {
public:
    Dot(QWidget* parent, QImage lit, QImage unlit)
        : QWidget(parent), lit_(std::move(lit)), unlit_(std::move(unlit)) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(lit_.size());
        hide();
    }
    // A dot of one colour for each state.
    Dot(QWidget* parent, QSize size, QColor lit, QColor unlit)
        : Dot(parent, filled(size, lit), filled(size, unlit)) {}

    void light(bool on, const QRect& part = QRect()) {
        on_ = on;
        if (isHidden()) show();
        if (part.isNull()) update();
        else update(part);
    }
    bool isLit() const { return on_; }

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter(this).drawImage(e->rect(), on_ ? lit_ : unlit_, e->rect());
    }

private:
    static QImage filled(QSize size, QColor colour) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    }
    QImage lit_;
    QImage unlit_;
    bool on_ = false;
};

// Where the sequencer windows hold their step strips (window coordinates),
// with the size of a strip's dots.
inline constexpr QRect kFilterStrip{88, 42, 659, 4};
inline constexpr QSize kFilterDot{2, 4};
inline constexpr QRect kDrumStrip{134, 36, 653, 6};
inline constexpr QSize kDrumDot{3, 6};

// A window of the given place and size; a sequencer window has a strip of 32
// dot places where its step pointer lies in the program, with the program's
// dot colours.
struct Window {
    QWidget window;
    std::vector<Dot*> dots;
    Window(QRect place, QRect strip, QSize dot) {
        window.setGeometry(place);
        if (strip.isEmpty()) return;
        const int gap = strip.width() / 32;
        for (int i = 0; i < 32; ++i) {
            dots.push_back(new Dot(&window, dot, QColor(0xF8, 0xDC, 0x7E), QColor(0x83, 0x67, 0x07)));
            dots.back()->move(strip.x() + i * gap, strip.y());
        }
    }
    // Lights the dot of step and puts out the one of the step before (-1:
    // none), as the program's step pointer moves.
    void moveStep(int before, int step) {
        if (before >= 0) dots[std::size_t(before)]->light(false);
        dots[std::size_t(step)]->light(true);
    }
};

}  // namespace RepaintFloor
