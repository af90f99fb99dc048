// What the two pick lists of the mapping window share ("Controller Select",
// ControllerPickList, and "Parameter Select", ParameterPickList): a small window holding one
// two-column list in which row r stands for value r. A mouse press on a row
// hands r to the mapping window; the window stays open for further picks and
// hides itself on a double-click or as soon as another window becomes active.
// Its close box ends it; its accessor builds the next one.
#pragma once
#include <QWidget>

class QTreeWidget;

class PickList : public QWidget {
    Q_OBJECT
public:
    // Highlights row `value` and scrolls it into view, without passing it on;
    // a value with no row highlights nothing.
    void select(int value);
    // The highlighted row, -1 for none.
    int selectedRow() const;
    // Shows the list in front, as the active window, wholly on the screen.
    void showPick();

    void Event_Resized();

    // n written with at least three digits, as the lists and the mapping grid
    // number their rows ("000").
    static QString threeDigits(int n);
    void Event_Deactivate();

protected:
    // A window of fixed width (its design width) and the given design height,
    // with its list at `listAt` and the two headings.
    PickList(const QString& title, int width, int height, QPoint listAt, const QString& heading0,
             const QString& heading1);
    // Adds one row to the list.
    void addRow(const QString& column0, const QString& column1);
    // A mouse press on a cell, and a double-click.
    virtual void cellClick(int row, int column) = 0;
    virtual void doubleClick() { hide(); }

    // The window's one list of two columns, row r standing for value r (ControllerPickList's CntNo, ParameterPickList's CntPar).
    QTreeWidget* list_ = nullptr;

    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    int width_;
    QPoint listAt_;
};
