// Every control form drawn over the main window's backdrop, through the
// platform's paint path (erase, Paint, the host's Repaint). The pictures go to
// the test's scratch folder for review.
#include "ControlsTest.h"
#include "controls/EffectSwitch.h"
#include "controls/Parameter.h"
#include "controls/RoundButton.h"

#include <QDir>
#include <QPainter>

#include <memory>

namespace {

// Draws a good part of the main window from layout tables and compares two pictures of it taken
// with different values. The fixture builds the controls as children of a Backdrop and connects
// their Paint signal to Repaint; show(step) then gives them values, and shot grabs the window. The
// test calls show before each shot, because the second picture proves a redraw only if the values
// moved in between.
class Backdrop : public QWidget {
public:
    Backdrop() { resize(887, 569); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x26, 0x25, 0x2E));
        // Either picture may be null; the flat colour then stays, and the test takes that colour
        // in the middle of a knob as a sign that nothing was drawn.
        if (auto back = Pictures::kcback()) p.drawImage(QPoint(0, 0), *back);
        if (auto lcd = Pictures::LCDBlue()) p.drawImage(QPoint(432, 133), *lcd);
    }
};

// One control's place and settings. In make, index becomes ValueLabelRow, box becomes
// ValueLabelWidth and param becomes TextStyle; rows with type 3 are the ones the test checks as
// knobs.
struct Layout {
    int index, left, top, w, h, type, min, max, box, offset, param;
    const char* caption;
};

