// The windows that the unit protocol drives besides the main window, each seen
// through the few operations the protocol needs. A window implements its view
// and registers itself while it exists; tests register fakes. get() is never
// null: until something registers, a do-nothing view answers.
#pragma once
#include "core/Records.h"

#include <cstdint>
#include <functional>
#include <string>

template <class V> class RegisteredView {
public:
    static V* get() { return slot() ? slot() : &nothing(); }
    static void set(V* view) { slot() = view; }

private:
    static V*& slot() {
        static V* s = nullptr;
        return s;
    }
    static V& nothing() {
        static V n;
        return n;
    }
};

// The drum beat window LSeq.
class SeqView : public RegisteredView<SeqView> {
public:
    virtual ~SeqView() = default;
    // Shows an unpacked drum beat (44 values; already stored in A____A::GSVal)
    // without sending anything.
    virtual void DISPLAY_SEQ(const std::string& block) { (void)block; }
    // Name column of row `row` of the drum beat list.
    virtual void setPrGridName(int row, const std::string& name) { (void)row; (void)name; }
    // Enables Edit > Paste.
    virtual void enableEditPaste() {}
};

// The Write dialog WriteSnd.
class WriteSndView : public RegisteredView<WriteSndView> {
public:
    virtual ~WriteSndView() = default;
    virtual bool isOpen() const { return false; }
    // Opens it for a preset, as a sheet of the main window, with `name` in its
    // name field RenTxT.
    virtual void showForPreset(const std::string& name) { (void)name; }
    // Opens it for a drum beat, as a sheet of the drum beat window.
    virtual void showForDrum() {}
};

// The bank Receive window M_REC.
class BankRecvView : public RegisteredView<BankRecvView> {
public:
    virtual ~BankRecvView() = default;
    virtual bool isOpen() const { return false; }
    virtual void setPBar(int value) { (void)value; }
    virtual void setStat(const std::string& text) { (void)text; }
    // Sends Dump_Reqest(req, hh, ll) once, after the window's interval.
    virtual void Fire_Req(int32_t req, int32_t hh, int32_t ll) { (void)req; (void)hh; (void)ll; }
    virtual void Close() {}
};

// The bank Transmit window M_TRN.
class BankTrnView : public RegisteredView<BankTrnView> {
public:
    virtual ~BankTrnView() = default;
    virtual bool isOpen() const { return false; }
    // Writes the next user preset (called for each write acknowledgement).
    virtual void TransmitBrv() {}
};

// The preset library store.
class LibraryStore : public RegisteredView<LibraryStore> {
public:
    virtual ~LibraryStore() = default;
    // Files a copy of item (its Data and Name) at the end of category cat.
    virtual void Libra_AddItem(const ProgRef& item, int32_t cat) { (void)item; (void)cat; }
};

// One-shot timers for the protocol (the expiry of pending requests). The
// program installs the Qt event loop's timers with useQtTimers(); tests
// install their own runner. Without a runner nothing is ever run.
namespace ProtoTimers {
using Runner = std::function<void(int ms, std::function<void()> fn)>;
void setRunner(Runner runner);
void after(int ms, std::function<void()> fn);
// Installs QTimer single shots (defined on the Qt side).
void useQtTimers();
}  // namespace ProtoTimers
