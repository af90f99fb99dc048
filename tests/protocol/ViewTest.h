// ProtoTest with every window fake registered.
#pragma once
#include "FakeViews.h"
#include "ProtoTest.h"
#include "midi/Module2.h"

#include <optional>

class ViewTest : public ProtoTest {
protected:
    FakeMain view;
    FakeSeq seq;
    FakeWrite write;
    FakeRecv recv;
    FakeTrn trn;
    FakeLib lib;
    FakeTimers timers;
    MainWindowViews viewReg{view};
    ScopedView<SeqView> seqReg{seq};
    ScopedView<WriteSndView> writeReg{write};
    ScopedView<BankRecvView> recvReg{recv};
    ScopedView<BankTrnView> trnReg{trn};
    // Registered after resetAll(), which registers the real store.
    std::optional<ScopedView<LibraryStore>> libReg;

    void SetUp() override {
        ProtoTest::SetUp();
        libReg.emplace(lib);
        Module2::BarPosEN = true;
        timers.install();
    }
    void TearDown() override {
        ProtoTest::TearDown();
    }
};
