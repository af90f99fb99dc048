/*
 * Builds the small widgets of the drum step grid. They hold no beat data: the indexed ones carry
 * an Index, and user input goes to callbacks that may be unset, so each is tested before its call.
 * Lights, thumbs and lines let mouse events through to what lies beneath. CellPainter offers each
 * list cell's background, then its text, to the owner's callbacks and draws the standard look for
 * whatever they decline.
 */
#include "drumseq/LSeqControls.h"

#include "controls/Pictures.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace LSeqControls {

// ---- Picture canvases ----

CnT::CnT(int index, QWidget* parent) : Canvas(parent) {
    Index = index;
    setBackdrop(Pictures::grid());
}

// The press is accepted even when no callback is set, so it does not travel on to the parent
// widget.
void CnT::mousePressEvent(QMouseEvent* e) {
    if (MouseDown) MouseDown(static_cast<int>(e->position().x()), static_cast<int>(e->position().y()));
    e->accept();
}

StepLight::StepLight(int index, QWidget* parent, std::shared_ptr<QImage> picture) : Canvas(parent) {
    Index = index;
    setBackdrop(std::move(picture));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

Kick::Kick(int index, QWidget* parent) : StepLight(index, parent, Pictures::VLedsm()) {}
Snare::Snare(int index, QWidget* parent) : StepLight(index, parent, Pictures::VLedsmY()) {}
Hat::Hat(int index, QWidget* parent) : StepLight(index, parent, Pictures::VLedsmG()) {}
Perc::Perc(int index, QWidget* parent) : StepLight(index, parent, Pictures::VLedsmB()) {}

ParSVT::ParSVT(int index, QWidget* parent) : Canvas(parent) {
    Index = index;
    setBackdrop(Pictures::Sqthumb0());
    setEnabled(false);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// ---- Texts ----

IndexedText::IndexedText(int index, QWidget* parent) : QLabel(parent), Index(index) {
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setMargin(0);
    setIndent(0);
}

ParGrp::ParGrp(int index, QWidget* parent) : IndexedText(index, parent) {}

ParV::ParV(int index, QWidget* parent) : IndexedText(index, parent) {}

void ParV::mousePressEvent(QMouseEvent* e) {
    if (MouseDown) MouseDown(static_cast<int>(e->position().x()), static_cast<int>(e->position().y()));
    e->accept();
}

ParL::ParL(int index, QWidget* parent) : IndexedText(index, parent) {}

StepNo::StepNo(int index, QWidget* parent) : IndexedText(index, parent) {}

// ---- Buttons ----

BevelB::BevelB(int index, QWidget* parent) : QPushButton(parent), Index(index) {
    // In a dialog, Return presses a focused auto-default button; this keeps Return from firing
    // Action.
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] {
        if (Action) Action();
    });
}

// ---- List box ----

namespace {

// Hands the painting of each cell to the list's two paint events.
class CellPainter : public QStyledItemDelegate {
public:
    explicit CellPainter(ListBox* box) : QStyledItemDelegate(box), box_(box) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem o(option);
        initStyleOption(&o, index);
        const QRect cell = o.rect;
        const int row = index.row(), column = index.column();
        const QWidget* view = o.widget;
        QStyle* style = view ? view->style() : QApplication::style();

        // Moves the origin to the cell's corner and clips to its size for the callback. The
        // restore drops any pen, font or transform it changed.
        p->save();
        p->translate(cell.topLeft());
        p->setClipRect(QRect(QPoint(0, 0), cell.size()));
        const bool backgroundDone = box_->CellBackgroundPaint && box_->CellBackgroundPaint(*p, row, column);
        p->restore();
        if (!backgroundDone) {
            QStyleOptionViewItem panel(o);
            panel.state &= ~QStyle::State_HasFocus;
            style->drawPrimitive(QStyle::PE_PanelItemViewItem, &panel, p, view);
        }

