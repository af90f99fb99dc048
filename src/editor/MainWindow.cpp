// The main window's layout, creation, event routing, opening, timers and the
// operations of its views.
#include "editor/MainWindow.h"

#include "controls/CategorySelector.h"
#include "controls/EffectSwitch.h"
#include "controls/ListBox.h"
#include "controls/MenuCommand.h"
#include "controls/Parameter.h"
#include "controls/PictureCanvas.h"
#include "controls/Pictures.h"
#include "controls/RoundButton.h"
#include "controls/StaticText.h"
#include "controls/ValuePopup.h"
#include "core/App.h"
#include "core/CategoryNames.h"
#include "core/PortChoice.h"
#include "core/Selection.h"
#include "core/WindowAccess.h"
#include "editor/ComputerKeys.h"
#include "editor/MainCommands.h"
#include "editor/MainMenuBar.h"
#include "protocol/UnitCodes.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

#include <cstdio>
#include <vector>

using WindowControls::kSingle;
using WindowControls::TimerMode;

// Builds the window from a constant table. The constructor first makes the frame and content area,
// then walks the table row by row: each control is made, stored in a pointer or array under its
// member number, and wired last. Every wired event passes through one small function that looks up
// the member number, reports to traceHandlers when that is set, and then calls the handler.
// Opening is a separate step from construction and ends by asking the unit for data. The functions
// at the end are narrow setters and getters through which other code changes what is shown, and
// those that take a member number check that the control exists.
std::function<void(const char*, int)> MainWindow::traceHandlers;

namespace {

// A guarded pointer: Qt sets it to null when the window is destroyed, so existing() then returns
// null and not a dangling address.
QPointer<MainWindow> g_main;

// The content area; its painting belongs to the window.
class MainWindowContent : public QWidget {
public:
    // The owner is also the Qt parent, so the content is destroyed along with the window and the
    // plain pointer needs no check before painting.
    MainWindowContent(MainWindow* owner) : QWidget(owner), owner_(owner) {}

protected:
    // The painter lives only for this call, so Event_Paint may draw with it but must not keep it.
    // Child controls are painted afterwards, on top of what is drawn here.
    void paintEvent(QPaintEvent*) override {
        QPainter g(this);
        owner_->Event_Paint(g);
    }

private:
    MainWindow* owner_;
};

// ---------------------------------------------------------------- the layout

enum class Kind { Text, TextStyle, GlobalSetting, Switch, Category, CommandButton, Push, Check, List, Picture, Menu, Timer };
enum Align { Left, Centre, Right };

// A plain constant description that fontOf turns into a QFont when a control is made. Keeping it
// free of Qt types lets the whole table be constant data.
struct Font {
    const char* family;  // nullptr: no font of its own; "System": the system font
    int px;
    bool bold;
};
constexpr Font kNoFont{nullptr, 0, false};
constexpr Font kSystem10{"System", 10, false};
constexpr Font kSystem11{"System", 11, false};
constexpr Font kSystem12{"System", 12, false};
constexpr Font kSystem12Bold{"System", 12, true};
constexpr Font kSystem14{"System", 14, false};
constexpr Font kSystem15Bold{"System", 15, true};
constexpr Font kSystem18Bold{"System", 18, true};
constexpr Font kArial12{"Arial", 12, false};
constexpr Font kArial18Bold{"Arial", 18, true};

// Stands for rows whose class takes no text colour from the table. Only the Text branch of create
// reads the colour, so each Text row needs a real 0xRRGGBB value; this one would come out as white
// there, since QColor drops the alpha byte.
constexpr int kNoColour = -1;

// What a class adds to the common columns.
struct Props {
    // The parameter family (ParC, ParM, ParFX, CatText).
    int controlType = 0, min = 0, max = 0, valueLabWidth = 0, offset = 0, param = 0;
    // Handed to EraseBackground. The row ParC 12 is the only one that turns it off.
    bool erase = true;
    // ButtonCM: x of the caption.
    int captionX = 0;
    // Timers.
    int period = 0;
    TimerMode mode = TimerMode::Off;
    // List boxes: column count and the rows at creation (cells split by '\t',
    // rows by '\n').
    int columns = 0;
    // Used by the List branch alone, which splits it into rows first and cells second, so neither
    // separator can be part of a cell's text.
    const char* rows = nullptr;
    // Captions of several knobs: the array and the members beneath the
    // captions, in order ("ParC 1 2 16 3").
    const char* over = nullptr;
};

}  // namespace

// One control: name, member number (kSingle: no array), class, place and
// size, text or caption, font, colour, alignment, visibility, help tag,
// backdrop picture, and what its class adds.
struct MainWindow::Row {
    const char* name;
    // Members of an array are reached later by this number, not by their place in the table.
    // Numbers may have gaps and come in any order: ParC 16 stands between 3 and 4, and ParC has no
    // 15 or 18.
    int index;
    // Selects the branch of create, and with it the class that is made. It has to agree with the
    // name, because bind casts by name alone.
    Kind kind;
    // In pixels of the content area, with the origin at its top left corner. Menus and timers have
    // no place and carry zeros.
    int left, top, width, height;
    // Becomes the text of labels, push buttons and check boxes, and the Caption of parameter
    // controls and round buttons. The other kinds ignore it.
    const char* text;
    Font font;
    // A value of the form 0xRRGGBB, or kNoColour.
    int colour;
    Align align;
    // The state at creation only; the setters further down show and hide some controls later.
    bool visible;
    const char* tip;
    // A name looked up through Pictures::byName. Only Picture rows read it, so it stays null
    // elsewhere.
    const char* picture;
    Props props;
};

