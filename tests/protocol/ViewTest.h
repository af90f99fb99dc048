// ProtoTest with every window fake registered and the protocol's own state reset.
#pragma once
#include "FakeViews.h"
#include "ProtoTest.h"
#include "midi/Module2.h"
#include "protocol/Cube_Param_Module.h"
#include "protocol/VORN_MIDI_Module.h"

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
    ScopedView<LibraryStore> libReg{lib};

    void SetUp() override {
        ProtoTest::SetUp();
        Cube_Param_Module::reset();
        VORN_MIDI_Module::reset();
        Module2::reset();
        Module2::BarPosEN = true;
        timers.install();
    }
    void TearDown() override {
        ProtoTimers::setRunner(nullptr);
        Module2::reset();
        ProtoTest::TearDown();
    }
};
