// Shared by the library tests: a recording fake of the library window as the
// store shows it, the main window's status line and messages, and a clean
// store per test.
#pragma once
#include "../core/CoreTestSupport.h"
#include "ResetAll.h"
#include "core/Clipboards.h"
#include "core/Library.h"
#include "core/Records.h"
#include "core/Views.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace librarytest {

// The category rows of the window: 0 to 23 from the top, then 31 down to 24.
inline int rowTop(int i) { return i < 24 ? 19 + 16 * i : 403 + 16 * (31 - i); }

struct FakeLibraryWindow : LibraryView {
    struct Style {
        bool bold = false;
        int size = 12;
    };
    struct Row {
        std::string number, name, index;
    };
    std::array<Style, 32> catN{};
    std::array<std::string, 32> catNu;
    int arrowTop = -1;
    bool listVisible = true;
    std::vector<Row> rows;
    int height = 18;
    bool scrollBar = false;
    std::vector<std::string> log;  // every call but the rows, in order

    FakeLibraryWindow() { catNu.fill("-"); }

    void setCategoryNameStyle(int i, bool bold, int size) override {
        catN[i] = {bold, size};
        log.push_back("style " + std::to_string(i) + (bold ? " bold " : " plain ") + std::to_string(size));
    }
    int categoryNameTop(int i) const override { return rowTop(i); }
    void setCategoryMarkerTop(int top) override {
        arrowTop = top;
        log.push_back("arrow " + std::to_string(top));
    }
    void showCategoryCount(int i, const std::string& text) override {
        catNu[i] = text;
        log.push_back("count " + std::to_string(i) + " " + text);
    }
    void setItemListVisible(bool visible) override {
        listVisible = visible;
        log.push_back(visible ? "show" : "hide");
    }
    void clearItemList() override {
        rows.clear();
        log.push_back("clear");
    }
    void addItemListRow(const std::string& number, const std::string& name, const std::string& index) override {
        rows.push_back({number, name, index});
    }
    void setItemListHeight(int h, bool bar) override {
        height = h;
        scrollBar = bar;
        log.push_back("height " + std::to_string(h) + (bar ? " bar" : ""));
    }
};

// A preset as the unit sends it: 74 bytes of fill, a 6-character name.
inline PresetRef preset(char fill, const std::string& name = "PRESET", int32_t cat = 0, std::size_t len = 74) {
    auto p = newPresetRecord();
    p->Data = std::string(len, fill);
    p->Name = name;
    p->Category = cat;
    return p;
}

// Fills category cat with n items behind what it holds, showing nothing.
inline void fill(int32_t cat, int n, char data = 'x') {
    for (int i = 0; i < n; ++i)
        ASSERT_TRUE(Library::addToCategoryQuietly(preset(data, "P" + std::to_string(i)), cat));
}

class LibraryTest : public ::testing::Test {
protected:
    FakeLibraryWindow window;
    coretest::RecordingView main;
    ScopedView<LibraryView> windowReg{window};
    ScopedView<StatusView, PresetListView> mainReg{main};

    void SetUp() override { resetAll(); }
    void TearDown() override { resetAll(); }
};

}  // namespace librarytest
