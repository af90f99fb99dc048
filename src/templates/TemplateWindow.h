// What every template window shares, the list windows (TemplateListWindow.h)
// and the knob windows alike:
//   - its own menu bar built by TemplateMenuBar, items found by name (menuItem);
//   - the list LbGrid (a click below the last row clears the selection), the
//     rename field RenTxT, the Auto Send box AutoL and the Close button PushC,
//     made by the make* helpers at the place the window's layout gives;
//   - the window's side of TemplateView: the template logic fills LbGrid and
//     moves its selection through it;
//   - the handlers that are the same in every template window: LbGrid_Change,
//     RenTxT_KeyDown (the selected template's name follows the field key by
//     key), PushC_Action, Event_KeyDown (Escape hides) and Event_CancelClose
//     (closing hides the window until the program quits);
//   - Return presses the window's default button, wherever the focus is.
//
// A derived window gives kind(), its own row selection (handleSelectedRow),
// builds its controls in its constructor and binds its menu items with
// TemplateMenuBar::bindItems.
#pragma once
#include "controls/ListBox.h"
#include "templates/TemplateViews.h"

#include <QLineEdit>
#include <QMainWindow>

#include <cstdint>
#include <string>

class QAction;
class QCheckBox;
class QMenuBar;
class QPushButton;

// The list LbGrid: rows of number and name, one selected row at most, which a
// click below the last row clears (as the single-selection list does on its
// own). It never scrolls sideways: the number column always shows.
class TemplateListBox : public ListBox {
    Q_OBJECT
public:
    explicit TemplateListBox(QWidget* parent = nullptr);
};

// The rename field RenTxT. While it has the focus its own editing keys stay
// its own: Ctrl+A selects all, Ctrl+K deletes to the end, Ctrl+Delete the rest
// of the word; the other shortcuts of the template menu bar act as usual.
class TemplateNameField : public QLineEdit {
    Q_OBJECT
public:
    explicit TemplateNameField(QWidget* parent = nullptr);

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

class TemplateWindow : public QMainWindow, public TemplateView {
    Q_OBJECT
public:
    ~TemplateWindow() override;

    // The template kind the window lists and edits.
    virtual TemplateKind kind() const = 0;

    // The content area below the menu bar: the parent of every control.
    QWidget* content() const { return content_; }
    // The entry of a name in the window's menu bar, or nullptr.
    QAction* menuItem(const QString& name) const;

    // ---- Shared controls (nullptr until the window makes them) ----
    TemplateListBox* LbGrid = nullptr;    // the list of the window's templates (number and name)
    TemplateNameField* RenTxT = nullptr;  // the field that renames the selected template
    QCheckBox* AutoL = nullptr;           // the "Auto Send" box: a selected template is applied at once
    QPushButton* PushC = nullptr;         // the "Close" button: hides the window (hidden in the knob windows)

    // ---- TemplateView: the list as the template logic fills it ----
    // Emptying the list runs no row selection; the rename field is emptied
    // when a row was selected.
    void removeAllRows() override;
    void addRow(const std::string& text) override;
    void setCell(int32_t row, int32_t column, const std::string& text) override;
    int32_t rowCount() const override;
    int32_t selectedRow() const override;
    // Selects row (-1 or a row the list lacks: none) and runs the row
    // selection once, as a user's click does.
    void selectRow(int32_t row) override;
    // Shows the window in front, wholly on the screen.
    void show() override;

    // ---- Handlers ----
    // The list's selection changed: handleSelectedRow with the selected row.
    void LbGrid_Change();
    virtual void handleSelectedRow(int32_t row) = 0;
    // After each edit of the field by the user: an empty list keeps the field
    // empty; else the selected template takes the field's text as its name;
    // with no row selected nothing happens. Never takes the key (false).
    bool RenTxT_KeyDown();
    void PushC_Action();
    // Escape hides the window. Never takes the key (false).
    bool Event_KeyDown(const std::string& key);
    // True keeps the window: while the program runs, closing only hides it.
    bool Event_CancelClose(bool quitting);
    // The window closes, which happens only when the program quits; the list
    // windows do nothing then.
    virtual void Event_Close() {}

    // The name of row as the rename field shows it: the list's name cell
    // without its trailing blanks; "" for no row.
    QString rowName(int32_t row) const;
    // The field's text as name bytes: Latin-1, a character beyond it a blank.
    static std::string nameBytes(const QString& text);

protected:
    explicit TemplateWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // The frame of a template window: a title bar with a close box and a
    // minimise box, no maximise box; type is Qt::Window or Qt::Tool.
    static Qt::WindowFlags frameFlags(Qt::WindowType type = Qt::Window);

    // Layout: the window's content size (fixed; the window cannot be resized)
    // and its own menu bar from TemplateMenuBar.
    void setContentSize(int width, int height);
    void attachMenuBar();

    // The shared controls at their place, in the system font of `points`,
    // named and with their events bound.
    TemplateListBox* makeList(const QRect& place, int points = 12);
    TemplateNameField* makeRenameField(const QRect& place, const QColor& back, int points = 12);
    QCheckBox* makeAutoSend(const QRect& place, const QString& caption, bool ticked, int points = 12);
    QPushButton* makeCloseButton(const QRect& place, int points = 12);
    // The button that Return presses.
    void setDefaultButton(QPushButton* button);

    // Shows the name of row in the rename field (none: empties it); renames
    // nothing.
    void showRowName(int32_t row);

    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QWidget* content_ = nullptr;
    QMenuBar* bar_ = nullptr;         // the window's own menu bar from TemplateMenuBar
    QPushButton* default_ = nullptr;  // the button Return presses
    // While the window itself moves the selection: the list's change is not
    // the user's.
    bool quietSelection_ = false;
};
