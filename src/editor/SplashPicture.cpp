/*
 * Builds the window in two stages. The constructor places a plain window of the layout's size,
 * with the version label, a hidden LCD label and a timer it does not start. InitSplash then loads
 * the picture and mask, resizes the window to the picture and sets its shape. Each repaint goes
 * through paintEvent to the virtual Event_Paint, which draws shapedPicture and so paints nothing
 * while that is still null.
 */
#include "editor/SplashPicture.h"

#include "controls/Pictures.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace {
// A picture that is missing becomes a null QPixmap, which InitSplash tests for.
QPixmap toPixmap(const Pictures::Picture& pic) { return pic ? QPixmap::fromImage(*pic) : QPixmap(); }
}  // namespace

QPixmap SplashPicture::kcflash() { return toPixmap(Pictures::kcflash()); }
QPixmap SplashPicture::kcflashmask() { return toPixmap(Pictures::kcflashmask()); }
QPixmap SplashPicture::LCDon() { return toPixmap(Pictures::LCDon()); }

SplashPicture::SplashPicture(Qt::WindowFlags flags, const Layout& layout) : QDialog(nullptr, flags) {
    // Closing the window deletes it, so it has to be created with new, and no pointer to it may be
    // used after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(layout.size);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        // Adding the screen's origin keeps this right when the main screen does not start at 0. On
        // a 1920 wide screen at x 0, a 400 wide layout lands at (1920 - 400) / 2 = 760.
        move(s.x() + (s.width() - layout.size.width()) / 2, s.y() + (s.height() - layout.size.height()) / 2);
    }

    Labver = new QLabel("Label:", this);
    Labver->setGeometry(QRect(layout.labver, QSize(103, 17)));
    QFont f = Labver->font();
    f.setPixelSize(12);  // 12 points at 72 dpi, as the layout counts them
    f.setBold(false);
    Labver->setFont(f);
    Labver->setStyleSheet("color: rgb(0, 255, 0); background: transparent;");
    Labver->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    lcd_ = new QLabel(this);
    lcd_->setGeometry(QRect(layout.lcd, QSize(176, 100)));
    lcd_->setPixmap(SplashPicture::LCDon());
    lcd_->setFocusPolicy(Qt::NoFocus);
    lcd_->setVisible(false);

    tick_ = new QTimer(this);
    tick_->setInterval(300);
    tick_->setSingleShot(false);
}

void SplashPicture::InitSplash() {
    const QPixmap picture = SplashPicture::kcflash();
    if (picture.isNull()) return;  // nothing to shape with: the layout size stays
    shapedPicture = picture;
    const QPixmap maskPicture = SplashPicture::kcflashmask();
    QBitmap mask;
    if (!maskPicture.isNull())
        mask = QBitmap::fromImage(Pictures::converted(maskPicture.toImage(), QImage::Format_Mono, Qt::ThresholdDither));
    if (!mask.isNull()) shapedPicture.setMask(mask);

    resize(shapedPicture.size());
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        // Only x is worked out again for the picture's width; y stays where the constructor put it
        // from the layout's height.
        move(s.x() + static_cast<int>((s.width() - shapedPicture.width()) / 2.0), y());
    }

    // Without a mask the picture is still kept, so the window paints it as a full rectangle while
    // shaped stays false.
    if (mask.isNull()) {
        QMessageBox::information(this, QString(), "Couldn't make window transparent");
        return;
    }
    // Platforms without window shapes (offscreen) show the opaque rectangle.
    const QString platform = QGuiApplication::platformName();
    if (platform != "offscreen" && platform != "minimal") setMask(mask);
    shaped = true;
}

void SplashPicture::paintEvent(QPaintEvent*) {
    QPainter g(this);
    Event_Paint(g);
}

void SplashPicture::Event_Paint(QPainter& g) {
    if (!shapedPicture.isNull()) Pictures::draw(g, QPoint(0, 0), shapedPicture);
}
