// The picture catalogue: caching, treatments, the knob table, the text and the
// cursors; and the built-in artwork itself (every entry present).
#include "ControlsTest.h"
#include "core/DefaultData.h"

#include <QDir>
#include <QPainter>

#include <map>
#include <set>

namespace {

// A resource file that counts every read and holds only what a test puts in.
class CountingSource : public Pictures::Source {
public:
    std::map<int, QImage> pictures;
    std::map<int, int> pictureReads;
    int textReads = 0, cursorReads = 0;
    std::optional<std::string> textBody;

    QImage picture(int id) override {
        ++pictureReads[id];
        auto it = pictures.find(id);
        return it == pictures.end() ? QImage() : it->second;
    }
    QImage cursor(int, QPoint* hot) override {
        ++cursorReads;
        if (hot) *hot = QPoint(1, 1);
        QImage img(16, 16, QImage::Format_ARGB32);
        img.fill(Qt::black);
        return img;
    }
    std::optional<std::string> text(std::string_view, int) override {
        ++textReads;
        return textBody;
    }
};

class PicturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Pictures::releaseAll();
        Pictures::setSource(&src);
    }
    void TearDown() override {
        Pictures::setSource(nullptr);
        Pictures::releaseAll();
    }
    static QImage filled(int w, int h, QColor c) {
        QImage img(w, h, QImage::Format_ARGB32);
        img.fill(c);
        return img;
    }
    CountingSource src;
};

TEST_F(PicturesTest, SecondRequestReturnsTheCachedObject) {
    src.pictures[252] = filled(4, 4, Qt::darkGray);
    Pictures::Picture a = Pictures::kcback();
    Pictures::Picture b = Pictures::kcback();
    ASSERT_TRUE(a);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(src.pictureReads[252], 1);
    Pictures::releaseAll();
    EXPECT_NE(Pictures::kcback().get(), a.get());
    EXPECT_EQ(src.pictureReads[252], 2);
}

TEST_F(PicturesTest, MissingPictureIsTriedAgain) {
    EXPECT_FALSE(Pictures::LCDBlue());
    EXPECT_FALSE(Pictures::LCDBlue());
    EXPECT_EQ(src.pictureReads[193], 2);
    src.pictures[193] = filled(2, 2, Qt::blue);
    EXPECT_TRUE(Pictures::LCDBlue());
}

TEST_F(PicturesTest, WhiteTransparentClearsOnlyPureWhite) {
    QImage img = filled(3, 1, Qt::white);
    img.setPixelColor(1, 0, QColor(0xFE, 0xFF, 0xFF));
    img.setPixelColor(2, 0, Qt::black);
    src.pictures[264] = img;
    Pictures::Picture p = Pictures::IledGx0();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(p->pixelColor(1, 0).alpha(), 255);
    EXPECT_EQ(p->pixelColor(2, 0), QColor(Qt::black));
    // A plain picture keeps its white.
    src.pictures[183] = filled(1, 1, Qt::white);
    EXPECT_EQ(Pictures::IledR0()->pixelColor(0, 0), QColor(Qt::white));
}

TEST_F(PicturesTest, MaskedPictureTakesItsMaskOnce) {
    QImage mask = filled(2, 1, Qt::white);
    mask.setPixelColor(0, 0, Qt::black);  // black shows, white hides
    src.pictures[176] = mask;
    src.pictures[206] = filled(2, 1, Qt::red);
    src.pictures[207] = filled(2, 1, Qt::green);
    Pictures::Picture f0 = Pictures::knb(0), f1 = Pictures::knb(1);
    ASSERT_TRUE(f0 && f1);
    EXPECT_EQ(f0->pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(f0->pixelColor(1, 0).alpha(), 0);
    EXPECT_EQ(f1->pixelColor(1, 0).alpha(), 0);
    EXPECT_EQ(src.pictureReads[176], 1);  // the mask is shared
    EXPECT_FALSE(Pictures::knb(57));
    EXPECT_FALSE(Pictures::knb(-1));
}

TEST_F(PicturesTest, MissingMaskLeavesThePictureWhole) {
    src.pictures[286] = filled(2, 2, Qt::gray);
    Pictures::Picture p = Pictures::RoundT();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->pixelColor(1, 1).alpha(), 255);
}

TEST_F(PicturesTest, TextIsReadAtMostOnceEvenWhenMissing) {
    EXPECT_EQ(Pictures::defaultData(), "");
    EXPECT_EQ(Pictures::defaultData(), "");
    EXPECT_EQ(src.textReads, 1);
    Pictures::releaseAll();
    src.textBody = "Kuvo Cube ...";
    EXPECT_EQ(Pictures::defaultData(), "Kuvo Cube ...");
    EXPECT_EQ(Pictures::defaultData(), "Kuvo Cube ...");
    EXPECT_EQ(src.textReads, 2);
}

TEST_F(PicturesTest, CursorsAreReadOnEveryRequest) {
    bool found = false;
    Pictures::resizeCursor(&found);
    EXPECT_TRUE(found);
    Pictures::resizeCursor();
    Pictures::crossCursor();
    EXPECT_EQ(src.cursorReads, 3);
}

