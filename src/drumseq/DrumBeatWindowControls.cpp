#include "drumseq/DrumBeatWindowControls.h"

#include "controls/Pictures.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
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
    texts_.push_back({text, {}, {}});
    controlsSpan_ |= text->geometry();
}

void BeatPanel::drawPicture(Canvas* picture) {
    if (!picture) return;
    picture->setUpdatesEnabled(false);
    drawnPictures_.push_back({picture, {}});
    controlsSpan_ |= picture->geometry();
}

void BeatPanel::layOut(int voice, int step, QRect place) {
    if (inRange(voice, step)) lights_[std::size_t(voice)][std::size_t(step)] = {place, false, {}};
}

void BeatPanel::setLight(int voice, int step, bool shown, int top) {
    if (!inRange(voice, step)) return;
    Light& light = lights_[std::size_t(voice)][std::size_t(step)];
    const bool wasShown = light.shown;
    const QRect was = light.place;
    light.shown = shown;
    light.place.moveTop(top);
    if (wasShown == light.shown && was == light.place) return;
    // A light's place lies in its step's column: only that step's lights
    // can be over it.
    if (wasShown) {
        redraw(own(was), step);
        askRepaint(voice, own(was));
    }
    if (light.shown) {
        redraw(own(light.place), step);
        askRepaint(voice, own(light.place));
    }
}

// The place is redrawn in the panel's picture at once.
void BeatPanel::changed(int voice, const QRect& place) {
    if (voice < 0 || voice >= kVoices || place.isEmpty()) return;
    controlsSpan_ |= place;
    redraw(own(place));
    askRepaint(voice, own(place));
}

// The changes of a voice are gathered into one rectangle, which is asked to
// be repainted once the changes made together are all in: a whole beat shown
// at once asks for at most one rectangle a voice instead of hundreds of small
// ones, each of which would cost its own share of the paint and of the
// display's work.
void BeatPanel::askRepaint(int voice, const QRect& area) {
    unpainted_[std::size_t(voice)] |= area;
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
// each showing (what lies beneath, or a control's font or colours, may have
// changed while the window was hidden), and after a paint that found the
// window's pixel ratio changed (a move to another screen), never from
// paintEvent.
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
    for (auto& voice : lights_)
        for (Light& light : voice) light.cells.clear();
    for (DrawnText& text : texts_) text.cells.clear();
    for (DrawnPicture& picture : drawnPictures_) picture.cells.clear();
    shown_ = beneath_.copy();
    redraw(rect());
}

void BeatPanel::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    takeBeneath();
}

QRect BeatPanel::pixelsOf(const QRect& at) const {
    const qreal ratio = beneath_.devicePixelRatio();
    if (ratio == 1) return at.intersected(beneath_.rect());
    const QRectF pixels(QPointF(at.topLeft()) * ratio, QSizeF(at.size()) * ratio);
    return pixels.toAlignedRect().intersected(beneath_.rect());
}

void BeatPanel::itemsOver(const QRect& area, std::vector<Item>& items, int onlyStep) const {
    items.clear();
    for (int step = onlyStep < 0 ? 0 : onlyStep; step < (onlyStep < 0 ? kSteps : onlyStep + 1); ++step) {
        // The lights of a step share its column.
        const QRect column = own(lights_[0][std::size_t(step)].place);
        if (column.right() < area.left() || column.left() > area.right()) continue;
        for (int v = 0; v < kVoices; ++v) {
            const Light& light = lights_[std::size_t(v)][std::size_t(step)];
            if (light.shown && own(light.place).intersects(area))
                items.push_back({Kind::Light, v, step, own(light.place)});
        }
    }
    if (!own(controlsSpan_).intersects(area)) return;
    for (std::size_t i = 0; i < texts_.size(); ++i) {
        const QLabel* label = texts_[i].control;
        if (!label->isHidden() && own(label->geometry()).intersects(area))
            items.push_back({Kind::Text, int(i), 0, own(label->geometry())});
    }
    for (std::size_t i = 0; i < drawnPictures_.size(); ++i) {
        const Canvas* control = drawnPictures_[i].control;
        if (!control->isHidden() && control->backdrop() && own(control->geometry()).intersects(area))
            items.push_back({Kind::Picture, int(i), 0, own(control->geometry())});
    }
}

