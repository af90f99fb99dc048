#include "CoreTestSupport.h"
#include "FileSizeLimit.h"
#include "ResetAll.h"
#include "core/App.h"
#include "core/BankTransfer.h"
#include "core/CategoryNames.h"
#include "core/Files.h"
#include "core/PortChoice.h"
#include "core/TemplateStore.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <random>

using coretest::readAll;
using coretest::writeAll;

namespace {

// The values the settings file holds back at their start values, as the
// program has them before it reads the file; the preferences folder stays.
void forgetSettingsValues() {
    const std::string folder = App::preferencesFolder();
    App::reset();
    App::setPreferencesFolder(folder);
    PortChoice::reset();
    BankTransfer::reset();
    CategoryNames::reset();
    TemplateStore::reset();
}

class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        resetAll();
        dir = coretest::scratch();
        ASSERT_TRUE(App::setPreferencesFolder(dir));
        path = App::preferencesFolder() + "kcubed.ini";
    }
    void TearDown() override { resetAll(); }
    std::string dir, path;
};

std::vector<std::string> splitLines(const std::string& s) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < s.size()) {
        auto end = s.find('\n', pos);
        if (end == std::string::npos) {
            lines.push_back(s.substr(pos));
            break;
        }
        lines.push_back(s.substr(pos, end - pos));
        pos = end + 1;
    }
    return lines;
}

// n lines: line k (1-based) holds "k" on number lines and "T<k>" on text lines.
std::string numberedFile(int n, const char* eol = "\n") {
    std::string out;
    for (int k = 1; k <= n; ++k) {
        bool text = k <= 2 || (k >= 15 && k <= 52);
        out += (text ? "T" + std::to_string(k) : std::to_string(k)) + eol;
    }
    return out;
}

void expectLine(int k, int available) {
    const bool present = k <= available;
    switch (k) {
    case 3: EXPECT_EQ(PortChoice::unitInputRow(), present ? 3 : 0); break;
    // The four receive intervals, each from its own line.
    case 7: EXPECT_EQ(BankTransfer::receiveInterval(), present ? 7 : 0); break;
    case 8: EXPECT_EQ(BankTransfer::storedReceiveInterval(2), present ? 8 : 0); break;
    case 11: EXPECT_EQ(BankTransfer::storedReceiveInterval(3), present ? 11 : 0); break;
    case 13: EXPECT_EQ(BankTransfer::storedReceiveInterval(4), present ? 13 : 0); break;
    case 14: EXPECT_EQ(BankTransfer::storedTransmitInterval(4), present ? 14 : 0); break;
    case 15: EXPECT_EQ(CategoryNames::names()[0], present ? "T15" : ""); break;
    case 46: EXPECT_EQ(CategoryNames::names()[31], present ? "T46" : ""); break;
    case 47: EXPECT_EQ(TemplateStore::filePath(TemplateKind::Effect), present ? "T47" : ""); break;
    case 51: EXPECT_EQ(TemplateStore::filePath(TemplateKind::FilterSteps), present ? "T51" : ""); break;
    case 52: EXPECT_EQ(TemplateStore::filePath(TemplateKind::Reverb), present ? "T52" : ""); break;
    case 56: EXPECT_EQ(App::preference(App::Preference::SaveTemplatesOnExit), present ? 56 : 0); break;
    default: break;
    }
}

}  // namespace

TEST_F(Settings, MissingFileKeepsStartValuesAndWritesFiftySixLines) {
    PortChoice::chooseControllerInput(-1);  // what the program held before reading
    ASSERT_TRUE(App::readSettings());
    EXPECT_EQ(PortChoice::controllerInputRow(), -1);
    EXPECT_TRUE(App::settingsLines()[0].empty());
    ASSERT_TRUE(App::writeSettings());
    auto lines = splitLines(readAll(path));
    ASSERT_EQ(lines.size(), 56u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[4], "-1");
    EXPECT_EQ(lines[55], "0");
}

