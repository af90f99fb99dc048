// The skin of the program. One dark, calm look: charcoal panels, amber for what
// the user turns, cyan for what is latched or lit, white text on black value
// windows so every value reads at a glance.
//
// Conventions of the stored pictures:
// - "white transparent" pictures are stored with real transparency around the
//   drawing (and no pure white inside it), so their edges stay smooth; the
//   catalogue still clears pure white when it loads them.
// - mask pictures are grey: black shows the masked picture, white hides it.
#include "Art.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace {

// Draws the program's pictures in code and hands them out as a list. Each drawing function creates
// an image of fixed size with blank, paints on it through the antialiased Painter and returns it;
// shared colours and the knob angle helper dir keep the parts alike. drawAll calls them and
// attaches the folder, number and name under which each picture is stored. The application icon
// takes a separate path through drawIcon, since it is drawn for a requested size. No state is kept
// between calls, and the one random-looking texture starts from a fixed seed, so the same pictures
// result each time.
constexpr double kPi = 3.14159265358979323846;

// Colours used by several pictures. Shades needed in one place only are written where they are
// used.
const QColor kBase(0x26, 0x25, 0x2E);
const QColor kPanel(0x30, 0x2F, 0x3B);
const QColor kPanelEdge(0x45, 0x44, 0x55);
const QColor kAmber(0xFF, 0xB0, 0x40);
const QColor kCyan(0x2F, 0xD4, 0xE0);

// The fill is needed because a new QImage holds undefined pixels. The premultiplied format keeps
// partly transparent edges, which antialiasing produces, and suits QPainter well.
QImage blank(int w, int h, QColor fill = Qt::transparent) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(fill);
    return img;
}

// A QPainter that has antialiasing switched on from the start. silver turns it off again, and
// cursorCross uses a plain QPainter, as both need exact pixels.
struct Painter : QPainter {
    explicit Painter(QImage* img) : QPainter(img) { setRenderHint(QPainter::Antialiasing); }
};

// The size is given in pixels, not points, so text fills the same part of a picture whatever the
// screen resolution of the machine that draws it.
QFont uiFont(int px, bool bold = false) {
    QFont f("DejaVu Sans");
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

// Direction of a knob angle: degrees clockwise on the screen from straight down.
QPointF dir(double deg) {
    // The y axis points down on the screen. 0 degrees gives (0, 1), straight down; 90 gives (-1,
    // 0), left; 180 gives (0, -1), straight up.
    double r = deg * kPi / 180.0;
    return {-std::sin(r), std::cos(r)};
}

// ---------------------------------------------------------------- knobs

constexpr int kKnob = 40;

// A black disc on white: the disc lets the knob show and the four white corners hide the frame's
// dark background.
QImage knobMask() {
    QImage img = blank(kKnob, kKnob, Qt::white);
    Painter p(&img);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(QRectF(0, 0, kKnob, kKnob));
    return img;
}

// Draws one of 57 positions, n from 0 to 56. The knob turns from 35 degrees, lower left, through
// 290 degrees: n = 28 gives 180, pointing straight up, and n = 56 gives 325, lower right.
QImage knobFrame(int n) {
    const double start = 35.0, travel = 290.0;
    const double at = start + travel * n / 56.0;
    QImage img = blank(kKnob, kKnob, QColor(0x16, 0x15, 0x1C));
    Painter p(&img);
    const QPointF c(kKnob / 2.0, kKnob / 2.0);
    // Scale track and the lit part of it, from the lowest position to the knob's.
    const double r = 16.5;
    QRectF arc(c.x() - r, c.y() - r, 2 * r, 2 * r);
    // Qt counts arc angles counter-clockwise from three o'clock in sixteenths of a degree, while
    // knob angles run clockwise from straight down. So 35 becomes 235 degrees, passed as 3760.
    auto qtAngle = [](double deg) { return int((270.0 - deg) * 16); };
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x3B, 0x3A, 0x48), 3.2, Qt::SolidLine, Qt::FlatCap));
    // A negative span makes Qt draw clockwise, the way the knob turns.
    p.drawArc(arc, qtAngle(start), -int(travel * 16));
    // At the lowest position nothing is lit. At n = 28 the amber arc covers 145 of the 290 degrees
    // and ends at the same angle as the pointer.
    if (n > 0) {
        p.setPen(QPen(kAmber, 3.2, Qt::SolidLine, Qt::FlatCap));
        p.drawArc(arc, qtAngle(start), -int((at - start) * 16));
    }
    // Cap with a soft light from the upper left.
    QRadialGradient g(c + QPointF(-4, -5), 15);
    g.setColorAt(0, QColor(0x6E, 0x6C, 0x7A));
    g.setColorAt(0.6, QColor(0x33, 0x32, 0x3C));
    g.setColorAt(1, QColor(0x1C, 0x1B, 0x22));
    p.setBrush(g);
    p.setPen(QPen(QColor(0x0B, 0x0B, 0x0F), 1.2));
    p.drawEllipse(c, 12.0, 12.0);
    // Pointer.
    p.setPen(QPen(QColor(0xFF, 0xE2, 0xA8), 2.6, Qt::SolidLine, Qt::RoundCap));
    // The line runs from 4 to 10.5 pixels off the centre and so stays inside the cap, whose radius
    // is 12.
    p.drawLine(c + dir(at) * 4.0, c + dir(at) * 10.5);
    return img;
}

// ---------------------------------------------------------------- LEDs

QImage ledGreen(bool on) {  // 17 x 10, white transparent
    QImage img = blank(17, 10);
    Painter p(&img);
    // One pixel in from each side, which leaves room for the outline, as a pen paints half its
    // width outside the shape.
    QRectF body(1, 1, 15, 8);
    p.setPen(QPen(QColor(0x0A, 0x0A, 0x0C), 1));
    // Both states share the body and outline and differ only in the gradient, so the lamp does not
    // appear to move when it switches.
    if (on) {
        QLinearGradient g(body.topLeft(), body.bottomLeft());
        g.setColorAt(0, QColor(0xB8, 0xFF, 0xC8));
        g.setColorAt(0.5, QColor(0x39, 0xF0, 0x6A));
        g.setColorAt(1, QColor(0x12, 0x9A, 0x3A));
        p.setBrush(g);
    } else {
        QLinearGradient g(body.topLeft(), body.bottomLeft());
        g.setColorAt(0, QColor(0x2E, 0x4A, 0x34));
        g.setColorAt(1, QColor(0x12, 0x22, 0x16));
        p.setBrush(g);
    }
    p.drawRoundedRect(body, 2.5, 2.5);
    return img;
}

