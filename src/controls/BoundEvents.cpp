/*
 * Pairs each release with a kept press through one flag, and puts drags and drops through the same
 * format test.
 */
#include "controls/BoundEvents.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>

void HeldPress::press(QMouseEvent* e, const Down& down) {
    // A hold whose release never arrived must not outlive a new press.
    held_ = false;
    if (!down) return e->ignore();
    const QPoint at = e->position().toPoint();
    held_ = down(at.x(), at.y());
}

void HeldPress::release(QMouseEvent* e, const Up& up) {
    if (!held_) return e->ignore();
    // Cleared before the callback, so one kept press yields at most one up call.
    held_ = false;
    if (up) {
        const QPoint at = e->position().toPoint();
        up(at.x(), at.y());
    }
}

void DropFormats::add(const QString& format) {
    if (!formats_.contains(format)) formats_.append(format);
}

bool DropFormats::accepts(const QMimeData* data) const {
    if (!data) return false;
    for (const QString& f : formats_)
        if (data->hasFormat(f)) return true;
    return false;
}

void DropFormats::drag(QDragMoveEvent* e) const {
    if (accepts(e->mimeData()))
        e->acceptProposedAction();
    else
        e->ignore();
}

void DropFormats::drop(QDropEvent* e, const Drop& dropObject) const {
    if (!accepts(e->mimeData())) return e->ignore();
    // Accepting first sets dropAction() to the proposed action, which the handler then receives.
    e->acceptProposedAction();
    if (dropObject) dropObject(*e->mimeData(), static_cast<int32_t>(e->dropAction()));
}
