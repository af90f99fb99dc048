// A window's list box: rows of cells, one selected row at most, with the
// events its window binds:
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
// The painter of the two paint events is clipped to the cell, with (0, 0) at
// the cell's top left; x, y are where the text starts (left, baseline).
//
// Keys: the list keeps only its navigation keys (arrows, page up and down,
// home, end) and searches for nothing as the user types; every other key goes
// on to the window, as if the list did not have the focus.
#pragma once
#include <QTableWidget>

#include <cstdint>
#include <functional>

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

    // True while CellClick runs for a contextual click (the right button, or
    // the left one with Control held).
    bool IsContextualClick() const { return contextual_; }

    // Column widths from a list such as "40,200,0" (pixels; missing ones keep
    // their width).
    void setColumnWidths(const QString& widths);
    // The selected row, -1 when none.
    int ListIndex() const;
    // Appends a row whose column 0 holds text; returns its number.
    int AddRow(const QString& text);
    // The text of a cell ("" outside the list).
    QString Cell(int row, int column) const;
    // Sets the text of a cell of an existing row and column; others are ignored.
    void setCell(int row, int column, const QString& text);
    void DeleteAllRows();
    // Rows as high as the list's font needs.
    void fitRowsToFont();

    // A list without a horizontal scroll bar never scrolls sideways: a row
    // chosen by a click or a key comes into view by scrolling up or down only.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyboardSearch(const QString& search) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;

private:
    bool contextual_ = false;
};
