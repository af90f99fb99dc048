#include "drumseq/DrumBeatWindowControls.h"

#include "controls/Pictures.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cstring>

namespace DrumBeatWindowControls {

// ---- Picture canvases ----

CnT::CnT(int index, QWidget* parent) : Canvas(parent) {
    Index = index;
    setBackdrop(Pictures::grid());
}

void CnT::mousePressEvent(QMouseEvent* e) {
    if (MouseDown) MouseDown(static_cast<int>(e->position().x()), static_cast<int>(e->position().y()));
    e->accept();
}

BeatPanel::BeatPanel(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    pictures_ = {Pictures::VLedsm(), Pictures::VLedsmY(), Pictures::VLedsmG(), Pictures::VLedsmB()};
}

void BeatPanel::drawText(QLabel* text) {
    if (!text) return;
    text->setUpdatesEnabled(false);
    texts_.push_back({text, {}});
}

void BeatPanel::drawPicture(Canvas* picture) {
    if (!picture) return;
    picture->setUpdatesEnabled(false);
    drawnPictures_.push_back(picture);
}

void BeatPanel::layOut(int voice, int step, QRect place) {
    if (inRange(voice, step)) lights_[std::size_t(voice)][std::size_t(step)] = {place, false};
}

void BeatPanel::setLight(int voice, int step, bool shown, int top) {
    if (!inRange(voice, step)) return;
    Light& light = lights_[std::size_t(voice)][std::size_t(step)];
    const Light was = light;
    light.shown = shown;
    light.place.moveTop(top);
    if (was.shown == light.shown && was.place == light.place) return;
    if (was.shown) {
        redrawLit(step, own(was.place));
        changed(voice, was.place);
    }
    if (light.shown) {
        redrawLit(step, own(light.place));
        changed(voice, light.place);
    }
}

// The changes of a voice are gathered into one rectangle, which is asked to
// be repainted once the changes made together are all in: a whole beat shown
// at once asks for at most one rectangle a voice instead of hundreds of small
// ones, each of which would cost its own share of the paint and of the
// display's work.
void BeatPanel::changed(int voice, const QRect& place) {
    if (voice < 0 || voice >= kVoices || place.isEmpty()) return;
    unpainted_[std::size_t(voice)] |= own(place);
    if (repaintAsked_) return;
    repaintAsked_ = true;
    QMetaObject::invokeMethod(this, &BeatPanel::repaintChanges, Qt::QueuedConnection);
}

void BeatPanel::repaintChanges() {
    repaintAsked_ = false;
    for (QRect& voice : unpainted_) {
        if (!voice.isEmpty()) update(voice);
        voice = QRect();
    }
}

bool BeatPanel::isShown(int voice, int step) const {
    return inRange(voice, step) && lights_[std::size_t(voice)][std::size_t(step)].shown;
}

QRect BeatPanel::place(int voice, int step) const {
    return inRange(voice, step) ? lights_[std::size_t(voice)][std::size_t(step)].place : QRect();
}

const std::shared_ptr<QImage>& BeatPanel::picture(int voice) const {
    static const std::shared_ptr<QImage> none;
    return voice >= 0 && voice < kVoices ? pictures_[std::size_t(voice)] : none;
}

// The window's own picture of what lies beneath, painted by the window with
// the panel left out (not opaque, and drawing nothing meanwhile; the
// controls it draws draw nothing themselves), at the window's pixel ratio.
// The window's painting cannot be asked for inside a paint: this runs at
// each showing (what lies beneath may have changed while the window was
// hidden), and after a paint that found the window's pixel ratio changed (a
// move to another screen), never from paintEvent.
void BeatPanel::takeBeneath() {
    retakeAsked_ = false;
    QWidget* top = window();
    const qreal ratio = devicePixelRatioF();
    QImage image((QSizeF(size()) * ratio).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::black);
    takingBeneath_ = true;
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    top->render(&image, QPoint(), QRegion(QRect(mapTo(top, QPoint()), size())),
                QWidget::DrawWindowBackground | QWidget::DrawChildren);
    takingBeneath_ = false;
    beneath_ = std::move(image);
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    litCells_.clear();
    lit_ = beneath_.copy();
    for (int step = 0; step < kSteps; ++step)
        for (int v = 0; v < kVoices; ++v)
            if (lights_[std::size_t(v)][std::size_t(step)].shown)
                redrawLit(step, own(lights_[std::size_t(v)][std::size_t(step)].place));
}

QRect BeatPanel::pixelsOf(const QRect& at) const {
    const qreal ratio = beneath_.devicePixelRatio();
    return QRectF(QPointF(at.topLeft()) * ratio, QSizeF(at.size()) * ratio).toAlignedRect().intersected(beneath_.rect());
}

// A light of the model stands alone in its place: its pixels in lit_ are
// what lies beneath with its picture over it, made once for the place and
// kept, and copied in. Anything else (the place given back to what lies
// beneath, lights moved over one another) is drawn, in the order the lights
// lie over one another: voice by voice.
void BeatPanel::redrawLit(int step, const QRect& area) {
    if (lit_.isNull()) return;
    const QRect pixels = pixelsOf(area);
    if (pixels.isEmpty()) return;
    int over = 0;
    int alone = -1;
    for (int v = 0; v < kVoices; ++v) {
        const Light& light = lights_[std::size_t(v)][std::size_t(step)];
        if (!light.shown || !own(light.place).intersects(area)) continue;
        ++over;
        alone = own(light.place) == area ? v : -1;
    }
    const auto copyIn = [&](const QImage& from, QPoint origin) {
        const qsizetype row = qsizetype(pixels.width()) * 4;
        for (int y = 0; y < pixels.height(); ++y)
            std::memcpy(lit_.scanLine(pixels.top() + y) + qsizetype(pixels.left()) * 4,
                        from.constScanLine(origin.y() + y) + qsizetype(origin.x()) * 4, std::size_t(row));
    };
    const auto drawLight = [&](QPainter& p, int v, const QRect& at) {
        if (const QImage* picture = pictures_[std::size_t(v)].get())
            p.drawImage(at.topLeft(), *picture, QRect(QPoint(), at.size()));
    };
    if (over == 0) {
        copyIn(beneath_, pixels.topLeft());
    } else if (over == 1 && alone >= 0) {
        QImage& cell = litCells_[{alone, area.x(), area.y()}];
        if (cell.isNull()) {
            cell = beneath_.copy(pixels);
            cell.setDevicePixelRatio(beneath_.devicePixelRatio());
            QPainter p(&cell);
            p.translate(-QPointF(pixels.topLeft()) / beneath_.devicePixelRatio());
            drawLight(p, alone, area);
        }
        copyIn(cell, QPoint());
    } else {
        copyIn(beneath_, pixels.topLeft());
        QPainter p(&lit_);
        p.setClipRect(area);
        for (int v = 0; v < kVoices; ++v) {
            const Light& light = lights_[std::size_t(v)][std::size_t(step)];
            if (light.shown && own(light.place).intersects(area)) drawLight(p, v, own(light.place));
        }
    }
}

void BeatPanel::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    takeBeneath();
}

