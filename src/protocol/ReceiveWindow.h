// The Receive window: fetches a whole preset bank from the unit, one stored
// dump at a time. It starts the transfer, paces the requests with its
// single-shot timer, sends each through a round trip that tells its answer
// from older ones and waits for it (TransferWait: made once more, then the
// receive stops) and ends the transfer on Cancel or the close
// box; the storing of each reply (and the closing after the last one) is done
// by the stored-dump parsers, which reach the window through its view
// ReceiveWindowView while it is open. Once the last item is stored, the end
// fence (TransferWait::fence) says whether the pass was regular: then the
// window closes. If not, a late or repeated answer may have filled a slot
// with another's preset, so each slot is confirmed by reads of its own
// (TransferWait::confirm), which replace what the slot holds if it differs;
// a slot that cannot be confirmed stops the receive. A receive that stops
// before its end (no answer, the MIDI ports scanned again, a slot not
// confirmed) leaves the window open, saying why, and, once a message came
// that no round trip waited for, which slots filled were not confirmed,
// ready for Start.
#pragma once
#include "core/Views.h"
#include "midi/MidiInput.h"
#include "protocol/TransferWindow.h"

#include <cstdint>
#include <optional>
#include <string>

class QTimer;

class ReceiveWindow : public TransferWindow, public ReceiveWindowView {
    Q_OBJECT
public:
    // The one Receive window, created and shown when there is none. Returns
    // nullptr only while the program quits.
    static ReceiveWindow* get();
    // The open window, or nullptr; never creates one.
    static ReceiveWindow* existing();
    ~ReceiveWindow() override;

    QTimer* Timer1 = nullptr;  // single-shot: sends the pending dump request after the interval

    // The request that the timer sends when it expires.
    int32_t pendingCommand = 0;
    int32_t pendingFirstArg = 0;
    int32_t pendingSecondArg = 0;

    void StartCom_Action() override;
    void Timer1_Action();
    void HScroll1_ValueChanged(int value) override;
    void Event_Activate() override;
    void Event_Close() override;
    // Schedules one dump request after the window's interval; a second call
    // before the timer expires replaces the arguments, one request goes out.
    void requestLater(int32_t command, int32_t firstArg, int32_t secondArg) override;
    void HScroll1_Change();

    // What the storing of each reply shows: the progress value and the
    // status text (bytes, shown as Latin-1).
    void showProgress(int value) override;
    void showReceiveStatus(const std::string& text) override;
    // ReceiveWindowView: open until its close step has run; Close closes it.
    bool isOpen() const override { return existing() == this; }
    void Close() override { close(); }
    void stopForPortScan() override;
    void bankReceived() override;

private:
    ReceiveWindow();
    // Start of a receive of this bank: from its first preset.
    void startReceive(Bank bank);
    // Sends one dump request and has its answer waited for.
    void ask(int32_t command, int32_t firstArg, int32_t secondArg);
    // The receive stops where it is, at slot n; the window stays open, ready
    // for Start.
    void stopReceive(StopCause cause, int32_t n);
    // Confirms slot n (and then the ones after it) with reads of its own.
    void confirm(int32_t n);
    // Slot n is confirmed holding `packed`: stored if it held something else.
    void confirmed(int32_t n, const std::string& packed);
    Bank bank_ = Bank::User;          // the bank being received
    bool passEnded_ = false;          // every slot of the bank is filled
    bool confirming_ = false;         // the slots are being confirmed
    int32_t confirmAt_ = 0;           // the slot being confirmed; those before it are
    static QPointer<ReceiveWindow> instance_;
    // Clock moves no pointer from the window's first activation to its close.
    std::optional<MidiInput::PointerHold> pointerHold_;
};
