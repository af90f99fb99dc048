// Template files: the bytes written and read, the dialogs, and the knob
// windows' automatic files at opening and at quit.
#include "../core/CoreTestSupport.h"
#include "FileSizeLimit.h"
#include "TemplateTest.h"

#include "core/App.h"
#include "core/Files.h"
#include "templates/TemplateSteps.h"

#include <filesystem>
#include <optional>

using namespace Templates;
using coretest::listFolder;
using coretest::readAll;
using coretest::writeAll;
using templatetest::data;
using templatetest::entry;
using templatetest::stored;

namespace fs = std::filesystem;

namespace {

const std::string kAmpOpen = "Kuvo Cube AMP TEMPL>";
const std::string kAmpClose = "<Kuvo Cube AMP TEMPL";

std::string section(const std::string& kind, const std::string& body) {
    return "Kuvo Cube " + kind + ">" + body + "<Kuvo Cube " + kind;
}

// n bytes that look like a body: values in range, names of letters.
std::string filler(std::size_t n) {
    std::string s(n, 'x');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i % 26);
    return s;
}

std::string pad(const std::string& name) { return Library::paddedName(name, 50); }

// n entries of kind, named "t1", "t2", ..., each data byte its number.
std::string entries(TemplateKind kind, int n) {
    std::string body;
    for (int i = 1; i <= n; ++i) body += entry(data(kind, i), "t" + std::to_string(i));
    return body;
}

// What a template file loaded through the dialog but read only in part tells.
std::string readInPart(const std::string& count, const std::string& path) {
    return "This file could not be read in full; what could be read from it was loaded: " + count + ".\n" + path;
}

// Twelve templates of kind (amp or effect) with the values of ordinary
// presets, named as "Add Current" names them. The first one that holds an
// LF byte (a value of 10) holds it among its first values and ends in a
// value above 31, so that an LF turned into CR LF leaves that entry looking
// like a template.
std::vector<std::string> ordinaryTemplates(TemplateKind kind) {
    using Values = std::vector<int>;
    const std::vector<Values> amp = {
        {3, 60, 50, 55, 48}, {7, 72, 45, 60, 52}, {12, 35, 50, 50, 50}, {0, 99, 64, 40, 70},
        {10, 55, 50, 52, 57}, {25, 80, 30, 65, 45}, {10, 10, 50, 50, 50}, {33, 90, 40, 70, 20},
        {5, 45, 55, 50, 60}, {18, 65, 50, 45, 10}, {2, 30, 60, 60, 40}, {39, 99, 70, 35, 66},
    };
    const std::vector<Values> effect = {
        {5, 40, 100, 50}, {17, 60, 80, 20}, {1, 10, 64, 40}, {40, 25, 120, 70},
        {10, 30, 198, 60}, {66, 114, 10, 33}, {120, 5, 90, 45}, {8, 70, 60, 10},
        {22, 15, 150, 80}, {3, 99, 40, 55}, {90, 45, 75, 65}, {14, 50, 100, 30},
    };
    const std::vector<Values>& rows = kind == TemplateKind::Amp ? amp : effect;
    std::vector<std::string> out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::string values;
        for (int v : rows[i]) values += static_cast<char>(v);
        out.push_back(entry(values, "Tone" + std::to_string(10 + i) + "   Model " + std::to_string(rows[i][0])));
    }
    return out;
}

// A template file of kind holding entries, as the program saves it.
std::string templateFile(TemplateKind kind, const std::vector<std::string>& entries, std::size_t n) {
    const std::string kindTag = kind == TemplateKind::Amp ? "AMP TEMPL" : "EFF TEMPL";
    std::string body;
    for (std::size_t i = 0; i < n; ++i) body += entries[i];
    return std::string(1, '\0') + section(kindTag, body);
}

// Every LF byte turned into CR LF, as a copy in text mode makes it.
std::string textModeCopy(const std::string& bytes) {
    std::string out;
    for (char c : bytes) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

class TemplateFileTest : public templatetest::TemplateFixture {
protected:
    void SetUp() override {
        TemplateFixture::SetUp();
        dir = coretest::scratch();
    }
    std::string dir;
};

}  // namespace

TEST_F(TemplateFileTest, TwoAmpTemplatesSaveByteExactAndLoadBack) {
    fill(TemplateKind::Amp, {"A", "B"});
    const auto saved = stored(TemplateKind::Amp);
    ASSERT_TRUE(saveTemplateFile(TemplateKind::Amp, dir + "two.kca"));
    const std::string file = readAll(dir + "two.kca");
    EXPECT_EQ(file.size(), 151u);
    EXPECT_EQ(file, std::string(1, '\0') + kAmpOpen + saved[0] + saved[1] + kAmpClose);

    clearTemplates(TemplateKind::Amp);
    ASSERT_TRUE(loadTemplateFile(TemplateKind::Amp, dir + "two.kca"));
    EXPECT_EQ(stored(TemplateKind::Amp), saved);
    EXPECT_EQ(list(TemplateKind::Amp).names(), (std::vector<std::string>{pad("A"), pad("B")}));
}

TEST_F(TemplateFileTest, EachFileKindRoundTripsWholeEntries) {
    for (TemplateKind kind : {TemplateKind::Effect, TemplateKind::Amp, TemplateKind::Delay, TemplateKind::Reverb}) {
        fill(kind, {"first", "second", "third"});
        const auto saved = stored(kind);
        const std::string path = dir + "kind" + std::to_string(static_cast<int32_t>(kind));
        ASSERT_TRUE(saveTemplateFile(kind, path));
        EXPECT_EQ(readAll(path).size(), 41u + 3u * static_cast<std::size_t>(FindKind(kind)->entryLen())) << kind;
        clearTemplates(kind);
        ASSERT_TRUE(loadTemplateFile(kind, path)) << kind;
        EXPECT_EQ(stored(kind), saved) << kind;
    }
}

TEST_F(TemplateFileTest, AnEmptyKindWritesTheTagsOnlyAndThatLoadsNothing) {
    ASSERT_TRUE(saveTemplateFile(TemplateKind::Delay, dir + "empty.kcd"));
    EXPECT_EQ(readAll(dir + "empty.kcd"), std::string(1, '\0') + section("DLY TEMPL", ""));
    fill(TemplateKind::Delay, {"kept"});
    EXPECT_FALSE(loadTemplateFile(TemplateKind::Delay, dir + "empty.kcd"));
    EXPECT_EQ(stored(TemplateKind::Delay), std::vector<std::string>{entry(data(TemplateKind::Delay, 1), "kept")});
}

