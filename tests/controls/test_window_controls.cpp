// The list box and the picture canvas as a window binds them: what a press on
// a cell lets the list do, how the window's paint handlers and the list's own
// drawing share a cell, and a canvas's press, release and drawing over its
// backdrop.
#include "ControlsTest.h"
#include "controls/ListBox.h"
#include "controls/PictureCanvas.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <memory>
#include <optional>

namespace {

class ListBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        list = std::make_unique<ListBox>();
        list->resize(200, 120);
        list->setColumnCount(2);
        for (int i = 0; i < 5; ++i) list->setCell(list->AddRow(QString("R%1").arg(i)), 1, "name");
        list->setColumnWidths("60,120");
        list->verticalHeader()->setDefaultSectionSize(18);
        list->show();
    }
    // Window coordinates of a point inside a cell.
    QPoint inCell(int row, int column, QPoint offset = {4, 5}) {
        return list->visualRect(list->model()->index(row, column)).topLeft() + offset;
    }
    std::unique_ptr<ListBox> list;
};

TEST_F(ListBoxTest, ACellClickThatIsHandledKeepsTheListFromSelecting) {
    struct Seen {
        int row, column, x, y;
        bool contextual;
    };
    std::optional<Seen> seen;
    bool handled = true;
    list->CellClick = [&](int row, int column, int x, int y) {
        seen = Seen{row, column, x, y, list->IsContextualClick()};
        return handled;
    };
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, inCell(2, 1, {7, 3}));
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->row, 2);
    EXPECT_EQ(seen->column, 1);
    EXPECT_EQ(seen->x, 7);
    EXPECT_EQ(seen->y, 3);
    EXPECT_FALSE(seen->contextual);
    EXPECT_EQ(list->ListIndex(), -1);

    handled = false;
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, inCell(3, 0));
    EXPECT_TRUE(seen->contextual);
    EXPECT_FALSE(list->IsContextualClick());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, inCell(3, 0));
    EXPECT_EQ(list->ListIndex(), 3);
}

TEST_F(ListBoxTest, PaintHandlersDrawTheCellAndTheListDrawsTheRest) {
    const QColor green(0, 160, 0), red(255, 0, 0), highlight(0, 0, 200);
    QPalette p = list->palette();
    p.setColor(QPalette::Highlight, highlight);
    list->setPalette(p);
    bool drawTextMyself = false;
    list->CellBackgroundPaint = [&](QPainter& g, int, int) {
        g.fillRect(QRect(0, 0, 1000, 1000), green);  // clipped to the cell
        return false;
    };
    list->CellTextPaint = [&](QPainter& g, int, int, int, int) {
        g.setPen(red);
        return drawTextMyself;
    };
    list->selectRow(1);
    auto reds = [&](int row) {
        const QImage shot = list->viewport()->grab().toImage();
        const QRect cell = list->visualRect(list->model()->index(row, 0));
        int n = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                if (shot.pixelColor(x, y).red() > 200 && shot.pixelColor(x, y).green() < 80) ++n;
        return n;
    };
    const QImage shot = list->viewport()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(inCell(0, 1, {100, 2})), green);
    EXPECT_EQ(shot.pixelColor(inCell(1, 1, {100, 2})), highlight);  // the selection over the window's fill
    EXPECT_GT(reds(0), 5);  // the list drew the text in the window's pen
    drawTextMyself = true;
    list->viewport()->update();
    EXPECT_EQ(reds(0), 0);  // the window took the text over and drew none
}