TEST_F(Settings, FilesOfEveryLengthReadLineByLine) {
    struct Case {
        int lines;
        const char* eol;
    };
    for (Case c : {Case{1, "\n"}, Case{10, "\n"}, Case{56, "\n"}, Case{56, "\r\n"}, Case{56, "\r"}}) {
        SCOPED_TRACE(std::to_string(c.lines) + " lines, eol " + std::to_string(std::string(c.eol).size()));
        forgetSettingsValues();
        writeAll(path, numberedFile(c.lines, c.eol));
        App::readSettings();
        EXPECT_EQ(App::settingsLines()[0], "T1");
        for (int k : {3, 7, 8, 11, 13, 14, 15, 46, 47, 51, 52, 56}) expectLine(k, c.lines);
        EXPECT_TRUE(App::settingsNotice().empty());
        ASSERT_TRUE(App::writeSettings());
        EXPECT_EQ(splitLines(readAll(path)).size(), 56u);
    }
    // The line table holds at most 101 lines; the parser reads no further.
    forgetSettingsValues();
    App::parseSettings(numberedFile(150));
    EXPECT_EQ(App::settingsLines()[100], "101");
}

// A settings file is read only when it could be the beginning of one the
// program writes; any other is kept aside, the user is told, and the settings
// keep their start values.
TEST_F(Settings, FilesNotOfTheShapeTheProgramWritesAreKeptAside) {
    // numberedFile(56) with line k (1-based) replaced by text.
    const auto withLine = [](int k, const std::string& text) {
        std::string file;
        for (int n = 1; n <= 56; ++n) {
            const bool textLine = n <= 2 || (n >= 15 && n <= 52);
            file += (n == k ? text : textLine ? "T" + std::to_string(n) : std::to_string(n)) + "\n";
        }
        return file;
    };
    std::mt19937 randomBytes(47);
    std::string random(4096, '\0');
    for (char& c : random) c = static_cast<char>(randomBytes());
    const std::string longest(App::kLongestSettingsLine, 'n');
    struct Case {
        std::string what;
        std::string bytes;
        bool keptAside;
    };
    std::vector<Case> cases = {
        {"an older file of fewer lines", numberedFile(10), false},
        {"cut at a line end", numberedFile(20).substr(0, numberedFile(20).size() - 1), false},
        {"cut inside a number", numberedFile(5) + "-12", false},
        {"cut inside a number, after its minus", numberedFile(5) + "-", false},
        {"cut inside a name", numberedFile(20) + "T2", false},
        {"a name of the longest line", withLine(15, longest), false},
        {"a tab, Latin-1 and UTF-8 bytes in a name", withLine(16, "Rock\tPop \xe9 \xc3\xa9"), false},
        {"an empty line after the 56", numberedFile(56) + "\n", false},
        {"random bytes", random, true},
        {"a NUL byte in a name", withLine(15, std::string("Ro\0ck", 5)), true},
        {"a control byte in a path", withLine(47, "/home/u/\x01.kcf"), true},
        {"a name longer than the longest line", withLine(15, longest + "n"), true},
        {"57 lines", numberedFile(57), true},
        {"80 lines", numberedFile(80), true},
        {"150 lines", numberedFile(150), true},
        {"a number cut short that starts no number", numberedFile(5) + "2147483648", true},
        {"50 MB of junk", std::string(50'000'000, 'j'), true},
    };
    for (const char* number : {"-2147483648", "2147483647", "-1", "0", "007"})
        cases.push_back({std::string("number line ") + number, withLine(3, number), false});
    for (const char* noNumber : {"", " 7", "+5", "12abc", "3.9", "abc", "-", "--1", "2147483648", "-2147483649",
                                 "99999999999", "7 x", "\t7",
                                 // Past the range of 64 bits too: no digit may be lost on the way.
                                 "18446744073709551616", "-18446744073709551617"})
        cases.push_back({std::string("number line \"") + noNumber + "\"", withLine(14, noNumber), true});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(path + ".bad");
        writeAll(path, c.bytes);
        forgetSettingsValues();
        App::reset();
        CategoryNames::reset();
        ASSERT_TRUE(App::setPreferencesFolder(dir));
        PortChoice::chooseControllerInput(-1);  // what the program held before reading
        ASSERT_TRUE(App::readSettings());
        const std::string read = App::buildSettings();
        if (c.keptAside) {
            EXPECT_EQ(App::settingsNotice(),
                      "The settings file " + path + " could not be read; it was kept as " + path + ".bad.");
            EXPECT_TRUE(readAll(path + ".bad") == c.bytes);
            EXPECT_TRUE(readAll(path) == c.bytes) << "the file stays until the settings are saved";
            EXPECT_EQ(PortChoice::controllerInputRow(), -1);
            EXPECT_EQ(App::settingsLines()[0], "");
            EXPECT_EQ(CategoryNames::names()[0], "");
        } else {
            EXPECT_EQ(App::settingsNotice(), "");
            EXPECT_FALSE(std::filesystem::exists(path + ".bad"));
            // Read as the parser reads it.
            forgetSettingsValues();
            App::parseSettings(c.bytes);
            EXPECT_EQ(read, App::buildSettings());
        }
        // Quit writes a file of the program's shape; the copy stays.
        ASSERT_TRUE(App::writeSettings());
        EXPECT_EQ(splitLines(readAll(path)).size(), 56u);
        EXPECT_TRUE(App::hasSettingsShape(readAll(path)));
        if (c.keptAside) {
            EXPECT_TRUE(readAll(path + ".bad") == c.bytes);
        }
    }
}

