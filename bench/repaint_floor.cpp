// kcube-repaint-floor: what the widget toolkit alone costs for the repaints a
// running MIDI clock must show, measured beside the program by
// bench/clock_cpu.sh. Two windows about the size of the sequencer windows each hold
// a strip of 32 dot places; at every step the two dots of each strip that
// change (the one that goes out, the one that lights) are repainted, as the
// program's step pointers repaint theirs: each dot an opaque child that paints
// a small picture. Nothing else runs: no MIDI, no drawing of the program.
//
// usage: kcube-repaint-floor BPM   (a step is six clocks, four steps a beat;
//                                   0 shows the windows and steps nothing)
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdlib>

namespace {

class Dot : public QWidget {
public:
    Dot(QWidget* strip, QSize size) : QWidget(strip), lit_(size, QImage::Format_RGB32), unlit_(lit_) {
        lit_.fill(QColor(0xF8, 0xDC, 0x7E));
        unlit_.fill(QColor(0x83, 0x67, 0x07));
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(size);
    }
    void light(bool on) {
        on_ = on;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, on_ ? lit_ : unlit_); }

private:
    QImage lit_;
    QImage unlit_;
    bool on_ = false;
};

struct Window {
    QWidget window;
    std::array<Dot*, 32> dots{};
    Window(QSize size, QRect strip, QSize dot) {
        window.resize(size);
        const int gap = strip.width() / 32;
        for (int i = 0; i < 32; ++i) {
            dots[std::size_t(i)] = new Dot(&window, dot);
            dots[std::size_t(i)]->move(strip.x() + i * gap, strip.y());
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int bpm = argc > 1 ? std::atoi(argv[1]) : 240;
    Window filter(QSize(770, 300), QRect(88, 42, 659, 4), QSize(2, 4));
    Window drum(QSize(800, 250), QRect(134, 36, 653, 6), QSize(3, 6));
    filter.window.move(0, 500);
    drum.window.move(0, 720);
    filter.window.show();
    drum.window.show();
    QTimer steps;
    steps.setTimerType(Qt::PreciseTimer);
    int step = 0;
    QObject::connect(&steps, &QTimer::timeout, [&] {
        const std::size_t before = std::size_t(step), now = std::size_t((step + 1) % 32);
        for (Window* w : {&filter, &drum}) {
            w->dots[before]->light(false);
            w->dots[now]->light(true);
        }
        step = int(now);
    });
    if (bpm > 0) steps.start(15000 / bpm);  // four steps a beat
    return app.exec();
}
