/*
 * Checks what showFileDialog asks for each dialog, what it makes of the answer, and the table of
 * document types behind the dialogs' filters. The fixture puts a fake in place of the real
 * dialogs: a test sets its answer, calls showFileDialog, then compares the recorded questions, the
 * returned DialogChoice and the status lines. The last two tests use no dialogs; they compare
 * FileTypes::All with a written-out table and with the desktop's MIME description. Titles, filters
 * and extensions are repeated here as literals, so a change to one in the program needs the same
 * change here.
 */
#include "CoreTestSupport.h"
#include "ResetAll.h"
#include "core/FileTypes.h"
#include "core/Files.h"

#include <gtest/gtest.h>

using namespace Files;

namespace {

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override {
        resetAll();
        // Installed after the reset, so whatever the reset does to the installed dialogs, the test
        // starts with this fake.
        FileDialogs::set(&fake);
    }
    void TearDown() override { resetAll(); }
    // answer is the path the user picks, or empty for a cancel; replace is the reply to the
    // question about replacing a file; asked records the questions in order.
    coretest::FakeDialogs fake;
    coretest::ViewGuard view;
    // Returned by reference, so a test can also clear the lines between two calls.
    std::vector<std::string>& status() { return view.view.status; }
};

}  // namespace

TEST_F(Dialogs, EveryDialog) {
    struct Row {
        FileDialog dialog;
        const char* mode;
        const char* extension;
        const char* filter;
        const char* title;
    };
    const Row rows[] = {
        {FileDialog::LoadData, "open", ".kcx", "application/kuvocube kcx", "Load Kuvo Cube Data"},
        {FileDialog::SaveData, "save", ".kcx", "application/kuvocube kcx", "Save Kuvo Cube Data"},
        {FileDialog::LoadLibrary, "open", ".kcl", "application/kuvocube kcl", "Load Kuvo Cube Library"},
        {FileDialog::SaveLibrary, "save", ".kcl", "application/kuvocube kcl", "Save Kuvo Cube Library"},
        {FileDialog::LoadEffectTemplates, "open", ".kcf", "application/kuvocube kcf", "Load Effect Templates"},
        {FileDialog::SaveEffectTemplates, "save", ".kcf", "application/kuvocube kcf", "Save Effect Templates"},
        {FileDialog::LoadDrumBeatTemplates, "open", ".tp5", "application/kuvocube tp5", "Load Drum Beat Templates"},
        {FileDialog::SaveDrumBeatTemplates, "save", ".tp5", "application/kuvocube tp5", "Save Drum Beat Templates"},
        {FileDialog::LoadAmpTemplates, "open", ".kca", "application/kuvocube kca", "Load Amp Templates"},
        {FileDialog::SaveAmpTemplates, "save", ".kca", "application/kuvocube kca", "Save Amp Templates"},
        {FileDialog::LoadDelayTemplates, "open", ".kcd", "application/kuvocube kcd", "Load Delay Templates"},
        {FileDialog::SaveDelayTemplates, "save", ".kcd", "application/kuvocube kcd", "Save Delay Templates"},
        {FileDialog::LoadReverbTemplates, "open", ".kcr", "application/kuvocube kcr", "Load Reverb Templates"},
        {FileDialog::SaveReverbTemplates, "save", ".kcr", "application/kuvocube kcr", "Save ReverbTemplates"},
        {FileDialog::LoadFilterStepTemplates, "open", ".tp4", "application/kuvocube tp4", "Load Filter Seq Templates"},
        {FileDialog::SaveFilterStepTemplates, "save", ".tp4", "application/kuvocube tp4", "Save Filter Seq Templates"},
        {FileDialog::LoadSysex, "open", ".syx", "application/kuvocube syx", "Load Sysex File"},
        {FileDialog::LoadControllerMap, "open", ".ccm", "application/kuvocube ccm", "Load Control Map Template"},
        {FileDialog::SaveControllerMap, "save", ".ccm", "application/kuvocube ccm", "Save Control Map Template"},
    };
    // With no answer each dialog is cancelled, which still records its question and is why each
    // call below must give false.
    fake.answer.reset();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.title);
        EXPECT_FALSE(showFileDialog(r.dialog));
        // The sysex row, for example, must be recorded as "open|Load Sysex
        // File|application/kuvocube syx|.syx".
        EXPECT_EQ(fake.asked.back(), std::string(r.mode) + "|" + r.title + "|" + r.filter + "|" + r.extension);
        // Every filter but the two template ones names a registered type.
        const bool registered = std::string(r.extension) != ".tp4" && std::string(r.extension) != ".tp5";
        EXPECT_EQ(FileTypes::byName(r.filter) != nullptr, registered);
    }
}

