/*
 * Gives captions and envelope lights their shared starting look, and hands a press on a light to
 * its bound handler.
 */
#include "filterseq/FilterSequencerControls.h"

#include "controls/Pictures.h"

#include <QMouseEvent>

namespace FilterSequencerControls {

IndexedText::IndexedText(int index, QWidget* parent) : StaticText(parent), Index(index) {
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    // Margin and indent would shift the text inside the pixel rectangle the window sets.
    setMargin(0);
    setIndent(0);
}

ParL::ParL(int index, QWidget* parent) : IndexedText(index, parent) {}
BarLab::BarLab(int index, QWidget* parent) : IndexedText(index, parent) {}
ParGrp::ParGrp(int index, QWidget* parent) : IndexedText(index, parent) {}
StepNo::StepNo(int index, QWidget* parent) : IndexedText(index, parent) {}

Gen::Gen(int index, QWidget* parent) : Canvas(parent) {
    Index = index;
    setBackdrop(Pictures::IledG0());
    setFocusPolicy(Qt::NoFocus);
}

void Gen::mousePressEvent(QMouseEvent* e) {
    // Ignoring sends the press on to the parent; once bound, the event stays accepted whatever
    // MouseDown returns.
    if (!MouseDown) return e->ignore();
    const QPoint at = e->position().toPoint();
    MouseDown(at.x(), at.y());
}

}  // namespace FilterSequencerControls