QImage ledRed(bool on) {  // 30 x 14, plain: its housing is the panel colour
    // Filled with the panel colour instead of transparency, so the corners outside the rounded
    // housing blend into the panel around them.
    QImage img = blank(30, 14, kPanel);
    Painter p(&img);
    p.setPen(QPen(QColor(0x0A, 0x0A, 0x0C), 1));
    p.setBrush(QColor(0x18, 0x17, 0x1E));
    p.drawRoundedRect(QRectF(0.5, 0.5, 29, 13), 4, 4);
    // The lamp sits inside the housing with dark rim on all sides. Only its gradient depends on
    // the state.
    QRectF lamp(4, 3, 22, 8);
    QLinearGradient g(lamp.topLeft(), lamp.bottomLeft());
    if (on) {
        g.setColorAt(0, QColor(0xFF, 0xB0, 0xA0));
        g.setColorAt(0.45, QColor(0xFF, 0x30, 0x28));
        g.setColorAt(1, QColor(0xA0, 0x10, 0x10));
    } else {
        g.setColorAt(0, QColor(0x5A, 0x22, 0x22));
        g.setColorAt(1, QColor(0x2A, 0x0C, 0x0C));
    }
    // The outline was for the housing; the lamp is drawn without one so its colours run to its
    // edge.
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(lamp, 3, 3);
    return img;
}

QImage ledEnvelope() {  // 12 x 10, plain
    // Opaque throughout: the dark ground fills the corners around the small rounded lamp.
    QImage img = blank(12, 10, QColor(0x12, 0x11, 0x18));
    Painter p(&img);
    p.setPen(QPen(QColor(0x05, 0x05, 0x08), 1));
    p.setBrush(QColor(0x1E, 0x3A, 0x24));
    p.drawRoundedRect(QRectF(1.5, 1.5, 9, 7), 2, 2);
    return img;
}

QImage barTop() {  // 18 x 110, plain: the top of one filter step bar
    QImage img = blank(18, 110, QColor(0x00, 0x00, 0x59));
    Painter p(&img);
    QLinearGradient g(0, 0, 0, 110);
    g.setColorAt(0, QColor(0x5C, 0xE8, 0xF0));
    g.setColorAt(1, QColor(0x14, 0x4C, 0xA8));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    // The body runs from below the cap to the very bottom, 3 + 107 = 110, with no closing edge, so
    // whatever continues the bar below can join on without a line.
    p.drawRect(QRectF(2, 3, 14, 107));
    p.setBrush(QColor(0xE8, 0xFC, 0xFF));
    // The bright cap is 16 pixels wide against 14 for the body and overhangs it by one on each
    // side.
    p.drawRect(QRectF(1, 0, 16, 3));
    return img;
}

QImage stepLight(QColor c, int h) {  // 16 x 9 or 16 x 10, plain
    QImage img = blank(16, h, QColor(0x10, 0x10, 0x14));
    Painter p(&img);
    // The height follows h, so the one function serves both sizes: a light 9 high has a body of 7,
    // one 10 high a body of 8.
    QRectF r(1, 1, 14, h - 2);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    // The highlight and shadow are derived from the given colour, so a new light needs only one
    // colour value.
    g.setColorAt(0, c.lighter(160));
    g.setColorAt(0.5, c);
    g.setColorAt(1, c.darker(170));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(r, 2, 2);
    return img;
}

// The held and the free thumb have the same shape and differ in colour only, amber against grey,
// so exchanging them during a drag causes no jump.
QImage thumb(bool held) {  // 15 x 8, plain
    QImage img = blank(15, 8, QColor(0x20, 0x1F, 0x26));
    Painter p(&img);
    QLinearGradient g(0, 0, 0, 8);
    g.setColorAt(0, held ? QColor(0xFF, 0xE0, 0x9A) : QColor(0xC8, 0xC6, 0xD0));
    g.setColorAt(1, held ? QColor(0xD0, 0x80, 0x10) : QColor(0x6A, 0x68, 0x74));
    p.setPen(QPen(QColor(0x08, 0x08, 0x0A), 1));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0.5, 0.5, 14, 7), 2, 2);
    p.setPen(QPen(QColor(0x20, 0x1F, 0x26), 1));
    // The grip line stands at 7.5, the middle of the 15 pixel width, where a one pixel pen fills
    // exactly one column.
    p.drawLine(QPointF(7.5, 2), QPointF(7.5, 6));
    return img;
}

// ---------------------------------------------------------------- backgrounds

void panel(QPainter& p, QRectF r) {
    // The gradient follows the given rectangle, so panels of any height are shaded from slightly
    // lighter at the top to slightly darker at the bottom. The painter's pen and brush are left
    // changed; callers set their own afterwards.
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, kPanel.lighter(108));
    g.setColorAt(1, kPanel.darker(106));
    p.setPen(QPen(kPanelEdge, 1));
    p.setBrush(g);
    p.drawRoundedRect(r, 7, 7);
}

// The black window under a knob's value text: place and width follow the
// knob's place, its width and its value-box width.
void valueWindow(QPainter& p, int left, int top, int width, int boxWidth) {
    // Centres the box in the knob's width using whole pixels. For width 70 and box 35 this gives
    // 35 - 17 = 18, as both halves are rounded down.
    int lab = width / 2 - boxWidth / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x0C, 0x0C, 0x10));
    // One pixel wider than the value box on each side. A knob at 301, 320 with width 70 and box 30
    // gets a window at x = 320, y = 387, 32 wide and 15 high.
    p.drawRoundedRect(QRectF(left + lab - 1, top + 67, boxWidth + 2, 15), 3, 3);
}

