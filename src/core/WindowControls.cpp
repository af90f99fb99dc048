/*
 * Tags controls with a name and a member number, finds them again by both, and switches window
 * timers between modes. The lookups search children at any depth and compare the stored number, so
 * controls sharing a name stay distinct.
 */
#include "core/WindowControls.h"

#include <QTimer>
#include <QVariant>

namespace WindowControls {

int indexOf(const QObject* control) {
    if (!control) return kSingle;
    const QVariant v = control->property("Index");
    return v.isValid() ? v.toInt() : kSingle;
}

void name(QObject* control, const QString& name, int index) {
    control->setObjectName(name);
    control->setProperty("Index", index);
}

void setMode(QTimer* timer, TimerMode mode) {
    if (!timer) return;
    if (mode == TimerMode::Off) {
        timer->stop();
        return;
    }
    // The single-shot flag is set before start(), which also restarts a timer that is already
    // counting.
    timer->setSingleShot(mode == TimerMode::Single);
    timer->start();
}

}  // namespace WindowControls

QObject* findControl(const QObject* window, const QString& name) {
    if (!window) return nullptr;
    for (QObject* c : window->findChildren<QObject*>(name))
        if (WindowControls::indexOf(c) == WindowControls::kSingle) return c;
    return nullptr;
}

QObject* findControlMember(const QObject* window, const QString& name, int index) {
    if (!window || index == WindowControls::kSingle) return nullptr;
    for (QObject* c : window->findChildren<QObject*>(name))
        if (WindowControls::indexOf(c) == index) return c;
    return nullptr;
}
