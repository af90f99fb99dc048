// The "Edit" labels' group pop-up on the real window: its rows per group
// before and after a copy, and what each chosen row does, with the template
// operations recorded and fake template windows.
#include "CommandsTest.h"

#include "controls/MenuCommand.h"
#include "controls/Pictures.h"
#include "controls/StaticText.h"
#include "filterseq/FilterBarEditor.h"
#include "templates/TemplateViews.h"

#include <QAction>
#include <QMenu>

#include <map>
#include <memory>
#include <optional>

namespace {

using commandtest::CommandTest;
using commandtest::TemplateCalls;

struct ShownTemplates : TemplateView {
    std::vector<int32_t>* log;
    int32_t kind;
    ShownTemplates(std::vector<int32_t>* l, int32_t k) : log(l), kind(k) {}
    void show() override { log->push_back(kind); }
};

// A fake template window for each of the six kinds, recording which is shown.
struct TemplateWindows {
    std::vector<int32_t> shown;
    std::vector<std::unique_ptr<ShownTemplates>> views;
    std::vector<std::unique_ptr<ScopedTemplateView>> scopes;
    TemplateWindows() {
        for (int32_t kind : {0, 1, 2, 3, 4, 9}) {
            views.push_back(std::make_unique<ShownTemplates>(&shown, kind));
            scopes.push_back(std::make_unique<ScopedTemplateView>(TemplateStore::kindNumbered(kind), *views.back()));
        }
    }
};

struct Group {
    int label;
    int32_t kind;
    const char* name;
};
const Group kGroups[] = {{8, 0, "Effect"}, {9, 2, "Amp"}, {10, 3, "Delay"}, {11, 4, "Reverb"}};

class GroupTest : public CommandTest {
protected:
    // Releases the "Edit" label, which builds and opens the group pop-up.
    void openGroup(int label) {
        click(w->BarLab[label]);
        ASSERT_TRUE(w->PopMenuPar->isVisible());
    }
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        for (QAction* a : w->PopMenuPar->actions()) out.push_back(a->text().toStdString());
        return out;
    }
    // Chooses the row with this text, as the user does, and closes the pop-up.
    void choose(const std::string& text) {
        QAction* row = nullptr;
        for (QAction* a : w->PopMenuPar->actions())
            if (a->text().toStdString() == text) row = a;
        ASSERT_NE(row, nullptr) << text;
        row->trigger();
        w->PopMenuPar->hide();
    }

    void SetUp() override {
        CommandTest::SetUp();  // takes every template window factory away
        windowsGuard = std::make_unique<TemplateWindows>();
        w = open();
    }
    void TearDown() override {
        windowsGuard.reset();
        CommandTest::TearDown();
    }

    MainWindow* w = nullptr;
    TemplateCalls templates;
    std::unique_ptr<TemplateWindows> windowsGuard;
    TemplateWindows& windows() { return *windowsGuard; }
};

// Copy, an empty row while the group's clipboard is empty, Templates; after
// Copy the second row pastes. Each group has its own clipboard entry: the
// groups not yet copied still show the empty row.
TEST_F(GroupTest, RowsPerGroupBeforeAndAfterCopy) {
    for (const Group& g : kGroups) {
        SCOPED_TRACE(g.name);
        const std::string name = g.name;
        openGroup(g.label);
        EXPECT_EQ(w->popupGroup, TemplateStore::kindNumbered(g.kind));
        EXPECT_EQ(rows(), (std::vector<std::string>{"Copy " + name, "", name + " Templates"}));
        EXPECT_FALSE(w->PopMenuPar->actions()[1]->isEnabled());

        choose("Copy " + name);
        EXPECT_EQ(TemplateCalls::created.back(), g.kind);
        EXPECT_EQ(Clipboards::parameters(TemplateStore::kindNumbered(g.kind)), "values of group " + std::to_string(g.kind));

        openGroup(g.label);
        EXPECT_EQ(rows(), (std::vector<std::string>{"Copy " + name, "Paste " + name, name + " Templates"}));
        w->PopMenuPar->hide();
    }
    EXPECT_TRUE(TemplateCalls::applied.empty());
    EXPECT_EQ(wire.sent.size(), 1u);  // only the globals asked for at the opening
}