TEST_F(TemplateFileTest, KindsWithoutFilesReadAndWriteNothing) {
    for (TemplateKind kind : {TemplateKind::DrumBeat, TemplateKind::FilterSteps}) {
        fill(kind, {"mem"});
        const std::string path = dir + "kind" + std::to_string(static_cast<int32_t>(kind));
        EXPECT_FALSE(saveTemplateFile(kind, path)) << kind;
        EXPECT_FALSE(fs::exists(path)) << kind;
        writeAll(path, std::string(1, '\0') + section("AMP TEMPL", entry(data(TemplateKind::Amp, 1), "amp")));
        EXPECT_FALSE(loadTemplateFile(kind, path)) << kind;
        EXPECT_EQ(stored(kind).size(), 1u) << kind;
    }
}

TEST_F(TemplateFileTest, BodiesAreCutIntoWholeEntries) {
    const std::string dlyTen = std::string{1, 2, 3} + "seven!!";
    const std::string rev2 = entry(std::string{1, 2, 3}, "r1") + entry(std::string{4, 3, 3}, "r2");
    std::string ampNamedLikeTheTag = entry(std::string{1, 2, 3, 4, 5}, "a " + kAmpClose + " b");
    std::string many;
    for (int i = 0; i < 1200; ++i) many += entry(std::string{3, 3, 3}, "n" + std::to_string(i));

    struct Case {
        const char* what;
        int32_t kind;
        std::string file;
        bool loads;
        std::vector<std::string> entries;  // when it loads
        std::string status;                // last status line, if any
        std::string partCount = "";        // what a file read only in part tells it gave, if anything
    };
    const Case cases[] = {
        // A short last entry is no template, even with its whole data part.
        {"delay body of 10", 3, section("DLY TEMPL", dlyTen), false, {}, ""},
        {"delay body of 9", 3, section("DLY TEMPL", dlyTen.substr(0, 9)), false, {}, ""},
        {"reverb 53 x 2 + 1", 4, section("REV TEMPL", rev2 + "z"), true,
         {entry(std::string{1, 2, 3}, "r1"), entry(std::string{4, 3, 3}, "r2")}, "", "2 templates"},
        {"reverb 53 x 2 + 5", 4, section("REV TEMPL", rev2 + std::string{2, 2, 2} + "zz"), true,
         {entry(std::string{1, 2, 3}, "r1"), entry(std::string{4, 3, 3}, "r2")}, "", "2 templates"},
        // Read as delay entries, the first already ends its data part with
        // a byte of its name and starts its name with one of its values.
        {"delay entries of 54 bytes: out of step from the first", 3,
         section("DLY TEMPL", entries(TemplateKind::Effect, 5)), false, {}, ""},
        {"cut inside an entry", 2, kAmpOpen + entries(TemplateKind::Amp, 3).substr(0, 2 * 55 + 20), true,
         {entry(data(TemplateKind::Amp, 1), "t1"), entry(data(TemplateKind::Amp, 2), "t2")}, "", "2 templates"},
        {"cut right after an entry", 2, kAmpOpen + entries(TemplateKind::Amp, 3).substr(0, 2 * 55), true,
         {entry(data(TemplateKind::Amp, 1), "t1"), entry(data(TemplateKind::Amp, 2), "t2")}, "", "2 templates"},
        {"cut inside the closing tag", 2, kAmpOpen + entries(TemplateKind::Amp, 1) + kAmpClose.substr(0, 7), true,
         {entry(data(TemplateKind::Amp, 1), "t1")}, "", "1 template"},
        {"text before the tag, no 00", 4, "garbage" + section("REV TEMPL", rev2) + "trailing", true,
         {entry(std::string{1, 2, 3}, "r1"), entry(std::string{4, 3, 3}, "r2")}, ""},
        {"two sections", 0,
         section("EFF TEMPL", entry(std::string{1, 1, 1, 1}, "one")) +
             section("EFF TEMPL", entry(std::string{2, 2, 2, 2}, "two")),
         true, {entry(std::string{1, 1, 1, 1}, "one")}, ""},
        {"another kind's file", 0, section("AMP TEMPL", entry(std::string{1, 2, 3, 4, 5}, "amp")), false, {}, ""},
        {"only the opening tag", 2, kAmpOpen + filler(50), false, {}, ""},
        {"closing tag first", 2, kAmpClose + filler(60) + kAmpOpen, false, {}, ""},
        {"1200 entries", 3, section("DLY TEMPL", many), true, {}, "Only the first 1001 templates were loaded"},
        {"out-of-range values, effect", 0, section("EFF TEMPL", entry(std::string{121, 115, '\xc7', 100}, "fx")), true,
         {entry(std::string{120, 114, '\xc6', 99}, "fx")}, ""},
        {"out-of-range values, amp", 2, section("AMP TEMPL", entry(std::string{40, 100, '\xff', 99, 0}, "amp")), true,
         {entry(std::string{39, 99, 99, 99, 0}, "amp")}, ""},
        {"out-of-range values, delay", 3, section("DLY TEMPL", entry(std::string{119, 100, 100}, "dly")), true,
         {entry(std::string{118, 99, 99}, "dly")}, ""},
        {"out-of-range values, reverb", 4, section("REV TEMPL", entry(std::string{100, 5, 100}, "rev")), true,
         {entry(std::string{99, 4, 99}, "rev")}, ""},
        {"a closing tag in a name", 2, section("AMP TEMPL", ampNamedLikeTheTag + entry(std::string{5, 4, 3, 2, 1}, "z")),
         true, {ampNamedLikeTheTag, entry(std::string{5, 4, 3, 2, 1}, "z")}, ""},
        {"empty file", 2, "", false, {}, ""},
    };
    for (const Case& c : cases) {
        fill(TemplateStore::kindNumbered(c.kind), {"kept 1", "kept 2"});
        const auto before = stored(TemplateStore::kindNumbered(c.kind));
        status().clear();
        messages().clear();
        const std::string path = dir + "body";
        writeAll(path, c.file);
        EXPECT_EQ(loadTemplateFile(TemplateStore::kindNumbered(c.kind), path), c.loads) << c.what;
        if (c.partCount.empty()) EXPECT_TRUE(messages().empty()) << c.what;
        else EXPECT_EQ(messages(), std::vector<std::string>{readInPart(c.partCount, path)}) << c.what;
        EXPECT_EQ(readAll(path), c.file) << c.what;  // a file of the user's stays where it is
        if (!c.loads) {
            EXPECT_EQ(stored(TemplateStore::kindNumbered(c.kind)), before) << c.what;
            EXPECT_EQ(list(c.kind).rowCount(), 2) << c.what;
        } else if (!c.entries.empty()) {
            EXPECT_EQ(stored(TemplateStore::kindNumbered(c.kind)), c.entries) << c.what;
            EXPECT_EQ(list(c.kind).rowCount(), static_cast<int32_t>(c.entries.size())) << c.what;
        }
        if (c.status.empty()) EXPECT_TRUE(status().empty()) << c.what;
        else EXPECT_EQ(status(), std::vector<std::string>{c.status}) << c.what;
    }
}

