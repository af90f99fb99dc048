// The list template windows, one design built once: StepTemplateWindow, "Step
// Templates" (the filter step kind, the 32 filter steps), and DrumBeatTemplateWindow, "Drum Beat
// Templates" (the drum beat kind, a whole drum beat). Each lists the templates of its kind
// (listedKind) with the rename field, the "Auto Send" box and the push buttons "Add
// Current", "Up", "Down" and "Delete", whose member numbers are the numbers of
// the Templates::TemplateCommand they issue. Selecting a row shows its name
// in the rename field and, with Auto Send ticked, applies the template. Of the
// template menu bar they answer "Save Template", "Load Template", "Clear All"
// and "Close"; the other items do nothing here.
//
// Each window is made hidden by its accessor, with listedKind already its own kind,
// and shown by Templates::showTemplateWindow: StepTemplateWindow on its own, DrumBeatTemplateWindow as
// a window owned by the drum beat window, flush against its right edge and
// hidden when that window hides (on its own while no drum beat window is
// shown). Closing hides a window until the
// program quits; nothing of it is read or written at any time.
#pragma once
#include "core/WindowControls.h"
#include "templates/TemplateWindow.h"

#include <QPushButton>

#include <cstdint>
#include <functional>

class StaticText;

namespace TemplateControls {

// A member of the list windows' button array: its Index is its command's number.
class PushB : public QPushButton {
    Q_OBJECT
public:
    PushB(int index, const QString& caption, QWidget* parent);
    const int Index;
    std::function<void()> Action;
};

}  // namespace TemplateControls

class TemplateListWindow : public TemplateWindow {
    Q_OBJECT
public:
    // How the window shows: on its own, or beside the drum beat window.
    enum class Frame { Sheet, Drawer };

    TemplateListWindow(TemplateKind kind, Frame frame);
    ~TemplateListWindow() override;

    // The kind listed; every store operation of the window passes it.
    TemplateKind listedKind = TemplateKind::Effect;
    TemplateKind kind() const override { return listedKind; }
    void setListedKind(TemplateKind kind) override { listedKind = kind; }
    Frame frame() const { return frame_; }

    // ---- Controls (besides LbGrid, RenTxT, AutoL and PushC) ----
    // The push buttons 3 "Up", 4 "Down", 5 "Delete", 6 "Add Current"; member number = the command's number.
    ControlArray<TemplateControls::PushB> PushB;
    StaticText* StaticText1 = nullptr;  // the window's title text at the top

    // ---- Building ----
    void Layout();
    void createControls();
    void AddMenuHandlers();

    // ---- Handlers ----
    void Event_Open();
    // Runs the command numbered as the button's member (Templates::commandNumbered)
    // on the listed kind and the selected row.
    void PushB_Action(int32_t index);
    // The name of row in the rename field (none: emptied); with Auto Send
    // ticked the row's template is applied.
    void handleSelectedRow(int32_t row) override;

    // ---- Menu items; each returns false ----
    bool FileSaveTemplate_Action();
    bool FileLoadTemplate_Action();
    bool FileClearAll_Action();
    bool FileClose_Action();

    // Shows the window in front; a drawer beside the drum beat window.
    void show() override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The drawer's parent: the shown drum beat window, or none.
    void attachToDrumBeatWindow();

    const Frame frame_;
};

// The two windows' accessors: the window, made hidden on the first call (its
// opening runs then); never made while the program quits (nullptr then when
// there is none).
namespace StepTemplateWindow {
TemplateListWindow* get();
TemplateListWindow* existing();
}  // namespace StepTemplateWindow

namespace DrumBeatTemplateWindow {
TemplateListWindow* get();
TemplateListWindow* existing();
}  // namespace DrumBeatTemplateWindow
