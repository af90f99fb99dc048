/*
 * Checks the dump as text, line by line. Before each test the fixture resets the state, runs the
 * dump into a string and cuts it into lines; the tests then look at table order and field counts,
 * at the number of lines per table, and at sample lines. split gives them the fields of a line.
 */
#include "LabelDump.h"

#include "ResetAll.h"
#include "controls/ControllerMapTables.h"
#include "controls/ValueLabels.h"
#include "protocol/UnitCodes.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> f;
    std::size_t start = 0;
    for (;;) {
        std::size_t tab = line.find('\t', start);
        // For the last field tab is npos, and the huge length left makes substr take the rest.
        // Empty fields are kept, so "a" and a tab give two fields, the second empty.
        f.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos) return f;
        start = tab + 1;
    }
}

class LabelDumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetAll();
        std::ostringstream out;
        LabelDump::dumpAll(out);
        std::istringstream in(out.str());
        for (std::string l; std::getline(in, l);) lines.push_back(l);
    }
    std::vector<std::string> lines;
};

TEST_F(LabelDumpTest, LinesFollowTableOrderIndexOrderAndFieldCount) {
    // The number is the fields per line, table name included: 3 for name, index and cell, 4 where
    // a row index comes first.
    const std::vector<std::pair<std::string, std::size_t>> order = {
        {"presetValueTexts", 4}, {"globalValueTexts", 4}, {"pedalTargetDescriptions", 3}, {"ampModelDescriptions", 3}, {"effectTypeDescriptions", 3},
        {"drumTimeBaseNames", 3}, {"drumSampleNames", 4}, {"drumSampleCodes", 4}, {"drumLevelToRow", 3}, {"controllerNames", 3},
        {"targetLabels", 3}, {"targetParameters", 3}, {"targetMinimums", 3}, {"targetMaximums", 3}};
    std::map<std::string, std::size_t> rank;
    for (std::size_t i = 0; i < order.size(); ++i) rank[order[i].first] = i;

    ASSERT_FALSE(lines.empty());
    std::size_t lastRank = 0;
    std::vector<long> lastIndex;
    std::string lastTable;
    for (const std::string& line : lines) {
        auto f = split(line);
        // Must come before the lookup below, since operator[] would add an unknown name with rank
        // 0.
        ASSERT_TRUE(rank.count(f[0])) << line;
        std::size_t r = rank[f[0]];
        ASSERT_EQ(f.size(), order[r].second) << line;
        ASSERT_FALSE(f.back().empty()) << line;
        ASSERT_GE(r, lastRank) << line;
        std::vector<long> index;
        for (std::size_t i = 1; i + 1 < f.size(); ++i) index.push_back(std::stol(f[i]));
        if (f[0] == lastTable) {
            // Vectors compare element by element, so row 0 value 9 comes before row 1 value 0.
            // Strictly less also rules out a cell written twice.
            ASSERT_LT(lastIndex, index) << line;
        }
        lastRank = r;
        lastTable = f[0];
        lastIndex = index;
    }
}

TEST_F(LabelDumpTest, WritesEveryFilledCellOnceAndNothingElse) {
    std::map<std::string, int> count;
    for (const std::string& line : lines) ++count[split(line)[0]];
    int presetTextCount = 0;
    for (auto& row : ValueLabels::presetValueTexts())
        for (auto& c : row) presetTextCount += !c.empty();
    EXPECT_EQ(count["presetValueTexts"], presetTextCount);
    EXPECT_EQ(count["effectTypeDescriptions"], 121);
    EXPECT_EQ(count["controllerNames"], 128);
    EXPECT_EQ(count["drumLevelToRow"], 4);
    EXPECT_EQ(count["targetLabels"], 24);
    EXPECT_EQ(count["targetMinimums"], 24);
}

TEST_F(LabelDumpTest, SampleLinesKeepBlanksAndZeros) {
    auto has = [&](const std::string& l) {
        for (auto& x : lines) if (x == l) return true;
        return false;
    };
    EXPECT_TRUE(has("presetValueTexts\t0\t0\t 1. BASMAN"));
    EXPECT_TRUE(has("presetValueTexts\t4\t55\t55. TRSQ 1 "));
    // The literal is split after \x98 because the hex escape would otherwise take in the digits
    // 60.
    EXPECT_TRUE(has("ampModelDescriptions\t28\tCustom model with a\xE2\x80\x98" "60s twangy tone"));
    EXPECT_TRUE(has("drumSampleCodes\t0\t0\t-"));
    EXPECT_TRUE(has("drumLevelToRow\t3\t0"));
    EXPECT_TRUE(has("targetMinimums\t3\t0"));
    EXPECT_TRUE(has("targetMaximums\t2\t250"));
    // With 24 labels the targets are 0 to 23, so a line for 24 would mean the count was overrun.
    EXPECT_FALSE(has("targetParameters\t24\t0"));
}

}  // namespace