TEST_F(TemplateFileTest, AnOverFullBodyKeepsItsFirstEntries) {
    std::string many;
    for (int i = 0; i < 1200; ++i) many += entry(std::string{3, 3, 3}, "n" + std::to_string(i));
    writeAll(dir + "many.kcd", section("DLY TEMPL", many));
    ASSERT_TRUE(loadTemplateFile(TemplateKind::Delay, dir + "many.kcd"));
    EXPECT_EQ(TemplateStore::entryCount(TemplateKind::Delay), 1001);
    EXPECT_EQ(TemplateStore::entries(TemplateKind::Delay)[0], entry(std::string{3, 3, 3}, "n0"));
    EXPECT_EQ(TemplateStore::entries(TemplateKind::Delay)[1000], entry(std::string{3, 3, 3}, "n1000"));
    EXPECT_EQ(list(TemplateKind::Delay).rowCount(), 1001);
    // A tail too short for another entry is no excess, but a part of one.
    status().clear();
    writeAll(dir + "full.kcd", section("DLY TEMPL", many.substr(0, 1001 * 53) + "ab"));
    ASSERT_TRUE(loadTemplateFile(TemplateKind::Delay, dir + "full.kcd"));
    EXPECT_EQ(TemplateStore::entryCount(TemplateKind::Delay), 1001);
    EXPECT_TRUE(status().empty());
    EXPECT_EQ(messages(), std::vector<std::string>{readInPart("1001 templates", dir + "full.kcd")});
}

// Where a copy in text mode began: the first of the CRs right before the
// first LF (what stood there may have been a CR of the file's own, a value of
// 13 before a value of 10), so that reading stops at the entry that holds it.
// A body with an LF that no CR comes before was not copied in text mode.
TEST(TemplateSteps, ATextModeCopyBeganAtTheFirstCrOfTheRunBeforeItsFirstLf) {
    constexpr std::size_t kNone = std::string_view::npos;
    struct Case {
        const char* what;
        std::string body;
        std::size_t at;
    };
    const Case cases[] = {
        {"one CR before each LF", "ab\r\ncd\r\n", 2},
        {"three CRs before the first LF", "ab\r\r\r\ncd\r\n", 2},
        {"a run of CRs from the first byte", "\r\r\nab\r\n", 0},
        {"ten CRs after 50 bytes", std::string(50, 'x') + std::string(10, '\r') + "\n", 50},
        {"an LF with no CR before it", "ab\r\ncd\n", kNone},
        {"an LF as the first byte", "\nab", kNone},
        {"no LF", "ab\rcd", kNone},
    };
    for (const Case& c : cases) EXPECT_EQ(Steps::textModeCopyAt(c.body), c.at) << c.what;
}

// ---- Dialogs ----

namespace {

struct FakeDialogs : Files::FileDialogs {
    std::optional<std::string> answer;
    std::vector<std::string> asked;
    std::optional<std::string> askOpen(const std::string& t, const std::string&, const std::string&) override {
        asked.push_back("open|" + t);
        return answer;
    }
    std::optional<std::string> askSave(const std::string& t, const std::string&, const std::string&) override {
        asked.push_back("save|" + t);
        return answer;
    }
    bool confirmReplace(const std::string&) override { return true; }
};

class Dialogs : public TemplateFileTest {
protected:
    void SetUp() override {
        TemplateFileTest::SetUp();
        Files::FileDialogs::set(&fake);
    }
    FakeDialogs fake;
};

}  // namespace

TEST_F(Dialogs, SaveAndLoadRememberTheChosenFile) {
    fill(TemplateKind::Amp, {"A", "B"});
    const auto saved = stored(TemplateKind::Amp);
    fake.answer = dir + "mine";
    runTemplateCommand(TemplateKind::Amp, TemplateCommand::SaveTemplate, -1);
    EXPECT_EQ(fake.asked, std::vector<std::string>{"save|Save Amp Templates"});
    EXPECT_EQ(TemplateStore::filePath(TemplateKind::Amp), dir + "mine.kca");
    EXPECT_EQ(readAll(dir + "mine.kca").size(), 151u);

    clearTemplates(TemplateKind::Amp);
    TemplateStore::rememberFilePath(TemplateKind::Amp, "");
    fake.answer = dir + "mine.kca";
    runTemplateCommand(TemplateKind::Amp, TemplateCommand::LoadTemplate, -1);
    EXPECT_EQ(fake.asked.back(), "open|Load Amp Templates");
    EXPECT_EQ(stored(TemplateKind::Amp), saved);
    EXPECT_EQ(TemplateStore::filePath(TemplateKind::Amp), dir + "mine.kca");
    EXPECT_EQ(status().back(), dir + "mine.kca");
}

