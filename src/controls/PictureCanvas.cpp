/*
 * Shows a backdrop picture with a transparent drawing layer over it. Callers paint into the image
 * from Graphics, and paintEvent puts both layers on the widget.
 */
#include "controls/PictureCanvas.h"

#include "controls/Pictures.h"

#include <QMouseEvent>
#include <QPainter>

PictureCanvas::PictureCanvas(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }

void PictureCanvas::setBackdrop(Pictures::Picture pic) {
    backdrop_ = std::move(pic);
    // Dropping the layer discards earlier drawing, so a new backdrop starts bare.
    graphics_ = QImage();
    update();
}

QImage& PictureCanvas::Graphics() {
    const QSize want = size().expandedTo(QSize(1, 1));
    // A changed widget size replaces the layer with an empty one, so its content must be drawn
    // again.
    if (graphics_.size() != want) {
        graphics_ = QImage(want, QImage::Format_ARGB32_Premultiplied);
        graphics_.fill(Qt::transparent);
    }
    // Whatever is drawn now shows at the next paint.
    update();
    return graphics_;
}

void PictureCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (backdrop_ && !backdrop_->isNull()) Pictures::draw(p, QPoint(0, 0), *backdrop_);
    if (!graphics_.isNull()) Pictures::draw(p, QPoint(0, 0), graphics_);
}

void PictureCanvas::mousePressEvent(QMouseEvent* e) { press_.press(e, MouseDown); }

void PictureCanvas::mouseReleaseEvent(QMouseEvent* e) { press_.release(e, MouseUp); }
