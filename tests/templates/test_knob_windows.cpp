// The knob template windows "Amp Templates", "Effect Templates", "Reverb
// Templates" and "Delay Templates" beside the real main window, on the real
// template store, with every message to the unit recorded.
#include "KnobWindowTest.h"

#include "controls/Pictures.h"
#include "controls/StaticText.h"
#include "controls/ValueLabels.h"
#include "core/CurrentValues.h"
#include "core/UnitData.h"
#include "midi/EchoGuard.h"
#include "protocol/Packing.h"
#include "templates/TemplateMenuBar.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QPainter>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <map>

using namespace knobkit;

namespace {

using knobtest::KnobWindows;
using knobtest::latin1;
using knobtest::onMain;
using knobtest::param;

// "Name Index left top width height", window coordinates, "-" for no index.
std::string placeOf(const TemplateKnobWindow* w, const QWidget* c) {
    // Mapping to the content widget puts a control inside the Group panel in the same coordinates
    // as a window-level one. ParC 0 of the amp window lies 86 pixels right of and 3 below the
    // panel's corner at 263, 53, and is reported as 349 56.
    const QPoint at = c->mapTo(w->content(), QPoint(0, 0));
    const int index = WindowControls::indexOf(c);
    QString line;
    QTextStream(&line) << c->objectName() << ' '
                       << (index == WindowControls::kSingle ? QString("-") : QString::number(index)) << ' ' << at.x()
                       << ' ' << at.y() << ' ' << c->width() << ' ' << c->height();
    return line.toStdString();
}

// Trims each line, so the raw strings in the table can be indented with the source. What remains
// must match placeOf character for character, with single blanks between the fields.
std::vector<std::string> lines(const char* text) {
    std::vector<std::string> out;
    for (const QString& l : QString::fromLatin1(text).split('\n', Qt::SkipEmptyParts)) out.push_back(l.trimmed().toStdString());
    return out;
}

// ---- Layout ----

TEST_F(KnobWindows, EachWindowIsLaidOutAsItsTableSays) {
    // One row per window. A null captions means the window must have no StaticText3. valueBoxLeft
    // is keyed by ParC index and needs an entry for each member whose ControlType is 3, because
    // the check reads it with at(), which throws on a missing key. ParC 0 and ParC 4 have no
    // entry, so they must be of another type.
    struct Case {
        int32_t kind;
        const char* name;
        const char* title;
        int height;
        // Window-level controls, then those on the panel, each in creation
        // order.
        const char* window;
        const char* panel;
        const char* captions;  // StaticText3
        std::map<int, int> valueBoxLeft;
    } cases[] = {
        {2, "AmpTemplateWindow", "Amp Templates", 253,
         R"(Group - 263 53 291 132
            AutoL - 424 27 14 14
            RenTxT - 19 24 196 18
            LbGrid - 8 46 240 200
            PushC - 494 226 60 20
            StaticText1 - 20 3 152 20
            StaticText2 - 444 23 100 20
            BevelButton1 - 263 23 157 22)",
         R"(ParC 0 349 56 116 38
            ParC 1 267 95 70 84
            ParC 2 336 95 70 84
            ParC 3 474 95 70 84
            ParFX 0 277 77 34 16
            ParC 16 405 95 70 84
            StaticText3 - 284 95 259 16)",
         "Drive            Bass               Mid           Treble",
         {{1, 20}, {2, 20}, {3, 19}, {16, 20}}},
        {0, "EffectTemplateWindow", "Effect Templates", 258,
         R"(Group - 263 53 291 132
            AutoL - 427 27 15 14
            RenTxT - 19 24 196 18
            LbGrid - 8 46 240 200
            PushC - 494 226 60 20
            StaticText1 - 20 3 152 20
            StaticText2 - 446 23 100 20
            LabFX 5 262 94 75 16
            BevelButton1 - 263 23 157 22)",
         R"(ParC 4 349 56 116 38
            ParC 5 267 95 70 84
            ParC 6 336 95 70 84
            ParC 7 474 95 70 84
            ParFX 1 277 77 34 16
            LabFX 6 331 94 76 16
            LabFX 7 472 94 74 16)",
         nullptr, {{5, 18}, {6, 20}, {7, 19}}},
        {4, "ReverbTemplateWindow", "Reverb Templates", 253,
         R"(Group - 263 53 291 132
            AutoL - 430 28 15 14
            RenTxT - 19 24 196 18
            LbGrid - 8 46 240 200
            PushC - 494 226 60 20
            StaticText1 - 20 3 152 20
            StaticText2 - 449 24 100 20
            BevelButton1 - 263 23 157 22)",
         R"(ParC 21 267 95 70 84
            ParC 22 336 95 70 84
            ParC 20 479 95 70 84
            ParFX 3 277 77 34 16
            StaticText3 - 288 94 261 16)",
         "Time          High Freq.                          Volume", {{21, 3}, {22, 20}, {20, 20}}},
        {3, "DelayTemplateWindow", "Delay Templates", 253,
         R"(Group - 263 53 291 132
            AutoL - 432 28 15 14
            RenTxT - 19 24 196 18
            LbGrid - 8 46 240 200
            PushC - 494 226 60 20
            StaticText1 - 20 3 152 20
            StaticText2 - 451 24 100 20
            BevelButton1 - 263 23 157 22)",
         R"(ParC 8 263 95 70 84
            ParC 9 332 95 70 84
            ParC 10 479 95 70 84
            ParFX 2 277 77 34 16
            StaticText3 - 287 94 262 16)",
         "Time         Repeats                                Volume", {{8, 5}, {9, 20}, {10, 20}}},
    };
    // The windows of earlier rows stay open, since nothing here closes them between rows. The
    // checks after the loop depend on that: they dereference existing() for all four windows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemplateKnobWindow* w = shown(TemplateStore::kindNumbered(c.kind));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->objectName(), c.name);
        EXPECT_EQ(w->windowTitle(), c.title);
        EXPECT_EQ(w->content()->size(), QSize(566, c.height));
        EXPECT_EQ(w->minimumSize(), w->maximumSize()) << "not resizable";
        EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_TRUE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_TRUE(w->windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(TemplateMenuBar::builderOf(w->menuBar()), TemplateMenuBar::get());

        // The search stops at direct children. A recursive one would put the panel's controls, and
        // the widgets inside the list, into the window-level list as well. The vectors are
        // compared in order, so a control created earlier or later than the table says fails even
        // when its place is right.
        std::vector<std::string> windowLevel, panel;
        for (QWidget* x : w->content()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) windowLevel.push_back(placeOf(w, x));
        for (QWidget* x : w->Group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) panel.push_back(placeOf(w, x));
        EXPECT_EQ(windowLevel, lines(c.window));
        EXPECT_EQ(panel, lines(c.panel));

        EXPECT_EQ(w->StaticText1->text(), c.title);
        EXPECT_EQ(w->StaticText2->text(), "Auto Send");
        EXPECT_TRUE(w->AutoL->isChecked());
        EXPECT_TRUE(w->AutoL->text().isEmpty());
        EXPECT_TRUE(w->PushC->isHidden());
        EXPECT_EQ(w->PushC->text(), "Close");
        EXPECT_TRUE(w->RenTxT->styleSheet().contains("#53b3ce"));
        EXPECT_EQ(w->LbGrid->columnCount(), 3);
        EXPECT_EQ(w->LbGrid->columnWidth(0), 40);
        EXPECT_EQ(w->LbGrid->columnWidth(1), 320);
        EXPECT_EQ(w->LbGrid->columnWidth(2), 0);
        EXPECT_EQ(w->BevelButton1->text(), "Add Current");
        EXPECT_EQ(w->BevelButton1->toolTip(), "Add Current settings");
        EXPECT_EQ(w->BevelButton1->focusPolicy(), Qt::NoFocus);
        if (c.captions) {
            ASSERT_NE(w->StaticText3, nullptr);
            EXPECT_EQ(w->StaticText3->text(), c.captions);
            // Every caption is drawn over the middle of its knob.
            const QStringList words = StaticText::captions(w->StaticText3->text());
            // captionsOver holds one ParC index per caption, from left to right. The counts are
            // asserted equal first because the loop uses the same i for the words and for the
            // knobs.
            const auto& over = w->layoutTable().captionsOver;
            ASSERT_EQ(static_cast<std::size_t>(words.size()), over.size());
            for (std::size_t i = 0; i < over.size(); ++i) {
                // captionRect is relative to the label, while the label and the knobs are both
                // children of the panel, so adding the label's x makes the two comparable. In the
                // amp window a knob at 267 has its middle at 267 - 263 + 35 = 39 and the label
                // starts at 284 - 263 = 21, so that knob's caption must be centred 15 to 21 pixels
                // into the label.
                const QRect drawn = w->StaticText3->captionRect(static_cast<int>(i));
                const Parameter* knob = w->ParC[over[i]];
                const int knobMiddle = knob->x() + knob->width() / 2;
                // (Within the text's own area: "Time" starts where the row does.)
                EXPECT_LE(std::abs(w->StaticText3->x() + drawn.center().x() - knobMiddle), 3) << words[static_cast<qsizetype>(i)].toStdString();
            }
        } else {
            EXPECT_EQ(w->StaticText3, nullptr);
        }
        for (const auto& [i, k] : w->ParC.members()) {
            EXPECT_EQ(k->focusPolicy(), Qt::NoFocus) << i;
            // Controls of another type, such as the selector at the top of the amp panel, are left
            // out here because the table gives no box position for them.
            if (k->ControlType == 3) {
                EXPECT_EQ(k->ValueLabelLeft, c.valueBoxLeft.at(i)) << i;
            }
        }
        // A window holds a single on/off switch, under the number the main window uses for it: 0
        // in the amp window, 1 in effects, 2 in delay, 3 in reverb. switchIndex() has to return
        // that number for the lookup to find the control.
        EffectSwitch* s = w->ParFX[w->switchIndex()];
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->toolTip(), "FX On/Off");
        EXPECT_EQ(s->focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(s->Max, 1) << "the switch's own opening gives it 0 to 1";
        // For review.
        const QString dir = qEnvironmentVariable("KCUBE_TEST_TMP");
        // Pictures are written just when KCUBE_TEST_TMP names a folder that exists or can be made.
        // Whether saving works does not affect the result of the test.
        if (!dir.isEmpty() && QDir().mkpath(dir)) w->grab().save(QDir(dir).filePath(QString(c.name) + ".png"));
    }
    // The three caption rows, blanks counted.
    EXPECT_EQ(AmpTemplateWindow::existing()->StaticText3->text().size(), 56);
    // The comparison in the loop takes its expected text from the table above. A fixed length also
    // catches a blank lost from both the table and the window, which would shift the words that
    // follow it away from their knobs.
    EXPECT_EQ(ReverbTemplateWindow::existing()->StaticText3->text().size(), 56);
    EXPECT_EQ(DelayTemplateWindow::existing()->StaticText3->text().size(), 58);
    EffectTemplateWindow* fx = EffectTemplateWindow::existing();
    EXPECT_EQ(fx->LabFX[5]->text(), "Volume");
    EXPECT_EQ(fx->LabFX[6]->text(), "Volume");
    EXPECT_EQ(fx->LabFX[7]->text(), "FX Dry/Wet");
}

