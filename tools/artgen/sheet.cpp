// artsheet <out.png>: every picture of the catalogue, loaded through its
// accessor with its treatment, on one contact sheet with its name and id.
// Transparent parts show a checkerboard, so masks and white-transparent
// edges can be checked by eye.
#include "controls/Pictures.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>
#include <cstdio>

// Places all cells first and paints afterwards, since the image height is known only once the last
// row is laid out. A picture that is missing gets a red label but does not change the exit code.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: artsheet <out.png>\n");
        return 2;
    }
    const int sheetW = 1900, pad = 8, label = 14;
    // The rectangle covers the picture's area without its label, and can be larger than the zoomed
    // picture.
    struct Cell { QString text; Pictures::Picture pic; QRect at; int zoom; };
    std::vector<Cell> cells;
    int x = pad, y = pad, rowH = 0;
    for (const Pictures::Entry& e : Pictures::catalogue()) {
        Pictures::Picture p = Pictures::byName(e.name);
        // Small pictures are shown three times enlarged, so their detail can be judged.
        const int zoom = p && p->width() <= 64 && p->height() <= 64 ? 3 : 1;
        // A 32x32 picture takes 96x96; a missing one takes 40x20, widened to 70x20. The minimum
        // width leaves room for the label.
        QSize s = p ? p->size() * zoom : QSize(40, 20);
        s = s.expandedTo(QSize(70, 1));
        // The next row starts below the tallest cell of this one: with rowH 96, y grows by 96 + 14
        // + 8 = 118.
        if (x + s.width() + pad > sheetW) { x = pad; y += rowH + label + pad; rowH = 0; }
        cells.push_back({QString("%1 %2").arg(e.name).arg(e.id), p, QRect(QPoint(x, y + label), s), zoom});
        x += s.width() + pad;
        rowH = std::max(rowH, s.height());
    }
    bool rsFound = false, crossFound = false;
    QCursor c1 = Pictures::resizeCursor(&rsFound), c2 = Pictures::crossCursor(&crossFound);
    // The extra 40 pixels hold the strip of cursors at the bottom, which is positioned upwards
    // from sheetH.
    const int sheetH = y + rowH + label + pad + 40;
    QImage sheet(sheetW, sheetH, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0x50, 0x50, 0x58));
    QPainter p(&sheet);
    QFont f("DejaVu Sans");
    f.setPixelSize(10);
    p.setFont(f);
    for (const Cell& c : cells) {
        // Each step of 8 changes the parity, so neighbouring tiles alternate: at cy 22, cx 8 gives
        // 30 / 8 = 3, light, and cx 16 gives 38 / 8 = 4, dark. Tiles are clipped at the cell's
        // edge.
        for (int cy = c.at.top(); cy < c.at.top() + c.at.height(); cy += 8)
            for (int cx = c.at.left(); cx < c.at.left() + c.at.width(); cx += 8)
                p.fillRect(QRect(cx, cy, 8, 8).intersected(c.at), ((cx + cy) / 8) % 2 ? QColor(0xCC, 0xCC, 0xCC) : QColor(0x99, 0x99, 0x99));
        if (c.pic) p.drawImage(QRect(c.at.topLeft(), c.pic->size() * c.zoom), *c.pic);
        p.setPen(c.pic ? Qt::white : Qt::red);
        p.drawText(QPoint(c.at.left(), c.at.top() - 3), c.pic ? c.text : c.text + " MISSING");
    }
    int cx = pad;
    for (auto [cur, found, name] : {std::tuple{c1, rsFound, "resizeCursor 168"}, std::tuple{c2, crossFound, "crossCursor 169"}}) {
        p.setPen(found ? Qt::white : Qt::red);
        p.drawText(QPoint(cx, sheetH - 26), name);
        p.fillRect(QRect(cx, sheetH - 22, 20, 20), QColor(0xCC, 0xCC, 0xCC));
        p.drawPixmap(cx + 2, sheetH - 20, cur.pixmap());
        cx += 100;
    }
    // Painting has to finish before the image is saved. The file format follows from the suffix of
    // the given name.
    p.end();
    if (!sheet.save(QString::fromLocal8Bit(argv[1]))) return 1;
    std::printf("artsheet: %d pictures\n", int(cells.size()));
    return 0;
}