// A settings file opened in a text editor and saved again reads as the
// program wrote it: the blanks, blank lines, byte-order mark and line ends an
// editor adds change no setting, and the next write gives the file back.
TEST_F(Settings, WhatATextEditorAddsIsReadAsTheProgramWroteIt) {
    CategoryNames::rename(3, "Clean Tones");
    CategoryNames::rename(4, "Lead ");  // a blank the user typed stays the name's
    App::setPreference(App::Preference::SaveLibraryOnExit, 1);
    PortChoice::chooseUnitOutput(-1);
    ASSERT_TRUE(App::writeSettings());
    const std::string written = readAll(path);
    const std::vector<std::string> lines = splitLines(written);
    ASSERT_EQ(lines.size(), 56u);
    ASSERT_EQ(lines[54], "1");
    // The written file with each line passed through edit.
    const auto everyLine = [&](const std::function<std::string(std::size_t, const std::string&)>& edit,
                               const char* eol = "\n") {
        std::string file;
        for (std::size_t k = 0; k < lines.size(); ++k) file += edit(k, lines[k]) + eol;
        return file;
    };
    const auto same = [](std::size_t, const std::string& line) { return line; };
    const auto numberLine = [](std::size_t k) { return (k >= 2 && k < 14) || k >= 52; };
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"one blank line added at the end", written + "\n"},
        {"blank lines of blanks and tabs at the end", written + "\n \n\t\t\n  \t \n\n"},
        {"the last line's end taken away", written.substr(0, written.size() - 1)},
        {"a blank after the 1 of a preference",
         everyLine([](std::size_t k, const std::string& line) { return k == 54 ? line + " " : line; })},
        {"blanks and tabs after every number",
         everyLine([&](std::size_t k, const std::string& line) { return numberLine(k) ? line + " \t " : line; })},
        {"a byte-order mark", "\xEF\xBB\xBF" + written},
        {"CR LF line ends and a blank line at the end", everyLine(same, "\r\n") + "\r\n"},
        {"all of these", "\xEF\xBB\xBF" + everyLine([&](std::size_t k, const std::string& line) {
                             return numberLine(k) ? line + "\t" : line;
                         }, "\r\n") + "  \r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeAll(path, c.bytes);
        forgetSettingsValues();
        ASSERT_TRUE(App::readSettings());
        EXPECT_EQ(App::settingsNotice(), "");
        EXPECT_FALSE(std::filesystem::exists(path + ".bad"));
        EXPECT_EQ(CategoryNames::names()[3], "Clean Tones");
        EXPECT_EQ(CategoryNames::names()[4], "Lead ");
        EXPECT_EQ(App::preference(App::Preference::SaveLibraryOnExit), 1);
        EXPECT_EQ(PortChoice::unitOutputRow(), -1);
        EXPECT_EQ(App::buildSettings(), written);
        ASSERT_TRUE(App::writeSettings());
        EXPECT_EQ(readAll(path), written);
    }
    // An older file of ten lines with a blank line added reads its ten lines.
    writeAll(path, numberedFile(10) + "\n");
    forgetSettingsValues();
    ASSERT_TRUE(App::readSettings());
    EXPECT_EQ(App::settingsNotice(), "");
    for (int k : {3, 7, 8, 11, 13, 14, 15, 56}) expectLine(k, 10);
}

