// ProtocolTest with every window fake registered.
#pragma once
#include "FakeViews.h"
#include "ProtocolTest.h"
#include "midi/MidiInput.h"

#include <optional>

// Gives a protocol test fake windows, a fake library store and fake timers on top of the base
// fixture's reset, with the clock pointers enabled before the test body runs.
class ViewTest : public ProtocolTest {
protected:
    // The fakes stand before the registrations that refer to them: members are built in this order
    // and destroyed in reverse.
    FakeMain view;
    FakeDrumBeatDisplay drumBeatDisplay;
    FakeWrite write;
    FakeReceiveWindow receiveWindow;
    FakeTransmitWindow transmitWindow;
    FakeLibraryStore libraryStore;
    FakeTimers timers;
    MainWindowViews viewReg{view};
    ScopedView<DrumBeatDisplay> drumBeatDisplayReg{drumBeatDisplay};
    ScopedView<WriteDialogView> writeReg{write};
    ScopedView<ReceiveWindowView> receiveWindowReg{receiveWindow};
    ScopedView<TransmitWindowView> transmitWindowReg{transmitWindow};
    // Registered after resetAll(), which registers the real store.
    std::optional<ScopedView<LibraryStore>> libraryStoreReg;

    void SetUp() override {
        ProtocolTest::SetUp();
        libraryStoreReg.emplace(libraryStore);
        MidiInput::enablePointers();
        timers.install();
    }
    void TearDown() override {
        ProtocolTest::TearDown();
    }
};