// Painted from back to front: the window gradient, the panels, the status strip and at last the
// value windows, which lie on the panels and would be covered if drawn earlier.
QImage mainBack() {  // 887 x 569: the main window
    QImage img = blank(887, 569, kBase);
    Painter p(&img);
    QLinearGradient bg(0, 0, 0, 569);
    bg.setColorAt(0, kBase.lighter(112));
    bg.setColorAt(1, kBase.darker(115));
    // Covers the plain fill completely, so the gradient is what shows between the panels.
    p.fillRect(img.rect(), bg);

    // The panel positions are fixed numbers. The left column ends at 280 and the next begins at
    // 288; moving a section of the window means changing its panel here as well.
    panel(p, QRectF(6, 4, 274, 116));                    // commands
    panel(p, QRectF(288, 2, 592, 118));                  // global settings
    panel(p, QRectF(6, 126, 274, 278));       // bank views and list
    panel(p, QRectF(6, 406, 274, 132));         // drum section
    panel(p, QRectF(288, 126, 592, 150));                // preset, pedal, compressor
    panel(p, QRectF(288, 280, 294, 132));                // amp
    panel(p, QRectF(586, 280, 294, 132));                // FX
    panel(p, QRectF(288, 416, 294, 122));                // delay
    panel(p, QRectF(586, 416, 294, 122));                // reverb
    // Status strip.
    p.setPen(QPen(QColor(0x12, 0x12, 0x16), 1));
    p.setBrush(QColor(0x17, 0x16, 0x1D));
    p.drawRoundedRect(QRectF(6, 543, 874, 21), 4, 4);

    // Value windows under every knob of the window.
    struct K { int left, top, width, box; };
    // Left, top, knob width and value-box width for each knob, in no particular order. An entry
    // that differs from its knob's real place puts the black window beside the value text.
    const K knobs[] = {
        {301, 320, 70, 30}, {370, 320, 70, 30}, {508, 320, 70, 30}, {590, 320, 70, 35},
        {659, 320, 70, 30}, {797, 320, 70, 32}, {302, 445, 70, 60}, {371, 445, 70, 30},
        {508, 445, 70, 30}, {82, 445, 70, 40},  {298, 194, 70, 30}, {15, 445, 68, 58},
        {439, 320, 70, 30}, {595, 194, 70, 30}, {797, 445, 70, 30}, {590, 445, 70, 65},
        {659, 445, 70, 30}, {298, 31, 78, 35},  {368, 31, 78, 30},  {437, 31, 78, 58},
    };
    for (const K& k : knobs) valueWindow(p, k.left, k.top, k.width, k.box);
    return img;
}

QImage silver() {  // 1000 x 600: library, template and drum beat windows
    QImage img = blank(1000, 600, QColor(0xB8, 0xB9, 0xC0));
    Painter p(&img);
    // Each streak has to fill exactly one row. With antialiasing, a one pixel line at a whole
    // coordinate would spread over two rows and blur the texture.
    p.setRenderHint(QPainter::Antialiasing, false);
    // Brushed metal: fine horizontal streaks of varying brightness.
    unsigned seed = 12345;
    for (int y = 0; y < 600; ++y) {
        // A simple number generator whose unsigned overflow is well defined and intended. Together
        // with the fixed start value it yields the same streaks on each run.
        seed = seed * 1103515245u + 12345u;
        // Uses the upper bits, reduced to 0 to 18 and shifted to -9 to 9. The brightness therefore
        // stays between 179 and 197, and the slightly raised blue below 204, all valid colour
        // values.
        int d = int((seed >> 16) % 19) - 9;
        int v = 0xBC + d;
        p.setPen(QColor(v, v + 1, v + 6));
        p.drawLine(0, y, 999, y);
    }
    // A translucent layer over the streaks: white fading out towards the middle, then black
    // growing towards the bottom, so the texture still shows through.
    QLinearGradient sheen(0, 0, 0, 600);
    sheen.setColorAt(0, QColor(255, 255, 255, 40));
    sheen.setColorAt(0.5, QColor(255, 255, 255, 0));
    sheen.setColorAt(1, QColor(0, 0, 0, 40));
    p.fillRect(img.rect(), sheen);
    return img;
}

QImage lcdPanel() {  // 120 x 24, white transparent: behind the preset name
    QImage img = blank(120, 24);
    Painter p(&img);
    QLinearGradient g(0, 0, 0, 24);
    g.setColorAt(0, QColor(0xA8, 0xE4, 0xF4));
    g.setColorAt(1, QColor(0x6C, 0xC0, 0xDC));
    p.setPen(QPen(QColor(0x0E, 0x1C, 0x24), 1.5));
    p.setBrush(g);
    // Only the rounded plate is painted; its corners stay transparent so the window behind shows
    // there.
    p.drawRoundedRect(QRectF(1, 1, 118, 22), 4, 4);
    return img;
}

QImage drumSurface() {  // 992 x 204, white transparent: drum beat window
    // The drum beat window's captions are black, so its surface is a light
    // steel; its values stand in black value windows as everywhere else.
    QImage img = blank(992, 204);
    Painter p(&img);
    QLinearGradient g(0, 0, 0, 204);
    g.setColorAt(0, QColor(0xB4, 0xB3, 0xBE));
    g.setColorAt(1, QColor(0x94, 0x93, 0x9F));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRect(img.rect());
    const QColor edge(0x6E, 0x6D, 0x7A);
    const QColor window(0x14, 0x13, 0x19);
    for (int k = 0; k < 4; ++k) {
        // Four voices, 40 pixels apart: the strips begin at 42, 82, 122 and 162. Each is 38 high,
        // which leaves a gap of two pixels to the next.
        const int top = 42 + 40 * k;
        // The voice's strip: name, level window, sample window, thumb groove.
        p.setBrush(QColor(0xC2, 0xC1, 0xCB));
        p.setPen(QPen(edge, 1));
        p.drawRoundedRect(QRectF(4.5, top + 0.5, 126, 38), 5, 5);
        p.setPen(Qt::NoPen);
        p.setBrush(window);
        p.drawRoundedRect(QRectF(84, top + 4, 31, 15), 2, 2);
        // The fourth voice's sample window is 4 pixels wider than the others and ends at 116
        // instead of 112.
        p.drawRoundedRect(QRectF(8, top + 20, k == 3 ? 108 : 104, 16), 2, 2);
        p.setBrush(QColor(0x4A, 0x49, 0x55));
        p.drawRoundedRect(QRectF(122.5, top + 2, 4, 34), 2, 2);
    }
    // A recess around the lanes; the bank list's corner.
    p.setBrush(QColor(0x3A, 0x39, 0x46));
    p.setPen(QPen(edge, 1));
    // Its right side lies at 131.5 + 658 = 789.5, exactly where the frame of the bank list starts,
    // so the two outlines meet in one line.
    p.drawRoundedRect(QRectF(131.5, 40.5, 658, 162), 4, 4);
    // Without a brush only the frame is drawn and the surface inside it stays visible.
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(789.5, 1.5, 200, 201), 5, 5);
    return img;
}

