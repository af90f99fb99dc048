#include "controls/Canvas.h"

#include "controls/Pictures.h"

#include <QFontDatabase>
#include <QMetaMethod>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cstring>
#include <utility>

std::function<void(const Canvas&, const QString&, const QFont&, QPoint)> Canvas::textDrawn;

Canvas::Canvas(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    surface_ = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
    surface_.fill(Qt::transparent);
}

int Canvas::arrowKeyCode(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Left: return 28;
    case Qt::Key_Right: return 29;
    case Qt::Key_Up: return 30;
    case Qt::Key_Down: return 31;
    default: return 0;
    }
}

int Canvas::arrowStep(int code) {
    if (code == 28 || code == 30) return -1;
    if (code == 29 || code == 31) return 1;
    return 0;
}

int Canvas::wheelDeltaY(const QWheelEvent* e) {
    const int y = e->angleDelta().y();
    return y > 0 ? 1 : (y < 0 ? -1 : 0);
}

QFont Canvas::currentFont() const {
    QFont f;
    if (fontName_.compare("system", Qt::CaseInsensitive) == 0)
        f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    else
        f = QFont(fontName_);
    // Sizes are given in pixels of the window (one point per pixel).
    f.setPixelSize(textSize_ > 0 ? textSize_ : 12);
    f.setBold(bold_);
    // The captions and value boxes are laid out for a narrow face; common
    // desktop faces are wider and would clip "Preset Sets Drum Beat" or
    // "2. MEDIUM", so every text of these controls is set semi-condensed.
    f.setStretch(QFont::SemiCondensed);
    return f;
}

void Canvas::changed(const QRect& area) {
    if (inPaint_) return;
    selfDrawn_ = true;
    if (area.isNull()) update();
    else update(area);
}

void Canvas::clearSurface() {
    writableSurface().fill(Qt::transparent);
    changed();
}

void Canvas::drawText(const QString& text, int x, int baseline) {
    const QFont font = currentFont();
    QPainter p(&writableSurface());
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font);
    p.setPen(colour_);
    p.drawText(QPoint(x, baseline), text);
    if (textDrawn) textDrawn(*this, text, font, QPoint(x, baseline));
    changed();
}

void Canvas::fillRoundRect(int x, int y, int w, int h, int arcW, int arcH) {
    QPainter p(&writableSurface());
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour_);
    p.drawRoundedRect(QRectF(x, y, w, h), arcW / 2.0, arcH / 2.0);
    changed();
}

void Canvas::drawRoundRect(int x, int y, int w, int h, int arcW, int arcH) {
    QPainter p(&writableSurface());
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour_, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(x + 0.5, y + 0.5, w - 1, h - 1), arcW / 2.0, arcH / 2.0);
    changed();
}

void Canvas::drawRect(int x, int y, int w, int h) {
    QPainter p(&writableSurface());
    p.setPen(QPen(colour_, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(x, y, w - 1, h - 1));
    changed();
}

void Canvas::drawLine(int x1, int y1, int x2, int y2) {
    QPainter p(&writableSurface());
    p.setPen(QPen(colour_, 1));
    p.drawLine(x1, y1, x2, y2);
    changed();
}

void Canvas::drawPicture(const QImage* pic, int x, int y) {
    if (placePicture(pic, x, y)) changed(QRect(QPoint(x, y), pic->size()));
}

bool Canvas::placePicture(const QImage* pic, int x, int y) {
    if (!pic || pic->isNull()) return false;
    QImage& s = writableSurface();
    const QRect at(QPoint(x, y), pic->size());
    if (pic->format() == QImage::Format_RGB32 && s.rect().contains(at)) {
        // An opaque picture covers what it is drawn over: its pixels are
        // copied as they are (an RGB32 pixel is its own premultiplied ARGB32
        // pixel), without setting up a painter for a few small pictures a
        // second.
        const qsizetype row = qsizetype(at.width()) * 4;
        for (int r = 0; r < at.height(); ++r)
            std::memcpy(s.scanLine(y + r) + qsizetype(x) * 4, pic->constScanLine(r), std::size_t(row));
        return true;
    }
    QPainter p(&s);
    p.drawImage(QPoint(x, y), *pic);
    return true;
}

void Canvas::paintEvent(QPaintEvent*) {
    // The first paint after showing always goes to the host; later ones only
    // when they were not caused by the control's own drawing, and the
    // control does not keep an up-to-date surface.
    const bool exposed = !selfDrawn_ && (PaintOnExpose || EraseBackground);
    if ((firstPaint_ || exposed) && isSignalConnected(QMetaMethod::fromSignal(&Canvas::Paint))) {
        if (EraseBackground) writableSurface().fill(Qt::transparent);
        inPaint_ = true;
        emit Paint();
        inPaint_ = false;
    }
    selfDrawn_ = false;
    firstPaint_ = false;
    QPainter p(this);
    if (backdrop_ && !backdrop_->isNull()) Pictures::draw(p, QPoint(0, 0), *backdrop_);
    Pictures::draw(p, QPoint(0, 0), writableSurface());
}

void Canvas::setBackdrop(std::shared_ptr<QImage> picture) {
    backdrop_ = std::move(picture);
    update();
}

QImage& Canvas::writableSurface() {
    const QSize want = size().expandedTo(QSize(1, 1));
    if (surface_.size() != want) {
        QImage next(want, QImage::Format_ARGB32_Premultiplied);
        next.fill(Qt::transparent);
        QPainter p(&next);
        p.drawImage(QPoint(0, 0), surface_);
        p.end();
        surface_ = next;
    }
    return surface_;
}

void Canvas::resizeEvent(QResizeEvent* e) {
    writableSurface();
    QWidget::resizeEvent(e);
}

void Canvas::showEvent(QShowEvent* e) {
    firstPaint_ = true;
    QWidget::showEvent(e);
}

void Canvas::enterEvent(QEnterEvent* e) {
    emit MouseEnter();
    QWidget::enterEvent(e);
}
