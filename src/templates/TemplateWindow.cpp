/*
 * Gives the template windows their common controls and turns what the user does into calls on the
 * template logic. An edit in the rename field goes to Templates::renameTemplate, which writes the
 * stored name back to the list through the TemplateView interface; the logic fills the list and
 * moves its selection the same way. quietSelection_ links those methods with the list's callback,
 * so that a selection moved in code is not handled as a click. The controls stay null until a make
 * function runs, so methods that use the list test for it first.
 */
#include "templates/TemplateWindow.h"

#include "core/App.h"
#include "core/ScreenPlace.h"
#include "core/WindowAccess.h"
#include "core/WindowControls.h"
#include "protocol/BankWinStyle.h"
#include "templates/TemplateMenuBar.h"
#include "templates/Templates.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QMenuBar>
#include <QPushButton>

namespace {

QString latin1(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

// Keypad keys carry a modifier of their own; masking it out lets Ctrl+Delete on the keypad count
// as well.
bool controlOnly(const QKeyEvent& e) {
    return (e.modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

// Ctrl+A, Ctrl+K and Ctrl+Delete: the name field's own editing keys.
bool fieldEditingKey(const QKeyEvent& e) {
    return controlOnly(e) && (e.key() == Qt::Key_A || e.key() == Qt::Key_K || e.key() == Qt::Key_Delete);
}

// A shortcut of the template menu bar.
bool barShortcut(const QKeyEvent& e) {
    const QKeySequence pressed(e.keyCombination());
    for (const TemplateMenuBar::Item& it : TemplateMenuBar::get()->items())
        if (!it.shortcut.isEmpty() && TemplateMenuBar::shortcutOf(it.shortcut) == pressed) return true;
    return false;
}

// The key as the window's key handler takes it: Escape as code 27, else the
// key's text.
std::string keyText(const QKeyEvent& e) {
    if (e.key() == Qt::Key_Escape) return std::string(1, '\x1B');
    return e.text().toLatin1().toStdString();
}

}  // namespace

// ---- TemplateListBox ----

TemplateListBox::TemplateListBox(QWidget* parent) : ListBox(parent) {}

// ---- TemplateNameField ----

TemplateNameField::TemplateNameField(QWidget* parent) : QLineEdit(parent) {}

bool TemplateNameField::event(QEvent* e) {
    // Qt sends this event before it looks for a matching shortcut. Accepting it brings the key to
    // keyPressEvent as ordinary input; ignoring it lets the menu shortcut run, which QLineEdit
    // could otherwise claim for its own editing.
    if (e->type() == QEvent::ShortcutOverride) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (fieldEditingKey(*k)) {
            e->accept();
            return true;
        }
        // Whatever the platform's editing keys, the bar's other shortcuts act.
        if (barShortcut(*k)) {
            e->ignore();
            return false;
        }
    }
    return QLineEdit::event(e);
}

void TemplateNameField::keyPressEvent(QKeyEvent* e) {
    if (fieldEditingKey(*e)) {
        switch (e->key()) {
        case Qt::Key_A: selectAll(); break;
        case Qt::Key_K:
            // With the cursor at 4 in "Kick Drum" this selects 5 characters, " Drum". At the end
            // of the text the length is 0, nothing gets selected and del() is skipped. Text that
            // is already selected is deleted instead.
            if (!hasSelectedText()) setSelection(cursorPosition(), static_cast<int>(text().size()) - cursorPosition());
            if (hasSelectedText()) del();
            break;
        default:  // Delete
            if (!hasSelectedText()) cursorWordForward(true);
            if (hasSelectedText()) del();
            break;
        }
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

// ---- TemplateWindow ----

TemplateWindow::TemplateWindow(QWidget* parent, Qt::WindowFlags flags) : QMainWindow(parent, flags) {
    content_ = new QWidget(this);
    content_->setObjectName("content");
    setCentralWidget(content_);
}

TemplateWindow::~TemplateWindow() = default;

Qt::WindowFlags TemplateWindow::frameFlags(Qt::WindowType type) {
    return type | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
           Qt::WindowMinimizeButtonHint;
}

void TemplateWindow::setContentSize(int width, int height) {
    content_->setFixedSize(width, height);
    // The window then takes its size from the layout's hint, so the menu bar's height is added to
    // the fixed content size.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void TemplateWindow::attachMenuBar() {
    bar_ = TemplateMenuBar::get()->barFor(this);
    setMenuBar(bar_);
}

QAction* TemplateWindow::menuItem(const QString& name) const { return TemplateMenuBar::item(bar_, name); }

TemplateListBox* TemplateWindow::makeList(const QRect& place, int points) {
    auto* w = new TemplateListBox(content_);
    WindowControls::name(w, "LbGrid");
    w->setGeometry(place);
    w->setFont(BankWinStyle::systemFont(points));
    w->setColumnCount(2);
    w->horizontalHeader()->hide();
    w->setShowGrid(true);
    w->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    w->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    w->fitRowsToFont();
    // selectRow and removeAllRows raise quietSelection_ around their changes, so here the handler
    // runs only for changes made outside them.
    w->Change = [this] {
        if (!quietSelection_) LbGrid_Change();
    };
    LbGrid = w;
    return w;
}

TemplateNameField* TemplateWindow::makeRenameField(const QRect& place, const QColor& back, int points) {
    auto* w = new TemplateNameField(content_);
    WindowControls::name(w, "RenTxT");
    w->setGeometry(place);
    w->setFont(BankWinStyle::systemFont(points));
    w->setStyleSheet(QString("QLineEdit { background: %1; color: #000000; border: 1px solid #707070; padding: 0 2px; }")
                         .arg(back.name()));
    // textEdited: the user's edits only, never a text the window sets.
    connect(w, &QLineEdit::textEdited, this, [this] { RenTxT_KeyDown(); });
    RenTxT = w;
    return w;
}

QCheckBox* TemplateWindow::makeAutoSend(const QRect& place, const QString& caption, bool ticked, int points) {
    auto* w = new QCheckBox(caption, content_);
    WindowControls::name(w, "AutoL");
    w->setGeometry(place);
    w->setFont(BankWinStyle::systemFont(points));
    w->setChecked(ticked);
    AutoL = w;
    return w;
}

QPushButton* TemplateWindow::makeCloseButton(const QRect& place, int points) {
    auto* w = BankWinStyle::button(content_, "Close", place.x(), place.y(), place.width(), place.height(), points);
    WindowControls::name(w, "PushC");
    connect(w, &QPushButton::clicked, this, [this] { PushC_Action(); });
    PushC = w;
    return w;
}

void TemplateWindow::setDefaultButton(QPushButton* button) {
    // The old button loses its mark first, so at most one button set here is the default; nullptr
    // leaves none.
    if (default_) default_->setDefault(false);
    default_ = button;
    if (default_) default_->setDefault(true);
}

// ---- TemplateView ----

void TemplateWindow::removeAllRows() {
    if (!LbGrid) return;
    // Read before the rows go, because the selection goes with them. The handler is kept quiet
    // below, so the rename field has to be emptied here.
    const bool hadSelection = LbGrid->ListIndex() >= 0;
    quietSelection_ = true;
    LbGrid->DeleteAllRows();
    quietSelection_ = false;
    if (hadSelection && RenTxT) RenTxT->setText(QString());
}

void TemplateWindow::addRow(const std::string& text) {
    if (LbGrid) LbGrid->AddRow(latin1(text));
}

void TemplateWindow::setCell(int32_t row, int32_t column, const std::string& text) {
    if (LbGrid) LbGrid->setCell(row, column, latin1(text));
}

int32_t TemplateWindow::rowCount() const { return LbGrid ? LbGrid->rowCount() : 0; }

int32_t TemplateWindow::selectedRow() const { return LbGrid ? LbGrid->ListIndex() : -1; }

// The list's own change is silenced and the handler called once at the end, so it runs exactly
// once even if the row was already selected. In a list of 3 rows, row 5 clears the selection and
// the handler gets -1.
void TemplateWindow::selectRow(int32_t row) {
    if (!LbGrid) return;
    quietSelection_ = true;
    if (row >= 0 && row < LbGrid->rowCount()) {
        LbGrid->selectRow(row);
        LbGrid->scrollTo(LbGrid->model()->index(row, 0));
    } else {
        LbGrid->clearSelection();
    }
    quietSelection_ = false;
    LbGrid_Change();
}

// QWidget::show is not virtual: a call through a QWidget pointer shows the window without these
// two steps.
void TemplateWindow::show() {
    ScreenPlace::keepOnScreen(this);
    WindowAccess::bringToFront(this);
}

// ---- Handlers ----

void TemplateWindow::LbGrid_Change() { handleSelectedRow(LbGrid ? LbGrid->ListIndex() : -1); }

bool TemplateWindow::RenTxT_KeyDown() {
    if (!LbGrid || !RenTxT) return false;
    if (LbGrid->rowCount() == 0) {
        RenTxT->setText(QString());
        return false;
    }
    const int32_t row = LbGrid->ListIndex();
    // The rename writes only to the store and the list's cells, not to this field, so the user's
    // cursor stays where it is while typing.
    if (row >= 0) Templates::renameTemplate(kind(), row, nameBytes(RenTxT->text()));
    return false;
}

void TemplateWindow::PushC_Action() { hide(); }

bool TemplateWindow::Event_KeyDown(const std::string& key) {
    if (key.size() == 1 && key[0] == '\x1B') hide();
    return false;
}

bool TemplateWindow::Event_CancelClose(bool quitting) {
    if (quitting) return false;
    hide();
    return true;
}

// Stored names are padded to a fixed length; left in, those blanks would put the end of the field
// behind them. "Lead   " gives "Lead", while blanks inside or before the name stay.
QString TemplateWindow::rowName(int32_t row) const {
    if (!LbGrid || row < 0 || row >= LbGrid->rowCount()) return {};
    QString name = LbGrid->Cell(row, 1);
    qsizetype n = name.size();
    while (n > 0 && name[n - 1] == QChar(' ')) --n;
    name.truncate(n);
    return name;
}

std::string TemplateWindow::nameBytes(const QString& text) {
    std::string out;
    // Going by whole code points gives one byte per character: é becomes 0xE9, and an emoji, two
    // units in a QString, becomes one blank instead of two.
    for (char32_t c : text.toUcs4()) out.push_back(c <= 0xFF ? static_cast<char>(c) : ' ');
    return out;
}

void TemplateWindow::showRowName(int32_t row) {
    if (!RenTxT) return;
    RenTxT->setText(rowName(row));
}

void TemplateWindow::closeEvent(QCloseEvent* e) {
    // Ignoring the event keeps the window alive, so its list and field are still there at the next
    // show. Event_Close runs only on the accepted path.
    if (Event_CancelClose(App::isQuitting())) {
        e->ignore();
        return;
    }
    e->accept();
    Event_Close();
}

void TemplateWindow::keyPressEvent(QKeyEvent* e) {
    Event_KeyDown(keyText(*e));
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    // Qt presses a default button by itself only in dialogs, so a main window has to do it here.
    // Keypad Enter carries the keypad modifier, which is masked out; Return with Ctrl, Shift or
    // Alt falls through to the base class, as does a disabled button.
    if (enter && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && default_ && default_->isEnabled() &&
        isVisible()) {
        default_->click();
        e->accept();
        return;
    }
    QMainWindow::keyPressEvent(e);
}
