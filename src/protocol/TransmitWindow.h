// The Transmit window: writes the program's 100 user presets into the unit,
// one preset per write acknowledgement. Start writes preset 0; each
// acknowledgement that the receive dispatcher passes on (through the view
// TransmitWindowView, while the window is open) writes the next one. Each
// write goes through a round trip that tells its acknowledgement from older
// ones and waits for it (TransferWait: made once more, then the transmit
// stops).
//
// A link may lose a message on its way to the unit, and a write whose select
// was lost goes into the slot the unit had selected before, acknowledged all
// the same. So once every preset is written, each is read back (a stored
// preset asked for, in the same round trips) and compared with what was
// written; those the unit does not hold as written are written again, once,
// and all are read back again. The window closes when the unit holds every
// preset as written. A transmit that stops before (no answer, the MIDI ports
// scanned again, a preset still not held as written) leaves the window open,
// saying why and where, ready for Start.
#pragma once
#include "core/Views.h"
#include "protocol/TransferWindow.h"

#include <cstdint>
#include <string>
#include <vector>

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
    // Writes user preset n and waits for its acknowledgement.
    void write(int32_t n);
    // Reads back the next preset written, or, all read back, ends the
    // transmit or writes again those the unit does not hold as written.
    void checkNext();
    // The unit's user preset n, read back: whether it is as written.
    void checked(int32_t n, const std::string& packed);
    // The transmit stops at user preset n; the window stays open, ready for
    // Start.
    void stopTransmit(StopCause cause, int32_t n);
    static QPointer<TransmitWindow> instance_;

    std::vector<int32_t> written_;  // the user presets written, in order
    bool writingAgain_ = false;     // the presets not held as written are written again
    std::vector<int32_t> again_;    // those presets
    std::size_t againAt_ = 0;       // the next of them to write
    bool checking_ = false;         // the presets written are read back
    std::size_t checkAt_ = 0;       // the next of written_ to read back
    std::vector<int32_t> notKept_;  // those read back unlike what was written
    int32_t current_ = 0;           // the preset of the round trip under way
};
