// The library window "Preset Library": the 32 categories down the left, each
// a name label with its item count beside it, the move button in the column
// next to the counts, and at the right the mode switches, the command buttons
// and the list of the current category's presets.
//
// One window for the whole run: the accessor makes it, opens it and shows it
// on the first call; closing it only hides it, with everything it shows kept,
// until the program quits, when it writes the automatic library file.
//
// The window holds no library data: the store and what it shows are
// Library's (core/Library.h), which reaches the window through
// LibraryView; the Rename dialog reaches its list through LibraryListView.
//
// The handlers sit in files by subject: LibraryWindow.cpp (building, opening,
// closing, the window's mouse and keys, the views), LibraryWindow_List.cpp (the list,
// its painting and selection, Auto Send, renaming, the mode switches and the
// push buttons) and LibraryWindow_Commands.cpp (the editing commands, drag and drop
// and the menu bar).
#pragma once
#include "core/Views.h"
#include "core/WindowControls.h"

#include <QMainWindow>
#include <QMimeData>
#include <QPointer>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class EditField;
class ListBox;
class LibraryMenuBar;
class QAction;
class PictureCanvas;
class PopupArrow;
class QCheckBox;
class QPainter;

namespace LibraryWindowControls {
class CatN;
class CatNu;
class BankLab;
class RadioButton1;
class SSCommand1;
class PushBB;
}  // namespace LibraryWindowControls

class LibraryWindow : public QMainWindow, public LibraryView, public LibraryListView {
    Q_OBJECT
public:
    // The single library window. The first call makes it, opens it and shows
    // it before it returns; later calls return it, shown or hidden. While the
    // program quits none is made: the call then returns the existing window
    // or nullptr.
    static LibraryWindow* get();
    // The window when it exists, without making it.
    static LibraryWindow* existing();
    ~LibraryWindow() override;

    static constexpr int kContentWidth = 535;
    static constexpr int kContentHeight = 619;
    // The top of category i's row: 0 to 23 from the top, then 31 down to 24.
    static int rowTop(int i);

    // The content area: the parent of every control, and the frame of the
    // window coordinates the handlers use.
    QWidget* content() const { return content_; }

    // ---- Window properties ----
    int32_t moveTarget = 0;    // the category the move button moves to
    int32_t dragPosition = 0;  // item index of the row whose drag started last
    int32_t renameMode = 0;    // 2 once a category name has been edited in place
    int32_t renamedCategory = 0;      // the category RenTxT renames

    // ---- Controls ----
    // The category name labels, one per category: a click shows the category; presets dropped on it move there.
    std::array<LibraryWindowControls::CatN*, 32> CatN{};
    // The category count labels ("-" or "(count)"): a click makes the category the move target.
    std::array<LibraryWindowControls::CatNu*, 32> CatNu{};
    ControlArray<LibraryWindowControls::BankLab> BankLab;            // the heading "PRESET CATEGORY:" (1)
    ControlArray<LibraryWindowControls::RadioButton1> RadioButton1;  // the drag modes: 0 "Drag and Drop", 1 "Multi Select"
    // The move button (2): moves the selected presets to the move target, the category of its row.
    ControlArray<LibraryWindowControls::SSCommand1> SSCommand1;
    ControlArray<LibraryWindowControls::PushBB> PushBB;  // the buttons 5 "Load", 6 "Save", 7 "New", 8 "Add Current"
    QCheckBox* AutoL = nullptr;                  // "Auto Send": a chosen preset goes to the unit's edit buffer
    ListBox* LbGrid = nullptr;                   // the list of the current category's presets
    // The arrow marking the current category's row; a click renames that category in place.
    PopupArrow* CatArr = nullptr;
    EditField* RenTxT = nullptr;       // the field that renames a category in place, over its name label
    PictureCanvas* Canvas2 = nullptr;  // the small unit picture at the top right

    // ---- Building ----
    void Layout();
    void createControls();

