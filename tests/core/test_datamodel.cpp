#include "ResetAll.h"
#include "core/A____A.h"
#include "core/Module1.h"
#include "core/VTQ_Initial_Module.h"

#include <gtest/gtest.h>

class DataModel : public ::testing::Test {
protected:
    void SetUp() override { resetAll(); }
    void TearDown() override { resetAll(); }
};

TEST_F(DataModel, BoundsAndStartValues) {
    EXPECT_EQ(A____A::VORN_PRG.size(), 2u);
    EXPECT_EQ(A____A::VORN_PRG[0].size(), 101u);
    EXPECT_EQ(A____A::VORN_SEQ[1].size(), 101u);
    EXPECT_EQ(A____A::COPY_VORN.size(), 10001u);
    EXPECT_EQ(A____A::TEMPPAR.size(), 10u);
    EXPECT_EQ(A____A::TEMPPAR[9].size(), 1001u);
    EXPECT_EQ(A____A::sss.size(), 101u);
    EXPECT_EQ(A____A::lab_SAMS[3].size(), 11u);
    EXPECT_EQ(A____A::DMVal.size(), 32u);
    EXPECT_EQ(A____A::DMVal[0].size(), 4u);
    struct Bound {
        const char* name;
        std::size_t size, expected;
    };
    for (Bound b : {Bound{"GMVal", A____A::GMVal.size(), 64}, Bound{"GSVal", A____A::GSVal.size(), 64},
                    Bound{"GSSVal", A____A::GSSVal.size(), 11}, Bound{"LSeqParSV", A____A::LSeqParSV.size(), 11},
                    Bound{"SeqLimX", A____A::SeqLimX.size(), 32}, Bound{"SeqLimY", A____A::SeqLimY.size(), 4},
                    Bound{"SeqMap", A____A::SeqMap.size(), 4}, Bound{"Drag_Prg", A____A::Drag_Prg.size(), 10001},
                    Bound{"COPYPAR", A____A::COPYPAR.size(), 10}, Bound{"CatLabel", A____A::CatLabel.size(), 32},
                    Bound{"TEMPPARCol", A____A::TEMPPARCol.size(), 10}, Bound{"TPLLEN", A____A::TPLLEN.size(), 10},
                    Bound{"TEMPPARFile", A____A::TEMPPARFile.size(), 10}, Bound{"lab_FXd", A____A::lab_FXd.size(), 129},
                    Bound{"lab_AMd", A____A::lab_AMd.size(), 129}, Bound{"lab_TB", A____A::lab_TB.size(), 129},
                    Bound{"lab_SAM", A____A::lab_SAM.size() * A____A::lab_SAM[0].size(), 44}})
        EXPECT_EQ(b.size, b.expected) << b.name;
    for (const auto& bank : A____A::VORN_PRG)
        for (const auto& slot : bank) EXPECT_EQ(slot, nullptr);
    for (const auto& bank : A____A::VORN_SEQ)
        for (const auto& slot : bank) EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(A____A::VORN_PED, nullptr);
    EXPECT_EQ(A____A::COPY_SEQ, nullptr);
    for (const auto& name : A____A::CatLabel) EXPECT_TRUE(name.empty());
    EXPECT_EQ(A____A::MDinVal, 0);
    EXPECT_EQ(A____A::PrefSaveTmp, 0);
    EXPECT_EQ(A____A::COPY_PRG, nullptr);
    EXPECT_FALSE(A____A::GONOT);
    EXPECT_EQ(A____A::Receive_TYPE, 0);
    EXPECT_TRUE(A____A::QHEAD.empty());
    for (int v : A____A::GPVal) EXPECT_EQ(v, 0);
}

TEST_F(DataModel, ResetClearsWhatATestChanged) {
    A____A::VORN_PRG[0][5] = newProg();
    A____A::GPVal[63] = 9;
    A____A::CatLabel[31] = "x";
    A____A::GONOT = true;
    A____A::reset();
    EXPECT_EQ(A____A::VORN_PRG[0][5], nullptr);
    EXPECT_EQ(A____A::GPVal[63], 0);
    EXPECT_TRUE(A____A::CatLabel[31].empty());
    EXPECT_FALSE(A____A::GONOT);
}