TEST_F(KnobWindows, PaintingShowsTheBackgroundAndThePanelArt) {
    // One window stands for the four here. The expected pixels come from the same two pictures the
    // program draws with, so the test checks where the art is placed and not what it looks like.
    TemplateKnobWindow* w = shown(TemplateKind::Amp);
    const QImage back = *Pictures::silverBack();
    const QImage panelArt = *Pictures::kcback();
    const QImage window = w->content()->grab().toImage();
    // Places where no control lies: the background is the picture, its five
    // leftmost columns outside the window; the copy at y 0 lies in front.
    for (QPoint at : {QPoint(3, 5), QPoint(255, 230), QPoint(560, 250)})
        EXPECT_EQ(window.pixel(at), back.pixel(at.x() + 5, at.y())) << at.x() << "," << at.y();
    // The panel shows the main window's effect section from its row 9 on; its
    // rows above show the window's background.
    const QPoint panel = w->Group->pos();
    // All three points lie below panel row 9, where the art begins. Panel point (2, 12) must show
    // picture pixel 585 + 2 = 587 across and 290 + 12 - 9 = 293 down.
    for (QPoint at : {QPoint(2, 12), QPoint(60, 30), QPoint(288, 128)})
        EXPECT_EQ(window.pixel(panel + at), panelArt.pixel(585 + at.x(), 290 + at.y() - 9)) << at.x() << "," << at.y();
    // Row 4 is above the art. With the panel at (263, 53) the expected background pixel is (270,
    // 57), which includes the same shift of five columns as the rest of the window.
    EXPECT_EQ(window.pixel(panel + QPoint(2, 4)), back.pixel(panel.x() + 2 + 5, panel.y() + 4));
}

