// The template windows as the template logic (templates/Templates.h)
// sees them: one TemplateView per template kind, reached through
// TemplateViews::get(kind).
//
// Each template window (EffectTemplateWindow, DrumBeatTemplateWindow, AmpTemplateWindow, DelayTemplateWindow,
// ReverbTemplateWindow, StepTemplateWindow) derives from TemplateView, and the start-up wiring
// installs a factory per kind: the window's accessor, which makes the window
// on first use and returns the same one afterwards. A knob window reads its
// automatic template file (Templates::loadAutomaticTemplates) in its opening
// step, once its accessor already returns it, never from its constructor: the
// load refills the list through this same accessor.
//
// While no factory is installed, or while the program quits, get() answers
// with a do-nothing view. Tests install fakes with a ScopedTemplateView.
#pragma once
#include "core/TemplateStore.h"

#include <cstdint>
#include <functional>
#include <string>

class TemplateView {
public:
    virtual ~TemplateView() = default;

    // ---- The list LbGrid: one row per template, columns 0 (number) and 1 (name).
    // Removes every row; afterwards no row is selected, and the window's row
    // selection does not run.
    virtual void removeAllRows() {}
    // Appends a row whose column 0 shows text; selects nothing.
    virtual void addRow(const std::string& text) { (void)text; }
    // Sets cell (row, column) of an existing row.
    virtual void setCell(int32_t row, int32_t column, const std::string& text) {
        (void)row; (void)column; (void)text;
    }
    virtual int32_t rowCount() const { return 0; }
    // The selected row, -1 for none.
    virtual int32_t selectedRow() const { return -1; }
    // Selects row in code. As a user's click does, this runs the window's row
    // selection (which, with Auto Send ticked, applies the template).
    virtual void selectRow(int32_t row) { (void)row; }

    // ---- The knob of preset parameter p: shows v, raises no change.
    virtual void showPresetValue(int32_t p, int32_t v) { (void)p; (void)v; }

    // The kind a list window (StepTemplateWindow, DrumBeatTemplateWindow) lists from now on, its
    // listedKind; the knob windows list their own kind and ignore it.
    virtual void setListedKind(TemplateKind kind) { (void)kind; }
    // Shows the window in front (the drum beat kind's: beside the drum beat window).
    virtual void show() {}
};

namespace TemplateViews {

// Returns the window of one kind, making it when it does not exist yet; may
// return nullptr (then the do-nothing view answers).
using Factory = std::function<TemplateView*()>;

// Installs (or, with an empty factory, takes away) the factory of kind; a
// value that names no kind number 0 to 9 is ignored.
void setFactory(TemplateKind kind, Factory factory);
// The factory installed for kind (empty for none).
Factory factory(TemplateKind kind);
// Takes every factory away (the start-up's Wiring::connectLogic).
void clearFactories();

// The window of kind, made by its factory when needed. Never null: without a
// factory, for a value outside the kind numbers 0 to 9 and while the program
// quits the do-nothing view answers.
TemplateView* get(TemplateKind kind);

}  // namespace TemplateViews

// Installs view as the window of kind for its own lifetime (tests), and puts
// the previous factory back afterwards.
class ScopedTemplateView {
public:
    ScopedTemplateView(TemplateKind kind, TemplateView& view);
    ~ScopedTemplateView();
    ScopedTemplateView(const ScopedTemplateView&) = delete;
    ScopedTemplateView& operator=(const ScopedTemplateView&) = delete;

private:
    TemplateKind kind_;
    TemplateViews::Factory previous_;
};
