// The drum beat window's voice panel, which draws the step lights, level
// digits, sample names and level thumbs: what a change repaints, that the
// window's picture on the screen stays whole through changes (as a window
// built afresh shows it), and that its texts and thumbs look as their own
// drawing would.
#include "DrumBeatWindowTest.h"

#include "drumseq/DrumBeat.h"
#include "protocol/UnitCodes.h"

#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using DrumBeatWindowControls::BeatPanel;

// Lane tops (content coordinates) and the offsets of the rows of levels 3, 2
// and 1 below them.
constexpr int kLaneTop[] = {43, 83, 123, 163};
constexpr int kRow[] = {2, 14, 26};
// How long a repaint may take to come: only a hang passes it.
constexpr int kDeadlineMs = 120000;

// What the paint events of one widget covered, in its own coordinates.
struct PaintRecord : QObject {
    explicit PaintRecord(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(e)->region();
            ++paints;
        }
        return false;
    }
    QRegion painted;
    int paints = 0;
};

class DrumBeatPanelTest : public DrumBeatWindowTest {
protected:
    void SetUp() override {
        DrumBeatWindowTest::SetUp();
        UnitCodes::fillNameTables();
    }

    // The window shown and on the screen with the beat held, nothing
    // waiting to be painted.
    DrumBeatWindow* shownWith(const std::string& beat) {
        DrumBeatWindow* w = shownWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        DrumBeat::showDrumBeat(beat);
        settle(w);
        return w;
    }

    // Waits until a change made now (step 31's percussion light toggled,
    // and back) is painted, so that whatever was asked for before it is
    // painted too.
    static void settle(DrumBeatWindow* w) {
        BeatPanel* p = w->BeatPanel;
        for (int twice = 0; twice < 2; ++twice) {
            PaintRecord record(p);
            p->setLight(3, 31, !p->isShown(3, 31), p->place(3, 31).y());
            EXPECT_TRUE(QTest::qWaitFor([&] { return record.paints > 0; }, kDeadlineMs)) << "the panel did not repaint";
        }
    }

