// Lines and rectangles as windows place and move them: the pixels a line
// covers wherever its ends lie, and a rectangle's fill inside its border.
#include "controls/Shapes.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The parent as it shows, on white.
QImage shot(QWidget& parent) {
    QImage img(parent.size(), QImage::Format_ARGB32);
    img.fill(Qt::white);
    parent.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}

TEST(LineShape, CoversBothEndsWhicheverWayItRunsAndFollowsNewEnds) {
    QWidget parent;
    parent.resize(240, 140);
    const QColor orange(0xFF, 0x80, 0x00);
    LineShape line({28, 101}, {196, 95}, orange, &parent);
    struct Ends {
        QPoint from, to;
    };
    const Ends cases[] = {
        {{28, 101}, {196, 95}},   // rising to the right
        {{196, 95}, {28, 101}},   // the same, drawn right to left
        {{40, 20}, {40, 120}},    // straight down
        {{10, 130}, {200, 130}},  // flat
        {{50, 50}, {50, 50}},     // a single point
    };
    for (const Ends& e : cases) {
        line.setEnds(e.from, e.to);
        EXPECT_EQ(line.X1(), e.from.x());
        EXPECT_EQ(line.Y2(), e.to.y());
        const QImage img = shot(parent);
        EXPECT_EQ(img.pixelColor(e.from), orange) << e.from.x() << "," << e.from.y();
        EXPECT_EQ(img.pixelColor(e.to), orange) << e.to.x() << "," << e.to.y();
        EXPECT_EQ(img.pixelColor(e.to + QPoint(3, 3)), QColor(Qt::white));
    }
}

TEST(RectShape, FillsInsideItsBorder) {
    QWidget parent;
    parent.resize(40, 20);
    RectShape r(&parent);
    r.setGeometry(5, 5, 8, 6);
    r.setFillColour(QColor(0xFF, 0xFF, 0x00));
    r.setBorder(Qt::black, 1);
    const QImage img = shot(parent);
    EXPECT_EQ(img.pixelColor(5, 5), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(12, 10), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(6, 6), QColor(0xFF, 0xFF, 0x00));
    EXPECT_EQ(img.pixelColor(11, 9), QColor(0xFF, 0xFF, 0x00));
    EXPECT_EQ(img.pixelColor(13, 11), QColor(Qt::white));
}

}  // namespace