namespace {

using K = Kind;
// A one-letter form of kSingle that keeps the table's columns narrow.
constexpr int S = kSingle;

const char* const kNotice = "Kuvo Cube SoundEditor - editor and librarian";

// Every control of the window, in creation order: a later control lies above
// an earlier one where they overlap.
const MainWindow::Row kLayout[] = {
    // name        idx  class          left  top  width height text  font  colour  align  visible  tip  picture  props
    {"BarLab", 10, K::Text, 523, 428, 48, 15, "Edit", kSystem11, 0xFFCC66, Centre, true, "", nullptr, {}},
    {"BarLab", 9, K::Text, 523, 302, 48, 15, "Edit", kSystem11, 0xFFCC66, Centre, true, "", nullptr, {}},
    {"BarLab", 8, K::Text, 812, 302, 58, 15, "Edit", kSystem11, 0xFFCC66, Centre, true, "", nullptr, {}},
    {"CurDName", 1, K::Text, 278, 361, 15, 17, "E", kSystem14, 0xFF0080, Left, false, "", nullptr, {}},
    {"CurDNo", 1, K::Text, 114, 426, 32, 16, "U-00", kSystem12Bold, 0xFF8000, Right, false, "", nullptr, {}},
    {"StatB", S, K::Text, 298, 648, 261, 13, "-", kSystem12, 0xCCFF66, Left, false, "", nullptr, {}},
    {"ParLedQ", 1, K::Picture, 219, 471, 17, 10, "", kNoFont, kNoColour, Left, true, "", "IledGx0", {}},
    {"ParL", 31, K::Text, 160, 469, 53, 13, "To Input", kSystem11, 0xFFFFFF, Left, true, "", nullptr, {}},
    {"ParLedQ", 0, K::Picture, 219, 455, 17, 10, "", kNoFont, kNoColour, Left, true, "", "IledGx0", {}},
    {"ParL", 201, K::Text, 160, 453, 55, 15, "To Delay", kSystem11, 0xFFFFFF, Left, true, "", nullptr, {}},
    {"ParL", 26, K::Text, 24, 135, 109, 16, "Preset Banks", kSystem15Bold, 0xFFFFFF, Left, true, "", nullptr, {}},
    {"BarLab", 5, K::Text, 24, 411, 42, 13, "Edit", kSystem11, 0xFFFF66, Centre, true, "Edit Drum Sequencer", nullptr, {}},
    {"CurDNo", 0, K::Text, 455, 590, 44, 16, "U-00", kSystem12Bold, 0xFF8000, Right, false, "", nullptr, {}},
    {"CurDName", 0, K::Text, 507, 588, 133, 17, "---", kSystem14, 0x00FF00, Left, false, "", nullptr, {}},
    {"Label2", 0, K::Text, 17, 547, 276, 13, kNotice, kSystem12, 0x378DA6, Left, true, "", nullptr, {}},
    {"CurPName", S, K::Text, 437, 134, 107, 19, "BYPASS", kArial18Bold, 0x000000, Left, true, "Preset Name", nullptr, {}},
    {"CurPNo", S, K::Text, 376, 133, 51, 19, "U-00", kSystem18Bold, 0x24BFDB, Left, true, "", nullptr, {}},
    {"Stat", S, K::Text, 313, 547, 381, 13, "-", kSystem12, 0xECBD1C, Left, true, "", nullptr, {}},
    {"PrGrid", S, K::List, 24, 185, 246, 213, "", kArial12, kNoColour, Left, true, "", nullptr,
     {.columns = 2, .rows = "No.\tPreset"}},
    {"PopMenuPar", S, K::Menu, 0, 0, 0, 0, "", kNoFont, kNoColour, Left, false, "", nullptr, {}},
    {"PopMenuBank", S, K::Menu, 0, 0, 0, 0, "", kNoFont, kNoColour, Left, false, "", nullptr, {}},
    {"ParC", 0, K::TextStyle, 395, 283, 116, 38, "", kNoFont, kNoColour, Left, true, "", nullptr,
     {.controlType = 0, .min = 0, .max = 39, .valueLabWidth = 0, .offset = 0, .param = 1}},
    {"ParC", 1, K::TextStyle, 301, 320, 70, 84, "", kNoFont, kNoColour, Left, true, "", nullptr,
     {.controlType = 3, .min = 0, .max = 99, .valueLabWidth = 30, .offset = 18}},
    {"DesC", 0, K::Text, 350, 300, 35, 16, "Amp", kSystem15Bold, 0xFFFFFF, Left, true, "", nullptr, {}},
    {"ParC", 2, K::TextStyle, 370, 320, 70, 84, "", kNoFont, kNoColour, Left, true, "", nullptr,
     {.controlType = 3, .min = 0, .max = 99, .valueLabWidth = 30, .offset = 24}},
    {"ParC", 3, K::TextStyle, 508, 320, 70, 84, "", kNoFont, kNoColour, Left, true, "", nullptr,
     {.controlType = 3, .min = 0, .max = 99, .valueLabWidth = 30, .offset = 21}},
    {"ParC", 16, K::TextStyle, 439, 320, 70, 84, "", kNoFont, kNoColour, Left, true, "", nullptr,
     {.controlType = 3, .min = 0, .max = 99, .valueLabWidth = 30, .offset = 27}},
    {"DesC", 1, K::Text, 648, 300, 35, 16, "FX", kSystem15Bold, 0xFFFFFF, Left, true, "", nullptr, {}},
    {"ParC", 4, K::TextStyle, 676, 283, 116, 38, "", kNoFont, kNoColour, Left, true, "", nullptr,
     {.controlType = 0, .min = 0, .max = 120, .valueLabWidth = 0, .offset = 0, .param = 1}},
    {"ParC", 5, K::TextStyle, 590, 320, 70, 84, "Speed", kNoFont, kNoColour, Left, true, "", nullptr,
     {.controlType = 3, .min = 0, .max = 99, .valueLabWidth = 35, .offset = 18}},
    {"ParC", 6, K::TextStyle, 659, 320, 70, 84, "Depth", kNoFont, kNoColour, Left, true, "", nullptr,
     {.controlType = 3, .min = 0, .max = 99, .valueLabWidth = 30, .offset = 18}},
    {"ParC", 7, K::TextStyle, 797, 320, 70, 84, "FX Dry/Wet", kNoFont, kNoColour, Left, true, "", nullptr,
     {.controlType = 3, .min = 0, .max = 99, .valueLabWidth = 32, .offset = 10}},
    {"DesC", 2, K::Text, 350, 425, 44, 19, "Delay", kSystem15Bold, 0xFFFFFF, Left, true, "", nullptr, {}},
    {"ParC", 8, K::TextStyle, 302, 445, 70, 84, "", kNoFont, kNoColour, Left, true, "", nullptr,
     {.controlType = 3, .min = 0, .max = 118, .valueLabWidth = 60, .offset = 24}},
    {"ParC", 9, K::TextStyle, 371, 445, 70, 84, "", kNoFont, kNoColour, Left, true, "", nullptr,
     {.controlType = 3, .min = 0, .max = 99, .valueLabWidth = 30, .offset = 15}},
    {"ParC", 10, K::TextStyle, 508, 445, 70, 84, "", kNoFont, kNoColour, Left, true, "", nullptr,
     {.controlType = 3, .min = 0, .max = 99, .valueLabWidth = 30, .offset = 18}},
    {"DesC", 3, K::Text, 325, 134, 56, 16, "Preset", kSystem15Bold, 0xFFFFFF, Left, true, "", nullptr, {}},
    {"ParC", 11, K::TextStyle, 82, 445, 70, 84, "", kNoFont, kNoColour, Left, true, "", nullptr,
     {.controlType = 3, .min = 0, .max = 249, .valueLabWidth = 40, .offset = 11}},
    {"ParC", 12, K::TextStyle, 298, 194, 70, 84, "", kNoFont, kNoColour, Left, true, "", nullptr,
     {.controlType = 3, .min = 0, .max = 99, .valueLabWidth = 30, .offset = 18, .erase = false}},
    {"ParC", 13, K::TextStyle, 395, 194, 101, 38, "Exp. Pedal Assign", kNoFont, kNoColour, Left, true, "", nullptr,
     {.controlType = 0, .min = 0, .max = 10, .valueLabWidth = 0, .offset = 3}},
    {"ParC", 14, K::TextStyle, 15, 445, 68, 84, "", kNoFont, kNoColour, Left, true, "", nullptr,
     {.controlType = 3, .min = 30, .max = 250, .valueLabWidth = 58, .offset = 18}},
    {"DesC", 4, K::Text, 648, 174, 94, 16, "Compressor", kSystem15Bold, 0xFFFFFF, Left, true, "", nullptr, {}},
    {"ParC", 19, K::TextStyle, 595, 194, 70, 84, "", kNoFont, kNoColour, Left, true, "", nullptr,
     {.controlType = 3, .min = 0, .max = 99, .valueLabWidth = 30, .offset = 22}},
    {"DesC", 5, K::Text, 648, 425, 85, 16, "Reverb", kSystem15Bold, 0xFFFFFF, Left, true, "", nullptr, {}},
    {"ParC", 20, K::TextStyle, 797, 445, 70, 84, "", kNoFont, kNoColour, Left, true, "", nullptr,
     {.controlType = 3, .min = 0, .max = 99, .valueLabWidth = 30, .offset = 18}},
    {"ParC", 21, K::TextStyle, 590, 445, 70, 84, "", kNoFont, kNoColour, Left, true, "", nullptr,
     {.controlType = 3, .min = 0, .max = 4, .valueLabWidth = 65, .offset = 24}},
    {"ParC", 22, K::TextStyle, 659, 445, 70, 84, "", kNoFont, kNoColour, Left, true, "", nullptr,
     {.controlType = 3, .min = 0, .max = 99, .valueLabWidth = 30, .offset = 13}},
    {"DesC", 6, K::Text, 27, 425, 89, 16, "Drumbeat", kSystem15Bold, 0xFFFFFF, Left, true, "", nullptr, {}},
    {"ParLedQ", 2, K::Picture, 219, 487, 17, 10, "", kNoFont, kNoColour, Left, true, "", "IledGx0", {}},
    {"ParL", 32, K::Text, 160, 485, 53, 13, "To Reverb", kSystem11, 0xFFFFFF, Left, true, "", nullptr, {}},
    {"DesC", 7, K::Text, 325, 6, 131, 21, "Global Settings", kSystem15Bold, 0xFFFFFF, Left, true, "", nullptr, {}},
    {"ParM", 2, K::GlobalSetting, 298, 31, 78, 84, "Gtr/Drum Bal", kNoFont, kNoColour, Left, true, "Guitar/Drum Balance",
     nullptr, {.controlType = 3, .min = 0, .max = 101, .valueLabWidth = 35, .offset = 8}},
    {"ParM", 3, K::GlobalSetting, 766, 30, 93, 38, "Footswitch 1 Asn.", kNoFont, kNoColour, Left, true, "", nullptr,
     {.controlType = 0, .min = 33, .max = 34, .valueLabWidth = 30, .offset = 4}},
    {"ParM", 4, K::GlobalSetting, 766, 67, 93, 38, "Footswitch 2 Asn.", kNoFont, kNoColour, Left, true, "", nullptr,
     {.controlType = 0, .min = 33, .max = 34, .valueLabWidth = 30, .offset = 4}},
    {"ParM", 5, K::GlobalSetting, 669, 30, 93, 38, "FX Sync Source", kNoFont, kNoColour, Left, true, "", nullptr,
     {.controlType = 0, .min = 0, .max = 1, .valueLabWidth = 30, .offset = 4}},
    {"ParM", 6, K::GlobalSetting, 669, 67, 93, 38, "FX Input Source", kNoFont, kNoColour, Left, true, "", nullptr,
     {.controlType = 0, .min = 0, .max = 5, .valueLabWidth = 30, .offset = 4}},
    {"ParM", 7, K::GlobalSetting, 368, 31, 78, 84, "Noice Gate", kNoFont, kNoColour, Left, true, "", nullptr,
     {.controlType = 3, .min = 0, .max = 9, .valueLabWidth = 30, .offset = 11}},
    {"ParM", 8, K::GlobalSetting, 518, 67, 142, 19, "Send Midi Clock", kNoFont, kNoColour, Left, true, "", nullptr,
     {.controlType = 1, .min = 0, .max = 1, .valueLabWidth = 30, .offset = 0}},
    {"ParM", 10, K::GlobalSetting, 518, 30, 77, 38, "Tempo Source", kNoFont, kNoColour, Left, true, "", nullptr,
     {.controlType = 0, .min = 0, .max = 2, .valueLabWidth = 30, .offset = 2}},
    {"ParM", 9, K::GlobalSetting, 518, 84, 142, 19, "Preset Sets Drum Beat", kNoFont, kNoColour, Left, true, "", nullptr,
     {.controlType = 1, .min = 0, .max = 1, .valueLabWidth = 30, .offset = 0}},
    {"ParM", 11, K::GlobalSetting, 437, 31, 78, 84, "Global Tempo", kNoFont, kNoColour, Left, true, "", nullptr,
     {.controlType = 3, .min = 30, .max = 250, .valueLabWidth = 58, .offset = 8}},
    {"ParM", 12, K::GlobalSetting, 599, 30, 66, 38, "Midi Channel", kNoFont, kNoColour, Left, true, "", nullptr,
     {.controlType = 0, .min = 0, .max = 16, .valueLabWidth = 30, .offset = 1}},
    {"ReqTimer", S, K::Timer, 0, 0, 0, 0, "", kNoFont, kNoColour, Left, false, "", nullptr,
     {.period = 150, .mode = TimerMode::Off}},
    {"ParFX", 0, K::Switch, 313, 302, 34, 16, "", kNoFont, kNoColour, Left, true, "Amp On/Off", nullptr, {.controlType = 1}},
    {"ParFX", 1, K::Switch, 600, 302, 34, 16, "", kNoFont, kNoColour, Left, true, "FX On/Off", nullptr, {.controlType = 1}},
    {"ParFX", 2, K::Switch, 313, 427, 34, 16, "", kNoFont, kNoColour, Left, true, "Delay On/Off", nullptr, {.controlType = 1}},
    {"ParFX", 3, K::Switch, 603, 427, 34, 16, "", kNoFont, kNoColour, Left, true, "Reverb On/Off", nullptr, {.controlType = 1}},
    {"BarLab", 11, K::Text, 812, 427, 58, 15, "Edit", kSystem11, 0xFFCC66, Centre, true, "", nullptr, {}},
    {"ButtonCM", 0, K::CommandButton, 149, 84, 110, 28, "Write", kNoFont, kNoColour, Left, true, "Write Preset", nullptr,
     {.captionX = 20}},
    {"ButtonCM", 1, K::CommandButton, 32, 50, 110, 28, "Get Global", kNoFont, kNoColour, Left, true,
     "Receive Global Settings", nullptr, {.captionX = 12}},
    {"ButtonCM", 2, K::CommandButton, 149, 17, 110, 28, "Get Preset", kNoFont, kNoColour, Left, true,
     "Receive Current  Preset from the Kuvo Kube", nullptr, {.captionX = 11}},
    {"UseLoad", S, K::Check, 127, 135, 15, 16, "Untitled", kSystem12, kNoColour, Left, true, "", nullptr, {}},
    {"UseLoadCap", S, K::Text, 145, 136, 108, 15, "Use Loaded Presets", kSystem10, 0x77BBFF, Left, true, "", nullptr, {}},
    {"ParC", 17, K::TextStyle, 154, 411, 116, 38, "", kNoFont, kNoColour, Left, true, "", nullptr,
     {.controlType = 0, .min = 0, .max = 100, .valueLabWidth = 0, .offset = 0, .param = 2}},
    {"SeqBut", 0, K::Picture, 168, 503, 28, 28, "", kNoFont, kNoColour, Left, true,
     "Sequencer Start - only when Midi Clock enabled", "kc_butround_play", {}},
    {"SeqBut", 1, K::Picture, 202, 503, 28, 28, "", kNoFont, kNoColour, Left, true,
     "Sequencer PAUSE - only when Midi Clock enabled\r", "kc_butround_pause", {}},
    {"SeqBut", 2, K::Picture, 236, 503, 28, 28, "", kNoFont, kNoColour, Left, true,
     "Sequencer Continue - only when Midi Clock enabled\r", "kc_butround_cont", {}},
    {"CatText", S, K::Category, 128, 137, 139, 17, "", kNoFont, kNoColour, Left, false, "", nullptr,
     {.controlType = 0, .min = 0, .max = 31}},
    {"CatMenu", S, K::Menu, 0, 0, 0, 0, "", kNoFont, kNoColour, Left, false, "", nullptr, {}},
    {"ButtonCM", 3, K::CommandButton, 32, 84, 110, 28, "Sensing", kNoFont, kNoColour, Left, true,
     "Request Current Preset every 1 sec.", nullptr, {.captionX = 15}},
    {"ReqTimer1", S, K::Timer, 0, 0, 0, 0, "", kNoFont, kNoColour, Left, false, "", nullptr,
     {.period = 1000, .mode = TimerMode::Single}},
    {"ButtonCM", 4, K::CommandButton, 149, 50, 110, 28, "Send Preset", kNoFont, kNoColour, Left, true,
     "Transmit Current  Preset to the Kuvo Kube", nullptr, {.captionX = 11}},
    {"PushB", 0, K::Push, 25, 156, 76, 22, "User", kSystem12, kNoColour, Left, true, "", nullptr, {}},
    {"PushB", 1, K::Push, 109, 156, 76, 22, "Factory", kSystem12, kNoColour, Left, true, "", nullptr, {}},
    {"PushB", 2, K::Push, 193, 156, 76, 22, "Library", kSystem12, kNoColour, Left, true, "", nullptr, {}},
    {"ArrowK", S, K::List, 882, -88, 100, 64, "", kSystem12, kNoColour, Left, true, "", nullptr,
     {.columns = 1, .rows = "1\n0\n-1"}},
    {"ButtonCM", 5, K::CommandButton, 32, 17, 110, 28, "Full Screen", kNoFont, kNoColour, Left, true, "", nullptr,
     {.captionX = 15}},
    {"LabC", 0, K::Text, 301, 192, 67, 20, "Volume", kSystem11, 0xFFFFFF, Centre, true, "", nullptr, {}},
    {"LabC", 1, K::Text, 595, 192, 70, 20, "Level", kSystem11, 0xFFFFFF, Centre, true, "", nullptr, {}},
    {"LabC", 2, K::Text, 322, 320, 259, 16, "Drive            Bass               Mid           Treble", kSystem11, 0xFFFFFF,
     Left, true, "", nullptr, {.over = "ParC 1 2 16 3"}},
    {"LabC", 3, K::Text, 325, 444, 404, 16,
     "Time         Repeats                           Volume               Time        High Freq.", kSystem11, 0xFFFFFF, Left,
     true, "", nullptr, {.over = "ParC 8 9 10 21 22"}},
    {"LabC", 5, K::Text, 797, 444, 67, 16, "Volume", kSystem11, 0xFFFFFF, Centre, true, "", nullptr, {}},
    {"LabFX", 5, K::Text, 587, 320, 75, 16, "Volume", kSystem11, 0xFFFFFF, Centre, true, "", nullptr, {}},
    {"LabFX", 6, K::Text, 656, 320, 76, 16, "Volume", kSystem11, 0xFFFFFF, Centre, true, "", nullptr, {}},
    {"LabFX", 7, K::Text, 796, 320, 74, 16, "FX Dry/Wet", kSystem11, 0xFFFFFF, Centre, true, "", nullptr, {}},
    {"LabC", 6, K::Text, 31, 444, 123, 16, "Tempo      Send To FX", kSystem11, 0xFFFFFF, Left, true, "", nullptr,
     {.over = "ParC 14 11"}},
    {"LabC", 7, K::Text, 303, 31, 228, 16, "Gr/Dm Bal    Noise Gate   Global Tempo", kSystem11, 0xFFFFFF, Left, true, "",
     nullptr, {.over = "ParM 2 7 11"}},
    {"StatKC", S, K::Text, 706, 547, 178, 13, "Kuvo Cube NOT connected", kSystem12, 0x00FF00, Left, true, "", nullptr, {}},
    {"TimerReqD", S, K::Timer, 0, 0, 0, 0, "", kNoFont, kNoColour, Left, false, "", nullptr,
     {.period = 200, .mode = TimerMode::Off}},
    {"ChangeTrans11", S, K::Picture, 14, 8, 17, 18, "", kNoFont, kNoColour, Left, true, "Window Transparency", "RoundT",
     {}},
};

// Rows without a font of their own get a default QFont, and the pixel size and weight are left
// alone for them.
QFont fontOf(const Font& f) {
    if (!f.family) return QFont();
    // The string_view makes this a comparison of characters; comparing the two const char pointers
    // would test addresses. "System" is not looked up as a family name but asks for the desktop's
    // general font.
    QFont q = std::string_view(f.family) == "System" ? QFontDatabase::systemFont(QFontDatabase::GeneralFont)
                                                     : QFont(QString::fromLatin1(f.family));
    // Sizes are pixels of the window, as the layout counts them.
    q.setPixelSize(f.px);
    q.setBold(f.bold);
    // The layout's widths were made for a narrow system face; the common
    // desktop faces are wider, so the system texts are set semi-condensed, as
    // the parameter controls' own texts are.
    if (std::string_view(f.family) == "System") q.setStretch(QFont::SemiCondensed);
    return q;
}

// The table chooses only the horizontal side; the text is centred vertically in every case.
Qt::Alignment alignmentOf(Align a) {
    const Qt::Alignment h = a == Centre ? Qt::AlignHCenter : (a == Right ? Qt::AlignRight : Qt::AlignLeft);
    return h | Qt::AlignVCenter;
}

// Takes each byte as one character, so byte 0xE9 becomes é. The size is passed along, so a zero
// byte inside the string does not cut it short.
QString latin1(const std::string& s) { return QString::fromLatin1(s.data(), qsizetype(s.size())); }

}  // namespace

