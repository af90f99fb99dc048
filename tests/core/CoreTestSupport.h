// Small helpers shared by the core tests and the other file tests: a scratch
// folder per test, a main-window fake that records what the logic shows, and
// file dialogs that answer with a prepared path.
#pragma once
#include "core/Files.h"
#include "core/Views.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace coretest {

// A fresh, empty folder for the running test, ending in "/".
inline std::string scratch() {
    const char* base = std::getenv("KCUBE_TEST_TMP");
    std::filesystem::path root = base ? base : std::filesystem::temp_directory_path() / "kcube-core-tests";
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::filesystem::path dir = root / (std::string(info->test_suite_name()) + "." + info->name());
    std::error_code ec;
    std::filesystem::permissions(dir, std::filesystem::perms::all, ec);
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir);
    std::string s = dir.string();
    return s + "/";
}

inline std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void writeAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// What the symbolic link at path holds; "(no link)" when path is none.
inline std::string linkTarget(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path to = std::filesystem::read_symlink(path, ec);
    return ec ? std::string("(no link)") : to.string();
}

// Files in a folder, by name.
inline std::vector<std::string> listFolder(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Puts a file at every name Files::keepAside could give path, so
// that it cannot keep path aside.
inline void takeEveryAsideName(const std::string& path) {
    for (int n = 0; n < Files::kKeepAsideNames; ++n)
        writeAll(path + ".bad" + (n == 0 ? std::string() : "." + std::to_string(n)), "taken");
}

// What the file code shows on the main window: status line, messages, list.
struct RecordingView : StatusView, PresetListView {
    std::vector<std::string> status;
    std::vector<std::string> messages;
    std::vector<Bank> bankClicks;
    bool catVisible = false;

    void setStatus(const std::string& text) override { status.push_back(text); }
    void showMessage(const std::string& text) override { messages.push_back(text); }
    bool showsLibraryCategory() const override { return catVisible; }
    void showBank(Bank bank) override { bankClicks.push_back(bank); }
    std::vector<int> libraryChanges;
    void libraryCategoryChanged(int32_t cat) override { libraryChanges.push_back(cat); }
};

// A RecordingView, registered for the lifetime of the object.
struct ViewGuard {
    RecordingView view;
    ScopedView<StatusView, PresetListView> registration{view};
};

// Answers each dialog with a prepared path (or a cancel) and records what it
// was asked.
struct FakeDialogs : Files::FileDialogs {
    std::optional<std::string> answer;
    bool replace = false;
    std::vector<std::string> asked;  // "open|title|filter|ext", "save|...", "replace|path"

    std::optional<std::string> askOpen(const std::string& t, const std::string& f, const std::string& e) override {
        asked.push_back("open|" + t + "|" + f + "|" + e);
        return answer;
    }
    std::optional<std::string> askSave(const std::string& t, const std::string& f, const std::string& e) override {
        asked.push_back("save|" + t + "|" + f + "|" + e);
        return answer;
    }
    bool confirmReplace(const std::string& path) override {
        asked.push_back("replace|" + path);
        return replace;
    }
};

}  // namespace coretest