// Whatever the texts hold, what the program writes reads back whole.
TEST_F(Settings, WhatTheProgramWritesHasTheShapeItReads) {
    App::parseSettings(std::string("reserved\0\x7f\x1b", 11));  // line 1 as a file gives it
    CategoryNames::rename(0, std::string(App::kLongestSettingsLine + 10, 'x'));
    CategoryNames::rename(1, "\x01\x02\ttab");
    TemplateStore::rememberFilePath(TemplateKind::FilterSteps, "/tmp/\x1f.kcf");
    PortChoice::chooseUnitInput(INT32_MIN);
    App::setPreference(App::Preference::SaveTemplatesOnExit, INT32_MAX);
    const std::string written = App::buildSettings();
    EXPECT_TRUE(App::hasSettingsShape(written));
    const auto lines = splitLines(written);
    ASSERT_EQ(lines.size(), 56u);
    EXPECT_EQ(lines[0], "reserved   ");
    EXPECT_EQ(lines[14], std::string(App::kLongestSettingsLine, 'x'));
    EXPECT_EQ(lines[15], "  \ttab");
    EXPECT_EQ(lines[50], "/tmp/ .kcf");
}

TEST_F(Settings, EmptyFileGivesOneEmptyLine) {
    writeAll(path, "");
    App::setPreference(App::Preference::ReceiveAtStartup, 7);
    App::readSettings();
    EXPECT_EQ(App::preference(App::Preference::ReceiveAtStartup), 0);  // absent lines read as 0
    EXPECT_EQ(App::settingsLines()[0], "");
}