// ---------------------------------------------------------------- the window

MainWindow* MainWindow::get() {
    // Creation and opening are handed over as two steps. Event_Open needs a finished object with
    // all its controls, and it runs before show, so the label rows and the preset list are in
    // place before the window is first painted.
    return WindowAccess::getOrCreate(g_main, [] { return new MainWindow; }, [](MainWindow* w) {
        w->Event_Open();
        w->show();
    });
}

// Never creates the window, so callers have to expect null before the first get() and after the
// window is gone.
MainWindow* MainWindow::existing() { return g_main; }

QColor MainWindow::backgroundColour() { return QColor(0x26, 0x25, 0x2E); }

MainWindow::MainWindow() {
    // Has to run before createControls, because the controls are made as children of content_,
    // which is created here.
    Layout();
    createControls();
    // Its keys go to the single-key control, whichever button was clicked.
    ComputerKeys::buttonsTakeNoFocus(this);
    // The arrow-key list rests on its row "0", unselected, so that the first
    // Up or Down already moves to a step row.
    ArrowK->selectionModel()->setCurrentIndex(ArrowK->model()->index(1, 0), QItemSelectionModel::NoUpdate);
    // The filter sees each key before the list does, which gives eventFilter the chance to put the
    // current row back first.
    ArrowK->installEventFilter(this);
    // The preset list is black below its rows too, as its cells are.
    QPalette list = PrGrid->palette();
    // A copy of the list's palette with just this one role changed, so its other colours remain as
    // they were.
    list.setColor(QPalette::Base, Qt::black);
    PrGrid->setPalette(list);
    ValuePopup::setMainContent(content_);
}