TEST_F(Dialogs, ALoadThatGivesNothingChangesNothingAndSaysSo) {
    writeAll(dir + "amp.kca", std::string(1, '\0') + section("AMP TEMPL", entry(data(TemplateKind::Amp, 1), "amp")));
    writeAll(dir + "other.kcf", std::string(1, '\0') + section("AMP TEMPL", entry(data(TemplateKind::Amp, 1), "amp")));
    struct Case {
        const char* what;
        std::optional<std::string> answer;
        std::string status;
    };
    const Case cases[] = {
        {"cancel", std::nullopt, "File not loaded"},
        {"wrong extension", dir + "amp.kca", "File not loaded: " + dir + "amp.kca"},
        {"no section of the kind", dir + "other.kcf", "File not loaded: " + dir + "other.kcf"},
        {"missing file", dir + "gone.kcf", "File not loaded: " + dir + "gone.kcf"},
    };
    for (const Case& c : cases) {
        fill(TemplateKind::Effect, {"kept"});
        TemplateStore::rememberFilePath(TemplateKind::Effect, "/remembered.kcf");
        fake.answer = c.answer;
        loadTemplateFileAs(TemplateKind::Effect);
        EXPECT_EQ(stored(TemplateKind::Effect), std::vector<std::string>{entry(data(TemplateKind::Effect, 1), "kept")}) << c.what;
        EXPECT_EQ(list(TemplateKind::Effect).rowCount(), 1) << c.what;
        EXPECT_EQ(TemplateStore::filePath(TemplateKind::Effect), "/remembered.kcf") << c.what;
        EXPECT_EQ(status().back(), c.status) << c.what;
    }
}

// A file of 20 amp templates cut inside the 11th: the first 10 load, the
// user is told how many, and the file stays as it is.
TEST_F(Dialogs, AFileCutShortLoadsItsWholeEntriesAndSaysSo) {
    const std::string body = entries(TemplateKind::Amp, 20);
    const std::string file = std::string(1, '\0') + kAmpOpen + body.substr(0, 10 * 55 + 30);
    writeAll(dir + "cut.kca", file);
    fill(TemplateKind::Amp, {"kept"});
    fake.answer = dir + "cut.kca";
    loadTemplateFileAs(TemplateKind::Amp);
    EXPECT_EQ(stored(TemplateKind::Amp).size(), 10u);
    EXPECT_EQ(stored(TemplateKind::Amp).back(), entry(data(TemplateKind::Amp, 10), "t10"));
    EXPECT_EQ(list(TemplateKind::Amp).rowCount(), 10);
    EXPECT_EQ(messages(), std::vector<std::string>{readInPart("10 templates", dir + "cut.kca")});
    EXPECT_EQ(TemplateStore::filePath(TemplateKind::Amp), dir + "cut.kca");
    EXPECT_EQ(listFolder(dir), std::vector<std::string>{"cut.kca"});
    EXPECT_EQ(readAll(dir + "cut.kca"), file);
}

TEST_F(Dialogs, AFailedOrCancelledSaveKeepsTheRememberedFile) {
    fill(TemplateKind::Reverb, {"r"});
    TemplateStore::rememberFilePath(TemplateKind::Reverb, "/remembered.kcr");
    fake.answer = dir + "no/such/folder/x.kcr";
    saveTemplateFileAs(TemplateKind::Reverb);
    EXPECT_EQ(status().back(), "File not saved: " + dir + "no/such/folder/x.kcr");
    EXPECT_EQ(TemplateStore::filePath(TemplateKind::Reverb), "/remembered.kcr");

    fake.answer = std::nullopt;
    saveTemplateFileAs(TemplateKind::Reverb);
    EXPECT_EQ(status().back(), "File not saved");
    EXPECT_EQ(TemplateStore::filePath(TemplateKind::Reverb), "/remembered.kcr");
    EXPECT_TRUE(listFolder(dir).empty());
}

TEST_F(Dialogs, SavingAnEmptyKindAsksNothing) {
    fake.answer = dir + "x.kcd";
    saveTemplateFileAs(TemplateKind::Delay);
    EXPECT_TRUE(fake.asked.empty());
    EXPECT_TRUE(status().empty());
    EXPECT_TRUE(listFolder(dir).empty());
}

TEST_F(Dialogs, StepAndDrumBeatTemplatesOpenNoDialog) {
    struct Case {
        int32_t kind;
        const char* status;
    };
    for (const Case& c : {Case{9, "Step Templates are kept in memory only"},
                          Case{1, "Drum Beat Templates are kept in memory only"}}) {
        fill(TemplateStore::kindNumbered(c.kind), {"mem"});
        fake.answer = dir + "x";
        for (int32_t command : {0, 1}) {
            status().clear();
            runTemplateCommand(TemplateStore::kindNumbered(c.kind), commandNumbered(command), 0);
            EXPECT_EQ(status(), std::vector<std::string>{c.status}) << c.kind << " " << command;
        }
        EXPECT_EQ(stored(TemplateStore::kindNumbered(c.kind)).size(), 1u);
        EXPECT_TRUE(TemplateStore::filePath(TemplateStore::kindNumbered(c.kind)).empty());
    }
    EXPECT_TRUE(fake.asked.empty());
    EXPECT_TRUE(listFolder(dir).empty());
}

// ---- Automatic files ----

namespace {

class AutoFiles : public TemplateFileTest {
protected:
    void SetUp() override {
        TemplateFileTest::SetUp();
        ASSERT_TRUE(App::setPreferencesFolder(dir));
        App::setPreference(App::Preference::SaveTemplatesOnExit, 1);
    }
    // A new run of the program: the store empty, nothing opened yet.
    void newRun() {
        TemplateStore::reset();
        forgetAutomaticFiles();
        for (auto& l : lists) l.rows.clear();
        messages().clear();
    }
};

}  // namespace

TEST_F(AutoFiles, WrittenAtQuitAndReadAtTheNextOpening) {
    loadAutomaticTemplates(TemplateKind::Amp);  // first run: no file yet
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(listFolder(dir).empty());
    fill(TemplateKind::Amp, {"a", "b", "c", "d"});
    const auto saved = stored(TemplateKind::Amp);
    EXPECT_TRUE(saveAutomaticTemplates(TemplateKind::Amp));
    EXPECT_EQ(listFolder(dir), std::vector<std::string>{"kcubamp.dat"});

    newRun();
    loadAutomaticTemplates(TemplateKind::Amp);
    EXPECT_EQ(stored(TemplateKind::Amp), saved);
    EXPECT_EQ(list(TemplateKind::Amp).rowCount(), 4);
    EXPECT_TRUE(messages().empty());
}