    // ---- Category labels, the list, renaming, switches, push buttons
    // (LibraryWindow_List.cpp) ----
    void AutoL_Action();
    void CatN_MouseExit(int32_t index);
    void CatN_MouseEnter(int32_t index);
    void CatN_Open(int32_t index);
    void LbGrid_Open();
    void LbGrid_DoubleClick();
    bool LbGrid_CellTextPaint(QPainter& g, int32_t row, int32_t column, int32_t x, int32_t y);
    bool LbGrid_CellBackgroundPaint(QPainter& g, int32_t row, int32_t column);
    void LbGrid_Change();
    bool CatArr_MouseDown(int32_t x, int32_t y);
    void CatArr_MouseUp(int32_t x, int32_t y);
    void RenTxT_TextChange();
    bool RenTxT_KeyDown(const std::string& key);
    void RadioButton1_Action(int32_t index);
    void PushBB_Action(int32_t index);
    // Auto Send of the preset of list row `row`.
    void handleSelectedRow(int32_t row);
    // Starts renaming category `index` in place, in RenTxT over its label.
    void CatN_DblClick(int32_t index);
    // Renames the preset of the selection-index row through the Rename dialog
    // (mode 1; other modes do nothing).
    void LbGrid_DblClick(int32_t mode);

    // ---- Editing commands, drag and drop (LibraryWindow_Commands.cpp) ----
    // A name label shows its category from the first row; a count label makes
    // its category the move target.
    bool CatN_MouseDown(int32_t index, int32_t x, int32_t y);
    bool CatNu_MouseDown(int32_t index, int32_t x, int32_t y);
    // The window's own drag dropped on name label `index`: the selected
    // presets move to that category.
    void CatN_DropObject(int32_t index, const QMimeData& data, int32_t action);
    // A drop on the list changes nothing.
    void LbGrid_DropObject(const QMimeData& data, int32_t action);
    // A drag of list row `row` starts: its item goes into the drag buffer and
    // data gets the library's drag text; false refuses the drag.
    bool LbGrid_DragRow(QMimeData& data, int32_t row);
    // The move button: the selected presets move to moveTarget.
    void SSCommand1_Action(int32_t index);
    // The selected presets replace the library clipboard (Paste is offered
    // from then on); Paste appends the clipboard to the current category;
    // Delete removes the selected presets.
    void copySelection();
    void pasteClipboard();
    void deleteSelection();
    // Files the edit-buffer preset into the current category (Add Current
    // answered by a drum beat dump).
    void fileEditBufferPreset();
    // The library save command (the "Save" button, the File menu, New
    // Library's question).
    void runSaveCommand();