// A save followed by a load changes mode, title, filter and extension at once, so anything carried
// over from the first call would show. Comparing the whole list also rules out an extra question.
TEST_F(Dialogs, EachDialogAsksWithItsOwnRowWhateverCameBefore) {
    fake.answer.reset();
    showFileDialog(FileDialog::SaveAmpTemplates);
    showFileDialog(FileDialog::LoadData);
    EXPECT_EQ(fake.asked, (std::vector<std::string>{"save|Save Amp Templates|application/kuvocube kca|.kca",
                                                    "open|Load Kuvo Cube Data|application/kuvocube kcx|.kcx"}));
}

TEST_F(Dialogs, SaveAppendsTheExtensionUnlessTheNameEndsInIt) {
    const std::string dir = coretest::scratch();
    struct Case {
        std::string typed, stored;
    };
    // The ending is compared without regard to case, so mybank.KCX stays as typed. Another ending
    // is kept and added to, not replaced: mybank.txt becomes mybank.txt.kcx.
    for (const Case& c : {Case{dir + "mybank", dir + "mybank.kcx"}, Case{dir + "mybank.KCX", dir + "mybank.KCX"},
                          Case{dir + "mybank.txt", dir + "mybank.txt.kcx"}, Case{dir + "b.kcx", dir + "b.kcx"}}) {
        SCOPED_TRACE(c.typed);
        fake.answer = c.typed;
        const DialogChoice chosen = showFileDialog(FileDialog::SaveData);
        ASSERT_TRUE(chosen);
        EXPECT_EQ(chosen.path, c.stored);
        // The status line shows the completed path, not the typed one.
        EXPECT_EQ(status().back(), c.stored);
    }
    EXPECT_EQ(fake.asked.front(), "save|Save Kuvo Cube Data|application/kuvocube kcx|.kcx");
}

TEST_F(Dialogs, AnAppendedExtensionNeverReplacesAFileUnasked) {
    const std::string dir = coretest::scratch();
    // The existing file has the completed name, not the typed one, so looking only for mybank.txt
    // would find nothing to ask about.
    coretest::writeAll(dir + "mybank.txt.kcx", "keep");
    fake.answer = dir + "mybank.txt";
    fake.replace = false;
    const DialogChoice refused = showFileDialog(FileDialog::SaveData);
    EXPECT_FALSE(refused);
    EXPECT_EQ(fake.asked.back(), "replace|" + dir + "mybank.txt.kcx");
    EXPECT_EQ(status().back(), "File not saved");
    // A declined replacement hands back no path, so a caller has no name to write to.
    EXPECT_EQ(refused.path, "");
    // The typed name stays the same; only the reply changes, and the completed path is now
    // returned.
    fake.replace = true;
    const DialogChoice replacing = showFileDialog(FileDialog::SaveData);
    EXPECT_TRUE(replacing);
    EXPECT_EQ(replacing.path, dir + "mybank.txt.kcx");
}

// A cancel gives an empty path and its own outcome; the status text depends on whether the dialog
// saves or opens.
TEST_F(Dialogs, CancelledDialogsChooseNothing) {
    fake.answer.reset();
    const DialogChoice save = showFileDialog(FileDialog::SaveAmpTemplates);
    EXPECT_FALSE(save);
    EXPECT_EQ(save.outcome, DialogOutcome::Cancelled);
    EXPECT_EQ(status().back(), "File not saved");
    EXPECT_EQ(save.path, "");
    const DialogChoice open = showFileDialog(FileDialog::LoadAmpTemplates);
    EXPECT_FALSE(open);
    EXPECT_EQ(open.outcome, DialogOutcome::Cancelled);
    EXPECT_EQ(status().back(), "File not loaded");
    EXPECT_EQ(open.path, "");
}

