/*
 * Lets the user choose a user slot and a name for the pending write, then has UnitWrites carry it
 * out or drops it. The constructor fills the list from the pending kind, so the write must be
 * pending before the dialog is made. OK and Cancel both end in finish, which clears instance_ and
 * then closes; closeEvent reads instance_ to tell that close from any other.
 */
#include "protocol/WriteDialog.h"

#include "controls/PresetNameField.h"
#include "controls/ShownName.h"
#include "core/App.h"
#include "core/Records.h"
#include "core/UnitData.h"
#include "core/WindowAccess.h"
#include "protocol/BankWinStyle.h"
#include "protocol/PendingRequests.h"
#include "protocol/UnitWrites.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

QPointer<WriteDialog> WriteDialog::instance_;

namespace {
// Latin-1 gives each byte the character of the same number, so a name byte of 128 or more is not
// taken for part of a UTF-8 sequence.
QString latin1(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }
std::string bytes(const QString& s) { return s.toLatin1().toStdString(); }
QString slotText(int n) { return QString("U-%1").arg(n, 2, 10, QChar('0')); }

// The top window of a class, a shown one before a hidden one; nullptr when
// there is none.
QWidget* topWindowOf(const char* className) {
    // inherits goes by Qt's class names, so a subclass matches too. The second pass runs only when
    // no matching window is shown.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits(className) && !w->isHidden()) return w;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits(className)) return w;
    return nullptr;
}
}  // namespace

WriteDialog* WriteDialog::get() {
    return WindowAccess::getOrCreate(instance_, [] { return new WriteDialog(); });
}

WriteDialog* WriteDialog::existing() { return instance_; }

WriteDialog::WriteDialog(QWidget* parent) : QDialog(parent) {
    // An accepted close deletes the dialog, so the next write gets a new one with a newly filled
    // list.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Write");
    // Left only through OK or Cancel: no close box.
    BankWinStyle::dialogFrame(this, 412, 112, false, false);

    Label1 = BankWinStyle::text(this, "Destination:", 7, 6, 82, 14);
    CurPNo = BankWinStyle::text(this, "U-00", 101, 5, 38, 16, 12, true);
    CurPNo->setStyleSheet("color: #000080;");
    StaticText1 = BankWinStyle::text(this, "Preset name:", 220, 5, 100, 20);

    List1 = new QListWidget(this);
    List1->setGeometry(7, 29, 191, 71);
    List1->setFont(BankWinStyle::systemFont(12));
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    List1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    List1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    List1->setDragEnabled(false);

    RenTxT = new PresetNameField(this);
    RenTxT->setGeometry(210, 29, 126, 31);
    RenTxT->setFont(BankWinStyle::systemFont(18, true));
    RenTxT->setFrame(true);
    RenTxT->setStyleSheet("QLineEdit { color: #000000; background: #94E1EF; }");
    RenTxT->SendName = false;

    scl = BankWinStyle::button(this, "Cancel", 218, 79, 75, 21);
    oks = BankWinStyle::button(this, "OK", 305, 79, 75, 21);
    oks->setDefault(true);

    Label1->setObjectName("Label1");
    CurPNo->setObjectName("CurPNo");
    StaticText1->setObjectName("StaticText1");
    List1->setObjectName("List1");
    RenTxT->setObjectName("RenTxT");
    scl->setObjectName("scl");
    oks->setObjectName("oks");

    connect(List1, &QListWidget::itemSelectionChanged, this, &WriteDialog::List1_Change);
    connect(oks, &QPushButton::clicked, this, &WriteDialog::oks_Action);
    connect(scl, &QPushButton::clicked, this, &WriteDialog::scl_Action);

    // Needs List1, so it runs after the controls are made.
    Event_Open();
    WriteDialogView::set(this);
}

// Also covers a dialog destroyed along with its parent window, which does not pass through finish.
WriteDialog::~WriteDialog() { WriteDialogView::unset(this); }

void WriteDialog::showForPreset(const std::string& name) {
    RenTxT->setText(latin1(name));
    RenTxT->selectName();
    showWithin(topWindowOf("MainWindow"));
}

void WriteDialog::showForDrum() { showWithin(topWindowOf("DrumBeatWindow")); }

void WriteDialog::Event_Open() {
    List1->clear();
    kind_ = PendingRequests::pendingWrite();
    if (kind_ != PendingWrite::Preset && kind_ != PendingWrite::DrumBeat) return;
    // Each slot gets a row, even one without a record, so that the row number is the slot number.
    // List1_Change and oks_Action rely on this.
    for (int i = 0; i < 100; ++i) {
        std::string name;
        if (kind_ == PendingWrite::Preset) {
            if (const PresetRef& p = UnitData::presetBanks()[Bank::User][i]) name = p->Name;
        } else {
            if (const DrumBeatRef& s = UnitData::drumBeatBanks()[Bank::User][i]) name = s->Name;
        }
        List1->addItem(slotText(i) + "  " + ShownName::of(name));
    }
    // No slot is chosen to start with, and OK does nothing until the user picks one.
    List1->setCurrentRow(-1);
    List1->clearSelection();
}

void WriteDialog::List1_Change() {
    const QList<QListWidgetItem*> sel = List1->selectedItems();
    if (sel.isEmpty()) return;
    // Row 7 shows as "U-07".
    CurPNo->setText(slotText(List1->row(sel.first())));
}

void WriteDialog::oks_Action() {
    const QList<QListWidgetItem*> sel = List1->selectedItems();
    if (sel.isEmpty()) return;
    // From here on a second click on OK has no effect.
    oks->setEnabled(false);
    const int32_t n = List1->row(sel.first());
    const std::string name = bytes(RenTxT->text());
    // This drops the pending write itself, whereas scl_Action has to do so on its own.
    UnitWrites::writePendingItem(n, name);
    finish();
}

void WriteDialog::scl_Action() {
    PendingRequests::dropWrite();
    finish();
}

void WriteDialog::finish() {
    // Must come before close: while instance_ still points here, closeEvent refuses the close
    // unless the program is quitting. The view is unset now as well, since the deletion comes only
    // after the close.
    if (instance_ == this) instance_ = nullptr;
    WriteDialogView::unset(this);
    close();
}

void WriteDialog::showWithin(QWidget* parent) {
    if (parent && parentWidget() != parent) {
        // The flags are passed again because setParent without them would reset them. setParent
        // also hides the dialog, which lets the new modality take effect at the show below.
        setParent(parent, windowFlags() | Qt::Sheet);
        setWindowModality(Qt::WindowModal);
    } else if (!parent && !parentWidget()) {
        // Reached only when there is neither a given nor an earlier parent; a dialog that already
        // has one stays with it when parent is null.
        setWindowModality(Qt::ApplicationModal);
    }
    show();
}

void WriteDialog::closeEvent(QCloseEvent* event) {
    // Only OK and Cancel end the dialog, except when the program quits: a
    // refused close would stop the quit, and the program would go on without
    // a window and without saving its data.
    if (instance_ == this && !App::isQuitting()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void WriteDialog::keyPressEvent(QKeyEvent* event) {
    // Escape is bound to no button.
    if (event->key() == Qt::Key_Escape) {
        // QDialog itself would reject the dialog on Escape, without running scl_Action, and the
        // write would stay pending.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