QImage stepGrid() {  // 653 x 37, white transparent: one lane of the drum grid
    QImage img = blank(653, 37);
    Painter p(&img);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x14, 0x13, 0x19));
    p.drawRoundedRect(QRectF(0, 0, 653, 37), 3, 3);
    for (int i = 0; i < 32; ++i) {
        // Steps are 20 pixels apart with 4 more after every eighth: step 7 starts at 142, step 8
        // at 166 instead of 162, and step 31 at 634, whose slot ends at 649 within the 653.
        int x = 2 + 20 * i + 4 * (i / 8);
        // The integer division groups steps in fours, and alternate groups get the darker shade:
        // steps 0 to 3 light, 4 to 7 dark, and so on.
        QColor slot = (i / 4) % 2 ? QColor(0x2A, 0x29, 0x33) : QColor(0x33, 0x32, 0x3E);
        p.setBrush(slot);
        // Three slots one above the other in each step, 12 pixels apart and 8 high, so the last
        // one ends at 35 of 37.
        for (int row : {2, 14, 26}) p.drawRoundedRect(QRectF(x + 1, row + 1, 14, 8), 2, 2);
    }
    return img;
}

QImage splash() {  // 428 x 414: splash and About picture
    QImage img = blank(428, 414, kBase);
    Painter p(&img);
    QLinearGradient g(0, 0, 0, 414);
    g.setColorAt(0, QColor(0x3C, 0x3A, 0x4A));
    g.setColorAt(1, QColor(0x17, 0x16, 0x1D));
    p.setPen(QPen(kPanelEdge, 2));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(1, 1, 426, 412), 28, 28);
    // Frame where the LCD picture appears.
    p.setPen(QPen(QColor(0x0A, 0x0A, 0x0C), 2));
    p.setBrush(QColor(0x10, 0x10, 0x14));
    // The picture from lcdOn is 176 x 100, so this 190 x 114 frame can hold it with a margin of 7
    // pixels on each side.
    p.drawRoundedRect(QRectF(114, 54, 190, 114), 8, 8);
    // The unit as a cube outline.
    QPointF o(214, 238);
    // The three faces share their corner points, all given relative to o, with (214, 240) as the
    // corner common to all. Changing one corner means changing it in each face that uses it, or
    // gaps open.
    QPolygonF top{{o.x(), o.y() - 46}, {o.x() + 52, o.y() - 22}, {o.x(), o.y() + 2}, {o.x() - 52, o.y() - 22}};
    QPolygonF left{{o.x() - 52, o.y() - 22}, {o.x(), o.y() + 2}, {o.x(), o.y() + 56}, {o.x() - 52, o.y() + 32}};
    QPolygonF right{{o.x() + 52, o.y() - 22}, {o.x(), o.y() + 2}, {o.x(), o.y() + 56}, {o.x() + 52, o.y() + 32}};
    p.setPen(QPen(QColor(0x0A, 0x0A, 0x0C), 1.5));
    p.setBrush(QColor(0x6A, 0x68, 0x7A));
    p.drawPolygon(top);
    p.setBrush(QColor(0x44, 0x42, 0x52));
    p.drawPolygon(left);
    p.setBrush(QColor(0x30, 0x2F, 0x3B));
    p.drawPolygon(right);
    // The knob on the right face keeps the brush of that face, so only its amber ring and the
    // short pointer stand out.
    p.setPen(QPen(kAmber, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawEllipse(QPointF(o.x() + 26, o.y() + 22), 9, 9);
    p.drawLine(QPointF(o.x() + 26, o.y() + 22), QPointF(o.x() + 31, o.y() + 15));
    // Title.
    p.setPen(QColor(0xF2, 0xEE, 0xE6));
    p.setFont(uiFont(30, true));
    QString title = "Kuvo Cube SE";
    // drawText takes the left end of the baseline. Half the text's width is therefore subtracted
    // from 214, the middle of the 428 pixels, after the font has been set, since the width depends
    // on it.
    p.drawText(QPointF(214 - p.fontMetrics().horizontalAdvance(title) / 2.0, 350), title);
    p.setPen(kAmber);
    p.setFont(uiFont(13));
    QString sub = "Editor and Librarian";
    p.drawText(QPointF(214 - p.fontMetrics().horizontalAdvance(sub) / 2.0, 374), sub);
    return img;
}

// Has to match the outer edge of the splash. There the rectangle starts at 1 with radius 28 and a
// pen 2 wide, so its outline reaches to 0 with radius 29, which is the shape drawn here.
QImage splashMask() {
    QImage img = blank(428, 414, Qt::white);
    Painter p(&img);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRoundedRect(QRectF(0, 0, 428, 414), 29, 29);
    return img;
}

QImage lcdOn() {  // 176 x 100: the lit LCD of the splash and About windows
    QImage img = blank(176, 100, QColor(0x10, 0x10, 0x14));
    Painter p(&img);
    QLinearGradient g(0, 0, 0, 100);
    g.setColorAt(0, QColor(0x9C, 0xE8, 0xF8));
    g.setColorAt(1, QColor(0x4A, 0xB0, 0xD4));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(3, 3, 170, 94), 6, 6);
    p.setPen(QColor(0x08, 0x20, 0x2A));
    p.setFont(uiFont(22, true));
    // Both texts are centred in rectangles as wide as the lit face, from 3 to 173, so they stay in
    // the middle if the font's width differs a little.
    p.drawText(QRectF(3, 14, 170, 34), Qt::AlignCenter, "KUVO CUBE");
    p.setFont(uiFont(13));
    // No connection state here: the picture shows before any port is open.
    p.drawText(QRectF(3, 52, 170, 30), Qt::AlignCenter, "SE editor");
    return img;
}

