// The Transmit window: writes the program's 100 user presets into the unit,
// one preset per write acknowledgement. Start writes preset 0; each
// acknowledgement that the receive dispatcher passes on (through the view
// TransmitWindowView, while the window is open) writes the next one. Each
// write goes through a round trip that tells its acknowledgement from older
// ones and waits for it (TransferWait: made once more, then the transmit
// stops); a transmit that stops before its end (no answer, the
// MIDI ports scanned again) leaves the window open, saying why, ready for
// Start.
#pragma once
#include "core/Views.h"
#include "protocol/TransferWindow.h"

#include <cstdint>

class TransmitWindow : public TransferWindow, public TransmitWindowView {
    Q_OBJECT
public:
    // The one Transmit window, created and shown when there is none. Returns
    // nullptr only while the program quits.
    static TransmitWindow* get();
    // The open window, or nullptr; never creates one.
    static TransmitWindow* existing();
    ~TransmitWindow() override;

    // Index of the next user preset to write, 0 to 100.
    int32_t nextPreset = 0;

    void StartCom_Action() override;
    void HScroll1_ValueChanged(int value) override;
    void Event_Close() override;
    void Event_Activate() override;
    // One step of the transmit: writes the next user preset, or closes the
    // window once all 100 are written.
    void transmitNext() override;
    // TransmitWindowView: open until its close step has run.
    bool isOpen() const override { return existing() == this; }
    void stopForPortScan() override;
    void Form_Activate();

private:
    TransmitWindow();
    // The transmit stops at the write of user preset n; the window stays
    // open, ready for Start.
    void stopTransmit(StopCause cause, int32_t n);
    static QPointer<TransmitWindow> instance_;
};