TEST_F(AutoFiles, NothingIsWrittenWithoutThePreferenceOrWithoutTheOpening) {
    fill(TemplateKind::Delay, {"a"});
    EXPECT_TRUE(saveAutomaticTemplates(TemplateKind::Delay));  // never opened in this run
    loadAutomaticTemplates(TemplateKind::Delay);
    fill(TemplateKind::Delay, {"a"});
    App::setPreference(App::Preference::SaveTemplatesOnExit, 0);
    EXPECT_TRUE(saveAutomaticTemplates(TemplateKind::Delay));
    EXPECT_TRUE(listFolder(dir).empty());
}

TEST_F(AutoFiles, NoPreferencesFolderNoFile) {
    writeAll(dir + "kcubrev.dat", std::string(1, '\0') + section("REV TEMPL", entry(data(TemplateKind::Reverb, 1), "r")));
    App::setPreferencesFolder("");
    loadAutomaticTemplates(TemplateKind::Reverb);
    EXPECT_TRUE(stored(TemplateKind::Reverb).empty());
    fill(TemplateKind::Reverb, {"x", "y"});
    EXPECT_TRUE(saveAutomaticTemplates(TemplateKind::Reverb));
    EXPECT_EQ(readAll(dir + "kcubrev.dat").size(), 1u + 40u + 53u);
}

TEST_F(AutoFiles, KindsWithoutAnAutomaticFileTouchNoFile) {
    for (int32_t n : {1, 9, 5, -1}) {
        const TemplateKind kind = TemplateStore::kindNumbered(n);
        loadAutomaticTemplates(kind);
        EXPECT_TRUE(saveAutomaticTemplates(kind));
    }
    EXPECT_TRUE(listFolder(dir).empty());
}

TEST_F(AutoFiles, EmptyFilesAndListsAreNoDamage) {
    struct Case {
        const char* what;
        std::string file;
    };
    const Case cases[] = {
        {"empty file", ""},
        {"the program's own empty list", std::string(1, '\0') + section("EFF TEMPL", "")},
    };
    for (const Case& c : cases) {
        newRun();
        fs::remove_all(dir + "kcubfx.dat.bad");
        writeAll(dir + "kcubfx.dat", c.file);
        loadAutomaticTemplates(TemplateKind::Effect);
        EXPECT_TRUE(messages().empty()) << c.what;
        EXPECT_EQ(listFolder(dir), std::vector<std::string>{"kcubfx.dat"}) << c.what;
        EXPECT_TRUE(stored(TemplateKind::Effect).empty()) << c.what;
        fill(TemplateKind::Effect, {"new"});
        EXPECT_TRUE(saveAutomaticTemplates(TemplateKind::Effect)) << c.what;
        EXPECT_EQ(readAll(dir + "kcubfx.dat").size(), 41u + 54u) << c.what;
    }
}

TEST_F(AutoFiles, ADamagedFileIsKeptAsideAndTheUserToldOnce) {
    struct Case {
        const char* what;
        void (*make)(const std::string& path);
        bool readable;  // copied aside, the file staying; else moved aside
    };
    const Case cases[] = {
        {"no section", [](const std::string& p) { writeAll(p, "this is not a template file"); }, true},
        {"another kind's section",
         [](const std::string& p) { writeAll(p, section("AMP TEMPL", entry(std::string(5, 1), "amp"))); }, true},
        {"unreadable", [](const std::string& p) { fs::create_directories(p + "/inside"); }, false},
        {"a link to itself", [](const std::string& p) { fs::create_symlink(fs::path(p).filename(), p); }, false},
        {"a section under one entry", [](const std::string& p) { writeAll(p, section("DLY TEMPL", "abcd")); }, true},
        {"cut before its first whole entry",
         [](const std::string& p) { writeAll(p, "Kuvo Cube DLY TEMPL>" + entries(TemplateKind::Delay, 1).substr(0, 40)); },
         true},
    };
    for (const Case& c : cases) {
        newRun();
        fs::remove_all(dir + "kcubdly.dat");
        fs::remove_all(dir + "kcubdly.dat.bad");
        c.make(dir + "kcubdly.dat");
        loadAutomaticTemplates(TemplateKind::Delay);
        ASSERT_EQ(messages().size(), 1u) << c.what;
        EXPECT_NE(messages()[0].find(dir + "kcubdly.dat.bad"), std::string::npos) << c.what;
        const std::vector<std::string> kept = c.readable ? std::vector<std::string>{"kcubdly.dat", "kcubdly.dat.bad"}
                                                         : std::vector<std::string>{"kcubdly.dat.bad"};
        EXPECT_EQ(listFolder(dir), kept) << c.what;
        EXPECT_TRUE(stored(TemplateKind::Delay).empty()) << c.what;
        // The save at quit writes a new file beside the one kept aside.
        fill(TemplateKind::Delay, {"new"});
        EXPECT_TRUE(saveAutomaticTemplates(TemplateKind::Delay)) << c.what;
        EXPECT_EQ(listFolder(dir), (std::vector<std::string>{"kcubdly.dat", "kcubdly.dat.bad"})) << c.what;
        EXPECT_EQ(messages().size(), 1u) << c.what;
    }
}