TEST_F(DataModel, NewRecordsAreEmptyAndNotFull) {
    auto p = newProg();
    EXPECT_TRUE(p->Data.empty());
    EXPECT_FALSE(p->NX);
    EXPECT_EQ(p->LK, 0);
    EXPECT_EQ(p->Cat, 0);
    EXPECT_FALSE(isFull(p));
    p->Data.assign(74, '\0');
    EXPECT_TRUE(isFull(p));
    auto s = newSeq();
    EXPECT_FALSE(isFull(s));
    s->Data.assign(51, '\x7f');
    EXPECT_TRUE(isFull(s));
    EXPECT_FALSE(isFull(ProgRef{}));
}

TEST_F(DataModel, CopyProgramFromMakesAnIndependentRecord) {
    auto src = newProg();
    src->Data = std::string(74, '\x11');
    src->Name = "ROCK 1";
    src->Cat = 7;
    src->NX = true;
    src->LK = 3;
    Module1::copy_program_from(src);
    ASSERT_NE(A____A::COPY_PRG, nullptr);
    EXPECT_NE(A____A::COPY_PRG, src);
    EXPECT_EQ(A____A::COPY_PRG->Data, src->Data);
    EXPECT_EQ(A____A::COPY_PRG->Name, "ROCK 1");
    EXPECT_EQ(A____A::COPY_PRG->Cat, 7);
    EXPECT_FALSE(A____A::COPY_PRG->NX);
    EXPECT_EQ(A____A::COPY_PRG->LK, 0);
    src->Name = "RENAME";
    src->Data[0] = 0;
    EXPECT_EQ(A____A::COPY_PRG->Name, "ROCK 1");
    EXPECT_EQ(A____A::COPY_PRG->Data[0], '\x11');
}

// A record's bytes hold any contents, in place up to their size or on the
// heap beyond it, and move between the two as they are set.
TEST(RecordBytesTest, HoldsAnyLengthInPlaceOrBeyond) {
    const auto pattern = [](std::size_t n, int seed) {
        std::string s(n, '\0');
        for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 37 + seed) & 0xff);
        return s;
    };
    using Bytes = RecordBytes<50>;
    for (std::size_t len : {0u, 1u, 8u, 49u, 50u, 51u, 74u, 300u}) {
        SCOPED_TRACE(len);
        const std::string text = pattern(len, 1);
        Bytes b;
        b = text;
        EXPECT_EQ(b, text);
        EXPECT_EQ(b.size(), len);
        EXPECT_EQ(std::string(b), text);

        Bytes copy = b;
        EXPECT_EQ(copy, text);
        if (len > 0) {
            copy[0] = static_cast<char>(copy[0] + 1);
            EXPECT_EQ(b, text);  // the copy is its own
            EXPECT_NE(copy, text);
        }
        Bytes moved = std::move(copy);
        EXPECT_TRUE(copy.empty());
        EXPECT_EQ(moved.size(), len);

        // Set from a part of its own bytes, and to any other length.
        b = std::string_view(b).substr(len / 2);
        EXPECT_EQ(b, text.substr(len / 2));
        for (std::size_t other : {0u, 50u, 51u, 120u}) {
            b = pattern(other, 2);
            EXPECT_EQ(b, pattern(other, 2)) << other;
        }
        b = text;
        b.resize(len + 1, 'z');
        EXPECT_EQ(b, text + "z");
        b.pop_back();
        b += "ab";
        EXPECT_EQ(b, text + "ab");
        EXPECT_EQ(b.substr(len), "ab");
        b.clear();
        EXPECT_TRUE(b.empty());
    }
}

TEST_F(DataModel, InitCatFillsOnlyAnEmptyList) {
    EXPECT_TRUE(VTQ_Initial_Module::InitCat());
    EXPECT_EQ(A____A::CatLabel[0], "- Not Assigned -");
    EXPECT_EQ(A____A::CatLabel[12], "Soft");
    EXPECT_EQ(A____A::CatLabel[13], "-");
    EXPECT_EQ(A____A::CatLabel[31], "-");

    // A list whose first name was cleared keeps every other name.
    A____A::CatLabel[0].clear();
    A____A::CatLabel[5] = "My Bass";
    EXPECT_FALSE(VTQ_Initial_Module::InitCat());
    EXPECT_EQ(A____A::CatLabel[5], "My Bass");
    EXPECT_TRUE(A____A::CatLabel[0].empty());
}