// A part of the main window: presets, amp, drum and global-setting controls.
const Layout kPreset[] = {
    {0, 395, 283, 116, 38, 0, 0, 39, 0, 0, 1, ""},      {1, 301, 320, 70, 84, 3, 0, 99, 30, 18, 0, ""},
    {2, 370, 320, 70, 84, 3, 0, 99, 30, 24, 0, ""},     {16, 439, 320, 70, 84, 3, 0, 99, 30, 27, 0, ""},
    {3, 508, 320, 70, 84, 3, 0, 99, 30, 21, 0, ""},     {12, 298, 194, 70, 84, 3, 0, 99, 30, 18, 0, ""},
    {13, 395, 194, 101, 38, 0, 0, 10, 0, 3, 0, "Exp. Pedal Assign"},
    {19, 595, 194, 70, 84, 3, 0, 99, 30, 22, 0, ""},    {14, 15, 445, 68, 84, 3, 30, 250, 58, 18, 0, ""},
    {11, 82, 445, 70, 84, 3, 0, 249, 40, 11, 0, ""},    {17, 154, 411, 116, 38, 0, 0, 100, 0, 0, 2, ""},
    {8, 302, 445, 70, 84, 3, 0, 118, 60, 24, 0, ""},    {21, 590, 445, 70, 84, 3, 0, 4, 65, 24, 0, ""},
};
const Layout kGlobal[] = {
    {2, 298, 31, 78, 84, 3, 0, 101, 35, 8, 0, "Gtr/Drum Bal"},
    {7, 368, 31, 78, 84, 3, 0, 9, 30, 11, 0, "Noice Gate"},
    {11, 437, 31, 78, 84, 3, 30, 250, 58, 8, 0, "Global Tempo"},
    {10, 518, 30, 77, 38, 0, 0, 2, 30, 2, 0, "Tempo Source"},
    {12, 599, 30, 66, 38, 0, 0, 16, 30, 1, 0, "Midi Channel"},
    {5, 669, 30, 93, 38, 0, 0, 1, 30, 4, 0, "FX Sync Source"},
    {3, 766, 30, 93, 38, 0, 33, 34, 30, 4, 0, "Footswitch 1 Asn."},
    {8, 518, 67, 142, 19, 1, 0, 1, 30, 0, 0, "Send Midi Clock"},
    {9, 518, 84, 142, 19, 1, 0, 1, 30, 0, 0, "Preset Sets Drum Beat"},
};

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        controlstest::loadSkin();
        window = std::make_unique<Backdrop>();
        for (const Layout& l : kPreset) preset.push_back(make<Parameter>(l));
        for (const Layout& l : kGlobal) global.push_back(make<GlobalParameter>(l));
        const QPoint fx[] = {{313, 302}, {600, 302}, {313, 427}, {603, 427}};
        for (const QPoint& at : fx) {
            auto* s = new EffectSwitch(window.get());
            s->setGeometry(at.x(), at.y(), 34, 16);
            s->ControlType = 1;
            s->Event_Open();
            QObject::connect(s, &Canvas::Paint, s, &EffectSwitch::Repaint);
            switches.push_back(s);
        }
        // The order counts: show latches commands[3], which is Sensing here.
        const struct { const char* caption; int offset, left, top; } buttons[] = {
            {"Write", 20, 149, 84}, {"Get Global", 12, 32, 50}, {"Get Preset", 11, 149, 17},
            {"Sensing", 15, 32, 84}, {"Send Preset", 11, 149, 50}, {"Full Screen", 15, 32, 17}};
        for (const auto& b : buttons) {
            auto* c = new RoundButton(window.get());
            c->setGeometry(b.left, b.top, 110, 28);
            c->Caption = b.caption;
            c->offset = b.offset;
            commands.push_back(c);
        }
    }

    // The window owns the new control, so the returned pointer is good only while the window
    // lives. Type, range and caption are in place before Event_Open runs; the row index follows
    // it.
    template <typename C> C* make(const Layout& l) {
        auto* c = new C(window.get());
        c->setGeometry(l.left, l.top, l.w, l.h);
        c->ControlType = l.type;
        c->Min = l.min;
        c->Max = l.max;
        c->ValueLabelWidth = l.box;
        c->offset = l.offset;
        c->TextStyle = l.param;
        c->Caption = l.caption;
        c->Event_Open();
        c->ValueLabelRow = l.index;
        QObject::connect(c, &Canvas::Paint, c, &ParameterBase::Repaint);
        return c;
    }

    void show(int step) {
        // Spreads the knobs over five steps of their range. Multiplying before dividing keeps the
        // fractions: for i = 1 and a range of 0 to 99, step 0 gives 99 * 1 / 4 = 24 and step 1
        // gives 99 * 4 / 4 = 99. Adding 3 modulo 5 moves every control to another fifth, and the
        // narrowest range here, 0 to 4, still gives five different values.
        for (std::size_t i = 0; i < preset.size(); ++i) {
            ParameterBase* c = preset[i];
            c->SetValue(c->Min + (c->Max - c->Min) * int((i + step * 3) % 5) / 4);
        }
        // Only bottom, middle and top are used here, and a two-value range can stay put: the
        // footswitch row (33 to 34, i = 6) shows 33 at both step 0 and step 1. The test therefore
        // compares the preset knobs and not these.
        for (std::size_t i = 0; i < global.size(); ++i) {
            ParameterBase* c = global[i];
            c->SetValue(c->Min + (c->Max - c->Min) * int((i + step) % 3) / 2);
        }
        for (std::size_t i = 0; i < switches.size(); ++i) switches[i]->SetValue(int(i + step) % 2);
        commands[3]->Value = step % 2 == 0;
    }

    // The picture is written to disk only when KCUBE_TEST_TMP names a folder that exists or can be
    // made; the caller gets the image either way.
    QImage shot(const QString& name) {
        window->show();
        QImage img = window->grab().toImage();
        const QString dir = qEnvironmentVariable("KCUBE_TEST_TMP");
        if (!dir.isEmpty() && QDir().mkpath(dir)) img.save(QDir(dir).filePath(name));
        return img;
    }

    std::unique_ptr<Backdrop> window;
    std::vector<ParameterBase*> preset, global;
    std::vector<EffectSwitch*> switches;
    std::vector<RoundButton*> commands;
};

TEST_F(RenderTest, ControlsRedrawThemselvesWhenThePlatformPaints) {
    show(0);
    const QImage a = shot("controls-a.png");
    show(1);
    const QImage b = shot("controls-b.png");
    // Every knob's face area changed with its value; the erase-and-Repaint path
    // left no control blank.
    for (ParameterBase* c : preset) {
        if (c->ControlType != 3) continue;
        // A 40 by 40 square, centred across the control and starting 16 below its top. For the
        // knob at 301,320, which is 70 wide, it starts at 316,336.
        const QRect knob(c->x() + c->width() / 2 - 20, c->y() + 16, 40, 40);
        EXPECT_NE(a.copy(knob), b.copy(knob)) << "knob at " << c->x() << "," << c->y();
        EXPECT_NE(a.pixelColor(knob.center()), QColor(0x26, 0x25, 0x2E));
    }
    // A value text's box is black after the paint.
    EXPECT_EQ(b.pixelColor(395 + 110, 283 + 24), QColor(0, 0, 0));
}

}  // namespace
