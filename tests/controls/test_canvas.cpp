// The canvas's backdrop picture: under the surface, and kept when the
// platform's paint erases the surface.
#include "controls/Canvas.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Drawn : Canvas {
    using Canvas::drawRect;
    using Canvas::setColour;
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

}  // namespace
