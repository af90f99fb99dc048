// Small layout helpers shared by the transfer windows and the Write and Rename
// dialogs: fixed-size dialog frames and the 12-pixel system texts that their
// layouts are drawn in. Sizes are pixels, as the layouts give them.
#pragma once
#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QString>

namespace BankWinStyle {

inline QFont systemFont(int pixels, bool bold = false) {
    QFont f = QApplication::font();
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// A fixed-size dialog with a close box and a minimise button, no maximise.
inline void dialogFrame(QDialog* d, int w, int h, bool closeBox = true, bool minimise = true) {
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (closeBox) flags |= Qt::WindowCloseButtonHint;
    if (minimise) flags |= Qt::WindowMinimizeButtonHint;
    d->setWindowFlags(flags);
    d->setFixedSize(w, h);
    d->setSizeGripEnabled(false);
}

inline QLabel* text(QWidget* parent, const QString& s, int x, int y, int w, int h, int pixels = 12,
                    bool bold = false) {
    auto* l = new QLabel(s, parent);
    l->setGeometry(x, y, w, h);
    l->setFont(systemFont(pixels, bold));
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    l->setStyleSheet("color: #000000;");
    return l;
}

inline QPushButton* button(QWidget* parent, const QString& caption, int x, int y, int w, int h,
                           int pixels = 12) {
    auto* b = new QPushButton(caption, parent);
    b->setGeometry(x, y, w, h);
    b->setFont(systemFont(pixels));
    b->setAutoDefault(false);
    return b;
}

}  // namespace BankWinStyle