TEST_F(Settings, NumberLines) {
    struct Case {
        const char* text;
        int32_t value;
    };
    for (Case c : {Case{"12", 12}, Case{"-1", -1}, Case{"", 0}, Case{"   ", 0}, Case{"abc", 0}, Case{" 7", 7},
                   Case{"+5", 5}, Case{"12abc", 12}, Case{"3.9", 3}, Case{"-3.9", -3}, Case{"-", 0},
                   Case{"99999999999", INT32_MAX}, Case{"-99999999999", INT32_MIN}, Case{"2147483647", INT32_MAX},
                   Case{"-2147483648", INT32_MIN}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(App::parseLineNumber(c.text), c.value);
    }
}

TEST_F(Settings, RoundTripOfFiftySixLines) {
    App::parseSettings("first reserved\nsecond reserved\n\n\n\n4\n");  // lines 1, 2 and the spare number 6
    PortChoice::chooseUnitInput(-1);
    PortChoice::chooseUnitOutput(2);
    PortChoice::chooseControllerInput(-1);
    BankTransfer::setReceiveInterval(25);
    BankTransfer::keepTransmitInterval(4, -9);
    for (int c = 0; c < 32; ++c) CategoryNames::rename(c, "Cat " + std::to_string(c));
    CategoryNames::rename(3, "  spaced  ");
    const int kinds[] = {0, 1, 2, 3, 9, 4};
    for (int k : kinds) TemplateStore::rememberFilePath(TemplateStore::kindNumbered(k), "/home/u/kind" + std::to_string(k) + ".tpl");
    App::setPreference(App::Preference::ReceiveAtStartup, 1);
    App::setPreference(App::Preference::DelayBugFix, 0);
    App::setPreference(App::Preference::SaveLibraryOnExit, 1);
    App::setPreference(App::Preference::SaveTemplatesOnExit, 1);
    ASSERT_TRUE(App::writeSettings());

    const std::string written = readAll(path);
    auto lines = splitLines(written);
    ASSERT_EQ(lines.size(), 56u);
    // Template paths of kinds 0, 1, 2, 3, 9 and 4 on lines 47 to 52.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(lines[46 + i], "/home/u/kind" + std::to_string(kinds[i]) + ".tpl");
    EXPECT_EQ(lines[17], "  spaced  ");

    forgetSettingsValues();
    ASSERT_TRUE(App::readSettings());
    EXPECT_EQ(App::settingsLines()[0], "first reserved");
    EXPECT_EQ(App::settingsLines()[1], "second reserved");
    EXPECT_EQ(PortChoice::unitInputRow(), -1);
    EXPECT_EQ(PortChoice::unitOutputRow(), 2);
    EXPECT_EQ(PortChoice::controllerInputRow(), -1);
    EXPECT_EQ(BankTransfer::receiveInterval(), 25);
    EXPECT_EQ(BankTransfer::storedTransmitInterval(4), -9);
    EXPECT_EQ(CategoryNames::names()[3], "  spaced  ");
    EXPECT_EQ(CategoryNames::names()[31], "Cat 31");
    EXPECT_EQ(TemplateStore::filePath(TemplateKind::FilterSteps), "/home/u/kind9.tpl");
    EXPECT_EQ(TemplateStore::filePath(TemplateKind::Reverb), "/home/u/kind4.tpl");
    EXPECT_EQ(App::preference(App::Preference::SaveTemplatesOnExit), 1);
    ASSERT_TRUE(App::writeSettings());
    EXPECT_EQ(readAll(path), written);
}

// The mark a text editor puts before the first line is no part of it, but a
// first line may begin with those bytes itself (a file saved with the mark
// twice): the line reads back whole after the program wrote it.
TEST_F(Settings, AFirstLineThatBeginsWithAByteOrderMarkReadsBackWhole) {
    const std::string mark = "\xEF\xBB\xBF";
    for (const std::string& first : {mark, mark + "reserved", mark + mark + "twice"}) {
        SCOPED_TRACE(first);
        forgetSettingsValues();
        App::parseSettings(mark + first + "\nsecond\n");
        ASSERT_EQ(App::settingsLines()[0], first);
        ASSERT_TRUE(App::writeSettings());
        const std::string written = readAll(path);
        EXPECT_TRUE(App::hasSettingsShape(written));
        forgetSettingsValues();
        ASSERT_TRUE(App::readSettings());
        EXPECT_EQ(App::settingsLines()[0], first);
        EXPECT_EQ(App::settingsLines()[1], "second");
        ASSERT_TRUE(App::writeSettings());
        EXPECT_EQ(readAll(path), written);
    }
}

TEST_F(Settings, LineBreaksInsideTextsCannotShiftLaterLines) {
    CategoryNames::rename(0, "Rock\r\nand\nRoll\r");
    TemplateStore::rememberFilePath(TemplateKind::Effect, "/tmp/a\nb.kcf");
    App::setPreference(App::Preference::SaveTemplatesOnExit, 1);
    ASSERT_TRUE(App::writeSettings());
    EXPECT_EQ(splitLines(readAll(path)).size(), 56u);
    forgetSettingsValues();
    App::readSettings();
    EXPECT_EQ(CategoryNames::names()[0], "Rock  and Roll ");
    EXPECT_EQ(TemplateStore::filePath(TemplateKind::Effect), "/tmp/a b.kcf");
    EXPECT_EQ(App::preference(App::Preference::SaveTemplatesOnExit), 1);
}

TEST_F(Settings, WithoutAFolderNothingIsReadOrWritten) {
    writeAll(path, numberedFile(56));
    App::setPreferencesFolder("");
    EXPECT_TRUE(App::readSettings());
    EXPECT_EQ(App::settingsLines()[0], "");
    std::filesystem::remove(path);
    EXPECT_FALSE(App::writeSettings());
    EXPECT_TRUE(coretest::listFolder(dir).empty());
}

TEST_F(Settings, UnreadableFileIsKeptAsideNotOverwritten) {
    std::filesystem::create_directory(path);  // exists, but is no readable file
    ASSERT_TRUE(App::readSettings());
    EXPECT_NE(App::settingsNotice().find("kcubed.ini.bad"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(path + ".bad"));
    ASSERT_TRUE(App::writeSettings());
    EXPECT_EQ(splitLines(readAll(path)).size(), 56u);
}

// The settings cannot take the place of a settings file kept aside (no room
// left on the disk): a file of junk, kept aside as a copy, is left in its
// place; a ring of links, which cannot be read and was moved aside, goes
// back to its own name. The quit's notice says which, nothing later in the
// run replaces it, and the next start finds it and tells it again.
TEST_F(Settings, AFileKeptAsideIsInItsPlaceWhenTheSettingsCannotBeWritten) {
    struct Case {
        const char* what;
        bool link;  // a link to itself, else junk
        std::vector<std::string> keptAtQuit;
    };
    const Case cases[] = {
        {"junk, copied", false,
         {"The damaged file " + path + " was left as it is, with its copy kept as " + path +
          ".bad; the next start reads what can be read from it again."}},
        {"a link to itself, moved", true,
         {"The damaged file kept as " + path + ".bad was moved back to " + path +
          "; the next start reads what can be read from it again."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(path);
        std::filesystem::remove(path + ".bad");
        forgetSettingsValues();
        const std::string junk = "not\x01settings";
        if (c.link) std::filesystem::create_symlink("kcubed.ini", path);
        else writeAll(path, junk);
        ASSERT_TRUE(App::readSettings());
        const std::string notice = App::settingsNotice();
        ASSERT_NE(notice, "");
        App::setQuitting(true);
        {
            FileSizeLimit noRoom(10);
            ASSERT_TRUE(noRoom.set());
            EXPECT_FALSE(App::writeSettings());
        }
        EXPECT_FALSE(App::writeSettings()) << "replaced later in the run";
        App::setQuitting(false);
        if (c.link) {
            EXPECT_EQ(coretest::listFolder(dir), std::vector<std::string>{"kcubed.ini"});
            EXPECT_EQ(coretest::linkTarget(path), "kcubed.ini");
        } else {
            EXPECT_EQ(coretest::listFolder(dir), (std::vector<std::string>{"kcubed.ini", "kcubed.ini.bad"}));
            EXPECT_EQ(readAll(path), junk);
        }
        EXPECT_EQ(App::takeKeptAsideAtQuit(), c.keptAtQuit);

        forgetSettingsValues();
        ASSERT_TRUE(App::readSettings());
        EXPECT_EQ(App::settingsNotice(), notice);
    }
}

// A settings file that is a link to itself (or a ring of links) leads to no
// file: it is kept aside as an unreadable one is, and the settings start from
// their start values. A link to nothing is no file yet: nothing to tell.
TEST_F(Settings, ALinkThatLeadsNowhereIsKeptAsideAndALinkToNothingYetIsNoFile) {
    std::filesystem::create_symlink("kcubed.ini", path);
    PortChoice::chooseControllerInput(-1);  // what the program held before reading
    ASSERT_TRUE(App::readSettings());
    EXPECT_EQ(App::settingsNotice(), "The settings file " + path + " could not be read; it was kept as " + path + ".bad.");
    EXPECT_EQ(coretest::linkTarget(path + ".bad"), "kcubed.ini");
    EXPECT_EQ(PortChoice::controllerInputRow(), -1);
    ASSERT_TRUE(App::writeSettings());
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path)));
    EXPECT_EQ(splitLines(readAll(path)).size(), 56u);

    std::filesystem::remove(path);
    std::filesystem::remove(path + ".bad");
    std::filesystem::create_symlink("made-at-quit.ini", path);
    App::reset();  // forgets the notice
    ASSERT_TRUE(App::setPreferencesFolder(dir));
    ASSERT_TRUE(App::readSettings());
    EXPECT_EQ(App::settingsNotice(), "");
    EXPECT_EQ(PortChoice::controllerInputRow(), -1);
    ASSERT_TRUE(App::writeSettings());
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_EQ(splitLines(readAll(dir + "made-at-quit.ini")).size(), 56u);
}

TEST_F(Settings, ASecondUnreadableFileNeverReplacesTheFirstCopy) {
    std::filesystem::create_directories(path + "/first");
    ASSERT_TRUE(App::readSettings());
    const std::string first = App::settingsNotice();
    ASSERT_TRUE(App::writeSettings());
    std::filesystem::remove(path);
    std::filesystem::create_directories(path + "/second");
    App::reset();
    ASSERT_TRUE(App::setPreferencesFolder(dir));
    ASSERT_TRUE(App::readSettings());
    const std::string second = App::settingsNotice();

    EXPECT_NE(first.find(path + ".bad."), std::string::npos) << first;  // the name ends the sentence
    EXPECT_NE(second.find(path + ".bad.1."), std::string::npos) << second;
    EXPECT_TRUE(std::filesystem::is_directory(path + ".bad/first"));
    EXPECT_TRUE(std::filesystem::is_directory(path + ".bad.1/second"));
    ASSERT_TRUE(App::writeSettings());
    EXPECT_EQ(splitLines(readAll(path)).size(), 56u);
}

TEST_F(Settings, UnreadableFileThatCannotBeMovedAsideIsNotSavedOver) {
    // Too large to be read (a sparse file takes no room), and every name it
    // could be kept under is taken, so it cannot be moved.
    writeAll(path, "kept");
    std::filesystem::resize_file(path, Files::kMaxFileSize + 1);
    coretest::takeEveryAsideName(path);
    ASSERT_TRUE(App::readSettings());
    EXPECT_NE(App::settingsNotice().find("will not be saved over"), std::string::npos);
    EXPECT_FALSE(App::writeSettings());
    EXPECT_EQ(std::filesystem::file_size(path), Files::kMaxFileSize + 1);
    std::ifstream in(path, std::ios::binary);
    char head[4] = {};
    in.read(head, 4);
    EXPECT_EQ(std::string(head, 4), "kept");
}
