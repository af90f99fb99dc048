// The small windows of the application shell: the question box, the
// preferences window, the splash and the About window, and the main window's
// frame; and the rule every window accessor keeps while the program quits.
#include "ResetAll.h"
#include "app/AppQt.h"
#include "app/Splash.h"
#include "controls/Pictures.h"
#include "controls/ValuePopup.h"
#include "core/App.h"
#include "core/PreferencesWindow.h"
#include "core/QuestionBox.h"
#include "editor/About.h"
#include "editor/MainWindow.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs action once the modal window that the caller is about to open is up.
void whenModalUp(std::function<void(QWidget*)> action) {
    QTimer::singleShot(0, [action] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        action(w);
    });
}

// Asks question the way the library does; the answer as its button's number.
int ask(const QString& question, std::function<void(QuestionBox*)> user) {
    whenModalUp([user](QWidget* w) { user(qobject_cast<QuestionBox*>(w)); });
    return static_cast<int>(QuestionBox::ask(question));
}

void processDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

}  // namespace

TEST(QuestionBox, LayoutReadsNoCancelOkFromLeftToRight) {
    QPointer<QuestionBox> box = QuestionBox::get();
    EXPECT_EQ(box->windowTitle(), "KuvoCube SE");
    EXPECT_EQ(box->size(), QSize(327, 96));
    EXPECT_EQ(box->Label->text(), "-");
    EXPECT_EQ(box->cmdOK[2]->text(), "&NO");
    EXPECT_EQ(box->cmdOK[0]->text(), "&Cancel");
    EXPECT_EQ(box->cmdOK[1]->text(), "&OK");
    EXPECT_LT(box->cmdOK[2]->x(), box->cmdOK[0]->x());
    EXPECT_LT(box->cmdOK[0]->x(), box->cmdOK[1]->x());
    EXPECT_TRUE(box->cmdOK[1]->isDefault());
    box->close();
    processDeletes();
}