    // What the platform shows of the window (its backing store).
    static QImage onScreen(QWidget* w) {
        return w->screen()->grabWindow(w->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }

    // Every beat value distinct, lights in every row.
    static std::string beat(int seed) {
        std::string b(44, '\0');
        for (int i = 4; i <= 7; ++i) b[std::size_t(i)] = char((seed * 31 + i * 17) % 100);
        for (int s = 0; s < 32; ++s) b[std::size_t(12 + s)] = char((seed * 97 + s * 37) & 0xFF);
        return b;
    }
};

// A panel rectangle of a place in the content.
QRect inPanel(const BeatPanel* p, QRect place) { return place.translated(-p->pos()); }

// What a change repaints of the panel: the places it touched, and for the
// changes a voice gets together one rectangle around them, nothing more.
TEST_F(DrumBeatPanelTest, AChangeRepaintsOnlyThePlacesItTouches) {
    struct Case {
        const char* what;
        std::function<void(DrumBeatWindow*)> change;
        std::function<QRegion(const DrumBeatWindow*)> want;  // panel coordinates
    };
    // Kick level 3 (top row) at step 5, snare off at step 9, hats level 1 at
    // step 20; everything else off; snare level 5, sample 2.
    std::string start(44, '\0');
    start[12 + 5] = 3;
    start[12 + 20] = 16 * 1;
    start[5] = 25;
    // The place of a light at a top.
    const auto cell = [](const DrumBeatWindow* w, int voice, int step, int top) {
        const QRect place = w->BeatPanel->place(voice, step);
        return inPanel(w->BeatPanel, place.translated(0, top - place.y()));
    };
    const Case cases[] = {
        {"a light moved to another row",
         [](DrumBeatWindow* w) { w->setLight(0, 5, true, kLaneTop[0] + kRow[2]); },
         [&](const DrumBeatWindow* w) {
             return QRegion(cell(w, 0, 5, kLaneTop[0] + kRow[0]) | cell(w, 0, 5, kLaneTop[0] + kRow[2]));
         }},
        {"a light shown", [](DrumBeatWindow* w) { w->setLight(1, 9, true, kLaneTop[1] + kRow[1]); },
         [&](const DrumBeatWindow* w) { return QRegion(cell(w, 1, 9, kLaneTop[1] + kRow[1])); }},
        {"a light hidden", [](DrumBeatWindow* w) { w->setLight(2, 20, false, kLaneTop[2] + kRow[0]); },
         [&](const DrumBeatWindow* w) { return QRegion(cell(w, 2, 20, kLaneTop[2] + kRow[2])); }},
        {"a light set as it stands, and another shown",
         [](DrumBeatWindow* w) {
             w->setLight(0, 5, true, kLaneTop[0] + kRow[0]);
             w->setLight(1, 9, true, kLaneTop[1] + kRow[0]);
         },
         [&](const DrumBeatWindow* w) { return QRegion(cell(w, 1, 9, kLaneTop[1] + kRow[0])); }},
        {"two lanes changed together",
         [](DrumBeatWindow* w) {
             w->setLight(0, 5, false, kLaneTop[0] + kRow[0]);
             w->setLight(2, 20, true, kLaneTop[2] + kRow[0]);
         },
         [&](const DrumBeatWindow* w) {
             return QRegion(cell(w, 0, 5, kLaneTop[0] + kRow[0])) +
                    QRegion(cell(w, 2, 20, kLaneTop[2] + kRow[2]) | cell(w, 2, 20, kLaneTop[2] + kRow[0]));
         }},
        {"one lane changed at two steps together",
         [](DrumBeatWindow* w) {
             w->setLight(0, 1, true, kLaneTop[0] + kRow[1]);
             w->setLight(0, 5, true, kLaneTop[0] + kRow[1]);
         },
         [&](const DrumBeatWindow* w) {
             return QRegion(cell(w, 0, 1, kLaneTop[0] + kRow[1]) | cell(w, 0, 5, kLaneTop[0] + kRow[0]) |
                            cell(w, 0, 5, kLaneTop[0] + kRow[1]));
         }},
        {"a level: the thumb moved and the digit",
         [](DrumBeatWindow* w) { w->showLevel(5, 7); },
         [&](const DrumBeatWindow* w) {
             const BeatPanel* p = w->BeatPanel;
             return QRegion(inPanel(p, QRect(117, 110 - 3 * 5, 15, 8) | w->ParV[5]->geometry() |
                                           w->ParSVT[5]->geometry()));
         }},
        {"a level and a light of one voice together",
         [](DrumBeatWindow* w) {
             w->showLevel(5, 7);
             w->setLight(1, 9, true, kLaneTop[1] + kRow[1]);
         },
         [&](const DrumBeatWindow* w) {
             const BeatPanel* p = w->BeatPanel;
             return QRegion(inPanel(p, QRect(117, 110 - 3 * 5, 15, 8) | w->ParV[5]->geometry() |
                                           w->ParSVT[5]->geometry() | p->place(1, 9)));
         }},
        {"a thumb held and let go",
         [](DrumBeatWindow* w) {
             const QPoint grip = w->content()->mapTo(w, w->ParSVT[6]->geometry().center());
             QTest::mousePress(w->windowHandle(), Qt::LeftButton, {}, grip);
             QTest::mouseRelease(w->windowHandle(), Qt::LeftButton, {}, grip);
         },
         [&](const DrumBeatWindow* w) { return QRegion(inPanel(w->BeatPanel, w->ParSVT[6]->geometry())); }},
        {"a sample name",
         [](DrumBeatWindow* w) { w->setParVText(15, "TR 909"); },
         [&](const DrumBeatWindow* w) { return QRegion(inPanel(w->BeatPanel, w->ParV[15]->geometry())); }},
    };
    for (const Case& c : cases) {
        DrumBeatWindow* w = shownWith(start);
        PaintRecord record(w->BeatPanel);
        c.change(w);
        ASSERT_TRUE(QTest::qWaitFor([&] { return record.paints > 0; }, kDeadlineMs)) << c.what << ": nothing repainted";
        QApplication::processEvents();
        EXPECT_EQ(record.painted, c.want(w)) << c.what << ": painted " << record.painted.boundingRect().x() << ","
                                             << record.painted.boundingRect().y() << " "
                                             << record.painted.boundingRect().width() << "x"
                                             << record.painted.boundingRect().height() << " in "
                                             << record.painted.rectCount() << " rectangles";
    }
}

// A whole beat shown at once repaints each voice in one rectangle around
// what changed there: its lights, digit, sample name and thumb.
TEST_F(DrumBeatPanelTest, ABeatShownRepaintsEachVoiceInOneRectangle) {
    DrumBeatWindow* w = shownWith(beat(1));
    const BeatPanel* p = w->BeatPanel;
    // Where each voice's lights and controls stand, by voice.
    struct Voice {
        std::vector<std::pair<bool, QRect>> lights;
        QString digit, name;
        QRect thumb;
    };
    const auto voices = [w, p] {
        std::vector<Voice> all(4);
        for (int v = 0; v < 4; ++v) {
            for (int s = 0; s < 32; ++s) all[std::size_t(v)].lights.emplace_back(p->isShown(v, s), p->place(v, s));
            all[std::size_t(v)].digit = w->ParV[4 + v]->text();
            all[std::size_t(v)].name = w->ParV[14 + v]->text();
            all[std::size_t(v)].thumb = w->ParSVT[4 + v]->geometry();
        }
        return all;
    };
    const std::vector<Voice> before = voices();
    PaintRecord record(w->BeatPanel);
    DrumBeat::showDrumBeat(beat(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return record.paints > 0; }, kDeadlineMs)) << "nothing repainted";
    QApplication::processEvents();
    const std::vector<Voice> after = voices();
    QRegion want;
    for (int v = 0; v < 4; ++v) {
        const Voice& was = before[std::size_t(v)];
        const Voice& is = after[std::size_t(v)];
        QRect changed;
        for (int s = 0; s < 32; ++s) {
            if (was.lights[std::size_t(s)] == is.lights[std::size_t(s)]) continue;
            if (was.lights[std::size_t(s)].first) changed |= was.lights[std::size_t(s)].second;
            if (is.lights[std::size_t(s)].first) changed |= is.lights[std::size_t(s)].second;
        }
        if (was.digit != is.digit) changed |= w->ParV[4 + v]->geometry();
        if (was.name != is.name) changed |= w->ParV[14 + v]->geometry();
        if (was.thumb != is.thumb) changed |= was.thumb | is.thumb;
        ASSERT_FALSE(changed.isEmpty()) << "the beats differ in voice " << v;
        want += inPanel(p, changed);
    }
    EXPECT_EQ(record.painted, want) << "painted " << record.painted.rectCount() << " rectangles within "
                                    << record.painted.boundingRect().x() << "," << record.painted.boundingRect().y()
                                    << " " << record.painted.boundingRect().width() << "x"
                                    << record.painted.boundingRect().height();
}