// The controls, menus and timers are children of the content area or of the window, so Qt's parent
// chain deletes them and nothing is freed by hand.
MainWindow::~MainWindow() = default;

void MainWindow::Layout() {
    setWindowTitle("Kuvo Cube SoundEditor");
    content_ = new MainWindowContent(this);
    // A fixed size is what the SetFixedSize constraint at the end of this function works from: the
    // window becomes this size plus the menu bar. The table's coordinates are absolute and would
    // not follow a resize.
    content_->setFixedSize(kContentWidth, kContentHeight);
    // Event_Paint fills the whole area itself, so an automatic fill beforehand would be wasted.
    content_->setAutoFillBackground(false);
    setCentralWidget(content_);
    setMenuBar(MainMenuBar::make());
    AddMenuHandlers();
    QPalette pal = palette();
    pal.setColor(QPalette::Window, backgroundColour());
    setPalette(pal);
    // The window keeps its content size below the menu bar; the user cannot
    // resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void MainWindow::createControls() {
    // Table order matters twice: it sets which control lies on top, and a caption row with .over
    // looks up controls that must already exist. LabC 2 needs ParC 1, 2, 16 and 3, so moving it
    // above them would leave it without word stops.
    for (const Row& row : kLayout) create(row);
}

// One control, in the five steps of every control: made, registered under its
// name and member number, given its backdrop, given its layout values (and
// opened, for the parameter controls), and bound to its handlers last, so that
// applying the start values raises no handler.
void MainWindow::create(const Row& r) {
    const QString name = QString::fromLatin1(r.name);
    const Props& p = r.props;
    // This is what bind receives at the end. The second pointer, widget, stays null for menus and
    // timers, which therefore skip the geometry, help tag and visibility steps.
    QObject* made = nullptr;
    QWidget* widget = nullptr;

    switch (r.kind) {
    case K::Text: {
        auto* t = new StaticText(content_);
        WindowControls::name(t, name, r.index);
        t->setText(QString::fromLatin1(r.text));
        t->setFont(fontOf(r.font));
        // QRgb reads the number as 0xRRGGBB and this QColor constructor makes the colour opaque,
        // so 0xFFCC66 needs no alpha byte.
        t->setTextColour(QColor(QRgb(r.colour)));
        t->setAlignment(alignmentOf(r.align));
        if (p.over) {
            // Each caption centred over the middle of its control.
            const QStringList over = QString::fromLatin1(p.over).split(' ', Qt::SkipEmptyParts);
            std::vector<int> stops;
            // Entry 0 is the array name, so numbers start at 1. Stops are measured from the
            // caption's left edge. For "ParC 1 2 16 3" with the caption at 322: ParC 1 starts at
            // 301 and is 70 wide, so 301 + 35 - 322 = 14; the others give 83, 152 and 221. A
            // number without a control is skipped and adds no stop.
            for (qsizetype i = 1; i < over.size(); ++i)
                if (QObject* c = findControlMember(this, over[0], over[i].toInt()))
                    if (auto* w = qobject_cast<QWidget*>(c)) stops.push_back(w->x() + w->width() / 2 - r.left);
            t->setWordStops(std::move(stops));
        }
        // The name decides which pointer or array takes the label. A new Text name needs a line
        // here, or the label is made and shown but no member of the window leads to it.
        if (name == "BarLab") BarLab.add(r.index, t);
        else if (name == "CurDName") CurDName.add(r.index, t);
        else if (name == "CurDNo") CurDNo.add(r.index, t);
        else if (name == "ParL") ParL.add(r.index, t);
        else if (name == "Label2") Label2.add(r.index, t);
        else if (name == "DesC") DesC.add(r.index, t);
        else if (name == "LabC") LabC.add(r.index, t);
        else if (name == "LabFX") LabFX.add(r.index, t);
        else if (name == "StatB") StatB = t;
        else if (name == "CurPName") CurPName = t;
        else if (name == "CurPNo") CurPNo = t;
        else if (name == "Stat") {
            Stat = t;
            // A message longer than the status line (the hex of a dump) ends
            // in an ellipsis inside it, apart from "Kuvo Cube NOT connected".
            t->setTextElideMode(Qt::ElideRight);
        }
        else if (name == "UseLoadCap") UseLoadCap = t;
        else if (name == "StatKC") StatKC = t;
        made = widget = t;
        break;
    }
    case K::TextStyle:
    case K::GlobalSetting: {
        // Both classes share the fields set below through this base pointer, while ParC and ParM
        // each keep the pointer under its own type.
        ParameterBase* c = nullptr;
        if (r.kind == K::TextStyle) {
            auto* pc = new Parameter(content_);
            ParC.add(r.index, pc);
            c = pc;
        } else {
            auto* pm = new GlobalParameter(content_);
            ParM.add(r.index, pm);
            c = pm;
        }
        WindowControls::name(c, name, r.index);
        c->setGeometry(r.left, r.top, r.width, r.height);
        // Caption, limits and style are plain fields and have to be filled in before Event_Open,
        // which opens the control with them.
        c->Caption = QString::fromLatin1(r.text);
        c->ControlType = p.controlType;
        c->Min = p.min;
        c->Max = p.max;
        c->ValueLabelWidth = p.valueLabWidth;
        c->offset = p.offset;
        // The props column param ends up as TextStyle, the same field that setPresetControlStyle
        // changes later.
        c->TextStyle = p.param;
        c->EraseBackground = p.erase;
        c->Event_Open();
        made = widget = c;
        break;
    }
    case K::Switch: {
        auto* c = new EffectSwitch(content_);
        WindowControls::name(c, name, r.index);
        // As with the parameter controls, size and limits come before Event_Open, so this kind is
        // left out of the common geometry step below.
        c->setGeometry(r.left, r.top, r.width, r.height);
        c->ControlType = p.controlType;
        c->Min = p.min;
        c->Max = p.max;
        c->Event_Open();
        ParFX.add(r.index, c);
        made = widget = c;
        break;
    }
    case K::Category: {
        auto* c = new CategorySelector(content_);
        WindowControls::name(c, name, r.index);
        c->setGeometry(r.left, r.top, r.width, r.height);
        // The limits 0 and 31 come from the table's only Category row, which starts hidden.
        c->ControlType = p.controlType;
        c->Min = p.min;
        c->Max = p.max;
        c->Event_Open();
        CatText = c;
        made = widget = c;
        break;
    }
    case K::CommandButton: {
        auto* b = new RoundButton(content_);
        WindowControls::name(b, name, r.index);
        b->Caption = QString::fromLatin1(r.text);
        // For a round button offset is the x of its caption. "Write" uses 20 where the longer "Get
        // Preset" uses 11, so both look centred in a button 110 wide.
        b->offset = p.captionX;
        ButtonCM.add(r.index, b);
        made = widget = b;
        break;
    }
    case K::Push: {
        auto* b = new QPushButton(content_);
        WindowControls::name(b, name, r.index);
        b->setText(QString::fromLatin1(r.text));
        b->setFont(fontOf(r.font));
        b->setAutoDefault(false);
        b->setDefault(false);
        PushB.add(r.index, b);
        made = widget = b;
        break;
    }
    case K::Check: {
        auto* b = new QCheckBox(content_);
        WindowControls::name(b, name, r.index);
        b->setText(QString::fromLatin1(r.text));
        b->setFont(fontOf(r.font));
        b->setChecked(false);
        // bind has no branch for this check box; of the pair, only the caption beside it,
        // UseLoadCap, is given a handler there.
        UseLoad = b;
        made = widget = b;
        break;
    }
    case K::List: {
        auto* l = new ListBox(content_);
        WindowControls::name(l, name, r.index);
        l->setFont(fontOf(r.font));
        // Comes after setFont because the row height is taken from the font.
        l->fitRowsToFont();
        l->horizontalHeader()->hide();
        l->setShowGrid(false);
        l->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The columns have to exist before the loop below writes to any cell beyond the first.
        l->setColumnCount(p.columns);
        // "No.\tPreset" gives one row with "No." in column 0 and "Preset" in column 1. "1\n0\n-1"
        // gives three rows, which puts "0" in row 1, the resting row that the constructor and
        // eventFilter count on.
        for (const QString& line : QString::fromLatin1(p.rows).split('\n')) {
            const QStringList cells = line.split('\t');
            const int row = l->AddRow(cells[0]);
            // Starts at 1 because AddRow has already placed cell 0.
            for (qsizetype c = 1; c < cells.size(); ++c) l->setCell(row, int(c), cells[c]);
        }
        // Any list that is not PrGrid is taken for ArrowK. A third list would silently replace
        // that pointer unless it gets a branch of its own; the pictures, menus and timers below
        // end in the same kind of catch-all.
        if (name == "PrGrid") PrGrid = l;
        else ArrowK = l;
        made = widget = l;
        break;
    }
    case K::Picture: {
        auto* c = new PictureCanvas(content_);
        WindowControls::name(c, name, r.index);
        // Only the first picture. The drum send LEDs and the transport buttons get others later
        // through showDrumSendLed and setTransportButtonPicture.
        c->setBackdrop(Pictures::byName(r.picture));
        if (name == "ParLedQ") ParLedQ.add(r.index, c);
        else if (name == "SeqBut") SeqBut.add(r.index, c);
        else ChangeTrans11 = c;
        made = widget = c;
        break;
    }
    case K::Menu: {
        // Made without entries and without a place in the window. Its parent is the window and not
        // content_, as it is not part of the painted area.
        auto* m = new QMenu(this);
        WindowControls::name(m, name, r.index);
        if (name == "PopMenuPar") PopMenuPar = m;
        else if (name == "PopMenuBank") PopMenuBank = m;
        else CatMenu = m;
        made = m;
        break;
    }
    case K::Timer: {
        auto* t = new QTimer(this);
        WindowControls::name(t, name, r.index);
        // Qt's default coarse timers may drift by about five percent of their interval; the
        // precise type aims at millisecond accuracy for these periods of 150, 200 and 1000 ms.
        t->setTimerType(Qt::PreciseTimer);
        t->setInterval(p.period);
        WindowControls::setMode(t, p.mode);
        if (name == "ReqTimer") ReqTimer = t;
        else if (name == "ReqTimer1") ReqTimer1 = t;
        else TimerReqD = t;
        made = t;
        break;
    }
    }

    if (widget) {
        // The four excluded kinds were given their geometry before Event_Open; setting it here as
        // well would only repeat that.
        if (r.kind != K::TextStyle && r.kind != K::GlobalSetting && r.kind != K::Switch && r.kind != K::Category)
            widget->setGeometry(r.left, r.top, r.width, r.height);
        widget->setToolTip(QString::fromLatin1(r.tip));
        // The window is not shown yet, so true merely lets the control appear together with it.
        // False is an explicit hide, which survives the window's own show and is the flag
        // showsLibraryCategory reads for CatText.
        widget->setVisible(r.visible);
    }
    bind(made);
}

