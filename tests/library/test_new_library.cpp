// New Library: the question in the question box, the save it may run first,
// and the emptied library.
#include "LibraryTest.h"
#include "core/App.h"
#include "core/Files.h"
#include "core/QuestionBox.h"
#include "core/SectionFiles.h"
#include "core/Selection.h"
#include "library/LibraryQt.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <optional>

using namespace Library;
using librarytest::fill;

namespace {

// The save dialog gives back `answer`, where nullopt stands for a cancelled dialog, and counts its
// calls in `asked`. The open dialog always cancels, and replacing a file is always agreed to.
struct FakeDialogs : Files::FileDialogs {
    std::optional<std::string> answer;
    int asked = 0;
    std::optional<std::string> askOpen(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> askSave(const std::string&, const std::string&, const std::string&) override {
        ++asked;
        return answer;
    }
    bool confirmReplace(const std::string&) override { return true; }
};

class NewLibrary : public librarytest::LibraryTest {
protected:
    std::string dir;
    FakeDialogs dialogs;
    // Question texts in the order they came up, so an empty list also proves that no box was
    // shown.
    std::vector<std::string> questions;

    void SetUp() override {
        LibraryTest::SetUp();
        dir = coretest::scratch();
        Files::FileDialogs::set(&dialogs);
    }

