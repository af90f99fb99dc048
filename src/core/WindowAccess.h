// The one rule of every window accessor (MainWindow::get, ReceiveWindow::get, About::get,
// ...): the window is made on first use, and made again only once it has
// gone; while the program quits (App::isQuitting) none is made. And the one
// way a command brings a window to the front.
#pragma once
#include "core/App.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <utility>

namespace WindowAccess {

// The window in slot. When there is none, make() makes it, slot keeps it and
// opened(window) runs (showing it, or its opening step), so that the accessor
// already finds it there. While the program quits the result is the window in
// slot or nullptr.
template <class W, class Make, class Opened> W* getOrCreate(QPointer<W>& slot, Make&& make, Opened&& opened) {
    if (slot) return slot;
    if (App::isQuitting() || QCoreApplication::closingDown()) return nullptr;
    slot = make();
    if (slot) opened(slot.data());
    return slot;
}

template <class W, class Make> W* getOrCreate(QPointer<W>& slot, Make&& make) {
    return getOrCreate(slot, std::forward<Make>(make), [](W*) {});
}

// Shows w in front of the program's other windows, with the keys. A window
// the user minimised opens on screen again: shown as it is, it would stay an
// icon and the command that asked for it would seem to do nothing.
inline void bringToFront(QWidget* w) {
    if (!w) return;
    w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->show();
    w->raise();
    w->activateWindow();
}

// Finds and loads the font of w and of each widget in it, as their first
// paint would, so that a window can have this done while it waits for
// something else.
inline void loadFontsOf(QWidget* w) {
    QSet<QString> loaded;
    auto load = [&](const QFont& font) {
        if (!loaded.contains(font.key())) {
            loaded.insert(font.key());
            (void)QFontMetrics(font).boundingRect(QStringLiteral("Ag"));
        }
    };
    load(w->font());
    for (const QWidget* child : w->findChildren<QWidget*>()) load(child->font());
}

}  // namespace WindowAccess