// Each knob draws its own value box. The panel shows none of the main
// window's (they would stand behind a knob's value as a second box), and the
// longest values, "2103 mS" and "2. MEDIUM", lie within their knob's box.
TEST_F(KnobWindows, EachValueHasOneBoxThatHoldsIt) {
    for (TemplateKind kind : {TemplateKind::Effect, TemplateKind::Amp, TemplateKind::Delay, TemplateKind::Reverb}) {
        SCOPED_TRACE(kind);
        TemplateKnobWindow* w = shown(kind);
        // The panel is painted straight into an image instead of being grabbed, because a grab
        // would include the child knobs and their own dark value boxes. The white fill matters
        // too: a new QImage holds undefined pixels, and some of those could count as dark.
        QImage panel(w->Group->size(), QImage::Format_ARGB32);
        panel.fill(Qt::white);
        {
            QPainter g(&panel);
            w->Group_Paint(g);
        }
        // A pixel counts as box colour when even its brightest channel is below 0x18, that is 24.
        // The scan starts at row 12 and keeps 4 pixels away from both sides, so the rows above the
        // art and the panel's edges do not take part.
        int boxPixels = 0;  // the value boxes' near-black
        for (int y = 12; y < panel.height(); ++y)
            for (int x = 4; x < panel.width() - 4; ++x) {
                const QColor c = panel.pixelColor(x, y);
                if (std::max({c.red(), c.green(), c.blue()}) < 0x18) ++boxPixels;
            }
        EXPECT_EQ(boxPixels, 0);
    }
    struct Case {
        int32_t kind;
        int knob;
        int value;
        const char* text;
    };
    // These values give the longest texts named above: 84 on delay knob 8 and 2 on reverb knob 21.
    for (const Case& c : {Case{3, 8, 84, "2103 mS"}, Case{4, 21, 2, "2. MEDIUM"}}) {
        SCOPED_TRACE(c.text);
        // The value has to be on the main window before the template window is made, since a new
        // window takes its knob values from there. The windows left from the loop above are
        // deleted first, because one that exists keeps its old knob values when it is shown again.
        onMain(c.knob, c.value);
        knobkit::deleteWindows();
        Parameter* k = shown(TemplateStore::kindNumbered(c.kind))->ParC[c.knob];
        ASSERT_EQ(k->ValueLabel, c.text);
        const QImage face = k->grab().toImage();
        // The box is 13 rows high from row 68, so it ends at row 80 and the scan covers rows 66 to
        // 82 over the knob's whole width. Text that spills over in any direction within that band
        // is therefore counted.
        const QRect box(k->ValueLabelLeft, 68, k->ValueLabelWidth, 13);
        // White means that the darkest channel is above 0xA0. The box is narrowed by one pixel on
        // each side before the test, so text that touches its outermost columns already counts as
        // outside. Asking for more than 40 text pixels keeps a knob that drew nothing from passing
        // with zero outside.
        int text = 0, outside = 0;  // the value's white
        for (int y = box.top() - 2; y <= box.bottom() + 2; ++y)
            for (int x = 0; x < face.width(); ++x)
                if (const QColor p = face.pixelColor(x, y); std::min({p.red(), p.green(), p.blue()}) > 0xA0)
                    ++(box.adjusted(1, 0, -1, 0).contains(x, y) ? text : outside);
        EXPECT_GT(text, 40);
        EXPECT_EQ(outside, 0);
    }
}

// ---- Opening ----

TEST_F(KnobWindows, OpeningMirrorsTheMainWindowAndSendsNothing) {
    // The amp window appears twice so that both a knob in the middle and the last one get hidden
    // and widened. copiesWidth tells whether the window takes over the main knob's box width: the
    // rows expect it for reverb knob 21 and delay knob 8 but not for the amp knobs. The left edge
    // is expected to stay the window's own in every row.
    struct Case {
        int32_t kind;
        std::map<int, int> values;  // shown on the main window before opening
        int hidden;                 // a main control that is hidden
        int widened;                // a main knob whose value box is 44 wide
        bool copiesWidth;
        int widenedBoxLeft;
    } cases[] = {
        {2, {{0, 12}, {1, 50}, {2, 40}, {3, 60}, {16, 70}}, 2, 3, false, 19},
        {2, {{0, 12}, {1, 50}, {2, 40}, {3, 60}, {16, 70}}, 16, 1, false, 20},
        {4, {{20, 55}, {21, 3}, {22, 44}}, 20, 21, true, 3},
        {3, {{8, 100}, {9, 33}, {10, 77}}, 9, 8, true, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Each row needs newly made windows, as the values, hidden state and widths set below
        // reach a template window when it opens.
        fresh();
        for (const auto& [i, v] : c.values) onMain(i, v);
        main->ParC[c.hidden]->setVisible(false);
        main->ParC[c.widened]->ValueLabelWidth = 44;
        main->ParC[0]->Caption = "Amp Model";
        main->ParC[21]->Caption = "Time";
        // Turns the kind into the number of its switch: 2 (amp) gives 0, 4 (reverb) gives 3 and 3
        // (delay) gives 2.
        const int k = c.kind == 2 ? 0 : (c.kind == 4 ? 3 : 2);
        main->ParFX[k]->SetValue(1);
        // Cleared after the main window has been arranged, so that anything recorded from here on
        // was caused by the opening itself.
        sink.sent.clear();

        TemplateKnobWindow* w = shown(TemplateStore::kindNumbered(c.kind));
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(sent().empty());
        for (const auto& [i, v] : c.values) {
            SCOPED_TRACE(i);
            const Parameter* own = w->ParC[i];
            const Parameter* m = main->ParC[i];
            EXPECT_EQ(own->Value, v);
            EXPECT_EQ(own->Min, m->Min);
            EXPECT_EQ(own->Max, m->Max);
            EXPECT_EQ(own->ValueLabelRow, i);
            EXPECT_EQ(own->ValueLabel, m->LabelFor(v));
            EXPECT_FALSE(own->ValueLabel.isEmpty());
            EXPECT_EQ(own->ValueBackdrop, m->ValueBackdrop) << "the main control's picture itself";
            EXPECT_EQ(own->isHidden(), i == c.hidden);
            if (i == c.widened) {
                // Compares two truths: whether the width became 44, and whether it should have.
                // For the amp rows this means the knob must keep a width other than 44.
                EXPECT_EQ(own->ValueLabelWidth == 44, c.copiesWidth);
                // The value box stays where the window's layout puts it.
                EXPECT_EQ(own->ValueLabelLeft, c.widenedBoxLeft);
            }
        }
        EXPECT_EQ(w->ParFX[k]->Value, 1);
        // The selector, ParC 0, does take its caption from the main window. Knob 21 below keeps
        // "Speed" although the main window's caption was set to "Time" before opening.
        if (c.kind == 2) {
            EXPECT_EQ(w->ParC[0]->Caption, "Amp Model");
        }
        if (c.kind == 4) {
            EXPECT_EQ(w->ParC[21]->Caption, "Speed") << "a knob's caption is not copied";
        }
    }
}

}  // namespace

