#include "CoreTestSupport.h"
#include "ResetAll.h"
#include "core/FileTypes.h"
#include "core/Files.h"
#include "core/Templates.h"

#include <gtest/gtest.h>

using namespace Files;
using Templates::dialogExtension;
using Templates::dialogTitle;
using Templates::dialogFileName;
using Templates::dialogFilter;

namespace {

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override {
        resetAll();
        FileDialogs::set(&fake);
    }
    void TearDown() override { resetAll(); }
    coretest::FakeDialogs fake;
    coretest::ViewGuard view;
    std::vector<std::string>& status() { return view.view.status; }
};

}  // namespace

TEST_F(Dialogs, EveryDialogCode) {
    struct Row {
        int code;
        const char* extension;
        const char* filter;
        const char* title;
    };
    const Row rows[] = {
        {13, ".kcx", "application/kuvocube kcx", "Load Kuvo Cube Data"},
        {14, ".kcx", "application/kuvocube kcx", "Save Kuvo Cube Data"},
        {5, ".kcl", "application/kuvocube kcl", "Load Kuvo Cube Library"},
        {6, ".kcl", "application/kuvocube kcl", "Save Kuvo Cube Library"},
        {100, ".kcf", "application/kuvocube kcf", "Load Effect Templates"},
        {200, ".kcf", "application/kuvocube kcf", "Save Effect Templates"},
        {101, ".tp5", "application/kuvocube tp5", "Load Drum Beat Templates"},
        {201, ".tp5", "application/kuvocube tp5", "Save Drum Beat Templates"},
        {102, ".kca", "application/kuvocube kca", "Load Amp Templates"},
        {202, ".kca", "application/kuvocube kca", "Save Amp Templates"},
        {103, ".kcd", "application/kuvocube kcd", "Load Delay Templates"},
        {203, ".kcd", "application/kuvocube kcd", "Save Delay Templates"},
        {104, ".kcr", "application/kuvocube kcr", "Load Reverb Templates"},
        {204, ".kcr", "application/kuvocube kcr", "Save ReverbTemplates"},
        {109, ".tp4", "application/kuvocube tp4", "Load Filter Seq Templates"},
        {209, ".tp4", "application/kuvocube tp4", "Save Filter Seq Templates"},
        {15, ".syx", "application/kuvocube syx", "Load Sysex File"},
        {90, ".ccm", "application/kuvocube ccm", "Load Control Map Template"},
        {91, ".ccm", "application/kuvocube ccm", "Save Control Map Template"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        prepareFileDialog(r.code, "name" + std::to_string(r.code));
        EXPECT_EQ(dialogExtension, r.extension);
        EXPECT_EQ(dialogFilter, r.filter);
        EXPECT_EQ(dialogTitle, r.title);
        EXPECT_EQ(dialogFileName, "name" + std::to_string(r.code));
        // Every filter but the two template ones names a registered type.
        const bool registered = std::string(r.extension) != ".tp4" && std::string(r.extension) != ".tp5";
        EXPECT_EQ(FileTypes::byName(r.filter) != nullptr, registered);
    }
}

TEST_F(Dialogs, UnknownCodeKeepsThePreviousDialogButStoresTheName) {
    prepareFileDialog(202, "/t/amp.kca");
    prepareFileDialog(105, "other");
    EXPECT_EQ(dialogExtension, ".kca");
    EXPECT_EQ(dialogTitle, "Save Amp Templates");
    EXPECT_EQ(dialogFileName, "other");
}

TEST_F(Dialogs, SaveAppendsTheExtensionUnlessTheNameEndsInIt) {
    const std::string dir = coretest::scratch();
    struct Case {
        std::string typed, stored;
    };
    for (const Case& c : {Case{dir + "mybank", dir + "mybank.kcx"}, Case{dir + "mybank.KCX", dir + "mybank.KCX"},
                          Case{dir + "mybank.txt", dir + "mybank.txt.kcx"}, Case{dir + "b.kcx", dir + "b.kcx"}}) {
        SCOPED_TRACE(c.typed);
        prepareFileDialog(14, "");
        fake.answer = c.typed;
        ASSERT_TRUE(showFileDialog(2));
        EXPECT_EQ(dialogFileName, c.stored);
        EXPECT_EQ(status().back(), c.stored);
    }
    EXPECT_EQ(fake.asked.front(), "save|Save Kuvo Cube Data|application/kuvocube kcx|.kcx");
}

TEST_F(Dialogs, AnAppendedExtensionNeverReplacesAFileUnasked) {
    const std::string dir = coretest::scratch();
    coretest::writeAll(dir + "mybank.txt.kcx", "keep");
    prepareFileDialog(14, "");
    fake.answer = dir + "mybank.txt";
    fake.replace = false;
    EXPECT_FALSE(showFileDialog(2));
    EXPECT_EQ(fake.asked.back(), "replace|" + dir + "mybank.txt.kcx");
    EXPECT_EQ(status().back(), "File not saved");
    EXPECT_EQ(dialogFileName, "");
    fake.replace = true;
    EXPECT_TRUE(showFileDialog(2));
    EXPECT_EQ(dialogFileName, dir + "mybank.txt.kcx");
}

TEST_F(Dialogs, CancelledDialogsKeepTheGivenName) {
    prepareFileDialog(202, "/t/last.kca");
    fake.answer.reset();
    EXPECT_FALSE(showFileDialog(2));
    EXPECT_EQ(status().back(), "File not saved");
    EXPECT_EQ(dialogFileName, "/t/last.kca");
    prepareFileDialog(102, "/t/last.kca");
    EXPECT_FALSE(showFileDialog(1));
    EXPECT_EQ(status().back(), "File not loaded");
    EXPECT_EQ(dialogFileName, "/t/last.kca");
}

TEST_F(Dialogs, OpenAcceptsOnlyTheDialogsExtension) {
    prepareFileDialog(5, "");
    fake.answer = "/x/lib.KCL";
    EXPECT_TRUE(showFileDialog(1));
    EXPECT_EQ(status().back(), "/x/lib.KCL");
    status().clear();
    fake.answer = "/x/lib.kcx";
    EXPECT_FALSE(showFileDialog(1));
    EXPECT_TRUE(status().empty());
    EXPECT_EQ(dialogFileName, "/x/lib.kcx");
    EXPECT_EQ(fake.asked.back(), "open|Load Kuvo Cube Library|application/kuvocube kcl|.kcl");
}

TEST_F(Dialogs, WithoutDialogsEveryDialogIsCancelled) {
    FileDialogs::set(nullptr);
    prepareFileDialog(13, "");
    EXPECT_FALSE(showFileDialog(1));
    EXPECT_FALSE(showFileDialog(2));
    EXPECT_EQ(status(), (std::vector<std::string>{"File not loaded", "File not saved"}));
}

TEST(DocumentTypes, TheEightTypes) {
    struct Row {
        const char* name;
        const char* extension;
        const char* type;
        const char* creator;
    };
    const Row rows[] = {
        {"application/kuvocube kcx", "kcx", "????", "QT80"}, {"application/kuvocube kcl", "kcl", "????", "BR81"},
        {"application/kuvocube kcf", "kcf", "", "BR82"},     {"application/kuvocube kca", "kca", "", "BR83"},
        {"application/kuvocube kcd", "kcd", "", "BR84"},     {"application/kuvocube kcr", "kcr", "", "BR85"},
        {"application/kuvocube ccm", "ccm", "", "BR87"},     {"application/kuvocube syx", "syx", "", "BR88"},
    };
    ASSERT_EQ(FileTypes::All.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(rows[i].name);
        const auto& t = FileTypes::All[i];
        EXPECT_STREQ(t.Name, rows[i].name);
        EXPECT_STREQ(t.Extensions, rows[i].extension);
        EXPECT_STREQ(t.MacType, rows[i].type);
        EXPECT_STREQ(t.MacCreator, rows[i].creator);
        EXPECT_EQ(std::string(t.Mime), std::string("application/x-kuvocube-") + rows[i].extension);
        EXPECT_EQ(FileTypes::byName(rows[i].name), &t);
    }
    EXPECT_EQ(&FileTypes::sysexType, &FileTypes::All[7]);
    EXPECT_EQ(FileTypes::byName("application/kuvocube tp4"), nullptr);
}

TEST(DocumentTypes, DesktopDescriptionNamesEveryType) {
    const std::string xml = coretest::readAll(std::string(KCUBE_RESOURCES) + "/kuvocubese-mime.xml");
    ASSERT_FALSE(xml.empty());
    for (const auto& t : FileTypes::All) {
        SCOPED_TRACE(t.Name);
        EXPECT_NE(xml.find(std::string("<mime-type type=\"") + t.Mime + "\">"), std::string::npos);
        EXPECT_NE(xml.find(std::string("(") + t.Name + ")"), std::string::npos);
        EXPECT_NE(xml.find(std::string("<glob pattern=\"*.") + t.Extensions + "\""), std::string::npos);
    }
}