TEST(QuestionBox, EachButtonLeavesItsAnswerAndClosesTheBox) {
    for (int index : {0, 1, 2}) {
        SCOPED_TRACE(index);
        const int answer = ask("Would you like to save changes to the library?", [index](QuestionBox* box) {
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->Label->text(), "Would you like to save changes to the library?");
            QTest::mouseClick(box->cmdOK[index], Qt::LeftButton);
        });
        EXPECT_EQ(answer, index);
        processDeletes();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST(QuestionBox, ReturnAnswersOkEvenWithTheFocusOnAnotherButton) {
    const int answer = ask("Q", [](QuestionBox* box) {
        box->cmdOK[2]->setFocus();
        QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_EQ(answer, 1);
    processDeletes();
}

TEST(QuestionBox, ClosingWithoutAButtonAnswersCancel) {
    EXPECT_EQ(ask("Q", [](QuestionBox* box) { box->close(); }), 0);
    processDeletes();

    // An earlier question's answer is not kept: after a NO, a close is Cancel.
    EXPECT_EQ(ask("Q", [](QuestionBox* box) { box->cmdOK_Action(2); }), 2);
    processDeletes();
    EXPECT_EQ(ask("Q", [](QuestionBox* box) { box->close(); }), 0);
    processDeletes();
}

TEST(QuestionBox, EveryQuestionGetsAFreshBox) {
    QPointer<QuestionBox> first = QuestionBox::get();
    first->Label->setText("first question");
    first->cmdOK_Action(1);
    processDeletes();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(QuestionBox::get()->Label->text(), "-");
    QuestionBox::get()->close();
    processDeletes();
}

class PreferencesWindowTest : public ::testing::Test {
protected:
    void SetUp() override { resetAll(); }
    void TearDown() override {
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
        processDeletes();
        resetAll();
    }
};

TEST_F(PreferencesWindowTest, LayoutShowsThreeBoxesAndOk) {
    PreferencesWindow* w = PreferencesWindow::get();
    EXPECT_FALSE(w->isVisible());  // created hidden
    w->show();
    EXPECT_EQ(w->windowTitle(), "Kuvo Cube SE Preferences");
    EXPECT_EQ(w->size(), QSize(473, 156));
    EXPECT_EQ(w->CheckBox1->text(), "Receive User Data On start up");
    EXPECT_EQ(w->CheckBox3->text(), "Save Librarian on exit");
    EXPECT_EQ(w->CheckBox4->text(), "Save AMP / FX / Delay and Reverb templates on exit on exit");
    EXPECT_EQ(w->CheckBox2->text(), "Delay parameters OS Ver 2.3 sysex command bug fix ");
    EXPECT_TRUE(w->CheckBox1->isVisible());
    EXPECT_TRUE(w->CheckBox3->isVisible());
    EXPECT_TRUE(w->CheckBox4->isVisible());
    EXPECT_FALSE(w->CheckBox2->isVisible());
    EXPECT_LT(w->CheckBox1->y(), w->CheckBox3->y());
    EXPECT_LT(w->CheckBox3->y(), w->CheckBox4->y());
    EXPECT_EQ(w->PushButton1->text(), "OK");
    EXPECT_FALSE(w->PushButton1->isDefault());
    w->close();
}

TEST_F(PreferencesWindowTest, BoxesShowTheStoredValuesOnlyOneCountsAsTicked) {
    App::setPreference(App::Preference::ReceiveAtStartup, 1);
    App::setPreference(App::Preference::DelayBugFix, 1);
    App::setPreference(App::Preference::SaveLibraryOnExit, 2);  // only an edited settings file holds this
    App::setPreference(App::Preference::SaveTemplatesOnExit, 0);
    PreferencesWindow* w = PreferencesWindow::get();
    w->show();
    EXPECT_TRUE(w->CheckBox1->isChecked());
    EXPECT_TRUE(w->CheckBox2->isChecked());  // the hidden box follows its value
    EXPECT_FALSE(w->CheckBox3->isChecked());
    EXPECT_FALSE(w->CheckBox4->isChecked());
    // Showing stores nothing.
    EXPECT_EQ(App::preference(App::Preference::SaveLibraryOnExit), 2);
    // The next click on the odd value stores 1.
    QTest::mouseClick(w->CheckBox3, Qt::LeftButton);
    EXPECT_EQ(App::preference(App::Preference::SaveLibraryOnExit), 1);
    w->close();
}

TEST_F(PreferencesWindowTest, EachTickIsStoredAtOnceAndKeptWhateverClosesTheWindow) {
    struct Case { QCheckBox* PreferencesWindow::*box; App::Preference preference; };
    const Case cases[] = {{&PreferencesWindow::CheckBox1, App::Preference::ReceiveAtStartup},
                          {&PreferencesWindow::CheckBox3, App::Preference::SaveLibraryOnExit},
                          {&PreferencesWindow::CheckBox4, App::Preference::SaveTemplatesOnExit}};
    for (const Case& c : cases) {
        // Ticked, then closed by the close box.
        PreferencesWindow* w = PreferencesWindow::get();
        w->show();
        QTest::mouseClick(w->*c.box, Qt::LeftButton);
        EXPECT_EQ(App::preference(c.preference), 1);
        w->close();
        processDeletes();
        EXPECT_EQ(App::preference(c.preference), 1);

        // Reopened: shows the stored tick; unticked and closed by OK.
        w = PreferencesWindow::get();
        w->show();
        EXPECT_TRUE((w->*c.box)->isChecked());
        QTest::mouseClick(w->*c.box, Qt::LeftButton);
        EXPECT_EQ(App::preference(c.preference), 0);
        QTest::mouseClick(w->PushButton1, Qt::LeftButton);
        processDeletes();
        EXPECT_EQ(App::preference(c.preference), 0);
    }
    EXPECT_EQ(App::preference(App::Preference::DelayBugFix), 0);  // no other value moved
}

TEST_F(PreferencesWindowTest, ModalShowReturnsWhenOkCloses) {
    App::setPreference(App::Preference::SaveTemplatesOnExit, 1);
    whenModalUp([](QWidget* w) {
        auto* pref = qobject_cast<PreferencesWindow*>(w);
        ASSERT_NE(pref, nullptr);
        EXPECT_TRUE(pref->CheckBox4->isChecked());
        QTest::mouseClick(pref->CheckBox4, Qt::LeftButton);
        QTest::mouseClick(pref->PushButton1, Qt::LeftButton);
    });
    PreferencesWindow::get()->exec();
    EXPECT_EQ(App::preference(App::Preference::SaveTemplatesOnExit), 0);
}

TEST(Splash, TicksCountOneTwoSevenEightNineAndHandOverAtTheFifth) {
    QPointer<Splash> splash = Splash::get();
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->Timer3->interval(), 300);
    EXPECT_FALSE(splash->Timer3->isSingleShot());
    EXPECT_TRUE(splash->Timer3->isActive());
    EXPECT_TRUE(splash->Labver->text().startsWith("Version "));
    // The test gives the ticks itself, from the start (on a loaded machine a
    // real tick may already have come).
    splash->Timer3->stop();
    splash->tickCount = 0;
    splash->LCD_ON->setVisible(false);

    const int expected[] = {1, 2, 7, 8};
    const bool lcd[] = {false, false, true, true};
    for (int i = 0; i < 4; ++i) {
        splash->Timer3_Action();
        EXPECT_EQ(splash->tickCount, expected[i]) << "tick " << i + 1;
        EXPECT_EQ(splash->LCD_ON->isVisibleTo(splash), lcd[i]) << "tick " << i + 1;
        EXPECT_TRUE(splash->isVisible());
    }
    splash->Timer3->start();
    splash->Timer3_Action();
    EXPECT_FALSE(splash->Timer3->isActive());
    ASSERT_NE(MainWindow::get(), nullptr);
    EXPECT_TRUE(MainWindow::get()->isVisible());
    processDeletes();
    EXPECT_TRUE(splash.isNull());
    MainWindow::get()->hide();
}

TEST(Splash, HandOverWaitsWhileTheOpenStepStillRuns) {
    QPointer<Splash> splash = Splash::get();
    splash->Timer3->stop();
    splash->tickCount = 0;
    {
        const App::OpenStepRunning opening;  // e.g. a message box of the open step is up
        for (int tick = 0; tick < 8; ++tick) splash->Timer3_Action();
        EXPECT_EQ(splash->tickCount, 8);
        processDeletes();
        ASSERT_FALSE(splash.isNull());
        EXPECT_TRUE(splash->isVisible());
    }
    splash->Timer3_Action();
    processDeletes();
    EXPECT_TRUE(splash.isNull());
    ASSERT_NE(MainWindow::get(), nullptr);
    EXPECT_TRUE(MainWindow::get()->isVisible());
    MainWindow::get()->hide();
}

TEST(Splash, TakesTheSizeOfItsPicture) {
    QPointer<Splash> splash = Splash::get();
    const QPixmap picture = SplashPicture::kcflash();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(splash->size(), picture.size());
    EXPECT_FALSE(splash->shapedPicture.isNull());
    splash->Timer3->stop();
    splash->close();
    processDeletes();
}

TEST(AboutWindow, ShowsTheLcdAtTheSecondTickAndFreshOnEveryOpening) {
    for (int opening = 0; opening < 2; ++opening) {
        QPointer<About> w = About::get();
        EXPECT_TRUE(w->Timer1->isActive());
        w->Timer1->stop();  // the test gives the ticks itself
        EXPECT_EQ(w->tickCount, 0);
        EXPECT_EQ(w->Timer1->interval(), 300);
        EXPECT_FALSE(w->LCD_ON1->isVisibleTo(w));
        w->show();
        w->Timer1_Action();
        EXPECT_FALSE(w->LCD_ON1->isVisibleTo(w));
        w->Timer1_Action();
        EXPECT_TRUE(w->LCD_ON1->isVisibleTo(w));
        w->Timer1_Action();
        EXPECT_EQ(w->tickCount, 3);
        EXPECT_TRUE(w->LCD_ON1->isVisibleTo(w));
        w->close();
        processDeletes();
        EXPECT_TRUE(w.isNull());
    }
}

TEST(AboutWindow, ReturnAndEscapeCloseOtherKeysDoNot) {
    struct Case { Qt::Key key; bool closes; };
    const Case cases[] = {{Qt::Key_Return, true}, {Qt::Key_Escape, true},
                          {Qt::Key_Enter, false}, {Qt::Key_A, false}, {Qt::Key_Space, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        QPointer<About> w = About::get();
        w->show();
        QTest::keyClick(w, c.key);
        processDeletes();
        EXPECT_EQ(w.isNull(), c.closes);
        if (w) {
            w->close();
            processDeletes();
        }
    }
}

TEST(AboutWindow, AClickClosesOnTheRelease) {
    QPointer<About> w = About::get();
    w->show();
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(200, 200));
    processDeletes();
    ASSERT_FALSE(w.isNull());
    EXPECT_TRUE(w->isVisible());
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(200, 200));
    processDeletes();
    EXPECT_TRUE(w.isNull());
}

TEST(AboutWindow, LosingTheFocusClosesIt) {
    QPointer<About> w = About::get();
    w->show();
    w->activateWindow();
    // Generous limits: on a loaded machine the activation can take a while.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w, 30000));
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other, 30000));
    processDeletes();
    EXPECT_TRUE(w.isNull());
}

