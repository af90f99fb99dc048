/*
 * Edits one name in a modal dialog and writes it where the kind says. showFor stores the target
 * and blocks in exec; OK then rebuilds the packed preset through renamed, or stores a drum beat's
 * name directly, and updates the list shown. An edit buffer name takes no part in that, as the
 * field sends it during typing. Every way of closing passes through Event_Close, which does the
 * final window updates once.
 */
#include "protocol/RenameDialog.h"

#include "controls/PresetNameField.h"
#include "core/Library.h"
#include "core/Selection.h"
#include "core/Records.h"
#include "core/UnitData.h"
#include "core/Views.h"
#include "core/WindowAccess.h"
#include "midi/EchoGuard.h"
#include "protocol/BankWinStyle.h"
#include "protocol/Packing.h"
#include "protocol/UnitCodes.h"
#include "protocol/UnitMsg.h"

#include <QCloseEvent>
#include <QPushButton>

#include <optional>

QPointer<RenameDialog> RenameDialog::instance_;

namespace {
// Latin-1 in both directions makes one character one byte, so text length and byte length agree.
std::string bytes(const QString& s) { return s.toLatin1().toStdString(); }
QString latin1(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

// A preset renamed: its packed data and its name.
struct RenamedPreset {
    std::string data;
    std::string name;
};

// The record's preset with the six-character name put into bytes 32 to 37,
// named with the name decoded back from them; nothing for a record that does
// not hold a packed preset.
std::optional<RenamedPreset> renamed(const PresetRef& rec, const std::string& text) {
    // Comes first because the record is dereferenced below.
    if (!isFull(rec)) return std::nullopt;
    const std::string codes = UnitCodes::toNameCode(Library::paddedName(text, UnitMsg::kNameLen));
    std::string block = Packing::unpack(rec->Data);
    // Both lengths are checked before the replacement: it then swaps equal lengths, the block
    // stays at 64 bytes and pack gives a full 74-byte record. A failed unpack arrives here as an
    // empty string.
    if (block.size() != UnitMsg::kPresetBlockLen || codes.size() != UnitMsg::kNameLen) return std::nullopt;
    block.replace(UnitMsg::kNameAt, UnitMsg::kNameLen, codes);
    // Reading the name back from the block makes the listed name agree with the stored codes, even
    // where the encoding altered the typed text.
    return RenamedPreset{Packing::pack(block), UnitCodes::readPresetName(block)};
}
}  // namespace

RenameDialog* RenameDialog::get() {
    return WindowAccess::getOrCreate(instance_, [] { return new RenameDialog(); });
}

RenameDialog* RenameDialog::existing() { return instance_; }

RenameDialog::RenameDialog(QWidget* parent) : QDialog(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Rename");
    BankWinStyle::dialogFrame(this, 247, 65);
    setWindowModality(Qt::ApplicationModal);

    EditF = new PresetNameField(this);
    EditF->setGeometry(60, 6, 126, 27);
    QFont f("Arial");
    f.setPixelSize(18);
    f.setBold(true);
    EditF->setFont(f);
    EditF->setFrame(true);
    EditF->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    EditF->setStyleSheet("QLineEdit { color: #000000; background: #83B4D1; }");
    {
        // The guard keeps text set by the program from going to the unit like typed text.
        const EchoGuard::Scope showing;
        EditF->setText("BYPASS");
    }
    // Stays off until showFor knows that the edit buffer is meant.
    EditF->SendName = false;

    PushButton1 = BankWinStyle::button(this, "Cancel", 39, 40, 69, 18);
    PushButton2 = BankWinStyle::button(this, "OK", 143, 40, 69, 18);
    PushButton2->setDefault(true);

    EditF->setObjectName("EditF");
    PushButton1->setObjectName("PushButton1");
    PushButton2->setObjectName("PushButton2");

    connect(PushButton1, &QPushButton::clicked, this, &RenameDialog::PushButton1_Action);
    connect(PushButton2, &QPushButton::clicked, this, &RenameDialog::PushButton2_Action);
}

void RenameDialog::showFor(const std::string& name, RenameKind kind, Bank bank, int32_t number) {
    {
        const EchoGuard::Scope showing;
        EditF->setText(latin1(name));
    }
    EditF->selectName();
    kind_ = kind;
    number_ = number;
    bank_ = bank;
    // Turned on only after the name has been filled in, so that just the user's own changes are
    // sent.
    EditF->SendName = (kind == RenameKind::EditBuffer);
    // Runs its own event loop until the dialog closes. With WA_DeleteOnClose set, exec deletes the
    // dialog before it returns, so no member may be touched after this line.
    exec();
}

void RenameDialog::PushButton2_Action() {
    const std::string text = bytes(EditF->text());
    if (kind_ == RenameKind::BankPreset) {
        const Bank bn = bank_;
        const int32_t no = number_;
        // The bank and slot are checked before they index the bank table; a target out of range
        // changes nothing and the dialog still closes.
        if (UnitData::isBank(bn) && no >= 0 && no <= 99) {
            // A slot without a full packed preset gives no result and is left as it is.
            if (const auto r = renamed(UnitData::presetBanks()[bn][std::size_t(no)], text)) {
                UnitData::updatePreset(bn, no, r->data, r->name);
                if (!r->name.empty()) PresetListView::get()->showListedName(no, r->name);
            }
        }
    } else if (kind_ == RenameKind::BankDrumBeat) {
        // Kept in the program only: a drum beat dump carries no name. The
        // drum beat window shows the row again when the dialog has closed.
        const Bank bn = bank_;
        const int32_t no = number_;
        if (UnitData::isBank(bn) && no >= 0 && no <= 99) {
            UnitData::renameDrumBeat(bn, no, text);
        }
    } else if (kind_ == RenameKind::LibraryPreset) {
        const int32_t cat = Selection::currentCategory(), no = number_;
        // The order matters: the category must be valid before it indexes the sizes, and the size
        // limits the position.
        if (cat >= 0 && cat < Library::kCategories && no >= 0 && no < Library::categorySizes()[cat]) {
            if (const auto r = renamed(Library::categoryItems()[cat][no], text)) {
                Library::updateItem(cat, no, r->data, r->name);
                if (!r->name.empty()) LibraryListView::get()->setSelectedName(r->name);
            }
        }
    }
    // Reached for all kinds; for the edit buffer it is the only thing OK does.
    close();
}

void RenameDialog::PushButton1_Action() { close(); }

void RenameDialog::Event_Close() {
    // One closing can arrive twice, since QDialog's closeEvent goes on to done for a visible
    // dialog. The flag keeps the updates below to a single run.
    if (closed_) return;
    closed_ = true;
    // Runs on Cancel too, because the typed name has already been sent and the main window must
    // show it.
    if (kind_ == RenameKind::EditBuffer) CurrentItemView::get()->showCurrentPresetName(bytes(EditF->text()));
    // Whatever ends the dialog, the library list takes input again.
    if (kind_ == RenameKind::LibraryPreset) LibraryListView::get()->setListEnabled(true);
    // From here get() makes a new dialog, even while this one still awaits deletion.
    if (instance_ == this) instance_ = nullptr;
}

void RenameDialog::closeEvent(QCloseEvent* event) {
    Event_Close();
    QDialog::closeEvent(event);
}

// Escape ends a dialog through reject and done, so the closing step has to be hooked in here as
// well as in closeEvent.
void RenameDialog::done(int result) {
    Event_Close();
    QDialog::done(result);
}