QImage logo() {  // 200 x 60, white transparent: the maker's mark in the library
    QImage img = blank(200, 60);
    Painter p(&img);
    QPointF o(28, 30);
    QPolygonF hex;
    // Six corners 60 degrees apart, starting at 30 degrees, which puts a corner straight below the
    // centre, at (0, 22), and another at about (19, 11).
    for (int i = 0; i < 6; ++i) hex << o + QPointF(22 * std::cos(kPi / 3 * i + kPi / 6), 22 * std::sin(kPi / 3 * i + kPi / 6));
    p.setPen(QPen(QColor(0x20, 0x1F, 0x26), 2));
    p.setBrush(QColor(0xC9, 0x8A, 0x2A));
    p.drawPolygon(hex);
    p.setPen(QPen(QColor(0x20, 0x1F, 0x26), 2));
    // The three lines go from the centre to every second corner, which makes the flat hexagon read
    // as a cube.
    p.drawLine(o, o + QPointF(0, 22));
    p.drawLine(o, o + QPointF(19, -11));
    p.drawLine(o, o + QPointF(-19, -11));
    p.setPen(QColor(0x20, 0x1F, 0x26));
    p.setFont(uiFont(24, true));
    p.drawText(QPointF(58, 39), "KUVO");
    return img;
}

QImage unitSmall() {  // 121 x 65, white transparent: the unit in the library
    QImage img = blank(121, 65);
    Painter p(&img);
    QLinearGradient g(0, 0, 0, 65);
    g.setColorAt(0, QColor(0x4A, 0x48, 0x58));
    g.setColorAt(1, QColor(0x1E, 0x1D, 0x25));
    p.setPen(QPen(QColor(0x0A, 0x0A, 0x0C), 1.5));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(4, 6, 113, 53), 8, 8);
    p.setBrush(QColor(0x7C, 0xD0, 0xE8));
    p.drawRoundedRect(QRectF(14, 14, 40, 14), 2, 2);
    for (int i = 0; i < 3; ++i) {
        QPointF c(72 + 16 * i, 22);
        p.setBrush(QColor(0x2A, 0x29, 0x33));
        p.drawEllipse(c, 6.5, 6.5);
        p.setPen(QPen(kAmber, 1.5));
        // The three pointers stand at 120, 180 and 240 degrees: up to the left, straight up and up
        // to the right.
        p.drawLine(c, c + dir(120 + 60 * i) * 5.5);
        // Puts the dark pen back after the amber pointer, for the rim of the next knob and for the
        // two round feet drawn after the loop.
        p.setPen(QPen(QColor(0x0A, 0x0A, 0x0C), 1.5));
    }
    p.setBrush(QColor(0x90, 0x8E, 0xA0));
    p.drawEllipse(QPointF(32, 46), 6, 6);
    p.drawEllipse(QPointF(88, 46), 6, 6);
    return img;
}

QImage arrowLeft() {  // 16 x 10, white transparent
    QImage img = blank(16, 10);
    Painter p(&img);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE0, 0x28, 0x20));
    // The tip lies at the left, (1, 5), and the outline is symmetrical about y = 5, the middle of
    // the height.
    p.drawPolygon(QPolygonF{{1, 5}, {7, 0.5}, {7, 3}, {15, 3}, {15, 7}, {7, 7}, {7, 9.5}});
    return img;
}

// ---------------------------------------------------------------- menu icons