// A light is its voice's picture, a picture control its backdrop, each at its
// place and cut to its size.
void BeatPanel::draw(QPainter& p, const Item& item) {
    switch (item.kind) {
    case Kind::Light:
        if (const QImage* picture = pictures_[std::size_t(item.index)].get())
            p.drawImage(item.place.topLeft(), *picture, QRect(QPoint(), item.place.size()));
        break;
    case Kind::Text: paintText(p, texts_[std::size_t(item.index)]); break;
    case Kind::Picture:
        if (const QImage* picture = drawnPictures_[std::size_t(item.index)].control->backdrop().get())
            p.drawImage(item.place.topLeft(), *picture, QRect(QPoint(), item.place.size()));
        break;
    }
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

const QImage& BeatPanel::cellOf(const Item& item) {
    QImage* cell = nullptr;
    switch (item.kind) {
    case Kind::Light: {
        auto& cells = lights_[std::size_t(item.index)][std::size_t(item.step)].cells;
        auto kept = std::find_if(cells.begin(), cells.end(), [&](const auto& c) { return c.first == item.place.y(); });
        if (kept == cells.end()) kept = cells.insert(cells.end(), {item.place.y(), QImage()});
        cell = &kept->second;
        break;
    }
    case Kind::Text: {
        DrawnText& text = texts_[std::size_t(item.index)];
        cell = &text.cells[text.control->text()];
        break;
    }
    case Kind::Picture: {
        DrawnPicture& picture = drawnPictures_[std::size_t(item.index)];
        const std::shared_ptr<QImage>& backdrop = picture.control->backdrop();
        auto kept = std::find_if(picture.cells.begin(), picture.cells.end(), [&](const auto& c) {
            return std::get<0>(c) == item.place.y() && std::get<1>(c) == backdrop;
        });
        if (kept == picture.cells.end())
            kept = picture.cells.insert(picture.cells.end(), {item.place.y(), backdrop, QImage()});
        cell = &std::get<2>(*kept);
        break;
    }
    }
    if (cell->isNull()) {
        const QRect pixels = pixelsOf(item.place);
        *cell = beneath_.copy(pixels);
        cell->setDevicePixelRatio(beneath_.devicePixelRatio());
        QPainter p(cell);
        p.translate(-QPointF(pixels.topLeft()) / beneath_.devicePixelRatio());
        draw(p, item);
    }
    return *cell;
}

// What lies beneath, then each thing over the area. Things standing apart
// and wholly inside the area (a light, text or thumb that changed) are each
// copied in from its picture over what lies beneath; anything else (things
// moved over one another, a part of one) is drawn, in the order they lie.
void BeatPanel::redraw(const QRect& area, int onlyStep) {
    if (shown_.isNull()) return;
    const QRect pixels = pixelsOf(area);
    if (pixels.isEmpty()) return;
    const auto copyIn = [this](const QImage& from, const QRect& to, QPoint origin) {
        const std::size_t row = std::size_t(to.width()) * 4;
        const qsizetype intoLine = shown_.bytesPerLine();
        const qsizetype inLine = from.bytesPerLine();
        uchar* into = shown_.bits() + to.top() * intoLine + qsizetype(to.left()) * 4;
        const uchar* in = from.constBits() + origin.y() * inLine + qsizetype(origin.x()) * 4;
        for (int y = 0; y < to.height(); ++y, into += intoLine, in += inLine) std::memcpy(into, in, row);
    };
    itemsOver(area, over_, onlyStep);
    // One thing just covering the area (a light shown, a text changed) is
    // its picture alone.
    if (over_.size() == 1 && over_[0].place == area) {
        copyIn(cellOf(over_[0]), pixels, QPoint());
        return;
    }
    copyIn(beneath_, pixels, pixels.topLeft());
    bool apart = true;
    for (std::size_t i = 0; i < over_.size() && apart; ++i) {
        apart = area.contains(over_[i].place);
        for (std::size_t j = i + 1; j < over_.size() && apart; ++j) apart = !over_[i].place.intersects(over_[j].place);
    }
    if (apart) {
        for (const Item& item : over_) copyIn(cellOf(item), pixelsOf(item.place), QPoint());
        return;
    }
    QPainter p(&shown_);
    p.setClipRect(area);
    for (const Item& item : over_) draw(p, item);
}

// Each part asked for is copied from the panel's picture. Until the panel
// holds it, the widgets beneath have drawn the part, and the things over it
// are drawn.
void BeatPanel::paintEvent(QPaintEvent* e) {
    if (takingBeneath_) return;
    const QRegion& asked = e->region();
    QPainter p(this);
    if (shown_.isNull()) {
        std::vector<Item> items;
        itemsOver(asked.boundingRect(), items);
        for (const Item& item : items)
            if (asked.intersects(item.place)) draw(p, item);
        return;
    }
    const qreal ratio = shown_.devicePixelRatio();
    // Each part cut to itself alone: under the paint's clip of many parts the
    // painter draws in spans, handed to several threads, where under a plain
    // rectangle it copies the rows.
    for (const QRect& part : asked) {
        p.setClipRect(part);
        p.drawImage(QRectF(part), shown_, QRectF(QPointF(part.topLeft()) * ratio, QSizeF(part.size()) * ratio));
    }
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
