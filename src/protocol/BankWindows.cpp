#include "protocol/BankWindows.h"

#include "controls/KCRenEdit.h"
#include "core/A____A.h"
#include "protocol/M_REC.h"
#include "protocol/M_TRN.h"
#include "protocol/ProtoViews.h"
#include "protocol/WriteSnd.h"

#include <QApplication>
#include <QWidget>

namespace {

QWidget* topWindowOf(const char* className) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits(className) && !w->isHidden()) return w;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits(className)) return w;
    return nullptr;
}

class WriteHook : public WriteSndView {
public:
    bool isOpen() const override { return WriteSnd::existing() != nullptr; }
    void showForPreset(const std::string& name) override {
        WriteSnd* d = WriteSnd::get();
        if (!d) return;
        // The list is filled before the field gets its text.
        d->RenTxT->setText(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
        d->showWithin(topWindowOf("LMain"));
    }
    void showForDrum() override {
        if (WriteSnd* d = WriteSnd::get()) d->showWithin(topWindowOf("LSeq"));
    }
};

class ReceiveHook : public BankRecvView {
public:
    bool isOpen() const override { return M_REC::existing() != nullptr; }
    void setPBar(int value) override {
        if (M_REC* w = M_REC::existing()) w->setPBar(value);
    }
    void setStat(const std::string& text) override {
        if (M_REC* w = M_REC::existing()) w->setStat(text);
    }
    void Fire_Req(int32_t req, int32_t hh, int32_t ll) override {
        if (M_REC* w = M_REC::existing()) w->Fire_Req(req, hh, ll);
    }
    void Close() override {
        if (M_REC* w = M_REC::existing()) w->close();
    }
};

class TransmitHook : public BankTrnView {
public:
    bool isOpen() const override { return M_TRN::existing() != nullptr; }
    void TransmitBrv() override {
        if (M_TRN* w = M_TRN::existing()) w->TransmitBrv();
    }
};

WriteHook g_write;
ReceiveHook g_receive;
TransmitHook g_transmit;

}  // namespace

namespace BankWindows {

void install() {
    WriteSndView::set(&g_write);
    BankRecvView::set(&g_receive);
    BankTrnView::set(&g_transmit);
}

void uninstall() {
    if (WriteSndView::get() == &g_write) WriteSndView::set(nullptr);
    if (BankRecvView::get() == &g_receive) BankRecvView::set(nullptr);
    if (BankTrnView::get() == &g_transmit) BankTrnView::set(nullptr);
}

}  // namespace BankWindows
