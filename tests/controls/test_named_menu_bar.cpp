// The one reading of the menu bars' shortcut texts: every way the bars and the
// template windows write them gives the key sequence a user presses.
#include "controls/NamedMenuBar.h"

#include <QKeySequence>

#include <gtest/gtest.h>

namespace {

TEST(NamedMenuBarShortcut, EveryWrittenFormGivesItsKeys) {
    const struct {
        const char* text;
        QKeySequence keys;
    } cases[] = {
        {"Cmd+O", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"Cmd+k", QKeySequence(Qt::CTRL | Qt::Key_K)},  // a lower-case letter is the same key
        {"Cmd+Option+D", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_D)},
        {"Cmd+Del", QKeySequence(Qt::CTRL | Qt::Key_Delete)},
        {"Shift+R", QKeySequence(Qt::SHIFT | Qt::Key_R)},
        {"", QKeySequence()},
    };
    for (const auto& c : cases) EXPECT_EQ(NamedMenuBar::shortcutOf(c.text), c.keys) << c.text;
}

}  // namespace