// What the screen shows after each change is what a window built afresh
// with the same lights, texts and thumbs shows: no light left where it was,
// no thumb or text left behind, through changes of every kind.
TEST_F(DrumBeatPanelTest, TheScreenShowsWhatAFreshWindowShowsAfterEveryChange) {
    struct Step {
        const char* what;
        std::function<void(DrumBeatWindow*)> change;
    };
    const Step steps[] = {
        {"a beat", [](DrumBeatWindow*) { DrumBeat::showDrumBeat(beat(2)); }},
        {"another beat", [](DrumBeatWindow*) { DrumBeat::showDrumBeat(beat(3)); }},
        {"a light moved", [](DrumBeatWindow* w) { w->setLight(0, 7, true, kLaneTop[0] + kRow[1]); }},
        {"a light moved off its row", [](DrumBeatWindow* w) { w->setLight(3, 12, true, kLaneTop[3] + 5); }},
        {"the light moved back", [](DrumBeatWindow* w) { w->setLight(3, 12, true, kLaneTop[3] + kRow[1]); }},
        {"a light hidden", [](DrumBeatWindow* w) { w->setLight(0, 7, false, kLaneTop[0] + kRow[0]); }},
        {"two lights moved over one another",
         [](DrumBeatWindow* w) {
             w->setLight(0, 12, true, kLaneTop[1] - 12);
             w->setLight(1, 12, true, kLaneTop[1] - 6);
         }},
        {"the lower one moved away", [](DrumBeatWindow* w) { w->setLight(0, 12, true, kLaneTop[0] + kRow[0]); }},
        {"a level", [](DrumBeatWindow* w) { w->showLevel(4, 9); }},
        {"a sample name", [](DrumBeatWindow* w) { w->setParVText(17, "Tabla"); }},
        {"a thumb held", [](DrumBeatWindow* w) { w->showThumbPicture(6, Pictures::Sqthumb1()); }},
        {"the thumb let go", [](DrumBeatWindow* w) { w->showThumbPicture(6, Pictures::Sqthumb0()); }},
    };
    DrumBeatWindow* w = shownWith(beat(1));
    for (const Step& s : steps) {
        s.change(w);
        settle(w);
        const QImage shown = onScreen(w);
        // The same state in a window built afresh.
        struct Light {
            bool shown;
            int top;
        };
        std::vector<Light> lights;
        for (int v = 0; v < 4; ++v)
            for (int step = 0; step < 32; ++step)
                lights.push_back({w->BeatPanel->isShown(v, step), w->BeatPanel->place(v, step).y()});
        std::map<int, QString> texts;
        for (int i : {4, 5, 6, 7, 14, 15, 16, 17}) texts[i] = w->ParV[i]->text();
        std::map<int, std::pair<QRect, Pictures::Picture>> thumbs;
        for (int i = 4; i <= 7; ++i) thumbs[i] = {w->ParSVT[i]->geometry(), w->ParSVT[i]->backdrop()};
        delete w;
        processDeletes();
        w = DrumBeatWindow::get();
        for (int v = 0; v < 4; ++v)
            for (int step = 0; step < 32; ++step) {
                const Light& l = lights[std::size_t(32 * v + step)];
                w->BeatPanel->setLight(v, step, l.shown, l.top);
            }
        for (const auto& [i, text] : texts) w->ParV[i]->setText(text);
        for (const auto& [i, thumb] : thumbs) {
            w->ParSVT[i]->setGeometry(thumb.first);
            w->ParSVT[i]->setBackdrop(thumb.second);
        }
        w = shownWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w)) << s.what;
        settle(w);
        const QImage fresh = onScreen(w);
        ASSERT_EQ(shown.size(), fresh.size()) << s.what;
        int differ = 0;
        QRect where;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) != fresh.pixel(x, y)) {
                    ++differ;
                    where |= QRect(x, y, 1, 1);
                }
        EXPECT_EQ(differ, 0) << s.what << ": the screen differs within " << where.x() << "," << where.y() << " "
                             << where.width() << "x" << where.height();
    }
}