// ---------------------------------------------------------------- routing

namespace {

// The entry of every bound handler: the member number of the control that
// raised the event, then the handler.
template <class F> auto enter(const char* handler, const QObject* control, F&& call) {
    // Read from the control at the time of the event, so handlers of an array share one function
    // and tell their members apart by this number. Handlers of single controls drop it.
    const int index = WindowControls::indexOf(control);
    // Reported before the handler runs, so when a handler causes further events the trace lists
    // the outer one first.
    if (MainWindow::traceHandlers) MainWindow::traceHandlers(handler, index);
    // Passes on whatever the handler returns, which lets the same function serve mouse and cell
    // handlers that answer the control and handlers that return nothing.
    return call(index);
}

}  // namespace

// The routing table: which events of a control reach which handler. Events not
// bound here (a Parameter's Click, a switch's ShowMenu, every caption's mouse)
// reach no code of the window.
void MainWindow::bind(QObject* c) {
    // The name alone picks the branch, and the casts below are unchecked. A table row that reuses
    // one of these names with another Kind would be treated as the wrong class.
    const QString n = c->objectName();
    // Wires a label that belongs to an array. The press handler is required; the other three may
    // be null member pointers and are then left unset.
    auto text = [&](auto&& down, auto&& up, auto&& entered, auto&& exited, const char* downName, const char* upName,
                    const char* enterName, const char* exitName) {
        auto* t = static_cast<StaticText*>(c);
        // A callback field and not a Qt signal: it holds one handler, and assigning again replaces
        // it. The outer lambda copies t, down and downName because it runs long after bind has
        // returned; the inner one may use references, as enter calls it at once.
        t->MouseDown = [this, t, down, downName](int x, int y) {
            return enter(downName, t, [&](int i) { return (this->*down)(i, x, y); });
        };
        // Tests the member pointer at wiring time, so a label without a release handler keeps an
        // empty callback and never calls through null.
        if (up)
            t->MouseUp = [this, t, up, upName](int x, int y) {
                enter(upName, t, [&](int i) { (this->*up)(i, x, y); });
            };
        if (entered)
            t->MouseEnter = [this, t, entered, enterName] { enter(enterName, t, [&](int i) { (this->*entered)(i); }); };
        if (exited)
            t->MouseExit = [this, t, exited, exitName] { enter(exitName, t, [&](int i) { (this->*exited)(i); }); };
    };
    using Down = bool (MainWindow::*)(int, int, int);
    using Up = void (MainWindow::*)(int, int, int);
    using One = void (MainWindow::*)(int);

    if (n == "BarLab") {
        text(&MainWindow::BarLab_MouseDown, &MainWindow::BarLab_MouseUp, &MainWindow::BarLab_MouseEnter, &MainWindow::BarLab_MouseExit,
             "BarLab_MouseDown", "BarLab_MouseUp", "BarLab_MouseEnter", "BarLab_MouseExit");
    } else if (n == "CurDName") {
        // The nulls are written with their types because the parameters are auto. A bare nullptr
        // would be deduced as nullptr_t, and the member call inside the helper would not compile.
        text(&MainWindow::CurDName_MouseDown, Up(nullptr), One(nullptr), One(nullptr), "CurDName_MouseDown", "", "", "");
    } else if (n == "CurDNo") {
        text(&MainWindow::CurDNo_MouseDown, Up(nullptr), One(nullptr), One(nullptr), "CurDNo_MouseDown", "", "", "");
    } else if (n == "CurPName") {
        auto* t = static_cast<StaticText*>(c);
        // A single control, so the handler has no member number parameter and the lambda drops the
        // one it is given.
        t->MouseDown = [this, t](int x, int y) {
            return enter("CurPName_MouseDown", t, [&](int) { return CurPName_MouseDown(x, y); });
        };
    } else if (n == "UseLoadCap") {
        auto* t = static_cast<StaticText*>(c);
        t->MouseDown = [this, t](int x, int y) {
            return enter("UseLoadCap_MouseDown", t, [&](int) { return UseLoadCap_MouseDown(x, y); });
        };
    } else if (n == "ParLedQ" || n == "SeqBut") {
        // LEDs and transport buttons are the same class with the same two events, so one branch
        // wires both and only the handlers and their trace names differ.
        auto* p = static_cast<PictureCanvas*>(c);
        const bool led = n == "ParLedQ";
        const Down down = led ? &MainWindow::ParLedQ_MouseDown : &MainWindow::SeqBut_MouseDown;
        const Up up = led ? &MainWindow::ParLedQ_MouseUp : &MainWindow::SeqBut_MouseUp;
        const char* downName = led ? "ParLedQ_MouseDown" : "SeqBut_MouseDown";
        const char* upName = led ? "ParLedQ_MouseUp" : "SeqBut_MouseUp";
        p->MouseDown = [this, p, down, downName](int x, int y) {
            return enter(downName, p, [&](int i) { return (this->*down)(i, x, y); });
        };
        p->MouseUp = [this, p, up, upName](int x, int y) { enter(upName, p, [&](int i) { (this->*up)(i, x, y); }); };
    } else if (n == "ChangeTrans11") {
        auto* p = static_cast<PictureCanvas*>(c);
        p->MouseDown = [this, p](int x, int y) {
            return enter("ChangeTrans11_MouseDown", p, [&](int) { return ChangeTrans11_MouseDown(x, y); });
        };
    } else if (n == "ParC") {
        auto* k = static_cast<Parameter*>(c);
        // Naming the window as the context object makes Qt drop the connection when either side is
        // destroyed, so a late signal cannot reach a deleted window.
        connect(k, &Canvas::Paint, this, [this, k] { enter("ParC_Paint", k, [&](int i) { ParC_Paint(i); }); });
        connect(k, &ParameterBase::ShowMenu, this,
                [this, k] { enter("ParC_ShowMenu", k, [&](int i) { ParC_ShowMenu(i); }); });
        connect(k, &ParameterBase::ValueChanged, this,
                [this, k] { enter("ParC_ValueChanged", k, [&](int i) { ParC_ValueChanged(i); }); });
        connect(k, &Canvas::MouseEnter, this,
                [this, k] { enter("ParC_MouseEnter", k, [&](int i) { ParC_MouseEnter(i); }); });
    } else if (n == "ParM") {
        auto* k = static_cast<GlobalParameter*>(c);
        // The global controls are wired like the preset ones but to handlers of their own, so
        // number 5 here and number 5 in ParC never mix.
        connect(k, &Canvas::Paint, this, [this, k] { enter("ParM_Paint", k, [&](int i) { ParM_Paint(i); }); });
        connect(k, &ParameterBase::ValueChanged, this,
                [this, k] { enter("ParM_ValueChanged", k, [&](int i) { ParM_ValueChanged(i); }); });
        connect(k, &ParameterBase::ShowMenu, this,
                [this, k] { enter("ParM_ShowMenu", k, [&](int i) { ParM_ShowMenu(i); }); });
        connect(k, &Canvas::MouseEnter, this,
                [this, k] { enter("ParM_MouseEnter", k, [&](int i) { ParM_MouseEnter(i); }); });
    } else if (n == "ParFX") {
        auto* s = static_cast<EffectSwitch*>(c);
        connect(s, &EffectSwitch::ValueChanged, this,
                [this, s] { enter("ParFX_ValueChanged", s, [&](int i) { ParFX_ValueChanged(i); }); });
        connect(s, &Canvas::Paint, this, [this, s] { enter("ParFX_Paint", s, [&](int i) { ParFX_Paint(i); }); });
    } else if (n == "ButtonCM") {
        auto* b = static_cast<RoundButton*>(c);
        connect(b, &RoundButton::Click, this,
                [this, b] { enter("ButtonCM_Click", b, [&](int i) { ButtonCM_Click(i); }); });
        connect(b, &RoundButton::OnReset, this,
                [this, b] { enter("ButtonCM_OnReset", b, [&](int i) { ButtonCM_OnReset(i); }); });
    } else if (n == "PushB") {
        auto* b = static_cast<QPushButton*>(c);
        // clicked also carries a checked flag, which the lambda leaves out because the handler
        // works from the button's number alone.
        connect(b, &QPushButton::clicked, this, [this, b] { enter("PushB_Action", b, [&](int i) { PushB_Action(i); }); });
    } else if (n == "PrGrid") {
        auto* l = static_cast<ListBox*>(c);
        // The cell, header and paint callbacks return the handler's result to the list. Change,
        // DoubleClick and MouseEnter further down return nothing.
        l->CellClick = [this, l](int row, int column, int x, int y) {
            return enter("PrGrid_CellClick", l, [&](int) { return PrGrid_CellClick(row, column, x, y); });
        };
        l->HeaderPressed = [this, l](int column) {
            return enter("PrGrid_HeaderPressed", l, [&](int) { return PrGrid_HeaderPressed(column); });
        };
        l->CellTextPaint = [this, l](QPainter& g, int row, int column, int x, int y) {
            return enter("PrGrid_CellTextPaint", l, [&](int) { return PrGrid_CellTextPaint(g, row, column, x, y); });
        };
        l->CellBackgroundPaint = [this, l](QPainter& g, int row, int column) {
            return enter("PrGrid_CellBackgroundPaint", l,
                         [&](int) { return PrGrid_CellBackgroundPaint(g, row, column); });
        };
        l->Change = [this, l] { enter("PrGrid_Change", l, [&](int) { PrGrid_Change(); }); };
        l->DoubleClick = [this, l] { enter("PrGrid_DoubleClick", l, [&](int) { PrGrid_DoubleClick(); }); };
        l->MouseEnter = [this, l] { enter("PrGrid_MouseEnter", l, [&](int) { PrGrid_MouseEnter(); }); };
    } else if (n == "ArrowK") {
        auto* l = static_cast<ListBox*>(c);
        // The list's only wired event. An arrow key arrives here as a move away from the resting
        // row.
        l->Change = [this, l] { enter("ArrowK_Change", l, [&](int) { ArrowK_Change(); }); };
    } else if (n == "CatText") {
        auto* s = static_cast<CategorySelector*>(c);
        connect(s, &CategorySelector::ShowMenu, this,
                [this, s] { enter("CatText_ShowMenu", s, [&](int) { CatText_ShowMenu(); }); });
        connect(s, &CategorySelector::ValueChanged, this,
                [this, s] { enter("CatText_ValueChanged", s, [&](int) { CatText_ValueChanged(); }); });
    } else if (n == "PopMenuPar") {
        auto* m = static_cast<QMenu*>(c);
        connect(m, &QMenu::triggered, this, [this, m](QAction* item) {
            // The command is read from the menu item first, so the handler gets a value and does
            // not depend on the QAction.
            const auto command = MenuCommand::of<MainCommands::GroupCommand>(item);
            enter("PopMenuPar_Action", m, [&](int) { PopMenuPar_Action(command); });
        });
    } else if (n == "PopMenuBank") {
        auto* m = static_cast<QMenu*>(c);
        connect(m, &QMenu::triggered, this, [this, m](QAction* item) {
            const auto command = MenuCommand::of<MainCommands::BankItemCommand>(item);
            enter("PopMenuBank_Action", m, [&](int) { PopMenuBank_Action(command); });
        });
    } else if (n == "CatMenu") {
        auto* m = static_cast<QMenu*>(c);
        connect(m, &QMenu::triggered, this, [this, m](QAction* item) {
            // The category menu stores a plain number with each item, where the other two menus
            // store command types.
            const auto category = MenuCommand::of<int32_t>(item);
            enter("CatMenu_Action", m, [&](int) { CatMenu_Action(category); });
        });
    } else if (n == "ReqTimer" || n == "ReqTimer1" || n == "TimerReqD") {
        auto* t = static_cast<QTimer*>(c);
        // The member pointer is chosen once, at wiring time. The name picked two statements below
        // follows the same tests and must be changed together with it, or a trace would report the
        // wrong timer.
        void (MainWindow::*action)() = n == "ReqTimer"    ? &MainWindow::ReqTimer_Action
                                  : n == "ReqTimer1" ? &MainWindow::ReqTimer1_Action
                                                     : &MainWindow::TimerReqD_Action;
        const char* handler = n == "ReqTimer" ? "ReqTimer_Action" : n == "ReqTimer1" ? "ReqTimer1_Action" : "TimerReqD_Action";
        connect(t, &QTimer::timeout, this, [this, t, action, handler] { enter(handler, t, [&](int) { (this->*action)(); }); });
    }
}