TEST_F(Dialogs, OpenAcceptsOnlyTheDialogsExtension) {
    fake.answer = "/x/lib.KCL";
    EXPECT_TRUE(showFileDialog(FileDialog::LoadLibrary));
    EXPECT_EQ(status().back(), "/x/lib.KCL");
    // Emptied so that the check after the second call sees only what that call adds.
    status().clear();
    fake.answer = "/x/lib.kcx";
    const DialogChoice refused = showFileDialog(FileDialog::LoadLibrary);
    EXPECT_FALSE(refused);
    EXPECT_TRUE(status().empty());
    // Unlike a cancel, a wrong extension adds no status line and keeps the chosen path, so the
    // caller can tell which file was turned down.
    EXPECT_EQ(refused.outcome, DialogOutcome::Refused);
    EXPECT_EQ(refused.path, "/x/lib.kcx");
    EXPECT_EQ(fake.asked.back(), "open|Load Kuvo Cube Library|application/kuvocube kcl|.kcl");
}

TEST_F(Dialogs, WithoutDialogsEveryDialogIsCancelled) {
    // Takes out the fake that SetUp installed.
    FileDialogs::set(nullptr);
    EXPECT_FALSE(showFileDialog(FileDialog::LoadData));
    EXPECT_FALSE(showFileDialog(FileDialog::SaveData));
    EXPECT_EQ(status(), (std::vector<std::string>{"File not loaded", "File not saved"}));
}

TEST(DocumentTypes, TheEightTypes) {
    struct Row {
        const char* name;
        const char* extension;
        const char* type;
        const char* creator;
    };
    // Compared by index, so the order counts as well. Extensions stand here without the dot that
    // the dialogs' rows have.
    const Row rows[] = {
        {"application/kuvocube kcx", "kcx", "????", "QT80"}, {"application/kuvocube kcl", "kcl", "????", "BR81"},
        {"application/kuvocube kcf", "kcf", "", "BR82"},     {"application/kuvocube kca", "kca", "", "BR83"},
        {"application/kuvocube kcd", "kcd", "", "BR84"},     {"application/kuvocube kcr", "kcr", "", "BR85"},
        {"application/kuvocube ccm", "ccm", "", "BR87"},     {"application/kuvocube syx", "syx", "", "BR88"},
    };
    // Stops the test on a wrong count, because the loop below indexes the table up to 7.
    ASSERT_EQ(FileTypes::All.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(rows[i].name);
        const auto& t = FileTypes::All[i];
        EXPECT_STREQ(t.Name, rows[i].name);
        EXPECT_STREQ(t.Extensions, rows[i].extension);
        EXPECT_STREQ(t.MacType, rows[i].type);
        EXPECT_STREQ(t.MacCreator, rows[i].creator);
        EXPECT_EQ(std::string(t.Mime), std::string("application/x-kuvocube-") + rows[i].extension);
        // The lookup must return the table's own entry, not a copy, hence the comparison of
        // addresses.
        EXPECT_EQ(FileTypes::byName(rows[i].name), &t);
    }
    EXPECT_EQ(&FileTypes::sysexType, &FileTypes::All[7]);
    EXPECT_EQ(FileTypes::byName("application/kuvocube tp4"), nullptr);
}

TEST(DocumentTypes, DesktopDescriptionNamesEveryType) {
    const std::string xml = coretest::readAll(std::string(KCUBE_RESOURCES) + "/kuvocubese-mime.xml");
    // An empty result ends the test here with one failure instead of three for each type.
    ASSERT_FALSE(xml.empty());
    for (const auto& t : FileTypes::All) {
        SCOPED_TRACE(t.Name);
        // These are plain text searches, so spacing, quotes and attribute order in the description
        // matter. The pattern search ends at the closing quote, which leaves room for further
        // attributes after it.
        EXPECT_NE(xml.find(std::string("<mime-type type=\"") + t.Mime + "\">"), std::string::npos);
        EXPECT_NE(xml.find(std::string("(") + t.Name + ")"), std::string::npos);
        EXPECT_NE(xml.find(std::string("<glob pattern=\"*.") + t.Extensions + "\""), std::string::npos);
    }
}