    // ---- Menu bar (LibraryWindow_Commands.cpp) ----
    // The item of a name in the window's bar (LibraryMenuBar), or nullptr.
    QAction* menuItem(const QString& name) const;
    QAction* HelpMenu() const { return menuItem("HelpMenu"); }
    QAction* HelpEditorWebPage() const { return menuItem("HelpEditorWebPage"); }
    QAction* EditMenu() const { return menuItem("EditMenu"); }
    QAction* EditCopyDrumBeatOnly() const { return menuItem("EditCopyDrumBeatOnly"); }
    QAction* EditCopyPresetOnly() const { return menuItem("EditCopyPresetOnly"); }
    QAction* EditRenameCategory() const { return menuItem("EditRenameCategory"); }
    QAction* UntitledMenu0() const { return menuItem("UntitledMenu0"); }
    QAction* EditRename() const { return menuItem("EditRename"); }
    QAction* UntitledMenu1() const { return menuItem("UntitledMenu1"); }
    QAction* EditSelectAll() const { return menuItem("EditSelectAll"); }
    QAction* UntitledSeparator() const { return menuItem("UntitledSeparator"); }
    QAction* EditDelete() const { return menuItem("EditDelete"); }
    QAction* EditCut() const { return menuItem("EditCut"); }
    QAction* MnuCopy() const { return menuItem("MnuCopy"); }
    QAction* EditPaste() const { return menuItem("EditPaste"); }
    QAction* FileMenu() const { return menuItem("FileMenu"); }
    QAction* FileExit() const { return menuItem("FileExit"); }
    QAction* UntitledMenu2() const { return menuItem("UntitledMenu2"); }
    QAction* FileLoadFromUserBankData() const { return menuItem("FileLoadFromUserBankData"); }
    QAction* UntitledMenu3() const { return menuItem("UntitledMenu3"); }
    QAction* FileSaveLibraryFile() const { return menuItem("FileSaveLibraryFile"); }
    QAction* FileLoadLibraryFile() const { return menuItem("FileLoadLibraryFile"); }
    QAction* UntitledMenu4() const { return menuItem("UntitledMenu4"); }
    QAction* FileNewLibrary() const { return menuItem("FileNewLibrary"); }
    // Binds item N of the bar to N_Action, for the fourteen commands.
    void AddMenuHandlers();
    bool FileNewLibrary_Action();
    bool FileSaveLibraryFile_Action();
    bool FileLoadFromUserBankData_Action();
    bool FileExit_Action();
    bool FileLoadLibraryFile_Action();
    bool EditPaste_Action();
    bool EditCut_Action();
    bool EditDelete_Action();
    bool EditRename_Action();
    bool EditRenameCategory_Action();
    bool EditCopyPresetOnly_Action();
    bool HelpEditorWebPage_Action();
    bool EditSelectAll_Action();
    bool MnuCopy_Action();

    // ---- Window events ----
    void Event_Open();
    // True keeps the window: while the program runs, closing only hides it.
    bool Event_CancelClose(bool quitting);
    // Writes the automatic library file (the close at quit).
    void Event_Close();
    // A press on the window's own surface: in the move button's column it
    // makes the category of that row the move target. Never keeps the press.
    bool Event_MouseDown(int32_t x, int32_t y);
    // Every key reaching the window goes to the single-key control; never
    // reported handled.
    virtual bool Event_KeyDown(const std::string& key);

    // ---- LibraryView ----
    void setCategoryNameStyle(int i, bool bold, int size) override;
    int categoryNameTop(int i) const override;
    void setCategoryMarkerTop(int top) override;
    void showCategoryCount(int i, const std::string& text) override;
    void setItemListVisible(bool visible) override;
    void clearItemList() override;
    void addItemListRow(const std::string& number, const std::string& name, const std::string& index) override;
    void addItemListRows(const PresetRef* items, int count) override;
    void setItemListHeight(int height, bool scrollBar) override;

    // ---- LibraryListView ----
    void setSelectedName(const std::string& name) override;
    void setListEnabled(bool enabled) override;

protected:
    // Made, not opened or shown (the accessor does both; tests make their own).
    LibraryWindow();
    // The controls' openings, then the window's own.
    void open();

    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // The library item of list row `row` (through its index in column 2), or
    // nullptr; n is set to the item's index.
    PresetRef rowItem(int32_t row, int32_t* n = nullptr) const;
    // The selected rows, in increasing row number.
    std::vector<int32_t> selectedRows() const;
    // Removes these items of the current category (item indexes, any order,
    // repeats allowed), the highest first, then shows the category once.
    void removeItems(std::vector<int32_t> items);
    // File > Load From User Bank Data and Edit > Copy Preset Only.
    void loadFromUserBank();
    void copyPresetOnly();

    LibraryMenuBar* bar_ = nullptr;  // the window's menu bar: File, Edit, Help
    // The data of the drag this window started last, while that drag lasts:
    // drops of any other data are not this window's.
    QPointer<QMimeData> dragData_;

    QWidget* content_ = nullptr;
    // Set while the window itself writes RenTxT, so that only the user's
    // edits rename.
    bool fillingRenTxT_ = false;
    ScopedView<LibraryView, LibraryListView> views_{*this};
};