// An automatic file whose section is cut short (inside an entry or inside
// its closing tag) or is not a whole number of entries: its whole entries
// load, the file is kept aside as it was and the user is told how many
// templates the list holds; the quit writes those beside the copy.
TEST_F(AutoFiles, AFileReadOnlyInPartLoadsItsWholeEntriesAndIsKeptAside) {
    const std::string nul(1, '\0');
    const std::string ampBody = entries(TemplateKind::Amp, 20);
    struct Case {
        const char* what;
        TemplateKind kind;
        const char* file;
        std::string bytes;
        std::size_t loaded;
        const char* count;
    };
    const Case cases[] = {
        {"20 amp entries cut inside the 11th", TemplateKind::Amp, "kcubamp.dat",
         nul + kAmpOpen + ampBody.substr(0, 10 * 55 + 12), 10, "10 templates"},
        {"20 amp entries cut right after the 10th", TemplateKind::Amp, "kcubamp.dat",
         nul + kAmpOpen + ampBody.substr(0, 10 * 55), 10, "10 templates"},
        {"20 amp entries cut inside the closing tag", TemplateKind::Amp, "kcubamp.dat",
         nul + kAmpOpen + ampBody + kAmpClose.substr(0, 11), 20, "20 templates"},
        {"effect entries cut inside the 2nd", TemplateKind::Effect, "kcubfx.dat",
         nul + "Kuvo Cube EFF TEMPL>" + entries(TemplateKind::Effect, 3).substr(0, 54 + 53), 1, "1 template"},
        {"reverb entries cut inside the 4th", TemplateKind::Reverb, "kcubrev.dat",
         nul + "Kuvo Cube REV TEMPL>" + entries(TemplateKind::Reverb, 4).substr(0, 3 * 53 + 1), 3, "3 templates"},
        {"five delay entries, a byte added to the 4th name", TemplateKind::Delay, "kcubdly.dat",
         nul + section("DLY TEMPL", entries(TemplateKind::Delay, 5).insert(3 * 53 + 3 + 1, "x")), 4, "4 templates"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        newRun();
        for (const auto& name : listFolder(dir)) fs::remove(dir + name);
        const std::string path = dir + c.file;
        writeAll(path, c.bytes);
        loadAutomaticTemplates(c.kind);
        const auto loaded = stored(c.kind);
        ASSERT_EQ(loaded.size(), c.loaded);
        EXPECT_EQ(list(c.kind).rowCount(), static_cast<int32_t>(c.loaded));
        EXPECT_EQ(messages(), std::vector<std::string>{"The template file " + path +
                                                       " could not be read in full. It was kept as " + path +
                                                       ".bad; the template list holds what could be read from it: " +
                                                       c.count + "."});
        EXPECT_EQ(readAll(path + ".bad"), c.bytes);
        EXPECT_EQ(readAll(path), c.bytes) << "the file stays until the list is saved";
        EXPECT_TRUE(saveAutomaticTemplates(c.kind));
        EXPECT_EQ(readAll(path).size(), 41u + c.loaded * static_cast<std::size_t>(FindKind(c.kind)->entryLen()));
        EXPECT_EQ(readAll(path + ".bad"), c.bytes);
        newRun();
        loadAutomaticTemplates(c.kind);
        EXPECT_EQ(stored(c.kind), loaded);
        EXPECT_TRUE(messages().empty());
    }
    // One that cannot be moved aside still gives its whole entries, and is never saved over.
    newRun();
    for (const auto& name : listFolder(dir)) fs::remove(dir + name);
    const std::string path = dir + "kcubamp.dat";
    const std::string cut = nul + kAmpOpen + ampBody.substr(0, 55 + 20);
    writeAll(path, cut);
    coretest::takeEveryAsideName(path);
    loadAutomaticTemplates(TemplateKind::Amp);
    EXPECT_EQ(stored(TemplateKind::Amp).size(), 1u);
    EXPECT_EQ(messages(), std::vector<std::string>{"The template file " + path +
                                                   " could not be read in full. It is left as it is and will not be "
                                                   "saved over; the template list holds what could be read from it: "
                                                   "1 template."});
    EXPECT_FALSE(saveAutomaticTemplates(TemplateKind::Amp));
    EXPECT_EQ(readAll(path), cut);
}

// A template file copied in text mode (every LF byte turned into CR LF, once
// or twice), or with one character added to or taken from a name in a text
// editor: its entries fall out of step at the damage. Only the whole entries
// before it come back, chosen through the dialog or as the automatic file,
// which is kept aside and told with that count; the quit writes exactly
// those.
TEST_F(AutoFiles, EntriesOutOfStepAreNotRead) {
    const auto amp = ordinaryTemplates(TemplateKind::Amp);
    const auto effect = ordinaryTemplates(TemplateKind::Effect);
    const std::string ampFile = templateFile(TemplateKind::Amp, amp, amp.size());
    const auto first = [](const std::vector<std::string>& all, std::size_t n) {
        return std::vector<std::string>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n));
    };
    // Where entry i of the amp file begins, and its name.
    const auto entryAt = [](std::size_t i) { return 1 + kAmpOpen.size() + i * 55; };
    std::string added = ampFile;
    added.insert(entryAt(6) + 5 + 2, "x");  // into the 7th name
    std::string taken = ampFile;
    taken.erase(entryAt(5) + 5 + 2, 1);  // from the 6th name
    // The 7th as edited: its name one byte longer, cut to its 50 bytes.
    std::vector<std::string> addedBack = first(amp, 7);
    addedBack[6] = added.substr(entryAt(6), 55);
    ASSERT_NE(addedBack[6], amp[6]);
    struct Case {
        const char* what;
        TemplateKind kind;
        const char* file;
        std::string bytes;
        std::vector<std::string> back;  // the entries that come back
    };
    const Case cases[] = {
        {"amp file copied in text mode", TemplateKind::Amp, "kcubamp.dat", textModeCopy(ampFile), first(amp, 4)},
        {"amp file copied in text mode twice", TemplateKind::Amp, "kcubamp.dat", textModeCopy(textModeCopy(ampFile)),
         first(amp, 4)},
        {"effect file copied in text mode", TemplateKind::Effect, "kcubfx.dat",
         textModeCopy(templateFile(TemplateKind::Effect, effect, effect.size())), first(effect, 2)},
        {"a character added to the 7th name", TemplateKind::Amp, "kcubamp.dat", added, addedBack},
        {"a character taken from the 6th name", TemplateKind::Amp, "kcubamp.dat", taken, first(amp, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string count = std::to_string(c.back.size()) + " templates";
        newRun();
        for (const auto& name : listFolder(dir)) fs::remove(dir + name);
        const std::string chosen = dir + "copy";
        writeAll(chosen, c.bytes);
        ASSERT_TRUE(loadTemplateFile(c.kind, chosen));
        EXPECT_EQ(stored(c.kind), c.back);
        EXPECT_EQ(messages(), std::vector<std::string>{readInPart(count, chosen)});
        fs::remove(chosen);

        newRun();
        const std::string path = dir + c.file;
        writeAll(path, c.bytes);
        loadAutomaticTemplates(c.kind);
        EXPECT_EQ(stored(c.kind), c.back);
        EXPECT_EQ(list(c.kind).rowCount(), static_cast<int32_t>(c.back.size()));
        EXPECT_EQ(messages(), std::vector<std::string>{"The template file " + path +
                                                       " could not be read in full. It was kept as " + path +
                                                       ".bad; the template list holds what could be read from it: " +
                                                       count + "."});
        EXPECT_EQ(readAll(path + ".bad"), c.bytes);
        ASSERT_TRUE(saveAutomaticTemplates(c.kind));
        EXPECT_TRUE(readAll(path) == templateFile(c.kind, c.back, c.back.size())) << "the list saved at quit";
    }
}

// A damaged reverb file whose entries are all in step, one of them with a
// value above its range (a time of 9 where the times end at 4): every whole
// entry comes back, that value held to its range, as in a whole file. Where
// more than that one sign of a shift shows (a control byte in a later name,
// say), reading stops at the first.
TEST_F(AutoFiles, AnEntryInStepWithAValueOutOfRangeIsHeldToItsRange) {
    const std::string nul(1, '\0');
    const std::string open = "Kuvo Cube REV TEMPL>";
    const std::string close = "<Kuvo Cube REV TEMPL";
    const std::string hall = entry(std::string{40, 2, 30}, "Hall");
    const std::string room = entry(std::string{20, 9, 50}, "Room");
    const std::string roomHeld = entry(std::string{20, 4, 50}, "Room");
    const std::string cave = entry(std::string{60, 3, 70}, "Cave");
    // A character added to the first name in a text editor: every entry
    // after it is read a byte early, its time taken from another value.
    std::string hallEdited = hall;
    hallEdited.insert(3 + 2, "x");
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> back;
    };
    const Case cases[] = {
        {"the time out of range in the last entry, a stray byte before the closing tag",
         nul + open + hall + room + "x" + close, {hall, roomHeld}},
        {"the time out of range in the middle, a stray byte before the closing tag",
         nul + open + hall + room + cave + "x" + close, {hall, roomHeld, cave}},
        {"the time out of range in the middle, cut short inside the last entry",
         nul + open + hall + room + cave + cave.substr(0, 20), {hall, roomHeld, cave}},
        {"a character added to the first name, two entries after it",
         nul + open + hallEdited + room + cave + close, {hallEdited.substr(0, 53)}},
        {"the time out of range in the middle, a control byte in the name after it, a stray byte",
         nul + open + hall + room + entry(std::string{60, 3, 70}, "Ca\x07ve") + "x" + close, {hall}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        newRun();
        for (const auto& name : listFolder(dir)) fs::remove(dir + name);
        const std::string count = std::to_string(c.back.size()) + (c.back.size() == 1 ? " template" : " templates");
        const std::string path = dir + "kcubrev.dat";
        writeAll(path, c.bytes);
        loadAutomaticTemplates(TemplateKind::Reverb);
        EXPECT_EQ(stored(TemplateKind::Reverb), c.back);
        EXPECT_EQ(messages(), std::vector<std::string>{"The template file " + path +
                                                       " could not be read in full. It was kept as " + path +
                                                       ".bad; the template list holds what could be read from it: " +
                                                       count + "."});
        ASSERT_TRUE(saveAutomaticTemplates(TemplateKind::Reverb));
        std::string saved = nul + open;
        for (const auto& e : c.back) saved += e;
        saved += close;
        EXPECT_EQ(readAll(path), saved);
    }
}

// With the first run's preferences (templates not saved on exit), the list
// that holds what was read from a damaged automatic file is written at quit
// all the same, so that the next start finds it; a list read from a sound
// file follows the preference.
TEST_F(AutoFiles, ASalvagedListIsWrittenAtQuitWhateverThePreference) {
    App::setPreference(App::Preference::SaveTemplatesOnExit, 0);
    const std::string path = dir + "kcubamp.dat";
    const std::string cut = std::string(1, '\0') + kAmpOpen + entries(TemplateKind::Amp, 20).substr(0, 10 * 55 + 12);
    const std::string salvage = std::string(1, '\0') + section("AMP TEMPL", entries(TemplateKind::Amp, 10));
    writeAll(path, cut);
    loadAutomaticTemplates(TemplateKind::Amp);
    const auto salvaged = stored(TemplateKind::Amp);
    ASSERT_EQ(salvaged.size(), 10u);
    EXPECT_TRUE(saveAutomaticTemplates(TemplateKind::Amp));
    EXPECT_EQ(readAll(path), salvage);
    EXPECT_EQ(readAll(path + ".bad"), cut);

    newRun();
    loadAutomaticTemplates(TemplateKind::Amp);
    EXPECT_EQ(stored(TemplateKind::Amp), salvaged);
    EXPECT_TRUE(messages().empty());
    fill(TemplateKind::Amp, {"changed"});
    EXPECT_TRUE(saveAutomaticTemplates(TemplateKind::Amp));
    EXPECT_EQ(readAll(path), salvage) << "read whole, the list follows the preference";
}

// The quit cannot write the list that holds what was read from a damaged
// automatic file (no room left on the disk): the damaged file, kept aside as
// a copy, is left in its place, the quit's notice says so, nothing later in
// the run writes over it, and the next start reads it again as before.
TEST_F(AutoFiles, ASalvageThatCannotBeWrittenLeavesTheDamagedFileInItsPlace) {
    const std::string path = dir + "kcubamp.dat";
    const std::string cut = std::string(1, '\0') + kAmpOpen + entries(TemplateKind::Amp, 20).substr(0, 10 * 55 + 12);
    writeAll(path, cut);
    loadAutomaticTemplates(TemplateKind::Amp);
    ASSERT_EQ(listFolder(dir), (std::vector<std::string>{"kcubamp.dat", "kcubamp.dat.bad"}));
    const std::vector<std::string> notice = messages();
    App::setQuitting(true);
    {
        FileSizeLimit noRoom(100);
        ASSERT_TRUE(noRoom.set());
        EXPECT_FALSE(saveAutomaticTemplates(TemplateKind::Amp));
    }
    EXPECT_FALSE(saveAutomaticTemplates(TemplateKind::Amp)) << "written over later in the run";
    App::setQuitting(false);
    EXPECT_EQ(listFolder(dir), (std::vector<std::string>{"kcubamp.dat", "kcubamp.dat.bad"}));
    EXPECT_EQ(readAll(path), cut);
    EXPECT_EQ(readAll(path + ".bad"), cut);
    EXPECT_EQ(App::takeNotSavedAtQuit(), std::vector<std::string>{path});
    EXPECT_EQ(App::takeKeptAsideAtQuit(),
              std::vector<std::string>{"The damaged file " + path + " was left as it is, with its copy kept as " + path +
                                       ".bad; the next start reads what can be read from it again."});

    newRun();
    loadAutomaticTemplates(TemplateKind::Amp);
    EXPECT_EQ(stored(TemplateKind::Amp).size(), 10u);
    EXPECT_EQ(messages(), notice);
}

// What cannot be read at all at the file's name (a folder) is moved aside as
// it is. When the list cannot be written in its place at quit, it goes back
// to its own name, or, where an empty file has taken the name meanwhile, the
// notice says where it still is. Where another program has put a file with
// bytes there, that file is kept aside as a changed one and stays, and
// nothing is to go back over it: the folder stays where it was kept.
TEST_F(AutoFiles, WhatCannotBeReadGoesBackUnlessAnotherFileTookItsPlace) {
    const std::string path = dir + "kcubamp.dat";
    const std::string changed = "The file " + path +
                                " changed on disk while KuvoCubeSE ran (another program wrote it, or a file was copied "
                                "over it). What was found there was kept as " + path + ".changed.";
    struct Case {
        const char* what;
        std::optional<std::string> putThere;  // a file put at the name meanwhile
        std::vector<std::string> keptAtQuit;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {"its place free", std::nullopt,
         {"The damaged file kept as " + path + ".bad was moved back to " + path +
          "; the next start reads what can be read from it again."},
         {"kcubamp.dat"}},
        {"an empty file put in its place", "",
         {"The damaged file kept as " + path + ".bad could not be moved back to " + path +
          ". Move it back yourself to have it read again at the next start."},
         {"kcubamp.dat", "kcubamp.dat.bad"}},
        {"a file put in its place", "newer", {changed}, {"kcubamp.dat", "kcubamp.dat.bad", "kcubamp.dat.changed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& name : listFolder(dir)) fs::remove_all(dir + name);
        newRun();
        fs::create_directories(path + "/inside");
        loadAutomaticTemplates(TemplateKind::Amp);
        ASSERT_TRUE(fs::is_directory(path + ".bad/inside"));
        if (c.putThere) writeAll(path, *c.putThere);
        App::setQuitting(true);
        {
            FileSizeLimit noRoom(10);
            ASSERT_TRUE(noRoom.set());
            EXPECT_FALSE(saveAutomaticTemplates(TemplateKind::Amp));
        }
        App::setQuitting(false);
        EXPECT_EQ(App::takeNotSavedAtQuit(), std::vector<std::string>{path});
        EXPECT_EQ(App::takeKeptAsideAtQuit(), c.keptAtQuit);
        EXPECT_EQ(listFolder(dir), c.files);
        if (c.putThere) {
            EXPECT_EQ(readAll(path), *c.putThere);
            EXPECT_TRUE(fs::is_directory(path + ".bad/inside"));
        } else {
            EXPECT_TRUE(fs::is_directory(path + "/inside"));
        }
    }
}

TEST_F(AutoFiles, AnOverFullFileLoadsItsFirstEntriesAndIsKeptAside) {
    std::string many;
    for (int i = 0; i < 1002; ++i) many += entry(std::string{1, 2, 3}, "n" + std::to_string(i));
    const std::string file = std::string(1, '\0') + section("REV TEMPL", many);
    writeAll(dir + "kcubrev.dat", file);
    loadAutomaticTemplates(TemplateKind::Reverb);
    EXPECT_EQ(TemplateStore::entryCount(TemplateKind::Reverb), 1001);
    EXPECT_EQ(list(TemplateKind::Reverb).rowCount(), 1001);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find("first 1001"), std::string::npos);
    EXPECT_EQ(readAll(dir + "kcubrev.dat.bad"), file);
    EXPECT_TRUE(saveAutomaticTemplates(TemplateKind::Reverb));
    EXPECT_EQ(readAll(dir + "kcubrev.dat").size(), 41u + 1001u * 53u);
    EXPECT_EQ(readAll(dir + "kcubrev.dat.bad"), file);
}

TEST_F(AutoFiles, ADamagedFileThatCannotBeMovedIsNeverSavedOver) {
    writeAll(dir + "kcubamp.dat", "damaged");
    coretest::takeEveryAsideName(dir + "kcubamp.dat");  // the move fails
    loadAutomaticTemplates(TemplateKind::Amp);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find("will not be saved over"), std::string::npos);
    fill(TemplateKind::Amp, {"a"});
    App::setQuitting(true);
    EXPECT_FALSE(saveAutomaticTemplates(TemplateKind::Amp));
    App::setQuitting(false);
    EXPECT_EQ(readAll(dir + "kcubamp.dat"), "damaged");
    // Named in the quit's notice of files not saved.
    EXPECT_EQ(App::takeNotSavedAtQuit(), std::vector<std::string>{dir + "kcubamp.dat"});
    // The next run tries again.
    for (const auto& name : listFolder(dir))
        if (name != "kcubamp.dat") fs::remove(dir + name);
    newRun();
    loadAutomaticTemplates(TemplateKind::Amp);
    EXPECT_EQ(listFolder(dir), (std::vector<std::string>{"kcubamp.dat", "kcubamp.dat.bad"}));
}

TEST_F(AutoFiles, AnUnwritableFileAtQuitIsReportedAndLeftAlone) {
    loadAutomaticTemplates(TemplateKind::Effect);
    fill(TemplateKind::Effect, {"a"});
    fs::create_directories(dir + "kcubfx.dat/inside");  // cannot be replaced
    EXPECT_FALSE(saveAutomaticTemplates(TemplateKind::Effect));
    EXPECT_TRUE(fs::is_directory(dir + "kcubfx.dat/inside"));
    EXPECT_EQ(stored(TemplateKind::Effect).size(), 1u);
}