// As a label draws its plain text: from its top, at its left or centred
// across it, in its text colour, cut at its edges. Each text is laid out the
// first time it is shown and kept, so that showing it again only draws it.
void BeatPanel::paintText(QPainter& p, DrawnText& text) {
    const QLabel* label = text.control;
    const QString shown = label->text();
    auto laidOut = text.laidOut.find(shown);
    if (laidOut == text.laidOut.end()) {
        QStaticText lines(shown);
        lines.setTextFormat(Qt::PlainText);
        lines.prepare(QTransform(), label->font());
        laidOut = text.laidOut.emplace(shown, std::move(lines)).first;
    }
    const QRect at = own(label->geometry());
    const qreal left = label->alignment() & Qt::AlignHCenter ? (at.width() - laidOut->second.size().width()) / 2 : 0;
    p.save();
    p.setClipRect(at, Qt::IntersectClip);
    p.setFont(label->font());
    p.setPen(label->palette().color(label->foregroundRole()));
    p.drawStaticText(QPointF(at.left() + left, at.top()), laidOut->second);
    p.restore();
}

// Each part asked for is copied from lit_ (until the panel holds it: the
// widgets beneath have drawn the part, and the shown lights are drawn), then
// the texts and pictures whose places it touches are drawn.
void BeatPanel::paintEvent(QPaintEvent* e) {
    if (takingBeneath_) return;
    const QRegion& asked = e->region();
    const QRect bounds = asked.boundingRect();
    const auto touched = [&](const QRect& at) { return bounds.intersects(at) && asked.intersects(at); };
    QPainter p(this);
    if (!lit_.isNull()) {
        const qreal ratio = lit_.devicePixelRatio();
        for (const QRect& part : asked)
            p.drawImage(QRectF(part), lit_, QRectF(QPointF(part.topLeft()) * ratio, QSizeF(part.size()) * ratio));
        if (ratio != devicePixelRatioF() && !retakeAsked_) {
            retakeAsked_ = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    takeBeneath();
                    update();
                },
                Qt::QueuedConnection);
        }
    }
    for (int v = 0; v < kVoices && lit_.isNull(); ++v) {
        const QImage* picture = pictures_[std::size_t(v)].get();
        if (!picture || picture->isNull()) continue;
        for (const Light& light : lights_[std::size_t(v)]) {
            const QRect at = own(light.place);
            if (light.shown && touched(at)) p.drawImage(at.topLeft(), *picture, QRect(QPoint(), at.size()));
        }
    }
    for (DrawnText& text : texts_)
        if (!text.control->isHidden() && touched(own(text.control->geometry()))) paintText(p, text);
    for (const Canvas* control : drawnPictures_) {
        const QRect at = own(control->geometry());
        const QImage* picture = control->backdrop().get();
        if (!control->isHidden() && picture && touched(at)) p.drawImage(at.topLeft(), *picture, QRect(QPoint(), at.size()));
    }
}

ParSVT::ParSVT(int index, QWidget* parent) : Canvas(parent) {
    Index = index;
    setBackdrop(Pictures::Sqthumb0());
    setEnabled(false);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The panel beneath draws the thumb.
void ParSVT::paintEvent(QPaintEvent*) {}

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

// The panel beneath draws the text.
void ParV::paintEvent(QPaintEvent*) {}

ParL::ParL(int index, QWidget* parent) : IndexedText(index, parent) {}

StepNo::StepNo(int index, QWidget* parent) : IndexedText(index, parent) {}

// ---- Buttons ----

BevelB::BevelB(int index, QWidget* parent) : QPushButton(parent), Index(index) {
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] {
        if (Action) Action();
    });
}

// ---- Line ----

Line::Line(QPoint from, QPoint to, QWidget* parent) : QWidget(parent), from_(from), to_(to) {
    setGeometry(QRect(from, to).normalized());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Line::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(from_ - pos(), to_ - pos());
}

}  // namespace DrumBeatWindowControls