QImage icon(const QString& what) {  // 16 x 16, white transparent
    // Starts fully transparent. A name that matches none of the branches below returns this empty
    // picture without any error, so the names used in drawAll must agree with them letter by
    // letter.
    QImage img = blank(16, 16);
    Painter p(&img);
    // Many of the outlines below lie on half coordinates, so that this one pixel pen covers whole
    // pixels and stays sharp at such a small size.
    const QPen ink(QColor(0x18, 0x18, 0x1E), 1);
    p.setPen(ink);
    if (what == "open") {
        p.setBrush(QColor(0xE8, 0xB0, 0x40));
        p.drawPolygon(QPolygonF{{1.5, 3.5}, {6, 3.5}, {7.5, 5}, {14.5, 5}, {14.5, 13.5}, {1.5, 13.5}});
        // The lighter front flap is drawn after the back of the folder and partly covers it, which
        // makes the folder look open.
        p.setBrush(QColor(0xF8, 0xD0, 0x70));
        p.drawPolygon(QPolygonF{{1.5, 13.5}, {3.5, 7.5}, {15.5, 7.5}, {14.5, 13.5}});
    } else if (what == "save") {
        p.setBrush(QColor(0x3A, 0x5C, 0xB0));
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
        p.setBrush(QColor(0xE8, 0xE8, 0xF0));
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(QColor(0x20, 0x20, 0x30));
        p.drawRect(QRectF(4.5, 9.5, 7, 5));
    } else if (what == "kc") {
        p.setBrush(QColor(0x8A, 0x88, 0x9C));
        p.drawPolygon(QPolygonF{{8, 1}, {14.5, 4.5}, {8, 8}, {1.5, 4.5}});
        p.setBrush(QColor(0x5A, 0x58, 0x6A));
        p.drawPolygon(QPolygonF{{1.5, 4.5}, {8, 8}, {8, 15}, {1.5, 11.5}});
        p.setBrush(QColor(0x3A, 0x39, 0x46));
        p.drawPolygon(QPolygonF{{14.5, 4.5}, {8, 8}, {8, 15}, {14.5, 11.5}});
    } else if (what == "lib") {
        const QColor spines[] = {QColor(0xC0, 0x40, 0x30), QColor(0x30, 0x90, 0x50), QColor(0x30, 0x60, 0xC0)};
        for (int i = 0; i < 3; ++i) {
            p.setBrush(spines[i]);
            // The middle spine starts one pixel lower and is one pixel shorter, so all three books
            // still stand on the same line at 14.5.
            p.drawRect(QRectF(1.5 + 4.5 * i, 2.5 + (i == 1 ? 1 : 0), 4, 12 - (i == 1 ? 1 : 0)));
        }
    } else if (what == "copy" || what == "paste") {
        // Paste is a clipboard with its clip and a sheet in front; copy is two overlapping sheets.
        // In both, the front sheet is drawn last so that it covers what lies behind.
        if (what == "paste") {
            p.setBrush(QColor(0xB0, 0x80, 0x40));
            p.drawRoundedRect(QRectF(1.5, 2.5, 12, 13), 1.5, 1.5);
            p.setBrush(QColor(0x90, 0x90, 0x98));
            p.drawRect(QRectF(4.5, 1, 6, 3));
            p.setBrush(QColor(0xF4, 0xF4, 0xF8));
            p.drawRect(QRectF(6.5, 6.5, 8, 9));
        } else {
            p.setBrush(QColor(0xD8, 0xD8, 0xE0));
            p.drawRect(QRectF(1.5, 1.5, 8, 10));
            p.setBrush(QColor(0xF4, 0xF4, 0xF8));
            p.drawRect(QRectF(6.5, 4.5, 8, 10));
        }
    } else if (what == "write") {
        p.setBrush(QColor(0x30, 0x2F, 0x3B));
        p.drawRoundedRect(QRectF(1.5, 9.5, 13, 5), 1, 1);
        // The tray keeps its outline, whereas the arrow is drawn without one, as a dark edge would
        // eat up much of its small area.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xD0, 0x30, 0x28));
        p.drawPolygon(QPolygonF{{5, 1}, {11, 1}, {11, 5}, {14, 5}, {8, 10}, {2, 5}, {5, 5}});
    } else if (what == "midi") {
        p.setBrush(QColor(0x30, 0x2F, 0x3B));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xF0, 0xC0, 0x60));
        // Five pins on a half circle of radius 4 around the centre (8, 8). -90 gives (4, 8), 0
        // gives (8, 12) at the bottom and 90 gives (12, 8), so the open side is at the top.
        for (double a : {-90.0, -45.0, 0.0, 45.0, 90.0}) {
            QPointF c(8 + 4 * std::sin(a * kPi / 180), 8 + 4 * std::cos(a * kPi / 180));
            p.drawEllipse(c, 1.1, 1.1);
        }
    } else if (what == "rec" || what == "send") {
        // Both icons share this open tray and differ in the arrow: green and pointing down into it
        // for "rec", blue and pointing up out of it for "send".
        p.setBrush(QColor(0x50, 0x4E, 0x60));
        p.drawPolygon(QPolygonF{{1.5, 9.5}, {4.5, 9.5}, {4.5, 12.5}, {11.5, 12.5}, {11.5, 9.5}, {14.5, 9.5}, {14.5, 14.5}, {1.5, 14.5}});
        p.setPen(Qt::NoPen);
        p.setBrush(what == "rec" ? QColor(0x30, 0xB0, 0x50) : QColor(0x30, 0x80, 0xE0));
        if (what == "rec")
            p.drawPolygon(QPolygonF{{6, 1}, {10, 1}, {10, 6}, {13, 6}, {8, 11}, {3, 6}, {6, 6}});
        else
            p.drawPolygon(QPolygonF{{8, 1}, {13, 6}, {10, 6}, {10, 11}, {6, 11}, {6, 6}, {3, 6}});
    }
    return img;
}

// ---------------------------------------------------------------- buttons

QImage roundButton(bool on) {  // 110 x 28, white transparent
    QImage img = blank(110, 28);
    Painter p(&img);
    QRectF r(1, 1, 108, 26);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    // When on, the gradient runs from dark to lighter, the reverse of the raised state, so the
    // button looks pressed in; the cyan outline marks it as latched.
    if (on) {
        g.setColorAt(0, QColor(0x14, 0x14, 0x1A));
        g.setColorAt(1, QColor(0x2A, 0x29, 0x34));
        p.setPen(QPen(kCyan, 1.6));
    } else {
        g.setColorAt(0, QColor(0x4C, 0x4A, 0x5A));
        g.setColorAt(1, QColor(0x20, 0x1F, 0x27));
        p.setPen(QPen(QColor(0x0A, 0x0A, 0x0C), 1.2));
    }
    p.setBrush(g);
    p.drawRoundedRect(r, 13, 13);
    // The light line along the upper edge makes the button look raised, so it is left out in the
    // pressed state.
    if (!on) {  // top highlight
        p.setPen(QPen(QColor(0x80, 0x7E, 0x90), 1));
        p.drawLine(QPointF(13, 2.5), QPointF(97, 2.5));
    }
    return img;
}

// One body for all transport buttons, with the symbol chosen by name. A name other than "play",
// "playon" or "pause" gets the continue symbol, so a misspelt one still yields a picture, but the
// wrong one.
QImage transportButton(const QString& what) {  // 28 x 28, white transparent
    QImage img = blank(28, 28);
    Painter p(&img);
    // Lighting changes only the colours and the width of the ring. The play triangle is the same
    // in both states, so it stays in place.
    const bool lit = what == "playon";
    QRadialGradient g(QPointF(11, 10), 16);
    g.setColorAt(0, QColor(0x5A, 0x58, 0x68));
    g.setColorAt(1, QColor(0x1C, 0x1B, 0x22));
    p.setPen(QPen(lit ? QColor(0x39, 0xF0, 0x6A) : QColor(0x0A, 0x0A, 0x0C), lit ? 2.0 : 1.2));
    p.setBrush(g);
    p.drawEllipse(QRectF(1.5, 1.5, 25, 25));
    p.setPen(Qt::NoPen);
    const QColor sym = lit ? QColor(0x60, 0xFF, 0x88) : QColor(0xD8, 0xD6, 0xE0);
    p.setBrush(sym);
    if (what == "play" || what == "playon") {
        p.drawPolygon(QPolygonF{{11, 8}, {20, 14}, {11, 20}});
    } else if (what == "pause") {
        p.drawRect(QRectF(9.5, 8.5, 3.5, 11));
        p.drawRect(QRectF(15, 8.5, 3.5, 11));
    } else {  // continue
        p.drawRect(QRectF(8.5, 8.5, 3, 11));
        p.drawPolygon(QPolygonF{{13.5, 8}, {21, 14}, {13.5, 20}});
    }
    return img;
}