    // Presses button `answer` of the question box once it is up, noting the question.
    void answerWith(int answer) {
        // Must be called before startNewLibrary(): the zero timer fires only once an event loop
        // runs, which is the question box's own loop while startNewLibrary() is still waiting in
        // it.
        QTimer::singleShot(0, [this, answer] {
            auto* box = qobject_cast<QuestionBox*>(QApplication::activeModalWidget());
            if (!box) return;
            questions.push_back(box->Label->text().toStdString());
            const QString shots = qEnvironmentVariable("KCUBE_TEST_TMP");
            if (!shots.isEmpty() && QDir().mkpath(shots)) box->grab().save(QDir(shots).filePath("newlib-question.png"));
            // `answer` is an index into cmdOK: 0 is Cancel, 1 is OK, 2 is NO.
            box->cmdOK[static_cast<std::size_t>(answer)]->click();
        });
    }
};

TEST_F(NewLibrary, AnswersAndSaves) {
    const std::string question = "Would you like to save changes to the library?";
    // `asked`, `cleared` and `saved` are the expected outcomes. A null lastStatus means that the
    // status line is not compared with a fixed text.
    struct Case {
        const char* what;
        int items;
        int answer;
        std::optional<std::string> saveAs;  // the save dialog's answer; nullopt cancels
        bool asked;
        bool cleared;
        bool saved;
        const char* lastStatus;
    };
    // The folder is never made, so writing there fails although the dialog was answered.
    const std::string missing = dir + "no/such/folder/lib.kcl";
    const Case cases[] = {
        {"empty library", 0, 1, std::nullopt, false, true, false, nullptr},
        {"Cancel", 2, 0, std::nullopt, true, false, false, nullptr},
        {"NO", 2, 2, std::nullopt, true, true, false, nullptr},
        {"OK and saved", 2, 1, dir + "kept.kcl", true, true, true, nullptr},
        {"OK, save cancelled", 2, 1, std::nullopt, true, false, false, "File not saved"},
        {"OK, write failed", 2, 1, missing, true, false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetAll();
        Files::FileDialogs::set(&dialogs);
        // The saved case leaves this file behind, and the cancelled one after it expects none.
        std::filesystem::remove(dir + "kept.kcl");
        dialogs.asked = 0;
        dialogs.answer = c.saveAs;
        questions.clear();
        main.messages.clear();
        main.status.clear();
        window = librarytest::FakeLibraryWindow();
        Selection::selectCategory(4);
        fill(4, c.items);
        // Puts the rows into the window, so that a refused or failed New Library can be seen to
        // leave them there.
        showCategory(4);

        answerWith(c.answer);
        startNewLibrary();
        // With an empty library the timer is still pending here. Left over, it would press OK in
        // the next case's box, where Cancel is wanted.
        QCoreApplication::processEvents();  // an unasked answer finds no box

        EXPECT_EQ(questions, c.asked ? std::vector<std::string>{question} : std::vector<std::string>{});
        // Only OK leads to the save dialog. The empty library also has answer 1, but no question
        // comes up, so 0 is expected.
        EXPECT_EQ(dialogs.asked, c.answer == 1 && c.asked ? 1 : 0);
        EXPECT_EQ(std::filesystem::exists(dir + "kept.kcl"), c.saved);
        EXPECT_EQ(main.messages,
                  c.items ? std::vector<std::string>{} : std::vector<std::string>{"Nothing in the Library!"});
        if (c.lastStatus) {
            EXPECT_EQ(main.status.back(), c.lastStatus);
        }
        // Checked apart from lastStatus because the text ends in the path, known only at run time.
        // A nullopt saveAs compares unequal.
        if (c.saveAs == missing) {
            EXPECT_EQ(main.status.back(), "File not saved: " + missing);
        }
        if (c.cleared) {
            for (int cat = 0; cat < kCategories; ++cat) {
                EXPECT_EQ(categorySizes()[cat], 0);
                EXPECT_EQ(window.catNu[cat], "-");
            }
            EXPECT_TRUE(window.rows.empty());
            EXPECT_EQ(window.height, 18);
            EXPECT_FALSE(window.scrollBar);
        } else {
            // Holds after OK too when the save was cancelled or failed: the two unsaved items must
            // not be lost.
            EXPECT_EQ(categorySizes()[4], c.items);
            EXPECT_EQ(window.rows.size(), static_cast<std::size_t>(c.items));
        }
        // The current category stays.
        EXPECT_EQ(Selection::currentCategory(), 4);
    }
}

// New Library lets go of every record, and leaves the automatic file's state
// alone: a damaged file read this run still has the emptied library written
// in its place at quit.
TEST_F(NewLibrary, TheOldRecordsGoAndADamagedAutomaticFileIsStillSavedOver) {
    ASSERT_TRUE(App::setPreferencesFolder(dir));
    fill(2, 2);
    ASSERT_TRUE(saveLibraryTo(automaticLibraryPath()));
    // Empties the store, so that the two records counted below can only come from the file.
    Library::reset();
    // Cut short before its closing tag: both records are read, the file is
    // kept aside and owed a save.
    std::string bytes = coretest::readAll(automaticLibraryPath());
    bytes.resize(bytes.size() - SectionFiles::kTagLen);
    coretest::writeAll(automaticLibraryPath(), bytes);
    ASSERT_TRUE(loadAutomaticLibraryOnce());
    ASSERT_EQ(categorySizes()[2], 2);
    // A weak pointer, since a PresetRef held here would itself keep the record alive and hide a
    // leftover owner.
    const std::weak_ptr<PresetRecord> read = categoryItems()[2][0];

    answerWith(2);  // No
    startNewLibrary();
    QCoreApplication::processEvents();

    EXPECT_EQ(questions.size(), 1u);
    EXPECT_TRUE(read.expired());
    for (int cat = 0; cat < kCategories; ++cat) EXPECT_EQ(categorySizes()[cat], 0) << cat;
    // True only if the save owed since the damaged read outlived startNewLibrary().
    ASSERT_TRUE(saveAutomaticLibraryIfOwed());
    // An empty library is one zero byte, then the opening and closing tags with nothing between.
    // The zero is built by count because a "\0" literal would give an empty string.
    EXPECT_EQ(coretest::readAll(automaticLibraryPath()),
              std::string(1, '\0') + SectionFiles::openTag("PLIB") + SectionFiles::closeTag("PLIB"));
}

}  // namespace
