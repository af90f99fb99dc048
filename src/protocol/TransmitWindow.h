// The Transmit window: writes the program's 100 user presets into the unit,
// one preset per write acknowledgement. Start writes preset 0; each
// acknowledgement that the receive dispatcher passes on (through the view
// BankTrnView, while the window is open) writes the next one.
#pragma once
#include "core/Views.h"
#include "protocol/TransferWindow.h"

#include <cstdint>

class M_TRN : public TransferWindow, public BankTrnView {
    Q_OBJECT
public:
    // The one Transmit window, created and shown when there is none. Returns
    // nullptr only while the program quits.
    static M_TRN* get();
    // The open window, or nullptr; never creates one.
    static M_TRN* existing();
    ~M_TRN() override;

    // Index of the next user preset to write, 0 to 100.
    int32_t TRNINcR = 0;

    void StartCom_Action() override;
    void HScroll1_ValueChanged(int value) override;
    void Event_Close() override;
    void Event_Activate() override;
    // One step of the transmit: writes the next user preset, or closes the
    // window once all 100 are written.
    void TransmitBrv() override;
    // BankTrnView: open until its close step has run.
    bool isOpen() const override { return existing() == this; }
    void Form_Activate();

private:
    M_TRN();
    static QPointer<M_TRN> instance_;
};