TEST(AboutWindow, ModalOpeningReturnsOnceClosed) {
    QTimer::singleShot(0, [] {
        auto* w = qobject_cast<About*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        QTest::keyClick(w, Qt::Key_Escape);
    });
    QPointer<About> w = About::get();
    w->exec();
    processDeletes();
    EXPECT_TRUE(w.isNull());
}

TEST(MainWindowFrame, TitleFixedContentSizeAndBackground) {
    MainWindow* w = MainWindow::get();
    ASSERT_NE(w, nullptr);
    w->show();
    EXPECT_EQ(w->windowTitle(), "Kuvo Cube SoundEditor");
    EXPECT_EQ(w->content()->size(), QSize(MainWindow::kContentWidth, MainWindow::kContentHeight));
    EXPECT_EQ(QSize(887, 569), QSize(MainWindow::kContentWidth, MainWindow::kContentHeight));
    EXPECT_EQ(w->minimumSize(), w->maximumSize());  // the user cannot resize it
    // The backdrop covers the plain background colour.
    const QImage shot = w->content()->grab().toImage();
    const Pictures::Picture back = Pictures::kcback();
    ASSERT_TRUE(back);
    EXPECT_EQ(shot.pixelColor(10, 10), back->pixelColor(10, 10));
    EXPECT_EQ(shot.pixelColor(880, 565), back->pixelColor(880, 565));
    EXPECT_EQ(MainWindow::get(), w);  // one window
    EXPECT_EQ(StatusView::get(), static_cast<StatusView*>(w));
    EXPECT_EQ(PresetControlsView::get(), static_cast<PresetControlsView*>(w));
    EXPECT_EQ(CurrentItemView::get(), static_cast<CurrentItemView*>(w));
    EXPECT_EQ(PresetListView::get(), static_cast<PresetListView*>(w));
    EXPECT_EQ(DrumTransportView::get(), static_cast<DrumTransportView*>(w));
    w->hide();
}

TEST(WindowAccessors, NoWindowIsMadeWhileTheProgramQuitsAnExistingOneIsStillFound) {
    struct Case {
        const char* window;
        std::function<QWidget*()> get;
    };
    const Case cases[] = {
        {"QuestionBox", [] { return QuestionBox::get(); }},         {"PreferencesWindow", [] { return PreferencesWindow::get(); }},
        {"About", [] { return About::get(); }},       {"Splash", [] { return Splash::get(); }},
        {"ValuePopup", [] { return ValuePopup::get(); }}, {"MainWindow", [] { return MainWindow::get(); }},
    };
    for (const Case& c : cases) {
        delete c.get();  // start without one
        processDeletes();
        App::setQuitting(true);
        EXPECT_EQ(c.get(), nullptr) << c.window;
        App::setQuitting(false);
        QPointer<QWidget> made = c.get();
        ASSERT_FALSE(made.isNull()) << c.window;
        App::setQuitting(true);
        EXPECT_EQ(c.get(), made.data()) << c.window;
        App::setQuitting(false);
        delete made.data();
        processDeletes();
    }
}
