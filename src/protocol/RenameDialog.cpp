#include "protocol/RenameX.h"

#include "controls/KCRenEdit.h"
#include "core/A____A.h"
#include "core/Views.h"
#include "core/Vorn_Lib_Module.h"
#include "core/WindowAccess.h"
#include "protocol/BankWinStyle.h"
#include "protocol/UnitMsg.h"
#include "protocol/VORN_Code_Module.h"
#include "protocol/Vorn_Functions.h"

#include <QCloseEvent>
#include <QPushButton>

QPointer<RenameX> RenameX::instance_;

namespace {
std::string bytes(const QString& s) { return s.toLatin1().toStdString(); }
QString latin1(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

// Puts the six-character name into bytes 32 to 37 of the record's preset and
// makes its Name the name decoded back from them. A record that does not hold
// a packed preset is left as it is.
void renameRecord(const ProgRef& rec, const std::string& text, std::string* shown) {
    if (!isFull(rec)) return;
    const std::string codes = Vorn_Functions::KCRename(Vorn_Lib_Module::NameStr(text, UnitMsg::kNameLen));
    std::string block = VORN_Code_Module::UnPackVorn(rec->Data);
    if (block.size() != UnitMsg::kPresetBlockLen || codes.size() != UnitMsg::kNameLen) return;
    block.replace(UnitMsg::kNameAt, UnitMsg::kNameLen, codes);
    rec->Data = VORN_Code_Module::PackVorn(block);
    rec->Name = Vorn_Functions::GetPrgName(block);
    *shown = rec->Name;
}
}  // namespace

RenameX* RenameX::get() {
    return WindowAccess::getOrCreate(instance_, [] { return new RenameX(); });
}

RenameX* RenameX::existing() { return instance_; }

RenameX::RenameX(QWidget* parent) : QDialog(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Rename");
    BankWinStyle::dialogFrame(this, 247, 65);
    setWindowModality(Qt::ApplicationModal);

    EditF = new KCRenEdit(this);
    EditF->setGeometry(60, 6, 126, 27);
    QFont f("Arial");
    f.setPixelSize(18);
    f.setBold(true);
    EditF->setFont(f);
    EditF->setFrame(true);
    EditF->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    EditF->setStyleSheet("QLineEdit { color: #000000; background: #83B4D1; }");
    {
        const bool guard = A____A::GONOT;
        A____A::GONOT = true;
        EditF->setText("BYPASS");
        A____A::GONOT = guard;
    }
    EditF->SendName = false;

    PushButton1 = BankWinStyle::button(this, "Cancel", 39, 40, 69, 18);
    PushButton2 = BankWinStyle::button(this, "OK", 143, 40, 69, 18);
    PushButton2->setDefault(true);

    EditF->setObjectName("EditF");
    PushButton1->setObjectName("PushButton1");
    PushButton2->setObjectName("PushButton2");

    connect(PushButton1, &QPushButton::clicked, this, &RenameX::PushButton1_Action);
    connect(PushButton2, &QPushButton::clicked, this, &RenameX::PushButton2_Action);
}

void RenameX::ShowMe(const std::string& name, const std::string& kind, int32_t bank, int32_t number) {
    A____A::GONOT = true;
    EditF->setText(latin1(name));
    A____A::GONOT = false;
    EditF->selectName();
    A____A::RenTxTType = kind;
    A____A::RenTxTNo = number;
    A____A::RenTxTBn = bank;
    EditF->SendName = (kind == "EDIT");
    exec();
}

void RenameX::PushButton2_Action() {
    const std::string& kind = A____A::RenTxTType;
    const std::string text = bytes(EditF->text());
    if (kind == "KC") {
        const int32_t bn = A____A::RenTxTBn, no = A____A::RenTxTNo;
        if (bn >= 0 && bn <= 1 && no >= 0 && no <= 99) {
            std::string shown;
            renameRecord(A____A::VORN_PRG[bn][no], text, &shown);
            if (!shown.empty()) PresetListView::get()->setPrGridName(no, shown);
        }
    } else if (kind == "SEQ") {
        // Kept in the program only: a drum beat dump carries no name. The
        // drum beat window shows the row again when the dialog has closed.
        const int32_t bn = A____A::RenTxTBn, no = A____A::RenTxTNo;
        if (bn >= 0 && bn <= 1 && no >= 0 && no <= 99) {
            SeqRef& rec = A____A::VORN_SEQ[bn][no];
            if (!rec) rec = newSeq();
            rec->Name = text;
        }
    } else if (kind == "LBP") {
        const int32_t cat = A____A::Cur_Cat, no = A____A::RenTxTNo;
        if (cat >= 0 && cat < Vorn_Lib_Module::kCategories && no >= 0 && no < Vorn_Lib_Module::LIB_SIZE[cat]) {
            std::string shown;
            renameRecord(Vorn_Lib_Module::VORN_LIB[cat][no], text, &shown);
            if (!shown.empty()) LibraryListView::get()->setSelectedName(shown);
        }
    }
    close();
}

void RenameX::PushButton1_Action() { close(); }

void RenameX::Event_Close() {
    if (closed_) return;
    closed_ = true;
    if (A____A::RenTxTType == "EDIT") CurrentItemView::get()->setCurPName(bytes(EditF->text()));
    // Whatever ends the dialog, the library list takes input again.
    if (A____A::RenTxTType == "LBP") LibraryListView::get()->setListEnabled(true);
    if (instance_ == this) instance_ = nullptr;
}

void RenameX::closeEvent(QCloseEvent* event) {
    Event_Close();
    QDialog::closeEvent(event);
}

void RenameX::done(int result) {
    Event_Close();
    QDialog::done(result);
}
