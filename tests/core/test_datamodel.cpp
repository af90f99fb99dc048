#include "core/A____A.h"

#include <gtest/gtest.h>

class DataModel : public ::testing::Test {
protected:
    void SetUp() override { A____A::reset(); }
    void TearDown() override { A____A::reset(); }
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
    for (const auto& bank : A____A::VORN_PRG)
        for (const auto& slot : bank) EXPECT_EQ(slot, nullptr);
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
