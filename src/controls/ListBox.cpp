#include "controls/ListBox.h"

#include "controls/ShownName.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// A cell: texts that both read as whole numbers ("007", "1000") sort by their
// value, others by their text, ignoring case.
class SortableCell : public QTableWidgetItem {
public:
    explicit SortableCell(const QString& text) : QTableWidgetItem(text) {}
    bool operator<(const QTableWidgetItem& other) const override {
        bool mine = false, theirs = false;
        const qlonglong a = text().trimmed().toLongLong(&mine);
        const qlonglong b = other.text().trimmed().toLongLong(&theirs);
        if (mine && theirs) return a < b;
        return text().compare(other.text(), Qt::CaseInsensitive) < 0;
    }
};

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
        if (!textDone) p->drawText(QPoint(x, baseline), list_->Cell(row, column));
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
    // Without a horizontal scroll bar the list never scrolls sideways, not
    // even to bring a clicked or chosen cell into view: its first column stays.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int x) {
        if (x != 0 && horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) horizontalScrollBar()->setValue(0);
    });
    connect(horizontalHeader(), &QHeaderView::sectionPressed, this, [this](int column) { headingPressed(column); });
}

void ListBox::headingPressed(int column) {
    if (HeaderPressed && HeaderPressed(column)) return;
    if (!headingSort_ || column < 0 || column >= columnCount()) return;
    makeServedCells();
    sortOrder_ = (column == sortColumn_ && sortOrder_ == Qt::AscendingOrder) ? Qt::DescendingOrder : Qt::AscendingOrder;
    sortColumn_ = column;
    sortItems(column, sortOrder_);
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
    if (rows.isEmpty()) return -1;
    return std::min_element(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) {
               return a.row() < b.row();
           })->row();
}

bool ListBox::Selected(int row) const {
    return row >= 0 && row < rowCount() && selectionModel()->isRowSelected(row, QModelIndex());
}

void ListBox::setMultiSelect(bool on) {
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void ListBox::setHeadingSort(bool on) {
    headingSort_ = on;
    sortColumn_ = -1;
}

void ListBox::setRowDragging(bool on) { setDragEnabled(on); }

bool ListBox::RowDragging() const { return dragEnabled(); }

void ListBox::AcceptRawDataDrop(const QString& format) {
    drops_.add(format);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
}

bool ListBox::acceptsDrop(const QMimeData* data) const { return drops_.accepts(data); }

int ListBox::AddRow(const QString& text) {
    const int row = rowCount();
    insertRow(row);
    setCell(row, 0, text);
    return row;
}

void ListBox::ServeRows(int n, int columns, std::function<QString(int row, int column)> text) {
    makeServedCells();
    if (n <= 0) return;
    const int first = rowCount();
    setRowCount(first + n);
    served_.assign(std::size_t(first), -1);
    for (int r = 0; r < n; ++r) served_.push_back(r);
    servedColumns_ = std::min(columns, columnCount());
    serve_ = std::move(text);
}

QString ListBox::servedText(int row, int column) const {
    if (row < 0 || std::size_t(row) >= served_.size() || served_[std::size_t(row)] < 0) return {};
    if (column < 0 || column >= servedColumns_) return {};
    return ShownName::withoutTrailingBlanks(serve_(served_[std::size_t(row)], column));
}

void ListBox::makeServedCells() {
    if (served_.empty()) return;
    const std::vector<int> served = std::move(served_);
    const auto text = std::move(serve_);
    const int columns = servedColumns_;
    served_.clear();
    serve_ = nullptr;
    servedColumns_ = 0;
    int first = -1, last = -1;
    {
        const QSignalBlocker quiet(model());
        for (int r = 0; r < int(served.size()); ++r) {
            if (served[std::size_t(r)] < 0) continue;
            for (int c = 0; c < columns; ++c)
                if (!item(r, c))
                    setItem(r, c, new SortableCell(ShownName::withoutTrailingBlanks(text(served[std::size_t(r)], c))));
            if (first < 0) first = r;
            last = r;
        }
    }
    if (first >= 0 && columns > 0)
        emit model()->dataChanged(model()->index(first, 0), model()->index(last, columns - 1));
}

// Rows added or removed among served rows keep each served row's number.
void ListBox::rowsInserted(const QModelIndex& parent, int start, int end) {
    if (!parent.isValid() && std::size_t(start) < served_.size())
        served_.insert(served_.begin() + start, std::size_t(end - start + 1), -1);
    QTableWidget::rowsInserted(parent, start, end);
}

void ListBox::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    if (!parent.isValid() && std::size_t(start) < served_.size()) {
        served_.erase(served_.begin() + start, served_.begin() + std::min<std::size_t>(std::size_t(end) + 1, served_.size()));
        if (std::none_of(served_.begin(), served_.end(), [](int n) { return n >= 0; })) {
            served_.clear();
            serve_ = nullptr;
            servedColumns_ = 0;
        }
    }
    QTableWidget::rowsAboutToBeRemoved(parent, start, end);
}

