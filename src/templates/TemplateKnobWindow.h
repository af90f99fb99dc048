// What the four knob template windows share: "Amp Templates" (AmpTemplateWindow),
// "Effect Templates" (EffectTemplateWindow), "Reverb Templates" (ReverbTemplateWindow) and "Delay
// Templates" (DelayTemplateWindow). Each lists the templates of one kind beside live
// copies of the main window's controls of that kind's parameter group: knobs
// and a selector (ParC, index = preset parameter), the group's on/off switch
// (ParFX, index = bit of the on/off word, preset parameter 15) and, in the
// effect window, the knob captions (LabFX).
//
// One design built four times: each window gives its layout as a table of
// rows in creation order (a later control lies in front of an earlier one),
// places in window coordinates; the knobs, the switch, the caption row and
// LabFX 6 and 7 lie on the panel Group. The accessor makes the window, runs
// every knob's and switch's own opening, then the window's Event_Open, and
// shows it; it keeps the window before Event_Open runs, since the automatic
// template file loaded there refills the list through the same accessor.
//
// Every edit made here goes through the parameter setters and so reaches the
// main window and the unit at once; the knobs take the main window's state
// only when the window mirrors it (mirror*). The switch is mirrored on every
// activation, and on every showing too (some platforms never activate).
// Closing hides the window; at quit it writes its automatic template file
// when the preference asks for it.
#pragma once
#include "core/WindowControls.h"
#include "templates/TemplateWindow.h"

#include <QRect>

#include <cstdint>
#include <initializer_list>
#include <span>

class Parameter;
class EffectSwitch;
class QPainter;
class QPushButton;
class StaticText;

namespace KnobLayout {

// The controls of a knob template window.
enum class What { Group, AutoL, RenTxT, LbGrid, PushC, StaticText1, StaticText2, StaticText3, ParC, ParFX, LabFX, BevelButton1 };

// One control as the layout gives it. ParC and ParFX use every field of a
// parameter control (ParFX has no offset); StaticText3 and LabFX their text.
struct Row {
    What what;
    int index;  // member number of ParC, ParFX, LabFX; WindowControls::kSingle otherwise
    QRect place;  // window coordinates
    const char* text = "";  // title, caption or the knob's stored Caption
    int controlType = 0;
    int param = 0;
    int min = 0;
    int max = 0;
    int valueLabWidth = 0;
    int offset = 0;
    bool visible = true;
    bool onGroup = false;  // LabFX: a child of Group
};

struct Window {
    TemplateKind kind;
    const char* name;  // the window's class, its object name
    const char* title;
    int width;
    int height;
    int switchIndex;  // the ParFX member
    // StaticText3's captions stand over these knobs, in order.
    std::span<const int> captionsOver;
    std::span<const Row> rows;
};

// The shared controls at their shared places.
inline constexpr QRect kGroup{263, 53, 291, 132};
inline constexpr QRect kRenTxT{19, 24, 196, 18};
inline constexpr QRect kLbGrid{8, 46, 240, 200};
inline constexpr QRect kPushC{494, 226, 60, 20};
inline constexpr QRect kStaticText1{20, 3, 152, 20};
inline constexpr QRect kBevelButton1{263, 23, 157, 22};
inline constexpr QRect kParFX{277, 77, 34, 16};
// The value windows of the main window's backdrop in the part behind its
// effect section that the panel shows (under Speed, Depth and FX Dry/Wet),
// in backdrop coordinates.
inline constexpr QRect kBackdropValueWindows[] = {{607, 387, 37, 15}, {678, 387, 32, 15}, {815, 387, 34, 15}};

// A control of no array at its place.
constexpr Row single(What what, QRect place) { return Row{what, WindowControls::kSingle, place}; }
// A knob of the row below the selector: 70 x 84 at (left, 95), range 0 to 99.
constexpr Row knob(int index, int left, int valueLabWidth, int offset, const char* caption, bool visible) {
    return Row{What::ParC, index, QRect(left, 95, 70, 84), caption, 3, 0, 0, 99, valueLabWidth, offset, visible};
}
// The selector above the knobs: a value text in bold cyan, range 0 to 120.
constexpr Row selector(int index) { return Row{What::ParC, index, QRect(349, 56, 116, 38), "", 0, 1, 0, 120}; }
// The group's LED on/off switch.
constexpr Row onOff(int index) { return Row{What::ParFX, index, kParFX, "", 1, 0, 0, 0, 0, 0, true}; }
// A caption over a knob.
constexpr Row labFX(int index, QRect place, const char* text, bool onGroup) {
    return Row{What::LabFX, index, place, text, 0, 0, 0, 0, 0, 0, true, onGroup};
}
// The row of captions over the knobs.
constexpr Row captionRow(QRect place, const char* text) {
    return Row{What::StaticText3, WindowControls::kSingle, place, text};
}

}  // namespace KnobLayout

