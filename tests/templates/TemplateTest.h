// Shared by the template tests: a recording fake of a template window's list
// and knobs, a fixture that installs one for every template kind, and small
// builders of entries.
#pragma once
#include "TemplateKindPrint.h"
#include "../core/CoreTestSupport.h"
#include "ResetAll.h"
#include "core/Library.h"
#include "core/TemplateStore.h"
#include "templates/TemplateViews.h"
#include "templates/Templates.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace templatetest {

// A template window as the logic sees it: rows of two shown cells, the
// selection, each run of the window's row selection, showings, refills and
// the values its knobs show.
struct FakeList : TemplateView {
    std::vector<std::array<std::string, 2>> rows;
    int32_t selected = -1;
    std::vector<int32_t> selectionRuns;
    int shows = 0;
    int refills = 0;
    std::map<int32_t, int32_t> knobs;  // preset parameter -> shown value

    void removeAllRows() override {
        rows.clear();
        selected = -1;
        ++refills;
    }
    void showPresetValue(int32_t p, int32_t v) override { knobs[p] = v; }
    void addRow(const std::string& text) override { rows.push_back({text, ""}); }
    void setCell(int32_t row, int32_t column, const std::string& text) override {
        if (row < 0 || row >= rowCount() || column < 0 || column > 1) {
            ADD_FAILURE() << "cell (" << row << ", " << column << ") of a list of " << rowCount() << " rows";
            return;
        }
        rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = text;
    }
    int32_t rowCount() const override { return static_cast<int32_t>(rows.size()); }
    int32_t selectedRow() const override { return selected; }
    void selectRow(int32_t row) override {
        selected = row >= 0 && row < rowCount() ? row : -1;
        selectionRuns.push_back(selected);
    }
    void show() override { ++shows; }
    void setListedKind(TemplateKind kind) override { listedKind = kind; }
    TemplateKind listedKind = TemplateStore::kindNumbered(-1);

    // Column 1 of every row.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& r : rows) out.push_back(r[1]);
        return out;
    }
};

// The entry of kind with data part `data` and name `name` as the store holds it.
inline std::string entry(const std::string& data, const std::string& name) {
    return data + Library::paddedName(name, 50);
}

// A data part of kind's length whose bytes all are v.
inline std::string data(TemplateKind kind, int v) {
    return std::string(static_cast<std::size_t>(Templates::FindKind(kind)->dataLen), static_cast<char>(v));
}

// The kind's entries as the store holds them.
inline std::vector<std::string> stored(TemplateKind kind) {
    const auto& held = TemplateStore::entries(kind);
    return {held.begin(), held.begin() + TemplateStore::entryCount(kind)};
}

// Every kind's store reset, a fake window for each of the ten kind numbers
// and a recording main window (status line, messages).
class TemplateFixture : public ::testing::Test {
protected:
    void SetUp() override {
        resetAll();
        for (int32_t k = 0; k < 10; ++k)
            scoped[static_cast<std::size_t>(k)] = std::make_unique<ScopedTemplateView>(TemplateStore::kindNumbered(k), lists[static_cast<std::size_t>(k)]);
    }
    void TearDown() override {
        for (auto& s : scoped) s.reset();
        resetAll();
    }

    // The fake of kind number n (TemplateStore::numberOf), of kind.
    FakeList& list(int32_t n) { return lists[static_cast<std::size_t>(n)]; }
    FakeList& list(TemplateKind kind) { return lists[TemplateStore::numberOf(kind)]; }

    // Stores entries named by names (data bytes 1, 2, ...) and shows them.
    void fill(TemplateKind kind, const std::vector<std::string>& names) {
        for (std::size_t i = 0; i < names.size(); ++i)
            TemplateStore::storeEntry(kind, static_cast<int32_t>(i), entry(data(kind, static_cast<int>(i + 1)), names[i]));
        TemplateStore::setEntryCount(kind, static_cast<int32_t>(names.size()));
        Templates::showAllTemplates(kind);
    }

    std::vector<std::string>& status() { return view.view.status; }
    std::vector<std::string>& messages() { return view.view.messages; }

    std::array<FakeList, 10> lists;
    std::array<std::unique_ptr<ScopedTemplateView>, 10> scoped;
    coretest::ViewGuard view;
};

}  // namespace templatetest