QImage roundT() {  // 17 x 18, masked by RoundTMask
    QImage img = blank(17, 18, kBase);
    Painter p(&img);
    p.setPen(QPen(QColor(0x0A, 0x0A, 0x0C), 1));
    p.setBrush(QColor(0x2A, 0x29, 0x33));
    p.drawEllipse(QRectF(0.5, 1, 16, 16));
    QPainterPath half;
    half.moveTo(8.5, 1);
    // Starts at the top, 90 degrees in Qt's count, and goes clockwise through 180 degrees to the
    // bottom. Closing the path adds the straight diameter, so the right half of the disc is
    // filled.
    half.arcTo(QRectF(0.5, 1, 16, 16), 90, -180);
    half.closeSubpath();
    p.setBrush(QColor(0xC8, 0xE8, 0xF0));
    p.setPen(Qt::NoPen);
    p.drawPath(half);
    return img;
}

// Covers the disc of roundT together with its outline: a 16 pixel circle with a one pixel pen
// reaches 17 across, from 0 and 0.5. The base colour in the corners is thereby hidden.
QImage roundTMask() {
    QImage img = blank(17, 18, Qt::white);
    Painter p(&img);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(QRectF(0, 0.5, 17, 17));
    return img;
}

// ---------------------------------------------------------------- cursors

QImage cursorCross() {  // 16 x 16, hot spot at 7, 7
    QImage img = blank(16, 16);
    // A plain painter without antialiasing, so the cross consists of whole pixels and stays crisp.
    QPainter p(&img);
    // A white cross three pixels wide goes first and a thin black one on top, so the cursor can be
    // seen on dark and on light ground alike.
    p.setPen(QPen(Qt::white, 3));
    p.drawLine(7, 0, 7, 14);
    p.drawLine(0, 7, 14, 7);
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(7, 1, 7, 13);
    p.drawLine(1, 7, 13, 7);
    return img;
}

QImage cursorResize() {  // 16 x 16, hot spot at 7, 7: a four-way move cross
    QImage img = blank(16, 16);
    Painter p(&img);
    QPainterPath path;
    // The outline begins at the upper tip and runs clockwise round the four arrow heads. It is
    // symmetrical about (7.5, 7.5), the middle of pixel 7, 7, which is the hot spot.
    path.moveTo(7.5, 0.5);
    path.lineTo(10.5, 3.5); path.lineTo(8.5, 3.5); path.lineTo(8.5, 6.5); path.lineTo(11.5, 6.5);
    path.lineTo(11.5, 4.5); path.lineTo(14.5, 7.5); path.lineTo(11.5, 10.5); path.lineTo(11.5, 8.5);
    path.lineTo(8.5, 8.5); path.lineTo(8.5, 11.5); path.lineTo(10.5, 11.5); path.lineTo(7.5, 14.5);
    path.lineTo(4.5, 11.5); path.lineTo(6.5, 11.5); path.lineTo(6.5, 8.5); path.lineTo(3.5, 8.5);
    path.lineTo(3.5, 10.5); path.lineTo(0.5, 7.5); path.lineTo(3.5, 4.5); path.lineTo(3.5, 6.5);
    path.lineTo(6.5, 6.5); path.lineTo(6.5, 3.5); path.lineTo(4.5, 3.5);
    path.closeSubpath();
    // The white edge around the black cross keeps it visible on dark ground.
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::black);
    p.drawPath(path);
    return img;
}

// ---------------------------------------------------------------- application icon