// ---------------------------------------------------------------- window events

// The opening: Keys > "Computer Keys On" gets its mark, every parameter
// control reads its texts from the label row of its own number, the category
// names get their defaults when none are stored, the preset list shows the
// user bank, and the unit is asked for its global settings. The list is filled in one pass: nothing else runs meanwhile, so no
// dump, timer or command can meet a half-built list.
void MainWindow::Event_Open() {
    if (QAction* keys = KeysComputerKeysOn()) {
        // Qt shows a mark only on a checkable action, so this goes before setChecked.
        keys->setCheckable(true);
        keys->setChecked(true);
    }
    // ParM 7 reads its texts from label row 7, for example. For the preset knobs on the next line
    // this is only a starting value, which setPresetValueLabelRow may change.
    for (const auto& [i, m] : ParM.members()) m->ValueLabelRow = i;
    for (const auto& [i, c] : ParC.members()) c->ValueLabelRow = i;

    // Only the first name is tested: if it is empty the defaults are written, whatever the later
    // names hold.
    if (CategoryNames::names()[0].empty()) CategoryNames::writeDefaults();

    // Uses the preset list and runs before the request below, so the rows are there by the time an
    // answer can be handled.
    fillBank(Bank::User);

    // Comes last because the answer changes controls that the steps above have just prepared.
    UnitCodes::requestDump(14, 0, 0);
}

