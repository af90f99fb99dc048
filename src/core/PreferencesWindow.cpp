/*
 * Shows App's on/off preferences as tick boxes and writes each change straight back.
 * Event_Activate loads the stored values into the boxes, both when the window is shown and when it
 * becomes active; a click runs that box's action, which stores 1 or 0. The window holds no pending
 * edits, so closing it by OK or by the title bar has the same effect.
 */
#include "core/PreferencesWindow.h"

#include "core/App.h"
#include "core/WindowAccess.h"

#include <QCheckBox>
#include <QEvent>
#include <QPointer>
#include <QPushButton>

using App::Preference;

namespace {
// The window deletes itself on close; a QPointer then turns null, where a plain pointer would
// dangle.
QPointer<PreferencesWindow> g_window;
}

PreferencesWindow* PreferencesWindow::get() {
    // The constructor is private: the lambda may call it because it stands inside a member
    // function.
    return WindowAccess::getOrCreate(g_window, [] { return new PreferencesWindow; });
}

PreferencesWindow::PreferencesWindow() : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setWindowTitle("Kuvo Cube SE Preferences");
    setFixedSize(473, 156);

    QFont font12 = font();
    font12.setPixelSize(12);  // the layout is in pixels, its type sizes in 72-dpi points
    auto box = [&](int top, int width, const char* text) {
        auto* b = new QCheckBox(text, this);
        b->setGeometry(20, top, width, 20);
        b->setFont(font12);
        return b;
    };
    CheckBox1 = box(20, 305, "Receive User Data On start up");
    CheckBox3 = box(52, 305, "Save Librarian on exit");
    CheckBox4 = box(84, 427, "Save AMP / FX / Delay and Reverb templates on exit on exit");
    CheckBox2 = box(116, 350, "Delay parameters OS Ver 2.3 sysex command bug fix ");
    // Hidden but still loaded and connected like the others: the user cannot click it, so its
    // stored preference stays as it is.
    CheckBox2->setVisible(false);

    PushButton1 = new QPushButton("OK", this);
    PushButton1->setGeometry(382, 124, 80, 20);
    // A QDialog presses an auto-default button on Return; with this off, Return does not close the
    // window.
    PushButton1->setAutoDefault(false);

    // clicked comes from the user only, never from Event_Activate's setChecked.
    connect(CheckBox1, &QCheckBox::clicked, this, &PreferencesWindow::CheckBox1_Action);
    connect(CheckBox2, &QCheckBox::clicked, this, &PreferencesWindow::CheckBox2_Action);
    connect(CheckBox3, &QCheckBox::clicked, this, &PreferencesWindow::CheckBox3_Action);
    connect(CheckBox4, &QCheckBox::clicked, this, &PreferencesWindow::CheckBox4_Action);
    connect(PushButton1, &QPushButton::clicked, this, &PreferencesWindow::PushButton1_Action);
}

void PreferencesWindow::CheckBox1_Action() {
    // By the time clicked arrives the box has already switched, so isChecked() gives the new
    // state.
    App::setPreference(Preference::ReceiveAtStartup, CheckBox1->isChecked() ? 1 : 0);
}
void PreferencesWindow::CheckBox2_Action() {
    App::setPreference(Preference::DelayBugFix, CheckBox2->isChecked() ? 1 : 0);
}
void PreferencesWindow::CheckBox3_Action() {
    App::setPreference(Preference::SaveLibraryOnExit, CheckBox3->isChecked() ? 1 : 0);
}
void PreferencesWindow::CheckBox4_Action() {
    App::setPreference(Preference::SaveTemplatesOnExit, CheckBox4->isChecked() ? 1 : 0);
}

void PreferencesWindow::PushButton1_Action() { close(); }

void PreferencesWindow::Event_Activate() {
    CheckBox1->setChecked(App::preference(Preference::ReceiveAtStartup) == 1);
    CheckBox2->setChecked(App::preference(Preference::DelayBugFix) == 1);
    CheckBox3->setChecked(App::preference(Preference::SaveLibraryOnExit) == 1);
    CheckBox4->setChecked(App::preference(Preference::SaveTemplatesOnExit) == 1);
}

bool PreferencesWindow::event(QEvent* e) {
    // Reloads at each activation, so a preference changed elsewhere while the window was inactive
    // shows on return.
    if (e->type() == QEvent::WindowActivate) Event_Activate();
    return QDialog::event(e);
}

// Some platforms (offscreen among them) do not activate a window when it is
// shown; the boxes must show the stored values before the user sees them.
void PreferencesWindow::showEvent(QShowEvent* e) {
    Event_Activate();
    QDialog::showEvent(e);
}