// The panel draws a digit or a sample name as its label would draw itself:
// the label's own drawing over what lies beneath gives the same pixels.
TEST_F(DrumBeatPanelTest, TextsLookAsTheirLabelsWouldDrawThem) {
    struct Case {
        int label;
        const char* text;
    };
    const Case cases[] = {
        {4, "0"}, {5, "7"}, {6, "9"},                       // centred digits
        {14, "Rock 1"}, {15, "TR 909"}, {16, "-"},          // names from the left
        {17, "A name far too long for the place it has"},  // cut at the edge
    };
    DrumBeatWindow* w = shownWith(beat(1));
    for (const Case& c : cases) {
        QLabel* control = w->ParV[c.label];
        const QRect at = control->geometry().translated(w->content()->mapTo(w, QPoint()));
        w->setParVText(c.label, "");
        settle(w);
        QImage want = onScreen(w).copy(at);
        ASSERT_FALSE(want.isNull());
        w->setParVText(c.label, c.text);
        settle(w);
        const QImage got = onScreen(w).copy(at);
        // The label's own drawing: a plain label of the same text, font,
        // colours and alignment, over what lies beneath.
        QLabel own(c.text);
        own.setTextFormat(Qt::PlainText);
        own.setFont(control->font());
        own.setPalette(control->palette());
        own.setAlignment(control->alignment());
        own.setMargin(0);
        own.setIndent(0);
        own.resize(at.size());
        own.render(&want, QPoint(), QRegion(), QWidget::DrawChildren);
        EXPECT_TRUE(got == want.convertToFormat(got.format())) << c.label << " \"" << c.text << "\"";
    }
}

// The panel draws a level thumb as the thumb's picture would draw itself at
// its place, released and held.
TEST_F(DrumBeatPanelTest, ThumbsLookAsTheirPictures) {
    DrumBeatWindow* w = shownWith(beat(1));
    const QPoint content = w->content()->mapTo(w, QPoint());
    for (int i = 4; i <= 7; ++i) {
        for (const bool held : {false, true}) {
            SCOPED_TRACE(std::to_string(i) + (held ? " held" : " released"));
            // What lies beneath the place, with the thumb moved off it.
            const int top = 70 + 40 * (i - 4) - 3 * 9;
            w->showLevel(i, 0);
            settle(w);
            const QRect at = w->ParSVT[i]->geometry().translated(content).translated(0, top - w->ParSVT[i]->y());
            QImage want = onScreen(w).copy(at);
            w->showLevel(i, 9);
            const QPoint grip = w->content()->mapTo(w, w->ParSVT[i]->geometry().center());
            if (held) QTest::mousePress(w->windowHandle(), Qt::LeftButton, {}, grip);
            settle(w);
            ASSERT_EQ(w->ParSVT[i]->y(), top);
            const QImage got = onScreen(w).copy(at);
            if (held) QTest::mouseRelease(w->windowHandle(), Qt::LeftButton, {}, grip);
            QPainter(&want).drawImage(0, 0, *(held ? Pictures::Sqthumb1() : Pictures::Sqthumb0()));
            EXPECT_TRUE(got == want.convertToFormat(got.format()));
        }
    }
}

}  // namespace