// Looks for the unit's ports on each call; the variant below takes a result the caller already
// has.
void MainWindow::showConnection() { showUnitPortsFound(PortChoice::unitPortsFound()); }

// The label's text says that the unit is NOT connected, hence the negation: it is hidden once the
// ports are found.
void MainWindow::showUnitPortsFound(bool found) { StatKC->setVisible(!found); }

// Checked again at every activation, so a unit plugged in while another program was in front is
// noticed when the user comes back.
void MainWindow::Event_Activate() { showConnection(); }

// Relies on the table having the row ButtonCM 3, captioned "Sensing", since there is no null test.
// It runs whenever the window stops being the active one, which can also happen when another
// window of this program takes over.
void MainWindow::Event_Deactivate() { ButtonCM[3]->Reset(); }

void MainWindow::Event_Paint(QPainter& g) {
    // The flat colour goes first and covers everything, so the area is fully painted even when one
    // of the pictures is not available.
    Pictures::fill(g, content_->rect(), backgroundColour());
    if (Pictures::Picture back = Pictures::kcback()) Pictures::draw(g, QPoint(0, 0), *back);
    // Drawn over the backdrop. Its corner at 432, 133 lies just behind the preset name label at
    // 437, 134, which is a child control and so is painted on top.
    if (Pictures::Picture lcd = Pictures::LCDBlue()) Pictures::draw(g, QPoint(432, 133), *lcd);
}

bool MainWindow::Event_KeyDown(const std::string& key) {
    // The handler's answer is always false and keyPressEvent does not look at it, so the key's
    // whole effect lies in this call.
    ComputerKeys::handleKey(key);
    return false;
}

void MainWindow::Event_Close() {
    // quitProgram may be empty, and calling an empty std::function would throw. Without it,
    // closing simply closes the window.
    if (App::quitProgram) App::quitProgram();
}

void MainWindow::closeEvent(QCloseEvent* e) {
    e->accept();
    // A quit already under way can close this window too; the test keeps that close from starting
    // the quit a second time.
    if (!App::isQuitting()) Event_Close();
}

void MainWindow::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    // Palette, font, title and other changes arrive here as well and must not count as gaining or
    // losing activation.
    if (e->type() != QEvent::ActivationChange) return;
    if (isActiveWindow())
        Event_Activate();
    else
        Event_Deactivate();
}

// A window that opens where nothing activates it (a hidden desktop) still
// tells whether the unit was found.
void MainWindow::showEvent(QShowEvent* e) {
    // The base class goes first. showConnection only changes a label, so running it here and again
    // on activation does no harm.
    QMainWindow::showEvent(e);
    showConnection();
}

