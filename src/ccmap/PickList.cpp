#include "ccmap/PickList.h"
#include "core/ScreenPlace.h"
#include "core/WindowAccess.h"

#include <QEvent>
#include <QHeaderView>
#include <QTreeWidget>

namespace {

constexpr int kMinHeight = 64;
constexpr int kMaxHeight = 32000;
constexpr int kColumn0Width = 30;
constexpr int kColumn1Width = 200;

QFont systemFont12() {
    QFont f;
    f.setPixelSize(12);  // the layout is in pixels, its type sizes in 72-dpi points
    return f;
}

}  // namespace

PickList::PickList(const QString& title, int width, int height, QPoint listAt, const QString& heading0,
                   const QString& heading1)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::CustomizeWindowHint),
      width_(width),
      listAt_(listAt) {
    setWindowTitle(title);
    // The width stays the design width, even maximised; only the height follows.
    setMinimumSize(width, kMinHeight);
    setMaximumSize(width, kMaxHeight);
    resize(width, height);

    list_ = new QTreeWidget(this);
    list_->setColumnCount(2);
    list_->setHeaderLabels({heading0, heading1});
    list_->setColumnWidth(0, kColumn0Width);
    list_->setColumnWidth(1, kColumn1Width);
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setDragEnabled(false);
    list_->setSortingEnabled(false);
    list_->header()->setSectionsClickable(false);  // row r is value r: the rows never move
    list_->header()->setStretchLastSection(false);
    list_->setFont(systemFont12());
    list_->move(listAt_);
    Event_Resized();

    // A mouse press, not a change of selection: arrow keys and select() pass nothing.
    connect(list_, &QTreeWidget::itemPressed, this,
            [this](QTreeWidgetItem* item, int column) { cellClick(list_->indexOfTopLevelItem(item), column); });
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { doubleClick(); });
}

QString PickList::threeDigits(int n) { return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')); }

void PickList::addRow(const QString& column0, const QString& column1) {
    auto* item = new QTreeWidgetItem(list_);
    item->setText(0, column0);
    item->setText(1, column1);
}

void PickList::select(int value) {
    if (value < 0 || value >= list_->topLevelItemCount()) {
        list_->setCurrentItem(nullptr);
        list_->clearSelection();
        return;
    }
    QTreeWidgetItem* item = list_->topLevelItem(value);
    list_->setCurrentItem(item);
    list_->scrollToItem(item);
}

int PickList::selectedRow() const {
    const auto items = list_->selectedItems();
    return items.isEmpty() ? -1 : list_->indexOfTopLevelItem(items.first());
}

void PickList::showPick() {
    // A list minimised with its own button was hidden as it lost activation;
    // it comes back on screen, not as an icon, and wholly on the screen.
    ScreenPlace::keepOnScreen(this);
    WindowAccess::bringToFront(this);
}

void PickList::Event_Resized() { list_->resize(width() - 2, height() - 2); }

void PickList::Event_Deactivate() { hide(); }

void PickList::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow()) Event_Deactivate();
}

void PickList::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Not every window system keeps a maximised window within its limits.
    if (width() != width_) {
        resize(width_, height());
        return;
    }
    Event_Resized();
}