TEST_F(GroupTest, TemplatesRowShowsTheGroupsTemplateWindow) {
    for (const Group& g : kGroups) {
        SCOPED_TRACE(g.name);
        windows().shown.clear();
        openGroup(g.label);
        choose(std::string(g.name) + " Templates");
        EXPECT_EQ(windows().shown, std::vector<int32_t>{g.kind});
    }
}

// Paste applies the group's own entry, never another group's.
TEST_F(GroupTest, PasteAmpAfterCopyingEffectAndAmpAppliesTheAmpEntry) {
    openGroup(8);
    choose("Copy Effect");
    openGroup(9);
    choose("Copy Amp");
    Clipboards::storeParameters(TemplateKind::Effect, "effect values");
    Clipboards::storeParameters(TemplateKind::Amp, "amp values");
    openGroup(9);
    choose("Paste Amp");
    EXPECT_EQ(TemplateCalls::applied, (std::vector<std::pair<int32_t, std::string>>{{2, "amp values"}}));
}

// A chosen row runs the command it carries, always for the group the pop-up
// was built for; its text chooses nothing, so a row without a command does
// nothing whatever it says. The tool commands choose the filter sequencer's
// step editor's tool.
TEST_F(GroupTest, ChosenRowRunsTheCommandItCarries) {
    using MainCommands::GroupCommand;
    FilterBarEditor* sfc = FilterSequencerWindow::get()->SFC;
    struct Case {
        const char* row;
        std::optional<GroupCommand> command;
        std::string entry;     // the group's clipboard entry before
        std::string expected;  // what happened
    };
    const Case cases[] = {
        {"Copy Delay", GroupCommand::Copy, "", "create 3"},
        {"Paste Delay", GroupCommand::Paste, "delay values", "apply 3 delay values"},
        {"Paste Delay", GroupCommand::Paste, "", ""},
        {"Delay Templates", GroupCommand::ShowTemplates, "", "show 3"},
        {"Amp Templates", GroupCommand::ShowTemplates, "", "show 3"},
        {"Slider Mode", GroupCommand::SliderTool, "", "mode 0"},
        {"Draw Mode", GroupCommand::DrawTool, "", "mode 1 cursor"},
        {"Line Mode", GroupCommand::LineTool, "", "mode 2"},
        {"Copy Delay", std::nullopt, "", ""},
        {"Paste Delay", std::nullopt, "delay values", ""},
        {"Draw Mode", std::nullopt, "", ""},
        {"", std::nullopt, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        w->popupGroup = TemplateKind::Delay;
        Clipboards::storeParameters(TemplateKind::Delay, c.entry);
        TemplateCalls::created.clear();
        TemplateCalls::applied.clear();
        windows().shown.clear();
        sfc->Mode = 7;
        sfc->setCursor(Qt::CrossCursor);

        w->PopMenuPar->clear();
        const QString text = QString::fromLatin1(c.row);
        (c.command ? MenuCommand::add(w->PopMenuPar, text, *c.command) : w->PopMenuPar->addAction(text))->trigger();

        std::string got;
        for (int32_t k : TemplateCalls::created) got += "create " + std::to_string(k);
        for (const auto& [k, t] : TemplateCalls::applied) got += "apply " + std::to_string(k) + " " + t;
        for (int32_t k : windows().shown) got += "show " + std::to_string(k);
        if (sfc->Mode != 7) {
            got += "mode " + std::to_string(sfc->Mode);
            if (sfc->testAttribute(Qt::WA_SetCursor)) got += " cursor";
        } else {
            EXPECT_EQ(sfc->cursor().shape(), Qt::CrossCursor);
        }
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(w->popupGroup, TemplateKind::Delay);
    }
}

// Draw Mode gives the step editor the drawing cursor; the other tools the
// default one.
TEST_F(GroupTest, DrawModeSetsTheDrawingCursor) {
    bool found = false;
    const QCursor resizeCursor = Pictures::resizeCursor(&found);
    ASSERT_TRUE(found);
    FilterBarEditor* sfc = FilterSequencerWindow::get()->SFC;
    MainCommands::setFilterTool(1);
    EXPECT_EQ(sfc->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(sfc->cursor().pixmap().toImage(), resizeCursor.pixmap().toImage());
    MainCommands::setFilterTool(2);
    EXPECT_FALSE(sfc->testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(sfc->cursor().shape(), Qt::ArrowCursor);
}

}  // namespace