// Every typed character, whichever control has the focus (the lists pass on
// all but their navigation keys); the arrow keys as the codes 28 to 31.
void MainWindow::keyPressEvent(QKeyEvent* e) {
    const std::string key = ComputerKeys::KeyText(*e);
    // Keys that give no text, as KeyText reports them, go no further.
    if (!key.empty()) Event_KeyDown(key);
    // Left ignored whether or not the key was used, in line with Event_KeyDown always returning
    // false.
    e->ignore();
}

// The arrow-key list goes back to its resting row once it has done with a
// key. A second key that arrives before that (keys delivered together while
// the window was busy) would start from the step row and be lost, so each key
// starts from the resting row.
bool MainWindow::eventFilter(QObject* watched, QEvent* e) {
    // Suppose Up has moved the list from row 1 to row 0 and a second Up is waiting. From row 0
    // there is nothing above, so no change would be seen; put back to row 1 first, the key moves
    // to row 0 again and counts.
    if (watched == ArrowK && e->type() == QEvent::KeyPress && ArrowK->currentRow() != 1) {
        // Lasts to the end of this block, so the move back to row 1 sends none of the list's own
        // signals, while the key that follows is handled with signals on again.
        const QSignalBlocker resting(ArrowK);
        ArrowK->selectRow(1);
    }
    // The key is not swallowed: the list still receives it and makes its normal move.
    return QMainWindow::eventFilter(watched, e);
}

// ---------------------------------------------------------------- timers

void MainWindow::ReqTimer_Action() { UnitCodes::requestDump(10, Selection::currentPreset(), 0); }

// Sends the same request as ReqTimer_Action, but on a timer with a period of 1000 ms instead of
// 150. The current preset is read at each timeout, so the request follows a change of selection.
void MainWindow::ReqTimer1_Action() { UnitCodes::requestDump(10, Selection::currentPreset(), 0); }

// Leaves the request to the command code, so the timer and the command share one path.
void MainWindow::TimerReqD_Action() { MainCommands::requestCurrentPreset(); }

// ---------------------------------------------------------------- the views

void MainWindow::setStatus(const std::string& text) { Stat->setText(QString::fromStdString(text)); }

// A message the user must acknowledge; the window stays responsive meanwhile.
void MainWindow::showMessage(const std::string& text) {
    // Made on the heap because open() below returns at once; a local box would be destroyed before
    // the user could read it.
    auto* box = new QMessageBox(QMessageBox::Warning, "KuvoCube SE", QString::fromStdString(text), QMessageBox::Ok, this);
    // Nobody keeps the pointer, so the box has to delete itself when it is closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Blocks input to this window only. The event loop goes on, so timers still fire and data can
    // still be handled behind the box.
    box->setWindowModality(Qt::WindowModal);
    box->open();
}

void MainWindow::showPresetValue(int i, int v) {
    // The null test covers numbers that have no control in the layout, such as 15 and 18. The
    // other setters below that take a number follow the same pattern.
    if (Parameter* c = ParC[i]) c->SetValue(v);
}

void MainWindow::setPresetValueRange(int i, int min, int max) {
    // Replaces the limits from the layout row, such as 0 to 118 for ParC 8, when a knob's meaning
    // changes.
    if (Parameter* c = ParC[i]) c->SetMinMax(min, max);
}

// A new row draws the next value from that row, even when the value stays.
void MainWindow::setPresetValueLabelRow(int i, int row) {
    Parameter* c = ParC[i];
    // An unchanged row ends here, so repeated calls with the same row cause no redraw.
    if (!c || c->ValueLabelRow == row) return;
    // Has to be set before SetValue below, which draws its text from this row.
    c->ValueLabelRow = row;
    // Drawn again at once from the new row: a type change made elsewhere (a
    // template window) sends no value for this knob, and the old row's text
    // would stay until its next value.
    c->paintedValue = -1;
    // The value itself does not change. With paintedValue at -1, below every ParC minimum in the
    // layout, no valid value looks already drawn, so this call draws the text afresh.
    c->SetValue(c->Value);
}

void MainWindow::setPresetControlVisible(int i, bool visible) {
    // Hides or shows the knob only; its caption is a separate label and needs
    // setEffectKnobCaptionVisible as well.
    if (Parameter* c = ParC[i]) c->setVisible(visible);
}

void MainWindow::setPresetControlStyle(int i, int style) {
    if (Parameter* c = ParC[i]) {
        // A plain field, so assigning it draws nothing by itself; the Repaint that follows makes
        // the new style visible.
        c->TextStyle = style;
        c->Repaint();
    }
}

void MainWindow::showEffectKnobCaption(int i, const std::string& text) {
    // The captions carry the numbers of the knobs they lie over: LabFX 5, 6 and 7 stand above ParC
    // 5, 6 and 7. Other numbers have no caption and are ignored.
    if (StaticText* t = LabFX[i]) t->setText(latin1(text));
}

void MainWindow::setEffectKnobCaptionVisible(int i, bool visible) {
    if (StaticText* t = LabFX[i]) t->setVisible(visible);
}

void MainWindow::showSectionSwitch(int i, int v) {
    // By their help tags, switches 0 to 3 are Amp, FX, Delay and Reverb.
    if (EffectSwitch* s = ParFX[i]) s->SetValue(v);
}

int MainWindow::sectionSwitchState(int i) const {
    const EffectSwitch* s = ParFX[i];
    // A number without a switch reads as 0, so callers cannot tell it from a switch whose value is
    // 0.
    return s ? s->Value : 0;
}

void MainWindow::showDrumSendLed(int i, bool on) {
    // From top to bottom, LEDs 0, 1 and 2 stand beside the labels "To Delay", "To Input" and "To
    // Reverb". Only the picture changes; no state is kept here, so the caller has to remember it.
    if (PictureCanvas* led = ParLedQ[i]) led->setBackdrop(on ? Pictures::IledGx1() : Pictures::IledGx0());
}

void MainWindow::showGlobalValue(int g, int v) {
    // The layout numbers these controls from 2 to 12, so 0 and 1 find nothing.
    if (GlobalParameter* m = ParM[g]) m->SetValue(v);
}

// A single control that is made in the constructor, so no null test is needed as long as its table
// row stays.
void MainWindow::showCurrentPresetNumber(const std::string& text) { CurPNo->setText(latin1(text)); }

// The text goes through latin1, one character per byte, so shownPresetName can give the same bytes
// back. setStatus reads its text as UTF-8 instead.
void MainWindow::showCurrentPresetName(const std::string& text) { CurPName->setText(latin1(text)); }

void MainWindow::showCurrentDrumBeatNumber(int i, const std::string& text) {
    // There are two of these number labels, 0 and 1, each paired with the CurDName label of the
    // same number.
    if (StaticText* t = CurDNo[i]) t->setText(latin1(text));
}

void MainWindow::showCurrentDrumBeatName(int i, const std::string& text) {
    // Changes the text only. Both name labels start hidden, and this call does not show them.
    if (StaticText* t = CurDName[i]) t->setText(latin1(text));
}

// The reverse of latin1: one byte per character, so a name set through showCurrentPresetName comes
// back unchanged. A character outside Latin-1 could not be represented here.
std::string MainWindow::shownPresetName() const { return CurPName->text().toLatin1().toStdString(); }

// The control's own flag: the window itself may be hidden.
bool MainWindow::showsLibraryCategory() const { return !CatText->isHidden(); }

void MainWindow::showListedName(int row, const std::string& name) {
    // The row may come from a longer bank than the one listed now, so one outside the list is
    // ignored. Column 1 holds the name; column 0, with the number, is left alone.
    if (row >= 0 && row < PrGrid->rowCount()) PrGrid->setCell(row, 1, latin1(name));
}

void MainWindow::setTransportButtonPicture(int index, const std::string& picture) {
    // Buttons 0, 1 and 2 are start, pause and continue. The picture is named as in the layout
    // table and found by the same lookup.
    if (PictureCanvas* b = SeqBut[index]) b->setBackdrop(Pictures::byName(picture));
}
