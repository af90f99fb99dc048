// Pop-up menu items that carry their command: an item shows its text, and
// what choosing it does is the command it carries (an enum class value), never
// its text.
#pragma once
#include <QAction>
#include <QMenu>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <optional>

namespace MenuCommand {

// Appends an item showing text that carries command.
template <typename Command> QAction* add(QMenu* menu, const QString& text, Command command) {
    QAction* item = menu->addAction(text);
    item->setData(QVariant::fromValue(command));
    return item;
}

// The command item carries; none for no item or an item that carries no
// command of this type.
template <typename Command> std::optional<Command> of(const QAction* item) {
    if (!item) return std::nullopt;
    const QVariant data = item->data();
    if (data.metaType() != QMetaType::fromType<Command>()) return std::nullopt;
    return data.value<Command>();
}

}  // namespace MenuCommand