TEST_F(ListBoxTest, AListWithoutAHorizontalBarNeverScrollsSideways) {
    list->setColumnWidths("60,400");  // wider than the list
    QTest::qWait(1);                  // the list lays itself out
    for (bool keep : {false, true}) {
        list->setHorizontalScrollBarPolicy(keep ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
        list->horizontalScrollBar()->setValue(0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, inCell(2, 1, {100, 3}));
        QTest::keyClick(list.get(), Qt::Key_Right);
        list->scrollTo(list->model()->index(4, 1), QAbstractItemView::PositionAtCenter);
        if (keep)
            EXPECT_EQ(list->columnViewportPosition(0), 0);
        else
            EXPECT_LT(list->columnViewportPosition(0), 0) << "a plain list scrolls to the clicked cell";
    }
}

// Stored names are padded with blanks (to 50 characters in the files); a cell
// holds its text without the trailing ones, whichever way the text came.
TEST_F(ListBoxTest, ACellHoldsItsTextWithoutTrailingBlanks) {
    struct Case {
        QString given, held;
    };
    const Case cases[] = {
        {"INIT00" + QString(44, ' '), "INIT00"},
        {"BEAT 00  ", "BEAT 00"},
        {"  lead", "  lead"},
        {QString(50, ' '), ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        list->setCell(2, 1, "old");
        list->setCell(2, 1, c.given);  // over a cell that exists
        EXPECT_EQ(list->Cell(2, 1), c.held);
        const int row = list->AddRow(c.given);
        EXPECT_EQ(list->Cell(row, 0), c.held);
        list->setCell(row, 1, c.given);  // a new cell
        EXPECT_EQ(list->Cell(row, 1), c.held);
    }
}

// Served rows read, draw, take a cell's own text and sort as rows added one
// by one do, behind the rows already there; rows removed before them leave
// each one its text.
TEST_F(ListBoxTest, ServedRowsAreRowsLikeThoseAddedOneByOne) {
    ListBox byOne;
    byOne.resize(list->size());
    byOne.setColumnCount(2);
    byOne.setColumnWidths("60,120");
    byOne.verticalHeader()->setDefaultSectionSize(18);
    const QString names[] = {"lead  ", "", "  pad", QString(50, ' '), "BEAT 00"};
    auto text = [&](int r, int c) { return c == 0 ? QString("A%1 ").arg(r) : names[r]; };
    for (int i = 0; i < 5; ++i) byOne.setCell(byOne.AddRow(QString("R%1").arg(i)), 1, "name");
    for (int r = 0; r < 5; ++r) byOne.setCell(byOne.AddRow(text(r, 0)), 1, text(r, 1));
    byOne.show();
    list->ServeRows(5, 2, text);
    auto same = [&](const char* when) {
        ASSERT_EQ(list->rowCount(), byOne.rowCount()) << when;
        for (int r = 0; r < byOne.rowCount(); ++r)
            for (int c = 0; c < 3; ++c) EXPECT_EQ(list->Cell(r, c), byOne.Cell(r, c)) << when << " " << r << " " << c;
        list->scrollToBottom();
        byOne.scrollToBottom();
        QApplication::processEvents();
        EXPECT_EQ(list->viewport()->grab().toImage(), byOne.viewport()->grab().toImage()) << when;
    };
    same("served");

    list->setCell(7, 1, "own  ");
    byOne.setCell(7, 1, "own  ");
    same("a cell set");

    list->removeRow(1);
    byOne.removeRow(1);
    list->insertRow(7);
    byOne.insertRow(7);
    same("rows removed and added");
    EXPECT_EQ(list->Cell(8, 0), "A3");
    EXPECT_EQ(list->Cell(7, 0), "");

    // A heading press sorts them, the selected row going along.
    for (ListBox* l : {list.get(), &byOne}) {
        l->setHeadingSort(true);
        l->selectionModel()->select(l->model()->index(6, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        emit l->horizontalHeader()->sectionPressed(1);
    }
    same("sorted");
    EXPECT_EQ(list->ListIndex(), byOne.ListIndex());

    // Served again: rows served before keep their texts as cells.
    list->DeleteAllRows();
    list->ServeRows(2, 2, text);
    list->ServeRows(1, 1, text);
    EXPECT_EQ(list->Cell(1, 0), "A1");
    EXPECT_EQ(list->Cell(2, 0), "A0");
    EXPECT_EQ(list->Cell(2, 1), "");
    list->DeleteAllRows();
    EXPECT_EQ(list->Cell(0, 0), "");
}

TEST(PictureCanvas, AKeptPressGetsItsReleaseAnywhereAndDrawingLastsUntilTheNextBackdrop) {
    controlstest::loadSkin();
    QWidget host;
    host.resize(100, 100);
    auto* c = new PictureCanvas(&host);
    c->setGeometry(10, 10, 28, 28);
    c->setBackdrop(Pictures::kc_butround_play());
    host.show();

    std::vector<std::string> log;
    bool keep = false;
    c->MouseDown = [&](int x, int y) {
        log.push_back("down " + std::to_string(x) + "," + std::to_string(y));
        return keep;
    };
    c->MouseUp = [&](int, int) { log.push_back("up"); };
    controlstest::press(c, 3, 4);
    controlstest::release(c, 3, 4);
    EXPECT_EQ(log, (std::vector<std::string>{"down 3,4"}));
    keep = true;
    log.clear();
    controlstest::press(c, 5, 5);
    controlstest::release(c, 80, 80);  // released outside
    EXPECT_EQ(log, (std::vector<std::string>{"down 5,5", "up"}));

    // A pressed look drawn over the backdrop shows until the backdrop is set again.
    {
        QPainter g(&c->Graphics());
        g.fillRect(0, 0, 28, 1, Qt::red);
    }
    EXPECT_EQ(c->grab().toImage().pixelColor(14, 0), QColor(Qt::red));
    c->setBackdrop(Pictures::kc_butround_play());
    EXPECT_NE(c->grab().toImage().pixelColor(14, 0), QColor(Qt::red));
}

}  // namespace
