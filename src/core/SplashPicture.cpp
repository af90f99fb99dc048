/*
 * Draws three pixmaps in code and builds a dialog that takes the outline of one of them. The
 * constructor sizes and places the window and makes its child widgets; InitSplash then fetches
 * picture and mask, fits the window to them and sets shaped once the mask is applied. Each paint
 * event copies Pic to the top left corner, and a null Pic paints nothing.
 */
#include "core/SplashPicture.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

namespace SplashPictures {

// Drawn here until the artwork set carries the splash pictures.
QPixmap kcflash() {
    // Drawn once, on the first call, which must come after the application object exists because a
    // QPixmap needs it. Later calls return copies that share the pixels until one is changed.
    static QPixmap pic = [] {
        QPixmap p(436, 401);
        p.fill(Qt::white);
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        QLinearGradient grad(0, 0, 0, 401);
        grad.setColorAt(0, QColor(0x4a, 0x48, 0x58));
        grad.setColorAt(1, QColor(0x1a, 0x19, 0x22));
        g.setBrush(grad);
        g.setPen(QPen(QColor(0x90, 0x8c, 0xa8), 3));
        g.drawRoundedRect(QRectF(4, 4, 428, 393), 40, 40);
        g.setPen(QColor(0xff, 0xcc, 0x66));
        QFont f = g.font();
        f.setPointSize(26);
        f.setBold(true);
        g.setFont(f);
        g.drawText(QRect(0, 200, 436, 60), Qt::AlignCenter, "Kuvo Cube");
        f.setPointSize(14);
        f.setBold(false);
        g.setFont(f);
        g.setPen(QColor(0xd0, 0xd0, 0xe0));
        g.drawText(QRect(0, 250, 436, 30), Qt::AlignCenter, "Sound Editor");
        g.setPen(QPen(QColor(0x10, 0x10, 0x14), 2));
        g.setBrush(QColor(0x10, 0x10, 0x14));
        // The panel is 188 by 112, 6 pixels more on each side than the 176 by 100 picture of
        // LCDon.
        g.drawRoundedRect(QRectF(115, 55, 188, 112), 6, 6);
        return p;
    }();
    return pic;
}

// Black marks the pixels that stay and white those cut away. The shape starts at 2, while the
// frame in kcflash, a pen 3 wide centred on 4, reaches out to 2.5, so no part of the frame is
// lost; change the two shapes together.
QPixmap kcflashmask() {
    static QPixmap pic = [] {
        QPixmap p(436, 401);
        p.fill(Qt::white);
        QPainter g(&p);
        g.setPen(Qt::NoPen);
        g.setBrush(Qt::black);
        g.drawRoundedRect(QRectF(2, 2, 432, 397), 42, 42);
        return p;
    }();
    return pic;
}

QPixmap LCDon() {
    static QPixmap pic = [] {
        QPixmap p(176, 100);
        p.fill(QColor(0x1c, 0x3a, 0x1c));
        QPainter g(&p);
        g.setPen(QColor(0x60, 0xff, 0x60));
        QFont f = g.font();
        f.setPointSize(20);
        f.setBold(true);
        g.setFont(f);
        g.drawText(p.rect(), Qt::AlignCenter, "SE");
        return p;
    }();
    return pic;
}

}  // namespace SplashPictures

SplashPicture::SplashPicture(Qt::WindowFlags flags, const Layout& layout) : QDialog(nullptr, flags) {
    // Closing deletes the dialog, so it must be created with new and not used after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(layout.size);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        move(s.x() + (s.width() - layout.size.width()) / 2, s.y() + (s.height() - layout.size.height()) / 2);
    }

    Labver = new QLabel("Label:", this);
    Labver->setGeometry(QRect(layout.labver, QSize(103, 17)));
    QFont f = Labver->font();
    f.setPointSize(12);
    f.setBold(false);
    Labver->setFont(f);
    Labver->setStyleSheet("color: rgb(0, 255, 0); background: transparent;");
    Labver->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    lcd_ = new QLabel(this);
    lcd_->setGeometry(QRect(layout.lcd, QSize(176, 100)));
    lcd_->setPixmap(SplashPictures::LCDon());
    lcd_->setFocusPolicy(Qt::NoFocus);
    lcd_->setVisible(false);

    // Set to repeat every 300 ms, but not started in this constructor.
    tick_ = new QTimer(this);
    tick_->setInterval(300);
    tick_->setSingleShot(false);
}

void SplashPicture::InitSplash() {
    const QPixmap picture = SplashPictures::kcflash();
    if (picture.isNull()) return;  // nothing to shape with: the layout size stays
    Pic = picture;
    const QPixmap maskPicture = SplashPictures::kcflashmask();
    QBitmap mask;
    if (!maskPicture.isNull())
        mask = QBitmap::fromImage(maskPicture.toImage().convertToFormat(QImage::Format_Mono, Qt::ThresholdDither));
    // Pic detaches from the cached picture here, so kcflash keeps returning it unmasked.
    if (!mask.isNull()) Pic.setMask(mask);

    resize(Pic.size());
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        // Only x is centred again for the picture's width: on a screen 1920 wide starting at 0,
        // (1920 - 436) / 2 gives 742. The height keeps its earlier position.
        move(s.x() + static_cast<int>((s.width() - Pic.width()) / 2.0), y());
    }

    if (mask.isNull()) {
        // Pic is already set, so the picture is still painted, in a rectangular window, and shaped
        // is not set.
        QMessageBox::information(this, QString(), "Couldn't make window transparent");
        return;
    }
    setMask(mask);
    shaped = true;
}

void SplashPicture::paintEvent(QPaintEvent*) {
    QPainter g(this);
    Event_Paint(g);
}

void SplashPicture::Event_Paint(QPainter& g) {
    if (!Pic.isNull()) g.drawPixmap(0, 0, Pic);
}
