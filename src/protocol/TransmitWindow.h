// The Transmit window: writes the program's 100 user presets into the unit,
// one preset per write acknowledgement. Start writes preset 0; each
// acknowledgement that the receive dispatcher passes on (through the view
// TransmitWindowView, while the window is open) writes the next one. Each
// write goes through a round trip that tells its acknowledgement from older
// ones and waits for it (TransferWait): the select leads the round trip, so
// the preset's dump goes only once the unit's identity reply has said that
// the select came, 0.4 s after that reply.
//
// A link may still lose a message on its way to the unit (a select lost
// alone goes into the slot the unit had selected before, acknowledged all
// the same). So once every preset is written, and an end fence
// (TransferWait::fence) has let whatever the writes still brought come, each
// is read back (a stored preset asked for, in the same round trips) and
// compared with what was written; those the unit does not hold as written
// are written again, once, and read back again. A read-back whose end fence
// finds it irregular (a late or repeated answer may have been taken for
// another preset's) decides nothing from what it brought: each preset is
// confirmed with reads of its own (TransferWait::confirm; one that cannot be
// confirmed stops the transmit). The window closes when the unit holds every
// preset as written. Cancel (or Escape, or the close box) during a transmit first reads
// back what was written and not yet read back, saying so and that a second
// Cancel closes at once, then closes; a second Cancel closes at once. A
// transmit that stops before its end (no answer, the MIDI ports scanned
// again, a preset still not held as written, one that could not be read for
// certain) leaves the window open, saying why and where, naming the presets
// written that could not be read back, ready for Start.
#pragma once
#include "core/Views.h"
#include "protocol/TransferWindow.h"

#include <cstdint>
#include <set>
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
    void PushButton1_Action() override;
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

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    TransmitWindow();
    // Writes user preset n and waits for its acknowledgement.
    void write(int32_t n);
    // The write after n: the next user preset to write, or -1 when the
    // read-back comes next.
    int32_t writeAfter(int32_t n) const;
    // The round trip of write n has its identity reply: the dump goes.
    void writeNow(int32_t n, const std::string& data, const std::string& name);
    // Once the writes' answers are in (the end fence), reads back the
    // presets in list.
    void startCheck(std::vector<int32_t> list);
    // Reads back the next preset written, or, all read back, has the end
    // fence say whether what came is to be trusted.
    void checkNext();
    // Confirms preset checkList_[checkAt_] with reads of its own.
    void confirmNext();
    // The unit's user preset n, read back for certain: whether it is as
    // written.
    void checked(int32_t n, const std::string& packed);
    // Every preset of the read-back is decided: ends the transmit, or writes
    // again those the unit does not hold as written.
    void checkDone();
    // What the status line says while a read-back goes: the preset read
    // back, or, once the user ended the transmit, that what was written is
    // being read back and that Cancel again closes at once.
    void showChecking(int32_t n);
    // The user asked to end a running transmit: what was written and not
    // read back is read back first. False when there is nothing to read back
    // (or it is under way already): the window may close.
    bool endWithCheck();
    // The presets written and not yet read back as written, in order.
    std::vector<int32_t> unchecked() const;
    // The transmit stops at user preset n; the window stays open, ready for
    // Start.
    void stopTransmit(StopCause cause, int32_t n);
    static QPointer<TransmitWindow> instance_;

    std::vector<int32_t> written_;  // the user presets whose dump went, in order
    std::set<int32_t> held_;        // those read back as written
    bool writingAgain_ = false;     // the presets not held as written are written again
    std::vector<int32_t> again_;    // those presets
    std::size_t againAt_ = 0;       // the next of them to write
    bool checking_ = false;         // the presets written are read back
    std::vector<int32_t> checkList_;  // what the read-back reads, in order
    std::size_t checkAt_ = 0;       // the next of checkList_ to read back
    std::vector<int32_t> notKept_;  // those read back unlike what was written
    std::vector<std::string> passRead_;  // what the read-back pass brought for each of checkList_
    bool confirming_ = false;       // the read-back's presets are read again one by one
    bool ending_ = false;           // the user ended the transmit: what was written is read back, then it closes
    int32_t current_ = 0;           // the preset of the round trip under way
};
