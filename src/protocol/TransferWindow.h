// What the Receive and Transmit windows share: an application-modal, fixed-size
// dialog with a progress bar, a status line, the interval scroll bar with its
// millisecond text, Cancel and Start; activation work that also runs when the
// window shows; and one close step, whatever ends the window.
#pragma once
#include <QDialog>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollBar;

class TransferWindow : public QDialog {
    Q_OBJECT
public:
    QProgressBar* PBar = nullptr;        // the transfer's progress, 0 to 100
    QLabel* Stat = nullptr;              // status line of the transfer
    QScrollBar* HScroll1 = nullptr;      // the interval between requests, 0 to 100 in units of 10 ms
    QLabel* SSPanel1 = nullptr;          // that interval in milliseconds ("120 mS")
    QPushButton* PushButton1 = nullptr;  // "Cancel": closes the window
    QPushButton* StartCom = nullptr;     // "Start": starts the transfer

    virtual void StartCom_Action() = 0;
    virtual void HScroll1_ValueChanged(int value) = 0;
    // Cancel: closes the window.
    virtual void PushButton1_Action();
    virtual void Event_Activate() = 0;
    // Runs once, whatever closes the window.
    virtual void Event_Close() = 0;

    // Why a transfer stopped before its end, with the window left open.
    enum class StopCause {
        NoAnswer,   // the unit did not answer a request, asked twice
        PortScan,   // the MIDI ports were scanned again (Midi Setup's Reset)
        NotKept,    // the unit did not hold a preset as written, written twice
        NotConfirmed,  // reads of a preset over a link that brought late or repeated answers never agreed
    };
    // What the slots named as unchecked may lack: what was written into the
    // unit (a transmit), or the unit's own presets (a receive).
    enum class Unchecked { Written, Received };
    // What the status line then says; item is where the transfer stopped
    // ("U-17", "F-03"), or for NotKept the slots not kept ("U-33 and U-34");
    // unchecked, when not empty, the slots written that were not read back
    // as written, or the slots a receive filled that were not confirmed.
    static QString stoppedText(StopCause cause, const QString& item, const QString& unchecked = {},
                               Unchecked what = Unchecked::Written);
    // User slots (in order) as the status line names them: "U-07", "U-03
    // and U-04", "U-00 to U-46, U-50 and U-52" (runs of three or more
    // neighbours as ranges).
    static QString userSlots(const std::vector<int32_t>& numbers);
    // The same with another bank's prefix ("F-").
    static QString bankSlots(const std::vector<int32_t>& numbers, const QString& prefix);

protected:
    struct Layout {
        const char* title;
        QSize size;
        QRect pbar, stat, scroll, panel, cancel, start;
    };
    explicit TransferWindow(const Layout& layout);

    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

    // The transfer stopped before its end: the status line says why and
    // where, over the width of the progress bar and down to the controls
    // below, and Start can begin the transfer again.
    void showStopped(StopCause cause, const QString& item, const QString& unchecked = {},
                     Unchecked what = Unchecked::Written);
    // A text of several lines in the place the stop's text takes.
    void showWide(const QString& text);
    // Start: the status line back in its place and size, for the transfer's
    // own texts.
    void placeStatusLine();

private:
    void runClose();
    bool closed_ = false;
    QRect statPlace_;     // the status line's place in the layout
    QRect stoppedPlace_;  // its place while it tells why the transfer stopped
};