namespace {

// ---- Knobs and switch ----

// Each change made on a window's knobs sends what it changed, at once and in
// this order, and the main window follows.
TEST_F(KnobWindows, KnobChangesSendWhatTheyChange) {
    // A row runs as arrange, open, clear the record, act, compare sent, then check. arrange and
    // check may be null. The comparison of sent covers the whole list in order, so an extra
    // message or a swapped pair fails the row.
    struct Case {
        const char* what;
        int32_t kind;
        std::function<void()> arrange;  // on the main window, before opening
        std::function<void(TemplateKnobWindow*)> act;
        std::vector<std::string> sent;
        std::function<void(TemplateKnobWindow*)> check;
    };
    // A wheel delta of 120 is one notch in Qt, hence the single steps: 12 to 13 on the selector
    // and 70 down to 69 on knob 16. The lambdas capture the test object and read main when they
    // run, which is after fresh() has been called for their row.
    const Case cases[] = {
        {"amp selector: one wheel step sends the model once; both windows show it", 2, [] { onMain(0, 12); },
         [](TemplateKnobWindow* w) { controlstest::wheel(w->ParC[0], 120); }, {param(0, 13)},
         [this](TemplateKnobWindow* w) {
             const QString model = latin1(ValueLabels::presetValueText(0, 13));
             EXPECT_EQ(main->ParC[0]->Value, 13);
             EXPECT_EQ(main->ParC[0]->ValueLabel, model);
             EXPECT_EQ(w->ParC[0]->ValueLabel, model);
             EXPECT_EQ(w->lastSentValue, 13);
         }},
        {"amp selector at its last model: nothing", 2, [] { onMain(0, 39); },
         [](TemplateKnobWindow* w) { controlstest::wheel(w->ParC[0], 120); }, {},
         [](TemplateKnobWindow* w) { EXPECT_EQ(w->ParC[0]->ValueLabel, latin1(ValueLabels::presetValueText(0, 39))); }},
        {"a click on the selector's value opens no value list", 2, nullptr,
         [](TemplateKnobWindow* w) { click(w->ParC[0], 30, 25); }, {},
         [](TemplateKnobWindow*) { EXPECT_EQ(ValuePopup::current(), nullptr); }},
        {"a click on a knob's value box does nothing", 2, [] { onMain(1, 50); },
         [](TemplateKnobWindow* w) { click(w->ParC[1], 35, 75); }, {},
         [](TemplateKnobWindow* w) { EXPECT_EQ(w->ParC[1]->Value, 50); }},
        {"amp knob", 2, [] { onMain(16, 70); }, [](TemplateKnobWindow* w) { controlstest::wheel(w->ParC[16], -120); },
         {param(16, 69)}, [this](TemplateKnobWindow*) { EXPECT_EQ(main->ParC[16]->Value, 69); }},
        {"delay knob: its parameter, then the on/off word", 3,
         [this] {
             // The on/off word in parameter 15 has one bit per switch, bit k for ParFX k. Switches
             // 0 and 2 are on here, so the word that follows the knob's own message is 1 + 4 = 5.
             onMain(9, 30);
             main->ParFX[0]->SetValue(1);
             main->ParFX[2]->SetValue(1);
         },
         [](TemplateKnobWindow* w) { controlstest::wheel(w->ParC[9], 120); }, {param(9, 31), param(15, 5)},
         [this](TemplateKnobWindow*) { EXPECT_EQ(main->ParC[9]->Value, 31); }},
        {"reverb knob: one message", 4, [] { onMain(22, 10); },
         [](TemplateKnobWindow* w) { controlstest::wheel(w->ParC[22], 120); }, {param(22, 11)},
         [this](TemplateKnobWindow*) {
             EXPECT_EQ(main->ParC[22]->Value, 11);
             EXPECT_EQ(CurrentValues::presetValues()[22], 11);
         }},
        {"a knob turned while the echo guard is set: nothing stored or sent", 3, nullptr,
         [](TemplateKnobWindow* w) {
             // 77 is a marker: if the turn were handled as a user's change, lastSentValue would be
             // overwritten. The guard's scope lasts until this lambda returns, so it covers the
             // Increment call and is gone before the checks run.
             w->lastSentValue = 77;
             const EchoGuard::Scope showing;
             w->ParC[8]->Increment(1);
         },
         {},
         [this](TemplateKnobWindow* w) {
             EXPECT_EQ(w->lastSentValue, 77);
             EXPECT_EQ(CurrentValues::presetValues()[8], 0);
             EXPECT_EQ(main->ParC[8]->Value, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        if (c.arrange) c.arrange();
        TemplateKnobWindow* w = shown(TemplateStore::kindNumbered(c.kind));
        ASSERT_NE(w, nullptr);
        // Opening is over at this point, so whatever is recorded below belongs to the action under
        // test.
        sink.sent.clear();
        c.act(w);
        EXPECT_EQ(sent(), c.sent);
        if (c.check) c.check(w);
        EXPECT_EQ(TemplateStore::entryCount(TemplateStore::kindNumbered(c.kind)), 0) << "a knob edits the preset, not a template";
    }
}

TEST_F(KnobWindows, FlippingTheSwitchSetsTheMainSwitchAndSendsTheWord) {
    // Expected words, with bit k standing for ParFX k: switches 0 and 1 give 1 + 2 = 3, 1 and 2
    // give 2 + 4 = 6, 2 and 3 give 4 + 8 = 12, 3 and 0 give 8 + 1 = 9.
    struct Case {
        int32_t kind;
        int k;
        int word;  // with the main window's switch k + 1 (mod 4) already on
    } cases[] = {{2, 0, 3}, {0, 1, 6}, {3, 2, 12}, {4, 3, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        fresh();
        // With a second switch already on, the word must carry both bits. A window that sent just
        // its own switch's bit would pass if all the others were off.
        main->ParFX[(c.k + 1) % 4]->SetValue(1);
        TemplateKnobWindow* w = shown(TemplateStore::kindNumbered(c.kind));
        sink.sent.clear();
        click(w->ParFX[c.k], 3, 8);
        EXPECT_EQ(sent(), (std::vector<std::string>{param(15, c.word)}));
        EXPECT_EQ(w->ParFX[c.k]->Value, 1);
        EXPECT_EQ(main->ParFX[c.k]->Value, 1);
        EXPECT_EQ(CurrentValues::presetValues()[15], c.word);
    }
}

TEST_F(KnobWindows, ActivationMirrorsTheSwitchOnly) {
    // Set before the window opens, so its knob starts at 50. That value is what must survive the
    // later change to 80 on the main window.
    onMain(1, 50);
    TemplateKnobWindow* w = shown(TemplateKind::Amp);
    ASSERT_EQ(w->ParFX[0]->Value, 0);
    w->hide();
    // Meanwhile, on the main window.
    main->ParFX[0]->SetValue(1);
    onMain(1, 80);
    // Showing the hidden window again brings back the same object with its knobs as they were. The
    // switch alone is read anew from the main window, so it turns to 1 while knob 1 still shows
    // 50.
    shown(TemplateKind::Amp);
    EXPECT_EQ(w->ParFX[0]->Value, 1);
    EXPECT_EQ(w->ParC[1]->Value, 50);
    main->ParFX[0]->SetValue(0);
    // The activation handler is called directly, without hiding and showing, to prove that it
    // alone refreshes the switch, this time back to off.
    w->Event_Activate();
    EXPECT_EQ(w->ParFX[0]->Value, 0);
    EXPECT_TRUE(sent().empty());
}

// ---- The list ----

class KnobWindowRows : public KnobWindows {
protected:
    // The order matters. The main knobs are set first so that the window opens with the values in
    // before, the list is filled once the window exists, and the record is cleared last. Each
    // row's numbers belong to parameters 0, 1, 2, 3 and 16 in that order, so row 1, "Lead", puts 7
    // on the selector and 63 on knob 16.
    void SetUp() override {
        KnobWindows::SetUp();
        for (const auto& [p, v] : std::map<int, int>{{0, 12}, {1, 50}, {2, 40}, {3, 60}, {16, 70}}) onMain(p, v);
        w = shown(TemplateKind::Amp);
        fill(TemplateKind::Amp, {{{5, 20, 30, 40, 50}, "Clean"}, {{7, 60, 61, 62, 63}, "Lead"}, {{9, 1, 2, 3, 4}, "Fuzz"},
                 {{11, 5, 6, 7, 8}, "Crunch"}});
        sink.sent.clear();
    }
    std::map<int, int> knobs() const {
        std::map<int, int> out;
        for (int p : {0, 1, 2, 3, 16}) out[p] = w->ParC[p]->Value;
        return out;
    }
    std::map<int, int> mainKnobs() const {
        std::map<int, int> out;
        for (int p : {0, 1, 2, 3, 16}) out[p] = main->ParC[p]->Value;
        return out;
    }
    // These two maps repeat numbers from SetUp: before is what the main window was given, and lead
    // is row 1 of the list. They have to be changed together with it.
    const std::map<int, int> before{{0, 12}, {1, 50}, {2, 40}, {3, 60}, {16, 70}};
    const std::map<int, int> lead{{0, 7}, {1, 60}, {2, 61}, {3, 62}, {16, 63}};
    TemplateKnobWindow* w = nullptr;
};

TEST_F(KnobWindowRows, WithoutAutoSendARowIsOnlyShownOnTheKnobs) {
    // The box is ticked when a window opens, so one press on its label turns auto send off. Other
    // tests here start the same way when a click on a row must send nothing.
    controlstest::press(w->StaticText2, 5, 5);
    ASSERT_FALSE(w->AutoL->isChecked());
    clickRow(w, 1);
    EXPECT_EQ(w->RenTxT->text(), "Lead") << "the name without its trailing blanks";
    EXPECT_EQ(knobs(), lead);
    EXPECT_EQ(w->ParC[0]->ValueLabel, latin1(ValueLabels::presetValueText(0, 7)));
    EXPECT_EQ(mainKnobs(), before);
    EXPECT_EQ(CurrentValues::presetValues()[1], 50);
    EXPECT_TRUE(sent().empty());
    // One knob moved afterwards sends that parameter alone.
    controlstest::wheel(w->ParC[2], 120);
    // The knob stood at 61 from the row just shown, so one notch gives 62. The main window still
    // has 40 there, so the step starts from what this window shows, and the other four values of
    // the row stay unsent.
    EXPECT_EQ(sent(), (std::vector<std::string>{param(2, 62)}));
}

TEST_F(KnobWindowRows, WithAutoSendARowIsApplied) {
    clickRow(w, 1);
    EXPECT_EQ(w->RenTxT->text(), "Lead");
    // Applying a row sends its five parameters in template order and then the same five once more,
    // ten messages in all: 0 to 7, 1 to 60, 2 to 61, 3 to 62, 16 to 63, and again. No on/off word
    // is among them.
    std::vector<std::string> pass;
    for (int p : {0, 1, 2, 3, 16}) pass.push_back(param(p, lead.at(p)));
    std::vector<std::string> twice = pass;
    twice.insert(twice.end(), pass.begin(), pass.end());
    EXPECT_EQ(sent(), twice);
    EXPECT_EQ(knobs(), lead);
    EXPECT_EQ(mainKnobs(), lead);
    // A guard left set after the row was applied would make later knob turns go unsent, as the
    // echo guard row in KnobChangesSendWhatTheyChange shows.
    EXPECT_FALSE(EchoGuard::isSet());
}

TEST_F(KnobWindowRows, NoSelectionEmptiesTheFieldAndAnEmptyEntryChangesNothing) {
    controlstest::press(w->StaticText2, 5, 5);
    clickRow(w, 1);
    w->LbGrid->clearSelection();
    EXPECT_EQ(w->RenTxT->text(), "");
    EXPECT_EQ(knobs(), lead) << "the knobs keep what they show";
    // Row 2 is chosen first so that the field and the knobs hold something recognisable. Entry 3
    // is then emptied in the store while the list still has its row, and clicking that row must
    // leave everything from "Fuzz" in place.
    clickRow(w, 2);
    ASSERT_EQ(w->RenTxT->text(), "Fuzz");
    TemplateStore::storeEntry(TemplateKind::Amp, 3, "");
    clickRow(w, 3);
    EXPECT_EQ(w->RenTxT->text(), "Fuzz");
    EXPECT_EQ(knobs(), (std::map<int, int>{{0, 9}, {1, 1}, {2, 2}, {3, 3}, {16, 4}}));
    EXPECT_TRUE(sent().empty());
}

TEST_F(KnobWindowRows, TheAutoSendLabelTogglesTheBox) {
    EXPECT_TRUE(w->AutoL->isChecked());
    // AutoL has no text of its own, so the label beside it has to act as its caption and toggle it
    // in both directions.
    controlstest::press(w->StaticText2, 5, 5);
    EXPECT_FALSE(w->AutoL->isChecked());
    controlstest::press(w->StaticText2, 5, 5);
    EXPECT_TRUE(w->AutoL->isChecked());
}

TEST_F(KnobWindowRows, TheSelectedNameFollowsTheFieldKeyByKey) {
    controlstest::press(w->StaticText2, 5, 5);
    // Row 3 is the last one and its name is short. The stored name has a fixed length of 50, so
    // the checks below compare it with the typed text padded to that length.
    clickRow(w, 3);
    ASSERT_EQ(w->RenTxT->text(), "Crunch");
    // Typed at the end of the shown name: the name grows.
    QTest::keyClick(w->RenTxT, Qt::Key_End);
    QTest::keyClicks(w->RenTxT, "y");
    EXPECT_EQ(storedName(TemplateKind::Amp, 3), Library::paddedName("Crunchy", 50));
    // Emptied, then typed anew: the name follows each key.
    w->RenTxT->selectAll();
    QTest::keyClick(w->RenTxT, Qt::Key_Backspace);
    EXPECT_EQ(storedName(TemplateKind::Amp, 3), std::string(50, ' ')) << "an empty name is stored as blanks";
    std::string typed;
    // Checked after each key and not just at the end, because the store is expected to follow the
    // typing without Enter or a change of focus. After "W" the stored name is already "W" and 49
    // blanks.
    for (char ch : std::string("Warm")) {
        QTest::keyClick(w->RenTxT, ch);
        typed += ch;
        EXPECT_EQ(storedName(TemplateKind::Amp, 3), Library::paddedName(typed, 50));
    }
    EXPECT_EQ(w->LbGrid->Cell(3, 1), "Warm") << "the list shows the name without its padding";
    // Renaming must leave the value bytes in front of the name alone: 11, 5, 6, 7, 8 as filled in
    // SetUp. The row above must keep its name as well.
    EXPECT_EQ(stored(TemplateKind::Amp, 3).substr(0, 5), std::string("\x0B\x05\x06\x07\x08", 5));
    EXPECT_EQ(storedName(TemplateKind::Amp, 2), Library::paddedName("Fuzz", 50));
}

TEST_F(KnobWindows, WithAnEmptyListTheFieldStaysEmpty) {
    TemplateKnobWindow* w = shown(TemplateKind::Reverb);
    // With no row there is no name the typing could go to, so the field must refuse the keys, and
    // no entry may come into being.
    QTest::keyClicks(w->RenTxT, "abc");
    EXPECT_EQ(w->RenTxT->text(), "");
    EXPECT_EQ(TemplateStore::entryCount(TemplateKind::Reverb), 0);
}

TEST_F(KnobWindowRows, EscHidesAndShowingAgainKeepsEverything) {
    // Auto send is turned off, a row chosen and its name changed, so that each of these differs
    // from a newly opened window. If Esc destroyed the window, the checks after the second showing
    // would find the opening state instead.
    controlstest::press(w->StaticText2, 5, 5);
    clickRow(w, 2);
    QTest::keyClick(w->RenTxT, Qt::Key_End);
    QTest::keyClicks(w->RenTxT, "!");
    const std::map<int, int> shownBefore = knobs();
    // The key goes to the list, not to the window, so Esc has to work while a child control
    // receives the keys.
    QTest::keyClick(w->LbGrid, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(coretest::listFolder(folder).empty()) << "hiding writes no file";
    EXPECT_EQ(shown(TemplateKind::Amp), w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->LbGrid->rowCount(), 4);
    EXPECT_EQ(w->LbGrid->ListIndex(), 2);
    EXPECT_EQ(w->RenTxT->text(), "Fuzz!");
    EXPECT_FALSE(w->AutoL->isChecked());
    EXPECT_EQ(knobs(), shownBefore);
    EXPECT_TRUE(sent().empty());
}

// ---- Quitting ----

TEST_F(KnobWindows, AtQuitOnlyTheWindowsThatExistWriteTheirFilesWhenAsked) {
    // The loop runs the same steps with the saving preference off and then on. The amp and delay
    // windows are opened and given a template each; the reverb and effect windows are not opened.
    for (int save : {0, 1}) {
        SCOPED_TRACE(save);
        fresh();
        // This file belongs to the reverb kind, whose window does not exist in this test. Its text
        // must come through quitting unchanged, even with saving on, since an unopened window's
        // empty list would otherwise replace the user's templates.
        coretest::writeAll(folder + "kcubrev.dat", "left alone");
        App::setPreference(App::Preference::SaveTemplatesOnExit, save);
        for (TemplateKind kind : {TemplateKind::Amp, TemplateKind::Delay}) {
            shown(kind);
            // The preset's name becomes part of the template's name, so finding "Keep" in a file
            // shows that the added template was written there.
            onMain(0, 3);
            main->CurPName->setText("Keep");
            Templates::runTemplateCommand(kind, Templates::TemplateCommand::AddCurrent, -1);
        }
        App::closeAllAndQuit();
        const std::vector<std::string> expected =
            save ? std::vector<std::string>{"kcubamp.dat", "kcubdly.dat", "kcubrev.dat"} : std::vector<std::string>{"kcubrev.dat"};
        EXPECT_EQ(coretest::listFolder(folder), expected);
        EXPECT_EQ(coretest::readAll(folder + "kcubrev.dat"), "left alone");
        if (save) {
            EXPECT_NE(coretest::readAll(folder + "kcubamp.dat").find("Keep"), std::string::npos);
            EXPECT_NE(coretest::readAll(folder + "kcubdly.dat").find("Keep"), std::string::npos);
        }
        // While the program quits no knob window is made.
        EXPECT_EQ(ReverbTemplateWindow::get(), nullptr);
        EXPECT_EQ(EffectTemplateWindow::get(), nullptr);
        // Put back by hand, because get() returns null while the flag is set and the next round
        // needs to make its windows again.
        App::setQuitting(false);
    }
}

// ---- Made on first use ----

TEST_F(KnobWindows, AListRefreshOrAPreviewMakesAndShowsTheWindowOnce) {
    struct Case {
        int32_t kind;
        std::vector<int> values;
    } cases[] = {{2, {4, 10, 20, 30, 40}}, {3, {100, 20, 30}}, {4, {2, 33, 44}}, {0, {30, 80, 150, 60}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Both ways in are tried for each kind: a list refresh, and a preview of an entry that is
        // in no list.
        for (bool preview : {false, true}) {
            SCOPED_TRACE(preview);
            fresh();
            // The automatic template file holds two templates; loading it at
            // the opening refills the list through the same accessor.
            TemplateStore::storeEntry(TemplateStore::kindNumbered(c.kind), 0, entry(c.values, "From file A"));
            TemplateStore::storeEntry(TemplateStore::kindNumbered(c.kind), 1, entry(c.values, "From file B"));
            TemplateStore::setEntryCount(TemplateStore::kindNumbered(c.kind), 2);
            const char* file = Templates::FindKind(TemplateStore::kindNumbered(c.kind))->autoFile;
            // The entries are put in the store just long enough to be written to the automatic
            // file. Afterwards the store is emptied and its count set to 0, so the two rows
            // expected below can come from nowhere but the load at opening.
            ASSERT_TRUE(Templates::saveTemplateFile(TemplateStore::kindNumbered(c.kind), folder + file));
            TemplateStore::storeEntry(TemplateStore::kindNumbered(c.kind), 0, "");
            TemplateStore::storeEntry(TemplateStore::kindNumbered(c.kind), 1, "");
            TemplateStore::setEntryCount(TemplateStore::kindNumbered(c.kind), 0);
            ASSERT_EQ(existing(TemplateStore::kindNumbered(c.kind)), nullptr);

            if (preview)
                Templates::previewTemplate(TemplateStore::kindNumbered(c.kind), entry(c.values, "Pasted"));
            else
                Templates::showAllTemplates(TemplateStore::kindNumbered(c.kind));
            TemplateKnobWindow* w = existing(TemplateStore::kindNumbered(c.kind));
            ASSERT_NE(w, nullptr);
            EXPECT_TRUE(w->isVisible());
            // Two rows in both rounds: the previewed entry is shown on the knobs but is not added
            // to the list.
            EXPECT_EQ(w->LbGrid->rowCount(), 2);
            // Counts top-level widgets by name instead of trusting existing(), which returns one
            // pointer and would not reveal a second window made while the first was still opening.
            int windows = 0;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->objectName() == w->objectName()) ++windows;
            EXPECT_EQ(windows, 1);
            Templates::showAllTemplates(TemplateStore::kindNumbered(c.kind));
            EXPECT_EQ(existing(TemplateStore::kindNumbered(c.kind)), w);
            if (preview) {
                // params lists the kind's parameters in the order in which an entry stores its
                // values. For kind 2, the values 4, 10, 20, 30, 40 must show on knobs 0, 1, 2, 3
                // and 16.
                const auto& params = Templates::FindKind(TemplateStore::kindNumbered(c.kind))->params;
                for (std::size_t i = 0; i < params.size(); ++i) EXPECT_EQ(w->ParC[params[i]]->Value, c.values[i]);
            }
            EXPECT_TRUE(sent().empty());
        }
    }
}

// ---- Menu ----

TEST_F(KnobWindows, EveryWindowAnswersTheNineCommands) {
    const char* const commands[] = {"FileSaveTemplate", "FileLoadTemplate", "FileLoadsettingsfromtheUserBank",
                                    "FileClose",        "EditAddCurrent",   "EditMoveUp",
                                    "EditMoveDown",     "EditDelete",       "FileClearAll"};
    for (TemplateKind kind : {TemplateKind::Amp, TemplateKind::Effect, TemplateKind::Reverb, TemplateKind::Delay}) {
        SCOPED_TRACE(kind);
        TemplateKnobWindow* w = shown(kind);
        for (const char* item : commands) {
            ASSERT_NE(w->menuItem(item), nullptr) << item;
            EXPECT_TRUE(w->menuItem(item)->isEnabled()) << item;
        }
        // An unknown item name yields null, which also shows that the non-null checks above can
        // fail.
        EXPECT_EQ(w->menuItem("UntitledMenu2"), nullptr);
    }
}

// The same item of the bar adds a template of the window in front's kind.
TEST_F(KnobWindows, AddCurrentAddsATemplateOfTheWindowsOwnKind) {
    // Parameter 0 belongs to the amp kind, 4 and 5 to the effect kind. Both sets are in place
    // before either command runs, so a command that took the wrong kind would store visibly
    // different bytes.
    onMain(0, 12);
    onMain(4, 30);
    onMain(5, 80);
    main->CurPName->setText("Crunch");
    TemplateKnobWindow* amp = shown(TemplateKind::Amp);
    TemplateKnobWindow* fx = shown(TemplateKind::Effect);
    amp->menuItem("EditAddCurrent")->trigger();
    EXPECT_EQ(TemplateStore::entryCount(TemplateKind::Amp), 1);
    EXPECT_EQ(TemplateStore::entryCount(TemplateKind::Effect), 0);
    fx->menuItem("EditAddCurrent")->trigger();
    EXPECT_EQ(TemplateStore::entryCount(TemplateKind::Effect), 1);
    // The name is built from the preset's name, three blanks and the text of the kind's selector
    // value: parameter 0 at 12 for amp, parameter 4 at 30 for effects. Parameters that were not
    // set are stored as 0.
    EXPECT_EQ(stored(TemplateKind::Amp, 0), entry({12, 0, 0, 0, 0}, "Crunch   " + ValueLabels::presetValueText(0, 12)));
    EXPECT_EQ(stored(TemplateKind::Effect, 0), entry({30, 80, 0, 0}, "Crunch   " + ValueLabels::presetValueText(4, 30)));
    // The button does the same, whatever row is selected, and keeps it.
    clickRow(amp, 0);
    onMain(1, 44);
    // Knob 1 was set to 44 on the main window after this window opened, and the window's own knobs
    // do not follow such a change. The 0x2C expected in the new entry therefore shows that the
    // button reads the current settings, not the knobs beside it.
    amp->BevelButton1->click();
    ASSERT_EQ(amp->LbGrid->rowCount(), 2);
    // The length is given explicitly because the expected bytes contain zeros, at which a plain C
    // string would end.
    EXPECT_EQ(stored(TemplateKind::Amp, 1).substr(0, 5), std::string("\x0C\x2C\x00\x00\x00", 5));
    EXPECT_EQ(amp->LbGrid->ListIndex(), 0);
}

TEST_F(KnobWindowRows, MenuCommandsActOnTheList) {
    // The selection travels with a moved row: "Fuzz" goes from 2 to 1, "Lead" from 1 to 2. Moving
    // the top row up, or moving with nothing selected, changes nothing. Deleting or clearing
    // leaves no selection and an empty field, and FileClose hides the window with its list intact.
    struct Case {
        const char* item;
        int selected;  // before the command; -1 none
        std::vector<std::string> names;
        int selectedAfter;
        const char* field;  // the rename field afterwards; nullptr: as before
    } cases[] = {
        {"EditMoveUp", 2, {"Clean", "Fuzz", "Lead", "Crunch"}, 1, nullptr},
        {"EditMoveUp", 0, {"Clean", "Lead", "Fuzz", "Crunch"}, 0, nullptr},
        {"EditMoveDown", 1, {"Clean", "Fuzz", "Lead", "Crunch"}, 2, nullptr},
        {"EditMoveDown", -1, {"Clean", "Lead", "Fuzz", "Crunch"}, -1, nullptr},
        {"EditDelete", 1, {"Clean", "Fuzz", "Crunch"}, -1, ""},
        {"FileClearAll", 1, {}, -1, ""},
        {"FileClose", 1, {"Clean", "Lead", "Fuzz", "Crunch"}, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + std::to_string(c.selected));
        // Every row starts from the four templates again. The code below uses w and the list
        // without setting them up itself, so fresh() has to restore what SetUp made.
        fresh();
        controlstest::press(w->StaticText2, 5, 5);
        if (c.selected >= 0) clickRow(w, c.selected);
        const QString fieldBefore = w->RenTxT->text();
        w->menuItem(c.item)->trigger();
        std::vector<std::string> names;
        for (int r = 0; r < w->LbGrid->rowCount(); ++r) names.push_back(w->rowName(r).toStdString());
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(TemplateStore::entryCount(TemplateKind::Amp), static_cast<int32_t>(c.names.size()));
        EXPECT_EQ(w->LbGrid->ListIndex(), c.selectedAfter);
        EXPECT_EQ(w->RenTxT->text(), c.field ? QString(c.field) : fieldBefore);
        EXPECT_EQ(w->isVisible(), std::string(c.item) != "FileClose");
        EXPECT_TRUE(sent().empty());
    }
    // None of the commands, closing and clearing included, may write a file by itself.
    EXPECT_TRUE(coretest::listFolder(folder).empty());
}

TEST_F(KnobWindows, ClearAllOnAnEmptyListStillEmptiesTheField) {
    TemplateKnobWindow* w = shown(TemplateKind::Delay);
    // The text is put into the field directly, as no row could have supplied it. Clearing must
    // empty the field even when there are no templates to remove.
    w->RenTxT->setText("left over");
    w->menuItem("FileClearAll")->trigger();
    EXPECT_EQ(w->LbGrid->rowCount(), 0);
    EXPECT_EQ(w->RenTxT->text(), "");
}

TEST_F(KnobWindowRows, SaveAndLoadTemplate) {
    const std::string path = folder + "mine.kca";
    // Save: only with rows, also with none selected.
    w->menuItem("FileSaveTemplate")->trigger();
    // Each request is recorded as text that starts with the kind of dialog and its title,
    // separated by bars. rfind with position 0 tests for that beginning and ignores whatever
    // follows.
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].rfind("save|Save Amp Templates|", 0), 0u) << dialogs.asked[0];
    dialogs.asked.clear();

    // A cancelled load keeps the list and shows the selected row's name.
    controlstest::press(w->StaticText2, 5, 5);
    clickRow(w, 1);
    // The field now differs from the stored name. After the cancelled load it must read "Lead"
    // again, so the field is refilled from the list and not merely left alone.
    w->RenTxT->setText("typed");
    w->menuItem("FileLoadTemplate")->trigger();
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].rfind("open|Load Amp Templates|", 0), 0u) << dialogs.asked[0];
    EXPECT_EQ(w->LbGrid->rowCount(), 4);
    EXPECT_EQ(w->RenTxT->text(), "Lead");

    // A file that loads: its templates, none selected, the field empty.
    const std::string kept = TemplateStore::entries(TemplateKind::Amp)[0];
    // The file is made by the program's own writer: entry 0 and the count are replaced for a
    // moment, saved, and put back. The list is at four templates again before the load, so a
    // single row named "Saved one" can only have come from the file.
    TemplateStore::storeEntry(TemplateKind::Amp, 0, entry({1, 2, 3, 4, 5}, "Saved one"));
    TemplateStore::setEntryCount(TemplateKind::Amp, 1);
    ASSERT_TRUE(Templates::saveTemplateFile(TemplateKind::Amp, path));
    TemplateStore::storeEntry(TemplateKind::Amp, 0, kept);
    TemplateStore::setEntryCount(TemplateKind::Amp, 4);
    // From here on the recorded dialog answers with this path; the load above ran without one and
    // counted as cancelled.
    dialogs.answer = path;
    w->menuItem("FileLoadTemplate")->trigger();
    ASSERT_EQ(w->LbGrid->rowCount(), 1);
    EXPECT_EQ(w->rowName(0), "Saved one");
    EXPECT_EQ(w->LbGrid->ListIndex(), -1);
    EXPECT_EQ(w->RenTxT->text(), "");
    EXPECT_TRUE(sent().empty());
}

TEST_F(KnobWindows, SaveTemplateWithAnEmptyListAsksNothing) {
    TemplateKnobWindow* w = shown(TemplateKind::Reverb);
    // The counterpart of SaveAndLoadTemplate, where the same item asks for a file even though no
    // row is selected. What decides is whether the list has rows.
    w->menuItem("FileSaveTemplate")->trigger();
    EXPECT_TRUE(dialogs.asked.empty());
}

TEST_F(KnobWindows, LoadSettingsFromTheUserBankFillsTheList) {
    // Two user presets whose reverb values differ.
    for (int i : {0, 1}) {
        // An unpacked preset is 64 bytes with each value at its parameter number. Reverb uses 20,
        // 21 and 22, so preset 0 holds 10, 0, 30 and preset 1 holds 11, 1, 31, which appear below
        // as 0A 00 1E and 0B 01 1F.
        std::string block(64, '\0');
        block[20] = static_cast<char>(10 + i);
        block[21] = static_cast<char>(i);
        block[22] = static_cast<char>(30 + i);
        // The block is packed before it is stored, and the preset keeps the name it already had.
        // That name is what the list shows, hence "User 1" in the second row.
        UnitData::updatePreset(Bank::User, i, Packing::pack(block), UnitData::presetBanks()[Bank::User][static_cast<std::size_t>(i)]->Name);
    }
    TemplateKnobWindow* w = shown(TemplateKind::Reverb);
    w->menuItem("FileLoadsettingsfromtheUserBank")->trigger();
    ASSERT_EQ(w->LbGrid->rowCount(), 2) << "the presets without data are skipped";
    EXPECT_EQ(stored(TemplateKind::Reverb, 0).substr(0, 3), std::string("\x0A\x00\x1E", 3));
    EXPECT_EQ(stored(TemplateKind::Reverb, 1).substr(0, 3), std::string("\x0B\x01\x1F", 3));
    EXPECT_EQ(w->rowName(1), "User 1");
    EXPECT_TRUE(sent().empty());
}

}  // namespace