        p->save();
        p->translate(cell.topLeft());
        p->setClipRect(QRect(QPoint(0, 0), cell.size()));
        const bool selected = o.state & QStyle::State_Selected;
        const QPalette::ColorGroup group = (o.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        p->setPen(o.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        p->setFont(o.font);
        const QFontMetrics fm(o.font);
        const int x = 3;
        // Centres the text vertically: with cell height 20, ascent 12 and descent 4 the baseline
        // is (20 + 12 - 4) / 2 = 14, so the text spans 2 to 18.
        const int baseline = (cell.height() + fm.ascent() - fm.descent()) / 2;
        const bool textDone = box_->CellTextPaint && box_->CellTextPaint(*p, row, column, x, baseline);
        if (!textDone) p->drawText(QPoint(x, baseline), o.text);
        p->restore();
    }

private:
    ListBox* box_;
};

}  // namespace

ListBox::ListBox(QWidget* parent) : QTreeWidget(parent) {
    setItemDelegate(new CellPainter(this));
    setRootIsDecorated(false);
    setIndentation(0);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSortingEnabled(false);
    setDragEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    header()->setSectionsMovable(false);
    header()->setSectionsClickable(false);
    header()->setStretchLastSection(false);
    header()->setMinimumSectionSize(0);
    header()->setSectionResizeMode(QHeaderView::Fixed);
    // Selection changes made by code fire Change too, unless the list's signals are blocked, as
    // LSeq::BankLab_Click does while refilling.
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (Change) Change();
    });
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (DoubleClick) DoubleClick();
    });
}

// The columns must exist before the call, since surplus widths are ignored. With four columns,
// "40,,x,0" sets the first to 40 and the last to 0; the empty and unreadable entries leave theirs
// alone, as a negative one would.
void ListBox::setColumnWidths(const QString& widths) {
    const QStringList parts = widths.split(',');
    for (int c = 0; c < parts.size() && c < columnCount(); ++c) {
        bool ok = false;
        const int w = parts[c].trimmed().toInt(&ok);
        if (ok && w >= 0) header()->resizeSection(c, w);
    }
}

int ListBox::ListIndex() const {
    const QList<QTreeWidgetItem*> chosen = selectedItems();
    return chosen.isEmpty() ? -1 : indexOfTopLevelItem(chosen.first());
}

// topLevelItem gives null for a row past the end, so such a row, like a negative one, reads as
// empty text.
QString ListBox::Cell(int row, int column) const {
    const QTreeWidgetItem* item = row >= 0 ? topLevelItem(row) : nullptr;
    return item ? item->text(column) : QString();
}

void ListBox::setCell(int row, int column, const QString& text) {
    if (QTreeWidgetItem* item = row >= 0 ? topLevelItem(row) : nullptr) item->setText(column, text);
}

// Replaces Qt's type-ahead search with nothing, so typing a letter does not move the selection.
void ListBox::keyboardSearch(const QString& search) { (void)search; }

// CellClick sees the press first, measured from the cell's corner: 50, 30 in a cell starting at
// 40, 20 arrives as 10, 10. If it returns true, the base class never gets the press, so the
// selection stays and Change does not fire.
void ListBox::mousePressEvent(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    const QModelIndex index = indexAt(at);
    if (index.isValid() && CellClick) {
        const QRect cell = visualRect(index);
        if (CellClick(index.row(), index.column(), at.x() - cell.x(), at.y() - cell.y())) {
            e->accept();
            return;
        }
    }
    QTreeWidget::mousePressEvent(e);
}

// ---- Line ----

Line::Line(QPoint from, QPoint to, QWidget* parent) : QWidget(parent), from_(from), to_(to) {
    setGeometry(QRect(from, to).normalized());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Line::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(QPen(Qt::black, 1));
    // The end points are in the parent's coordinates, so the widget's position is subtracted: a
    // line from 10, 5 to 60, 5 is drawn from 0, 0 to 50, 0. The widget must therefore stay where
    // the constructor put it.
    p.drawLine(from_ - pos(), to_ - pos());
}

}  // namespace LSeqControls
