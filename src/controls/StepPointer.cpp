#include "controls/StepPointer.h"

#include <QPaintEvent>
#include <QPainter>

#include <utility>

// A shown dot: the strip's pixels of its place, which a dot covers whole.
class StepPointer::Dot : public QWidget {
public:
    explicit Dot(StepPointer* strip) : QWidget(strip), strip_(strip) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    bool event(QEvent* e) override {
        // Showing a widget asks for its paint only on a later pass of the
        // event loop; the strip asks for it at once when it shows a dot.
        if (e->type() == QEvent::UpdateLater) return true;
        return QWidget::event(e);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(QPoint(0, 0), strip_->surface(), geometry());
    }

private:
    StepPointer* strip_;
};

StepPointer::StepPointer(Settings settings, QWidget* parent) : Canvas(parent), settings_(std::move(settings)) {
    if (settings_.passesMouse) {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    for (Dot*& d : dots_) d = new Dot(this);
    // The strip draws nothing of its own when the platform repaints it: its
    // surface (the dots) is erased then, and the next clock draws them again.
    connect(this, &Canvas::Paint, this, [this] { eraseDots(); });
    if (settings_.drum) DrumStepPointerView::set(this);
    else FilterStepPointerView::set(this);
}

StepPointer::~StepPointer() {
    DrumStepPointerView::unset(this);
    FilterStepPointerView::unset(this);
}

void StepPointer::Event_Open() {
    litDot_ = QImage(settings_.dotSize, QImage::Format_RGB32);
    litDot_.fill(settings_.lit);
    unlitDot_ = QImage(settings_.dotSize, QImage::Format_RGB32);
    unlitDot_.fill(settings_.unlit);
    pointerOn = true;
}

void StepPointer::moveToStep(int32_t step) {
    if (pointerOn && (!settings_.mayDraw || settings_.mayDraw())) showStep(step);
}

void StepPointer::setVisible(bool visible) { Canvas::setVisible(visible); }

void StepPointer::showStep(int32_t step) {
    if (step < 0 || step > 31 || step == shown_) return;
    const int32_t before = step < 1 ? 31 : step - 1;
    showDot(unlitDot_, before, places_[static_cast<std::size_t>(before)]);
    showDot(litDot_, step, places_[static_cast<std::size_t>(step)]);
    shown_ = step;
}

void StepPointer::showDot(const QImage& picture, int32_t step, int32_t x) {
    if (!placePicture(&picture, x, 0)) return;
    Dot* dot = dots_[static_cast<std::size_t>(step)];
    const QRect place = QRect(QPoint(x, 0), picture.size()).intersected(rect());
    if (dot->geometry() != place) dot->setGeometry(place);
    if (dot->isHidden()) dot->show();
    dot->update();
}

void StepPointer::eraseDots() {
    shown_ = -1;
    for (Dot* d : dots_) d->hide();
}
