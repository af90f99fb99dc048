#include "drumseq/DrumBeatWindowControls.h"

#include "controls/Pictures.h"

#include <QMouseEvent>
#include <QPainter>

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

StepLight::StepLight(int index, QWidget* parent, std::shared_ptr<QImage> picture) : Canvas(parent) {
    Index = index;
    setBackdrop(std::move(picture));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

Kick::Kick(int index, QWidget* parent) : StepLight(index, parent, Pictures::VLedsm()) {}
Snare::Snare(int index, QWidget* parent) : StepLight(index, parent, Pictures::VLedsmY()) {}
Hat::Hat(int index, QWidget* parent) : StepLight(index, parent, Pictures::VLedsmG()) {}
Perc::Perc(int index, QWidget* parent) : StepLight(index, parent, Pictures::VLedsmB()) {}

ParSVT::ParSVT(int index, QWidget* parent) : Canvas(parent) {
    Index = index;
    setBackdrop(Pictures::Sqthumb0());
    setEnabled(false);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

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