TEST_F(PicturesTest, LoadKnobFillsTheFrameTable) {
    for (int n = 0; n < 57; ++n) src.pictures[Pictures::find("knb" + std::to_string(n))->id] = filled(2, 2, QColor(n, 0, 0));
    ControlFaces::loadKnobFrames();
    for (int n = 0; n < 57; ++n) EXPECT_EQ(ControlFaces::knobFrames()[std::size_t(n)].get(), Pictures::knb(n).get()) << n;
    EXPECT_EQ(ControlFaces::knobFrames()[57].get(), ControlFaces::knobFrames()[56].get());
    EXPECT_FALSE(ControlFaces::knobFrames()[58]);
    EXPECT_FALSE(ControlFaces::knobFrames()[60]);
    EXPECT_EQ(ControlFaces::knobFrames()[30]->pixelColor(0, 0).red(), 30);
}

// ---------------------------------------------------------------- drawing in pieces

namespace {

// A picture whose pixels all differ from their neighbours, some of them
// transparent.
QImage patterned(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qPremultiply(qRgba((x * 7 + y) & 0xFF, (y * 5) & 0xFF, (x ^ y) & 0xFF, (x + y) % 7 ? 255 : 90)));
    return img;
}

// A control that draws a part of a picture and a shade over it, with
// Pictures' draw and fill or with QPainter's own.
class PaintedControl : public QWidget {
public:
    PaintedControl(QWidget* parent, bool inPieces, QImage picture)
        : QWidget(parent), inPieces_(inPieces), picture_(std::move(picture)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRect part(5, 7, 300, 230);
        const QRect shaded(10, 20, 290, 210);
        const QColor shade(30, 200, 90, 110);
        if (inPieces_) {
            Pictures::draw(p, QPoint(3, 2), picture_, part);
            Pictures::fill(p, shaded, shade);
        } else {
            p.drawImage(QPoint(3, 2), picture_, part);
            p.fillRect(shaded, shade);
        }
    }

private:
    bool inPieces_;
    QImage picture_;
};

// A window with the control away from its corner, and controls of its own
// over parts of it (its paint's region is then many rectangles), as shown.
QImage windowShown(bool inPieces) {
    QWidget window;
    window.resize(420, 320);
    auto* control = new PaintedControl(&window, inPieces, patterned(320, 250));
    control->setGeometry(37, 23, 330, 260);
    for (const QRect& at : {QRect(20, 30, 40, 60), QRect(150, 5, 25, 200), QRect(200, 180, 90, 30), QRect(60, 140, 30, 30)}) {
        auto* cover = new QWidget(control);
        cover->setAutoFillBackground(true);
        cover->setGeometry(at);
    }
    return window.grab().toImage();
}

}  // namespace

// What Pictures draws and fills in a control's paint, in its pieces, shows
// as QPainter's own draw and fill of the same show it, wherever the control
// stands in its window and whatever covers parts of it.
TEST(PicturesInPieces, ADrawAndAFillInAPaintShowAsQtsOwn) {
    const QImage ours = windowShown(true);
    const QImage qts = windowShown(false);
    ASSERT_EQ(ours.size(), qts.size());
    int differing = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < qts.height(); ++y)
        for (int x = 0; x < qts.width(); ++x)
            if (ours.pixel(x, y) != qts.pixel(x, y) && differing++ == 0) first = QPoint(x, y);
    EXPECT_EQ(differing, 0) << "first at " << first.x() << "," << first.y();
}

// ---------------------------------------------------------------- the built-in artwork

TEST(BuiltInArt, EveryCatalogueEntryIsPresentWithItsOwnId) {
    Pictures::setSource(nullptr);
    Pictures::releaseAll();
    std::set<int> ids;
    for (const Pictures::Entry& e : Pictures::catalogue()) {
        EXPECT_TRUE(ids.insert(e.id).second) << e.name << " shares id " << e.id;
        EXPECT_TRUE(Pictures::byName(e.name)) << e.name << " (" << e.id << ") missing";
    }
    bool rsFound = false, crossFound = false;
    Pictures::resizeCursor(&rsFound);
    Pictures::crossCursor(&crossFound);
    EXPECT_TRUE(rsFound);
    EXPECT_TRUE(crossFound);
    // The text resource is the built-in default data.
    EXPECT_FALSE(Pictures::defaultData().empty());
    EXPECT_EQ(Pictures::defaultData(), ::defaultData());
}

TEST(BuiltInArt, KnobFramesShareOneShapeAndFitTheKnobControls) {
    Pictures::setSource(nullptr);
    Pictures::releaseAll();
    const QSize size = Pictures::knb(0)->size();
    EXPECT_LE(size.height(), 68 - 16);  // above the value box
    for (int n = 0; n < 57; ++n) {
        Pictures::Picture f = Pictures::knb(n);
        ASSERT_EQ(f->size(), size);
        // Corners hidden by the mask, the middle covered by every frame.
        EXPECT_EQ(f->pixelColor(0, 0).alpha(), 0) << n;
        EXPECT_EQ(f->pixelColor(size.width() / 2, size.height() / 2).alpha(), 255) << n;
    }
    // Faces the controls measure.
    EXPECT_LE(Pictures::IledR0()->width(), 34);
    EXPECT_EQ(Pictures::IledR0()->size(), Pictures::IledR1()->size());
    EXPECT_EQ(Pictures::IledGx0()->size(), QSize(17, 10));
    EXPECT_EQ(Pictures::kcroundbut()->size(), QSize(110, 28));
    EXPECT_EQ(Pictures::kcback()->size(), QSize(887, 569));
}

}  // namespace
