#include "LabelDump.h"

#include "ResetAll.h"
#include "controls/CNtMapModule.h"
#include "controls/Labels_Module.h"
#include "core/A____A.h"
#include "protocol/Vorn_Functions.h"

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
    const std::vector<std::pair<std::string, std::size_t>> order = {
        {"LBLS", 4}, {"LBLM", 4}, {"Lab_FXPd", 3}, {"lab_AMd", 3}, {"lab_FXd", 3},
        {"lab_TB", 3}, {"lab_SAM", 4}, {"lab_SAMS", 4}, {"SeqMap", 3}, {"CCCol", 3},
        {"SndLab", 3}, {"SP_Inx", 3}, {"SP_Min", 3}, {"SP_Max", 3}};
    std::map<std::string, std::size_t> rank;
    for (std::size_t i = 0; i < order.size(); ++i) rank[order[i].first] = i;

    ASSERT_FALSE(lines.empty());
    std::size_t lastRank = 0;
    std::vector<long> lastIndex;
    std::string lastTable;
    for (const std::string& line : lines) {
        auto f = split(line);
        ASSERT_TRUE(rank.count(f[0])) << line;
        std::size_t r = rank[f[0]];
        ASSERT_EQ(f.size(), order[r].second) << line;
        ASSERT_FALSE(f.back().empty()) << line;
        ASSERT_GE(r, lastRank) << line;
        std::vector<long> index;
        for (std::size_t i = 1; i + 1 < f.size(); ++i) index.push_back(std::stol(f[i]));
        if (f[0] == lastTable) {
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
    int lbls = 0;
    for (auto& row : Labels_Module::LBLS)
        for (auto& c : row) lbls += !c.empty();
    EXPECT_EQ(count["LBLS"], lbls);
    EXPECT_EQ(count["lab_FXd"], 121);
    EXPECT_EQ(count["CCCol"], 128);
    EXPECT_EQ(count["SeqMap"], 4);
    EXPECT_EQ(count["SndLab"], 24);
    EXPECT_EQ(count["SP_Min"], 24);
}

TEST_F(LabelDumpTest, SampleLinesKeepBlanksAndZeros) {
    auto has = [&](const std::string& l) {
        for (auto& x : lines) if (x == l) return true;
        return false;
    };
    EXPECT_TRUE(has("LBLS\t0\t0\t 1. BASMAN"));
    EXPECT_TRUE(has("LBLS\t4\t55\t55. TRSQ 1 "));
    EXPECT_TRUE(has("lab_AMd\t28\tCustom model with a\xE2\x80\x98" "60s twangy tone"));
    EXPECT_TRUE(has("lab_SAMS\t0\t0\t-"));
    EXPECT_TRUE(has("SeqMap\t3\t0"));
    EXPECT_TRUE(has("SP_Min\t3\t0"));
    EXPECT_TRUE(has("SP_Max\t2\t250"));
    EXPECT_FALSE(has("SP_Inx\t24\t0"));
}

}  // namespace
