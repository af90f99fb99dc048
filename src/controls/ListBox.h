// A window's list box: rows of cells, one selected row at most (or several,
// with setMultiSelect), with the events its window binds:
//   CellClick(row, column, x, y)     a press on a cell; true: the list does
//                                    nothing more with it (no selection)
//   HeaderPressed(column)            a press on a column heading; true: no sort
//   CellBackgroundPaint(g, row, col) before a cell is drawn; false: the list
//                                    then draws its selection highlight
//   CellTextPaint(g, row, col, x, y) before a cell's text is drawn; false: the
//                                    list draws the text in g's pen
//   Change()                         the selection changed
//   DoubleClick()                    a double click on the list
//   MouseEnter()                     the pointer entered the list
//   DragRow(data, row)               a drag of a row starts (row dragging on);
//                                    fills the drag's data, true lets it go on
//   DropObject(data, action)         a drag of an accepted format was dropped
// The painter of the two paint events is clipped to the cell, with (0, 0) at
// the cell's top left; x, y are where the text starts (left, baseline).
//
// Keys: the list keeps only its navigation keys (arrows, page up and down,
// home, end) and searches for nothing as the user types; every other key goes
// on to the window, as if the list did not have the focus.
//
// Sorting: with setHeadingSort on, a press on a column heading that
// HeaderPressed does not take sorts the rows by that column (a second press
// on the same heading reverses the order); cells that both read as whole
// numbers sort by their value. Rows added later are appended at the end.
//
// A list without a horizontal scroll bar (ScrollBarAlwaysOff) never scrolls
// sideways, not even to show a clicked cell: its first column stays in view.
//
// A click on the list's empty space (below the last row, or beside the last
// column), pressed and released there, leaves no row selected (Change then
// follows), with one row selectable as with several: the list does this
// itself, as Qt's own handling of such a click differs between its versions.
#pragma once
#include "controls/BoundEvents.h"

#include <QStringList>
#include <QTableWidget>

#include <cstdint>
#include <functional>
#include <vector>

class QMimeData;
class QPainter;

class ListBox : public QTableWidget {
    Q_OBJECT
public:
    explicit ListBox(QWidget* parent = nullptr);

    std::function<bool(int32_t row, int32_t column, int32_t x, int32_t y)> CellClick;
    std::function<bool(int32_t column)> HeaderPressed;
    std::function<bool(QPainter& g, int32_t row, int32_t column)> CellBackgroundPaint;
    std::function<bool(QPainter& g, int32_t row, int32_t column, int32_t x, int32_t y)> CellTextPaint;
    std::function<void()> Change;
    std::function<void()> DoubleClick;
    std::function<void()> MouseEnter;
    std::function<bool(QMimeData& data, int32_t row)> DragRow;
    std::function<void(const QMimeData& data, int32_t action)> DropObject;

    // True while CellClick runs for a contextual click (the right button, or
    // the left one with Control held).
    bool IsContextualClick() const { return contextual_; }

    // Column widths from a list such as "40,200,0" (pixels; missing ones keep
    // their width).
    void setColumnWidths(const QString& widths);
    // The selected row, -1 when none; the lowest one when several are.
    int ListIndex() const;
    // Whether row is selected.
    bool Selected(int row) const;
    // Several rows selectable at once (shift and control clicks), or one.
    void setMultiSelect(bool on);
    // Heading presses sort the rows (see above).
    void setHeadingSort(bool on);
    // Whether rows can be dragged out of the list (DragRow decides each drag).
    void setRowDragging(bool on);
    bool RowDragging() const;
    // Drags carrying data of this format may be dropped on the list.
    void AcceptRawDataDrop(const QString& format);
    // Whether the list takes a drop of this data.
    bool acceptsDrop(const QMimeData* data) const;
    // Appends a row whose column 0 holds text; returns its number.
    int AddRow(const QString& text);
    // Appends n served rows: cell (r, c) of the r-th of them, for the columns
    // 0 to columns - 1, holds text(r, c) as setCell holds it, asked for when
    // the cell is read or drawn, with nothing made for it before. A served
    // row is a row like any other: setCell gives one of its cells a text of
    // its own, and a sort (a heading press) first makes all their cells.
    // Rows served earlier get their cells made first.
    void ServeRows(int n, int columns, std::function<QString(int row, int column)> text);
    // The text of a cell ("" outside the list).
    QString Cell(int row, int column) const;
    // Sets the text of a cell of an existing row and column; others are ignored.
    // A cell holds its text without trailing blanks, so that a stored name
    // shows without the blanks that pad it (ShownName).
    void setCell(int row, int column, const QString& text);
    void DeleteAllRows();
    // Rows as high as the list's font needs.
    void fitRowsToFont();

protected:
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyboardSearch(const QString& search) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void headingPressed(int column);
    // The text a served cell is given, or a null text for any other cell.
    QString servedText(int row, int column) const;
    // Every served row gets its cells made; none is served from then on.
    void makeServedCells();

    bool contextual_ = false;
    // The last press fell on no cell (the list's empty space).
    bool pressedOnNoCell_ = false;
    bool headingSort_ = false;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    DropFormats drops_;
    // Served rows: the served number of each row from the first served one
    // on (-1: a row added otherwise), their columns, and their texts.
    std::vector<int> served_;
    int servedColumns_ = 0;
    std::function<QString(int row, int column)> serve_;
};
