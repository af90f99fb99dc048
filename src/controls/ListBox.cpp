#include "controls/ListBox.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace {

// Draws each cell as the list's window asks: its background (then the
// selection highlight unless the window drew it all), its text (in the pen the
// window left, unless it drew the text itself).
class CellPainter : public QStyledItemDelegate {
public:
    explicit CellPainter(ListBox* list) : QStyledItemDelegate(list), list_(list) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QRect cell = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        const int row = index.row(), column = index.column();

        p->save();
        p->fillRect(cell, option.palette.base());
        p->translate(cell.topLeft());
        p->setClipRect(QRect(QPoint(0, 0), cell.size()));
        const bool backgroundDone = list_->CellBackgroundPaint && list_->CellBackgroundPaint(*p, row, column);
        p->restore();
        if (!backgroundDone && selected) p->fillRect(cell, option.palette.highlight());

        const QFontMetrics fm(option.font);
        const int x = 2;
        const int baseline = (cell.height() + fm.ascent() - fm.descent()) / 2;
        p->save();
        p->translate(cell.topLeft());
        p->setClipRect(QRect(QPoint(0, 0), cell.size()));
        p->setFont(option.font);
        p->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        const bool textDone = list_->CellTextPaint && list_->CellTextPaint(*p, row, column, x, baseline);
        if (!textDone) p->drawText(QPoint(x, baseline), index.data(Qt::DisplayRole).toString());
        p->restore();
    }

private:
    ListBox* list_;
};

bool navigationKey(int key) {
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

}  // namespace

ListBox::ListBox(QWidget* parent) : QTableWidget(parent) {
    setItemDelegate(new CellPainter(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSortingEnabled(false);
    setDragEnabled(false);
    setWordWrap(false);
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->hide();
    connect(this, &QTableWidget::itemSelectionChanged, this, [this] {
        if (Change) Change();
    });
    connect(horizontalHeader(), &QHeaderView::sectionPressed, this, [this](int column) {
        if (HeaderPressed) HeaderPressed(column);
    });
}

void ListBox::setColumnWidths(const QString& widths) {
    const QStringList parts = widths.split(',');
    for (int c = 0; c < columnCount() && c < parts.size(); ++c) {
        bool ok = false;
        const int w = parts[c].trimmed().toInt(&ok);
        if (ok && w >= 0) setColumnWidth(c, w);
    }
}

int ListBox::ListIndex() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

int ListBox::AddRow(const QString& text) {
    const int row = rowCount();
    insertRow(row);
    setCell(row, 0, text);
    return row;
}

QString ListBox::Cell(int row, int column) const {
    const QTableWidgetItem* it = item(row, column);
    return it ? it->text() : QString();
}

void ListBox::setCell(int row, int column, const QString& text) {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return;
    if (QTableWidgetItem* it = item(row, column))
        it->setText(text);
    else
        setItem(row, column, new QTableWidgetItem(text));
}

void ListBox::DeleteAllRows() { setRowCount(0); }

void ListBox::fitRowsToFont() {
    const int h = QFontMetrics(font()).height() + 2;
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(h);
}

void ListBox::scrollTo(const QModelIndex& index, ScrollHint hint) {
    QScrollBar* sideways = horizontalScrollBar();
    const int kept = sideways->value();
    QTableWidget::scrollTo(index, hint);
    if (horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) sideways->setValue(kept);
}

void ListBox::keyPressEvent(QKeyEvent* e) {
    if (navigationKey(e->key()) && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return QTableWidget::keyPressEvent(e);
    e->ignore();
}

void ListBox::keyboardSearch(const QString&) {}

void ListBox::mousePressEvent(QMouseEvent* e) {
    const QModelIndex at = indexAt(e->position().toPoint());
    if (at.isValid() && CellClick) {
        const QPoint inCell = e->position().toPoint() - visualRect(at).topLeft();
        contextual_ = e->button() == Qt::RightButton;
        const bool done = CellClick(at.row(), at.column(), inCell.x(), inCell.y());
        contextual_ = false;
        if (done) return e->accept();
    }
    QTableWidget::mousePressEvent(e);
}

void ListBox::mouseDoubleClickEvent(QMouseEvent* e) {
    QTableWidget::mouseDoubleClickEvent(e);
    if (DoubleClick) DoubleClick();
}

void ListBox::enterEvent(QEnterEvent* e) {
    if (MouseEnter) MouseEnter();
    QTableWidget::enterEvent(e);
}
