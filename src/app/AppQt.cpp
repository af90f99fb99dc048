#include "app/AppQt.h"

#include "app/Wiring.h"
#include "app/intr.h"
#include "controls/A____AQt.h"
#include "controls/Labels_Module.h"
#include "controls/Pictures.h"
#include "core/A____A.h"
#include "core/App.h"
#include "core/L_File_load.h"
#include "core/VTQ_FileM_ModuleQt.h"
#include "midi/MIDI_IO_OSX.h"
#include "midi/MIDI_IO_PC.h"
#include "midi/Module2.h"
#include "protocol/ProtoTimers.h"
#include "protocol/UnitMsg.h"
#include "protocol/Vorn_Functions.h"
#include "templates/Templates_ModuleQt.h"

#include <QDir>
#include <QMessageBox>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace App {

namespace {
int g_opening = 0;
}

OpenStepRunning::OpenStepRunning() { ++g_opening; }
OpenStepRunning::~OpenStepRunning() { --g_opening; }
bool isOpening() { return g_opening > 0; }

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName("KuvoCubeSE");
    setApplicationVersion(QString::fromStdString(LongVersion()));
    // Every window shows the program's icon (the one its desktop entry names).
    setWindowIcon(Pictures::appIcon());
}

bool Application::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    Guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

Application* instance() { return qobject_cast<Application*>(QCoreApplication::instance()); }

bool Event_UnhandledException(const std::string& what) {
    std::fprintf(stderr, "KuvoCubeSE: unhandled error: %s\n", what.c_str());
    std::fflush(stderr);
    return true;
}

void GetSystemFolders() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (folder.isEmpty()) folder = QDir::homePath() + "/.KuvoCubeSE";
    const std::string path = QDir::cleanPath(folder).toStdString();
    if (!SetPrefFolder(path)) {
        std::fprintf(stderr, "KuvoCubeSE: no usable preferences folder (%s); settings and data are not kept\n",
                     path.c_str());
        FolderNotice = UnwritableFolderNotice(path);
    }
}

void StartMeUp() {
    GetSystemFolders();
    // Leftovers of an interrupted save go; a folder that takes no new file is told.
    PreparePrefFolder();
    ReadWriteIni("R");
    LoadKnob();
    A____A::LedGr[0] = Pictures::IledGx0();
    A____A::LedGr[1] = Pictures::IledGx1();
    A____A::LedRd[0] = Pictures::IledR0();
    A____A::LedRd[1] = Pictures::IledR1();
}

void LoadKnob() {
    for (int n = 0; n <= 56; ++n) A____A::KNOBimg[std::size_t(n)] = Pictures::knb(n);
    A____A::KNOBimg[57] = Pictures::knb(56);
}

void Event_Open() {
    const OpenStepRunning running;
    // The layers joined: the receive dispatcher behind the SysEx assembly,
    // the Write dialog made when a dump asks for it, the main window's close.
    Wiring::connectLogic();
    Wiring::connectWindows();
    os_type = 0;
    Module2::BarPosEN = true;
    Module2::BarPosON = true;

    A____A::COPY_PRG = newProg();
    A____A::COPY_SEQ = newSeq();
    A____A::COPY_VORN[0] = newProg();
    A____A::VORN_PED = newProg();
    A____A::VORN_SED = newSeq();
    // The template kinds' data lengths, before any template window exists.
    Templates_Module::InitKinds();

    StartMeUp();

    Vorn_Functions::Fill_Labels();
    Labels_Module::LoadLabels();

    // The automatic data file into the banks (built-in defaults for what it
    // lacks); a damaged file is kept aside and the user told once, below.
    L_File_load::LoadAutomaticDataFile();

    UnitMsg::SetQHEAD();
    VTQ_FileM_Module::useQtDialogs();
    // Pending one-shot requests that the unit never answers expire on the event loop's timers.
    ProtoTimers::useQtTimers();

    // The hidden "Midi Setup" window of the platform connects the unit as it
    // opens; from then on its check-box handlers act.
    if (os_type == 0) {
        if (MIDI_IO_OSX* setup = MIDI_IO_OSX::get()) setup->gox = 0;
    } else if (os_type == 1) {
        if (MIDI_IO_PC* setup = MIDI_IO_PC::get()) setup->gox = 0;
    }

    // Said once each: a preferences folder that cannot be written to, and a
    // settings or data file that could not be read and was kept aside.
    for (const std::string* notice : {&App::FolderNotice, &App::IniNotice, &L_File_load::StartupNotice})
        if (!notice->empty())
            QMessageBox::warning(nullptr, "KuvoCube SE", QString::fromStdString(*notice));
}

void Event_Close() {
    // Each write on its own: a failure of the data file does not cost the
    // settings file, nor the other way round.
    bool dataSaved = false;
    Guarded([&] { dataSaved = L_File_load::PreSave_KuvoCube(); });
    if (!dataSaved && !Pref_Path.empty()) {
        std::fprintf(stderr, "KuvoCubeSE: could not write %skcub.dat\n", Pref_Path.c_str());
        NoteNotSavedAtQuit(Pref_Path + "kcub.dat");
    }
    bool iniSaved = false;
    Guarded([&] { iniSaved = ReadWriteIni("W"); });
    if (!iniSaved && !Pref_Path.empty()) {
        std::fprintf(stderr, "KuvoCubeSE: could not write %skcubed.ini\n", Pref_Path.c_str());
        NoteNotSavedAtQuit(Pref_Path + "kcubed.ini");
    }
}

int QuitNoticeTimeoutMs = 120000;

void TellNotSavedAtQuit() {
    const std::string text = NotSavedAtQuitNotice(TakeNotSavedAtQuit());
    if (text.empty()) return;
    QMessageBox box(QMessageBox::Warning, "KuvoCube SE", QString::fromStdString(text), QMessageBox::Ok);
    // Nobody there to answer (the session ending): the program still ends.
    QTimer::singleShot(QuitNoticeTimeoutMs, &box, &QMessageBox::accept);
    box.exec();
}

void Quit() {
    if (isQuitting()) return;
    setQuitting(true);
    // Every window gets its close event, hidden ones too, so that each runs
    // its own close handling before the event loop ends. The "Midi Setup"
    // window goes last: its close releases the MIDI client.
    QWidget* const midiSetup[] = {MIDI_IO_OSX::existing(), MIDI_IO_PC::existing()};
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isWindow() && w != midiSetup[0] && w != midiSetup[1]) windows.append(w);
    for (QWidget* w : midiSetup)
        if (w) windows.append(w);
    for (const QPointer<QWidget>& w : windows)
        if (w) Guarded([&] { w->close(); });
    QCoreApplication::quit();
}

int Run() {
    setQuitting(false);
    TakeNotSavedAtQuit();
    // Only the main window's close ends the program (not the splash's).
    QApplication::setQuitOnLastWindowClosed(false);
    VTQ_FileM_Module::useQtDialogs();
    intr::get();
    QTimer::singleShot(0, QCoreApplication::instance(), [] { Guarded(Event_Open); });
    const int rc = QApplication::exec();
    Event_Close();
    TellNotSavedAtQuit();
    Pictures::releaseAll();
    return rc;
}

}  // namespace App