class TemplateKnobWindow : public TemplateWindow {
    Q_OBJECT
public:
    ~TemplateKnobWindow() override;

    TemplateKind kind() const override { return layout_.kind; }
    // The member of ParFX this window carries.
    int switchIndex() const { return layout_.switchIndex; }
    const KnobLayout::Window& layoutTable() const { return layout_; }

    // ---- Controls (besides LbGrid, RenTxT, AutoL and PushC) ----
    QWidget* Group = nullptr;  // the panel that holds the knobs, the switch and the caption row
    // Copies of the main window's knobs and selector of the group; member number = preset parameter.
    ControlArray<Parameter> ParC;
    ControlArray<EffectSwitch> ParFX;      // the group's LED on/off switch; member number = bit of the on/off word
    ControlArray<StaticText> LabFX;       // the effect window's knob captions (5, 6, 7), following the effect type
    StaticText* StaticText1 = nullptr;    // the window's title text at the top left
    StaticText* StaticText2 = nullptr;    // the caption "Auto Send" of AutoL; a click toggles the box
    StaticText* StaticText3 = nullptr;    // the row of captions over the knobs (not in the effect window)
    QPushButton* BevelButton1 = nullptr;  // the "Add Current" button

    int32_t lastSentValue = 0;  // the value the last knob change sent

    // ---- Handlers every knob window has in its own form ----
    // Once, when the window is made, after every control has run its own
    // opening.
    virtual void Event_Open() = 0;
    // ParC (index) changed by the user.
    virtual void ParC_ValueChanged(int index) = 0;

    // ---- Handlers shared by the four windows ----
    // The rename field shows the row's name (none: emptied); an empty entry
    // changes nothing. With Auto Send ticked the template is applied, else
    // only the knobs show it. (The effect window has its own.)
    void handleSelectedRow(int32_t row) override;
    // The switch takes the main window's switch of the same member.
    void Event_Activate();
    // Each member redraws itself from what it holds.
    void ParC_Paint(int index);
    void ParFX_Paint(int index);
    // The main window's switch takes this one's value; the on/off word is
    // sent.
    void ParFX_ValueChanged(int index);
    // Toggles Auto Send; never keeps the press.
    bool StaticText2_MouseDown(int x, int y);
    // "Add Current".
    void BevelButton1_Action();
    void Event_Paint(QPainter& g);
    void Group_Paint(QPainter& g);
    // At quit: the automatic template file, when the preference asks for it.
    void Event_Close() override;

    // ---- Menu items; each returns false ----
    bool FileSaveTemplate_Action();
    bool FileClose_Action();
    bool FileLoadTemplate_Action();
    bool FileClearAll_Action();
    bool FileLoadsettingsfromtheUserBank_Action();
    bool EditAddCurrent_Action();
    bool EditMoveUp_Action();
    bool EditMoveDown_Action();
    bool EditDelete_Action();

    // ---- TemplateView ----
    // The knob of preset parameter p shows v (display only); a parameter the
    // window has no knob for is ignored.
    void showPresetValue(int32_t p, int32_t v) override;

protected:
    explicit TemplateKnobWindow(const KnobLayout::Window& layout);

    // What the accessor runs once the window is made: every knob's and
    // switch's own opening, Event_Open, then the window shows.
    void open();

    // ---- The main window's controls of the same name and member (nullptr
    // while there is no main window) ----
    static Parameter* mainParC(int index);
    static EffectSwitch* mainParFX(int index);
    static StaticText* mainLabFX(int index);

    // One step of mirroring ParC (index) from the main window's ParC (index).
    enum class Mirror {
        Picture,        // ValueBackdrop, the main control's picture itself (shared)
        Reset,          // paintedValue := -1, so that the next SetValue redraws
        ValueLabelWidth,  // the width only; the value box stays where it is
        LabelRow,       // ValueLabelRow
        // ValueLabelRow; when that is a new row, also paintedValue := -1, so that
        // the next SetValue draws the value's text from the new row
        LabelRowRedrawn,
        Range,          // SetMinMax (main Min, main Max)
        Value,          // SetValue (main Value)
        Visibility,     // shown exactly when the main control is
        Caption,        // SetCaption (main Caption)
    };
    // Runs the steps for ParC (index), in the order given.
    void mirror(int index, std::initializer_list<Mirror> steps);
    // LabFX (index) takes the main caption's text and the main knob's
    // visibility.
    void mirrorLabFX(int index);

    // The common part of a knob change: nothing while the echo guard is set;
    // else lastSentValue and the parameter setter take the knob's value. False when
    // nothing was sent.
    bool sendKnob(int index);

    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Layout();
    void createControls();
    void AddMenuHandlers();
    void create(const KnobLayout::Row& row);

    const KnobLayout::Window& layout_;
};
