// The canvas's backdrop picture: under the surface, and kept when the
// platform's paint erases the surface. What a drawing repaints, and when a
// canvas with a kept surface asks its host to draw.
#include "controls/Canvas.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct Drawn : Canvas {
    using Canvas::drawPicture;
    using Canvas::drawRect;
    using Canvas::setColour;
};

// The regions of the paint events a widget receives.
struct PaintRegions : QObject {
    explicit PaintRegions(QWidget* w) { w->installEventFilter(this); }
    std::vector<QRegion> seen;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) seen.push_back(static_cast<QPaintEvent*>(e)->region());
        return false;
    }
};

// A canvas shown on its own, its first paint done.
struct ShownCanvas {
    Drawn c;
    int paints = 0;
    ShownCanvas(bool erase, bool paintOnExpose) {
        c.EraseBackground = erase;
        c.PaintOnExpose = paintOnExpose;
        c.resize(40, 20);
        QObject::connect(&c, &Canvas::Paint, &c, [this] { ++paints; });
        c.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&c));
        QApplication::processEvents();
    }
};

TEST(CanvasBackdrop, LiesUnderTheSurfaceAndOutlastsAnErase) {
    auto red = std::make_shared<QImage>(6, 6, QImage::Format_ARGB32_Premultiplied);
    red->fill(QColor(0xFF, 0, 0));
    Drawn c;
    c.resize(8, 8);
    int paints = 0;
    QObject::connect(&c, &Canvas::Paint, &c, [&] { ++paints; });  // the host redraws nothing
    c.setBackdrop(red);
    EXPECT_EQ(c.backdrop(), red);
    QImage shot = c.grab().toImage();  // the first paint: erase, Paint
    EXPECT_EQ(shot.pixelColor(0, 0), QColor(0xFF, 0, 0));
    EXPECT_EQ(shot.pixelColor(7, 7).alpha(), 0);  // beyond the picture: see-through

    c.setColour(QColor(0, 0, 0xFF));
    c.drawRect(0, 0, 3, 3);
    shot = c.grab().toImage();
    EXPECT_EQ(shot.pixelColor(0, 0), QColor(0, 0, 0xFF));  // the surface over the backdrop
    EXPECT_EQ(shot.pixelColor(4, 4), QColor(0xFF, 0, 0));  // the backdrop where nothing is drawn

    // A platform paint erases the surface; the backdrop stays.
    const int before = paints;
    shot = c.grab().toImage();
    EXPECT_GT(paints, before);
    EXPECT_EQ(shot.pixelColor(0, 0), QColor(0xFF, 0, 0));

    c.setBackdrop(nullptr);
    EXPECT_EQ(c.grab().toImage().pixelColor(4, 4).alpha(), 0);
}

TEST(CanvasRepaint, APictureRepaintsOnlyItsOwnRectangleAndOtherDrawingTheWholeControl) {
    ShownCanvas s(true, true);
    PaintRegions log(&s.c);
    QImage dot(3, 4, QImage::Format_RGB32);
    dot.fill(Qt::red);
    s.c.drawPicture(&dot, 10, 5);
    s.c.drawPicture(&dot, 30, 0);
    QApplication::processEvents();
    ASSERT_EQ(log.seen.size(), 1u);
    EXPECT_EQ(log.seen[0], QRegion(10, 5, 3, 4) + QRegion(30, 0, 3, 4));
    EXPECT_EQ(s.paints, 1) << "its own drawing is not an expose";

    log.seen.clear();
    s.c.setColour(Qt::blue);
    s.c.drawRect(0, 0, 3, 3);
    QApplication::processEvents();
    ASSERT_EQ(log.seen.size(), 1u);
    EXPECT_EQ(log.seen[0], QRegion(s.c.rect()));
}

// However a picture is put on the surface (copied when it is opaque and lies
// inside, else through a painter), the surface ends up as a painter draws it
// over what was there.
TEST(CanvasRepaint, APictureEndsUpOnTheSurfaceAsAPainterDrawsIt) {
    struct Case {
        const char* what;
        QImage::Format format;
        int alpha;
        QPoint at;
    };
    const Case cases[] = {
        {"opaque, inside", QImage::Format_RGB32, 255, {3, 2}},
        {"opaque, in the far corner", QImage::Format_RGB32, 255, {35, 15}},
        {"opaque, over the right and bottom edges", QImage::Format_RGB32, 255, {37, 17}},
        {"opaque, over the left edge", QImage::Format_RGB32, 255, {-2, 4}},
        {"half transparent", QImage::Format_ARGB32_Premultiplied, 128, {6, 6}},
        {"opaque, another format", QImage::Format_RGB888, 255, {8, 1}},
    };
    for (const Case& c : cases) {
        Drawn canvas;
        canvas.resize(40, 20);
        canvas.setColour(Qt::blue);
        canvas.drawRect(0, 0, 40, 20);
        canvas.drawRect(5, 3, 20, 10);
        // Every pixel of the picture differs, so a row or column out of
        // place shows.
        QImage pic(5, 5, c.format);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x) pic.setPixelColor(x, y, QColor(40 * x, 40 * y, 200, c.alpha));
        QImage want = canvas.surface().copy();
        QPainter(&want).drawImage(c.at, pic);
        canvas.drawPicture(&pic, c.at.x(), c.at.y());
        EXPECT_EQ(canvas.surface(), want) << c.what;
    }
}

// A kept surface that is always up to date asks the host to draw only on the
// first paint after showing; a platform paint then shows what it holds.
TEST(CanvasRepaint, AKeptUpToDateSurfaceRaisesPaintOnlyOnTheFirstPaintAfterShowing) {
    struct Case {
        bool erase;
        bool paintOnExpose;
        bool exposeRaisesPaint;
    };
    for (const Case c : {Case{false, false, false}, Case{false, true, true}, Case{true, false, true}}) {
        SCOPED_TRACE(testing::Message() << "erase " << c.erase << ", paint on expose " << c.paintOnExpose);
        ShownCanvas s(c.erase, c.paintOnExpose);
        EXPECT_EQ(s.paints, 1) << "the first paint";
        s.c.setColour(Qt::blue);
        s.c.drawRect(0, 0, 3, 3);
        QApplication::processEvents();
        s.c.repaint();  // the platform's
        EXPECT_EQ(s.paints, c.exposeRaisesPaint ? 2 : 1);
        EXPECT_EQ(s.c.surface().pixelColor(0, 0), c.erase ? QColor(0, 0, 0, 0) : QColor(Qt::blue));
        s.c.hide();
        s.c.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&s.c));
        QApplication::processEvents();
        EXPECT_EQ(s.paints, c.exposeRaisesPaint ? 3 : 2) << "shown again";
    }
}

}  // namespace
