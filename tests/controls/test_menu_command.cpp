// Menu items that carry their command: an item gives back the command it was
// made with, and nothing for an item that carries no command of the type
// asked for, whatever its text says.
#include "controls/MenuCommand.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace {

enum class Fruit { Apple, Pear };
enum class Tool { Saw, Plane };  // the same values as Fruit

TEST(MenuCommand, AnItemGivesBackOnlyACommandOfItsOwnType) {
    QMenu menu;
    QAction* pear = MenuCommand::add(&menu, "Pear", Fruit::Pear);
    QAction* plane = MenuCommand::add(&menu, "Pear", Tool::Plane);
    QAction* number = MenuCommand::add(&menu, "1. Pear", int32_t(1));
    QAction* plain = menu.addAction("Pear");
    EXPECT_EQ(pear->text(), "Pear");

    const struct {
        const char* what;
        const QAction* item;
        std::optional<Fruit> fruit;
        std::optional<int32_t> number;
    } cases[] = {
        {"a fruit", pear, Fruit::Pear, std::nullopt},
        {"a tool of the same value", plane, std::nullopt, std::nullopt},
        {"a number of the same value", number, std::nullopt, 1},
        {"the same text without a command", plain, std::nullopt, std::nullopt},
        {"no item", nullptr, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MenuCommand::of<Fruit>(c.item), c.fruit) << c.what;
        EXPECT_EQ(MenuCommand::of<int32_t>(c.item), c.number) << c.what;
    }
    EXPECT_EQ(MenuCommand::of<Tool>(plane), Tool::Plane);
}

}  // namespace