QString ListBox::Cell(int row, int column) const {
    const QTableWidgetItem* it = item(row, column);
    return it ? it->text() : servedText(row, column);
}

void ListBox::setCell(int row, int column, const QString& text) {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return;
    const QString held = ShownName::withoutTrailingBlanks(text);
    if (QTableWidgetItem* it = item(row, column))
        it->setText(held);
    else
        setItem(row, column, new SortableCell(held));
}

// The rows go, and with them the order a heading press gave them.
void ListBox::DeleteAllRows() {
    setRowCount(0);
    sortColumn_ = -1;
}

void ListBox::fitRowsToFont() {
    const int h = QFontMetrics(font()).height() + 2;
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(h);
}

void ListBox::keyPressEvent(QKeyEvent* e) {
    if (navigationKey(e->key()) && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return QTableWidget::keyPressEvent(e);
    e->ignore();
}

void ListBox::keyboardSearch(const QString&) {}

void ListBox::mousePressEvent(QMouseEvent* e) {
    const QModelIndex at = indexAt(e->position().toPoint());
    pressedOnNoCell_ = !at.isValid();
    if (at.isValid() && CellClick) {
        const QPoint inCell = e->position().toPoint() - visualRect(at).topLeft();
        contextual_ = e->button() == Qt::RightButton;
        const bool done = CellClick(at.row(), at.column(), inCell.x(), inCell.y());
        contextual_ = false;
        if (done) return e->accept();
    }
    QTableWidget::mousePressEvent(e);
}

// Qt up to 6.4 clears a single selection on such a release, later versions
// leave it; a multiple selection it clears in every version.
void ListBox::mouseReleaseEvent(QMouseEvent* e) {
    const bool onEmptySpace = pressedOnNoCell_ && !indexAt(e->position().toPoint()).isValid();
    pressedOnNoCell_ = false;
    QTableWidget::mouseReleaseEvent(e);
    if (onEmptySpace && selectionMode() == QAbstractItemView::SingleSelection) clearSelection();
}

void ListBox::mouseDoubleClickEvent(QMouseEvent* e) {
    QTableWidget::mouseDoubleClickEvent(e);
    if (DoubleClick) DoubleClick();
}

void ListBox::enterEvent(QEnterEvent* e) {
    if (MouseEnter) MouseEnter();
    QTableWidget::enterEvent(e);
}

// The drag of the row under the press; DragRow fills its data and decides.
void ListBox::startDrag(Qt::DropActions supportedActions) {
    const int row = currentIndex().row();
    if (!DragRow || row < 0) return;
    auto* data = new QMimeData;
    if (!DragRow(*data, row)) {
        delete data;
        return;
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(supportedActions, Qt::MoveAction);
}

void ListBox::dragEnterEvent(QDragEnterEvent* e) { drops_.drag(e); }

void ListBox::dragMoveEvent(QDragMoveEvent* e) { drops_.drag(e); }

void ListBox::dropEvent(QDropEvent* e) { drops_.drop(e, DropObject); }
