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

    void SetUp() override {
        ProtoTest::SetUp();
        Cube_Param_Module::reset();
        VORN_MIDI_Module::reset();
        Module2::reset();
        Module2::BarPosEN = true;
        MainView::set(&view);
        SeqView::set(&seq);
        WriteSndView::set(&write);
        BankRecvView::set(&recv);
        BankTrnView::set(&trn);
        LibraryStore::set(&lib);
        timers.install();
    }
    void TearDown() override {
        MainView::set(nullptr);
        SeqView::set(nullptr);
        WriteSndView::set(nullptr);
        BankRecvView::set(nullptr);
        BankTrnView::set(nullptr);
        LibraryStore::set(nullptr);
        ProtoTimers::setRunner(nullptr);
        Module2::reset();
        ProtoTest::TearDown();
    }
};