// The program's icon: the unit as a cube with its amber knob and cyan display,
// on a dark tile. Drawn on a 256 grid and scaled, so every size has the same
// shapes; below 32 pixels the knob is a plain amber dot, the display and the
// tile's edge are left out, and the cube's edges are thicker, as fine lines
// would blur there.
QImage appIcon(int size) {
    QImage img = blank(size, size);
    Painter p(&img);
    // From here on, coordinates and pen widths are in units of the 256 grid. At size 64, one unit
    // is a quarter of a pixel.
    p.scale(size / 256.0, size / 256.0);
    const bool small = size < 32;
    // In the small form the pen is set so that it comes out at 0.9 pixel at each size: at 16 it is
    // 14.4 units. The fixed 5 units would give only about 0.3 pixel there.
    const double edge = small ? 256.0 / size * 0.9 : 5;
    // Tile.
    QLinearGradient g(0, 8, 0, 248);
    g.setColorAt(0, QColor(0x4A, 0x48, 0x5A));
    g.setColorAt(1, QColor(0x1C, 0x1B, 0x23));
    p.setPen(small ? Qt::NoPen : QPen(QColor(0x0A, 0x0A, 0x0C), 4));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(8, 8, 240, 240), 44, 44);
    // Cube.
    const QPointF o(128, 128);
    const double w = 92, h = 46, d = 98;
    // Corners of the upper face: top at (128, 36), left at (36, 82) and right at (220, 82), with o
    // as the nearest one. Adding down gives the lower corners, the lowest being (128, 226), still
    // inside the tile.
    const QPointF top(o.x(), o.y() - 2 * h), left(o.x() - w, o.y() - h), right(o.x() + w, o.y() - h);
    const QPointF down(0, d);
    p.setPen(QPen(QColor(0x0A, 0x0A, 0x0C), edge, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(0x8A, 0x88, 0x9C));
    // The three faces are built from the same points, so they meet without gaps, and their shades
    // get darker from the top face to the left and then the right one.
    p.drawPolygon(QPolygonF{top, right, o, left});
    p.setBrush(QColor(0x5A, 0x58, 0x6A));
    p.drawPolygon(QPolygonF{left, o, o + down, left + down});
    p.setBrush(QColor(0x3A, 0x39, 0x46));
    p.drawPolygon(QPolygonF{right, o, o + down, right + down});
    if (small) {
        p.setPen(Qt::NoPen);
        p.setBrush(kAmber);
        // The point (174, 154) is the middle of the right face, the mean of its four corners. The
        // function returns after this dot, so the small icon gets neither pointer nor display.
        p.drawEllipse(QPointF(o.x() + w / 2, o.y() + d / 2 - h / 2), 20, 20);
        return img;
    }
    // The knob on the right face: an amber ring and its pointer.
    const QPointF k(o.x() + w / 2, o.y() + d / 2 - h / 2 + 4);
    p.setPen(QPen(kAmber, 10, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(QColor(0x20, 0x1F, 0x27));
    p.drawEllipse(k, 26, 26);
    // 220 degrees in the terms of dir points up to the right. The line of 20 units ends inside the
    // ring of radius 26.
    p.drawLine(k, k + dir(220) * 20);
    // The LCD on the left face.
    p.setPen(Qt::NoPen);
    p.setBrush(kCyan);
    const QPointF l = left + QPointF(w * 0.22, h * 0.22 + d * 0.3);
    // The display is slanted like the face it lies on: going right by 0.56 of w also goes down by
    // 0.56 of h, the slope of the face's upper edge, while its sides stay vertical.
    p.drawPolygon(QPolygonF{l, l + QPointF(w * 0.56, h * 0.56), l + QPointF(w * 0.56, h * 0.56 + d * 0.22),
                            l + QPointF(0, d * 0.22)});
    return img;
}

}  // namespace

namespace Art {

// Builds the whole list anew on each call, so a caller that needs it several times should keep the
// result. The numbers and names identify the stored pictures: a drawing may change freely, but its
// number and name have to stay as they are.
std::vector<Item> drawAll() {
    std::vector<Item> out;
    // The image is taken by value and moved into the list. Pictures go to the "pict" folder unless
    // another is named, as it is for the two cursors.
    auto add = [&](int id, const QString& name, QImage img, const QString& folder = "pict") {
        out.push_back({folder, id, name, std::move(img)});
    };
    // Knob frame n is picture kKnobIds[n].
    static const int kKnobIds[57] = {
        206, 207, 208, 209, 210, 211, 212, 213, 214, 215, 217, 218, 219, 220, 248,
        221, 222, 224, 216, 223, 226, 225, 235, 227, 228, 229, 230, 231, 233, 232,
        251, 234, 236, 243, 237, 238, 239, 240, 241, 242, 245, 244, 195, 196, 197,
        198, 199, 250, 200, 201, 246, 247, 202, 249, 203, 204, 205};
    add(176, "knbMask", knobMask());
    // The numbers in the table do not run in order with the positions: frame 9 is picture 215 but
    // frame 10 is 217. The table has exactly one number for each n from 0 to 56.
    for (int n = 0; n < 57; ++n) add(kKnobIds[n], QString("knb%1").arg(n), knobFrame(n));

    add(264, "IledGx0", ledGreen(false));
    add(265, "IledGx1", ledGreen(true));
    add(183, "IledR0", ledRed(false));
    add(184, "IledR1", ledRed(true));
    add(189, "IledG0", ledEnvelope());
    add(191, "VLedsm3", barTop());

    add(252, "kcback", mainBack());
    add(192, "silverBack", silver());
    add(193, "LCDBlue", lcdPanel());

    add(171, "parSurface", drumSurface());
    add(174, "grid", stepGrid());
    // The four lights differ in height as well as in colour: the first two are 9 pixels high, the
    // last two 10.
    add(175, "VLedsm", stepLight(QColor(0xF0, 0x40, 0x30), 9));
    add(187, "VLedsmY", stepLight(QColor(0xF0, 0xD0, 0x30), 9));
    add(188, "VLedsmG", stepLight(QColor(0x40, 0xD0, 0x60), 10));
    add(190, "VLedsmB", stepLight(QColor(0x40, 0x90, 0xF0), 10));
    add(173, "Sqthumb0", thumb(false));
    add(172, "Sqthumb1", thumb(true));

    add(253, "kcflash", splash());
    add(254, "kcflashmask", splashMask());
    add(255, "LCDon", lcdOn());

    add(177, "brasswick", logo());
    add(257, "kcsmall", unitSmall());
    add(262, "ArrowRedLeft", arrowLeft());

    // The stored name and the drawing's name are separate: "i_CLEP" uses the "write" drawing and
    // "i_ms" the "midi" one.
    add(269, "i_open", icon("open"));
    add(271, "i_save", icon("save"));
    add(275, "i_kc", icon("kc"));
    add(266, "i_Lib", icon("lib"));
    add(272, "i_copy", icon("copy"));
    add(270, "i_paste", icon("paste"));
    add(274, "i_CLEP", icon("write"));
    add(273, "i_ms", icon("midi"));
    add(268, "i_rec", icon("rec"));
    add(267, "i_send", icon("send"));

    add(276, "kcroundbut", roundButton(false));
    add(277, "kcroundbutOn", roundButton(true));
    add(279, "kc_butround_play", transportButton("play"));
    add(280, "kc_butround_playon", transportButton("playon"));
    add(283, "kc_butround_pause", transportButton("pause"));
    // "cont" is not tested for by name in transportButton; it reaches the continue symbol through
    // the final else.
    add(281, "kc_butround_cont", transportButton("cont"));
    add(287, "RoundTMask", roundTMask());
    add(286, "RoundT", roundT());

    // The hot spot noted at each cursor function is not part of the item, so whoever uses the
    // picture has to supply 7, 7.
    add(168, "rs", cursorResize(), "curs");
    add(169, "rscross", cursorCross(), "curs");
    return out;
}

// The list is static, so the returned reference stays valid after the call. Of these sizes, 16, 22
// and 24 get the simplified drawing and those from 32 up the full one.
const std::vector<int>& iconSizes() {
    static const std::vector<int> sizes{16, 22, 24, 32, 48, 64, 128, 256};
    return sizes;
}

// Draws the icon afresh at the given size instead of shrinking a large one, which is what allows
// the small sizes their simpler shapes. The size need not be one of iconSizes.
QImage drawIcon(int size) { return appIcon(size); }

}  // namespace Art
