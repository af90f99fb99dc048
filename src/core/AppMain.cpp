#include "core/AppMain.h"

#include "controls/Fill_Labels.h"
#include "controls/Labels_Module.h"
#include "controls/Pictures.h"
#include "core/A____A.h"
#include "core/intr.h"
#include "midi/Module2.h"

#include <QDir>
#include <QMessageBox>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#include <cstdio>

#ifndef KCUBE_VERSION
#define KCUBE_VERSION "0"
#endif

namespace App {

namespace {
bool g_quitting = false;
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName("KuvoCubeSE");
    setApplicationVersion(KCUBE_VERSION);
}

bool Application::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    Guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

Application* instance() { return qobject_cast<Application*>(QCoreApplication::instance()); }

QString LongVersion() { return QStringLiteral(KCUBE_VERSION); }

bool Event_UnhandledException(const std::string& what) {
    std::fprintf(stderr, "KuvoCubeSE: unhandled error: %s\n", what.c_str());
    std::fflush(stderr);
    return true;
}

void StartMeUp() {
    // PENDING(settings file): GetSystemFolders(); ReadWriteIni("R");
    LoadKnob();
    A____A::LedGr[0] = Pictures::IledGx0();
    A____A::LedGr[1] = Pictures::IledGx1();
    A____A::LedRd[0] = Pictures::IledR0();
    A____A::LedRd[1] = Pictures::IledR1();
}

void Event_Open() {
    // PENDING(settings file): os_type = 0;
    Module2::BarPosEN = true;
    Module2::BarPosON = true;

    A____A::COPY_PRG = newProg();
    A____A::COPY_SEQ = newSeq();
    A____A::COPY_VORN[0] = newProg();
    A____A::VORN_PED = newProg();
    A____A::VORN_SED = newSeq();

    StartMeUp();

    Vorn_Functions::Fill_Labels();
    Labels_Module::LoadLabels();

    // The automatic data file into the banks (built-in defaults for what it
    // lacks); a damaged file is kept aside and the user told once, below.
    // PENDING(data files): L_File_load::LoadAutomaticDataFile();

    A____A::QHEAD = std::string("\xF0\x00\x01\x05\x01\x00\x02\x00", 8);

    // The hidden "Midi Setup" window connects the unit as it opens:
    // MIDI_IO_OSX::get(), then its gox := 0.

    // PENDING(data files): tell the user once about a damaged automatic data
    // file (L_File_load::StartupNotice).
}

void Event_Close() {
    // Each write on its own: a failure of the data file does not cost the
    // settings file, nor the other way round.
    // PENDING(data files): Guarded(L_File_load::PreSave_KuvoCube);
    // PENDING(settings file): Guarded(ReadWriteIni("W"));
}

void Quit() {
    if (g_quitting) return;
    g_quitting = true;
    // Every window gets its close event, hidden ones too, so that each runs
    // its own close handling before the event loop ends.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isWindow()) windows.append(w);
    for (const QPointer<QWidget>& w : windows)
        if (w) Guarded([&] { w->close(); });
    QCoreApplication::quit();
}

bool isQuitting() { return g_quitting; }

int Run() {
    g_quitting = false;
    // Only the main window's close ends the program (not the splash's).
    QApplication::setQuitOnLastWindowClosed(false);
    intr::get();
    QTimer::singleShot(0, QCoreApplication::instance(), [] { Guarded(Event_Open); });
    const int rc = QApplication::exec();
    Event_Close();
    Pictures::releaseAll();
    return rc;
}

}  // namespace App
