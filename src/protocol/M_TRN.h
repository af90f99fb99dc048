// The Transmit window: writes the program's 100 user presets into the unit,
// one preset per write acknowledgement. Start writes preset 0; each
// acknowledgement that the receive dispatcher passes on writes the next one.
#pragma once
#include <QDialog>
#include <QPointer>
#include <cstdint>

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollBar;

class M_TRN : public QDialog {
    Q_OBJECT
public:
    // The one Transmit window, created and shown when there is none. Returns
    // nullptr only while the program quits.
    static M_TRN* get();
    // The open window, or nullptr; never creates one.
    static M_TRN* existing();

    QProgressBar* PBar = nullptr;
    QLabel* Stat = nullptr;
    QScrollBar* HScroll1 = nullptr;
    QLabel* SSPanel1 = nullptr;
    QPushButton* PushButton1 = nullptr;
    QPushButton* StartCom = nullptr;

    // Index of the next user preset to write, 0 to 100.
    int32_t TRNINcR = 0;

    void StartCom_Action();
    void HScroll1_ValueChanged(int value);
    void PushButton1_Action();
    void Event_Close();
    void Event_Activate();
    // One step of the transmit: writes the next user preset, or closes the
    // window once all 100 are written.
    void TransmitBrv();
    void Form_Activate();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    explicit M_TRN(QWidget* parent = nullptr);
    bool closed_ = false;
    static QPointer<M_TRN> instance_;
};
