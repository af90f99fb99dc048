/*
 * Builds the dialog a transfer window derives from, placing its controls from a Layout, and
 * supplies the behaviour that does not depend on the direction of the transfer. Button and scroll
 * bar signals end in virtual methods, so the derived window decides what Start does and calls
 * showStopped, showWide and placeStatusLine to move the status line between its two places.
 * Closing by event and closing by result meet in runClose, which lets Event_Close through a single
 * time. The static text methods turn slot numbers and a stop cause into the sentence shown.
 */
#include "protocol/TransferWindow.h"

#include "protocol/BankWinStyle.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStringList>

#include <algorithm>

TransferWindow::TransferWindow(const Layout& layout) : QDialog(nullptr) {
    // Closing deletes the object, so a pointer kept for later must be one that clears itself, such
    // as a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(layout.title);
    BankWinStyle::dialogFrame(this, layout.size.width(), layout.size.height());

    PBar = new QProgressBar(this);
    PBar->setGeometry(layout.pbar);
    PBar->setRange(0, 100);
    PBar->setValue(0);
    PBar->setTextVisible(false);

    const QRect st = layout.stat;
    Stat = BankWinStyle::text(this, "-", st.x(), st.y(), st.width(), st.height());
    statPlace_ = st;
    const int below = std::min({layout.scroll.top(), layout.panel.top(), layout.cancel.top(), layout.start.top()});
    // QRect::right() is the last column inside the rectangle, hence the + 1. With a progress bar
    // at x 12 of width 371, a status line at (11, 25) and the topmost control at y 70, the width
    // is 382 - 11 + 1 = 372 and the height 70 - 2 - 25 = 43.
    stoppedPlace_ = QRect(st.x(), st.y(), layout.pbar.right() - st.x() + 1, below - 2 - st.y());

    HScroll1 = new QScrollBar(Qt::Horizontal, this);
    HScroll1->setGeometry(layout.scroll);
    HScroll1->setRange(0, 100);
    HScroll1->setValue(0);
    HScroll1->setSingleStep(1);
    HScroll1->setPageStep(20);
    HScroll1->setTracking(true);

    const QRect pn = layout.panel;
    SSPanel1 = BankWinStyle::text(this, "-", pn.x(), pn.y(), pn.width(), pn.height());

    const QRect cn = layout.cancel, sb = layout.start;
    PushButton1 = BankWinStyle::button(this, "Cancel", cn.x(), cn.y(), cn.width(), cn.height());
    StartCom = BankWinStyle::button(this, "Start", sb.x(), sb.y(), sb.width(), sb.height());
    StartCom->setDefault(true);

    PBar->setObjectName("PBar");
    Stat->setObjectName("Stat");
    HScroll1->setObjectName("HScroll1");
    SSPanel1->setObjectName("SSPanel1");
    PushButton1->setObjectName("PushButton1");
    StartCom->setObjectName("StartCom");

    // Connected after the values above are set: a signal during construction would call a pure
    // virtual method before the derived part exists.
    connect(StartCom, &QPushButton::clicked, this, [this] { StartCom_Action(); });
    connect(PushButton1, &QPushButton::clicked, this, &TransferWindow::PushButton1_Action);
    connect(HScroll1, &QScrollBar::valueChanged, this, [this](int v) { HScroll1_ValueChanged(v); });

    // Other windows take no input while a transfer window is shown; showing
    // does not wait, so the accessor returns at once.
    setWindowModality(Qt::ApplicationModal);
}

void TransferWindow::PushButton1_Action() { close(); }

QString TransferWindow::stoppedText(StopCause cause, const QString& item, const QString& unchecked, Unchecked what) {
    // A single slot name has no space, while bankSlots puts spaces between several, so a space
    // selects the plural.
    const bool several = item.contains(' ');
    const QString why =
        cause == StopCause::NoAnswer ? QStringLiteral("The Kuvo Cube did not answer at %1.")
        : cause == StopCause::PortScan ? QStringLiteral("The MIDI ports were reset (Midi Setup) at %1.")
        : cause == StopCause::NotConfirmed ? QStringLiteral("The preset in %1 could not be read for certain.")
        : several ? QStringLiteral("The Kuvo Cube did not keep the presets written to %1.")
                  : QStringLiteral("The Kuvo Cube did not keep the preset written to %1.");
    QString text = why.arg(item) + QStringLiteral(" The transfer was stopped; Start begins it again.");
    if (!unchecked.isEmpty())
        text += (what == Unchecked::Written ? QStringLiteral(" %1 may not hold what was written.")
                                            : QStringLiteral(" %1 may not hold the Kuvo Cube's presets."))
                    .arg(unchecked);
    return text;
}

QString TransferWindow::userSlots(const std::vector<int32_t>& numbers) {
    return bankSlots(numbers, QStringLiteral("U-"));
}

QString TransferWindow::bankSlots(const std::vector<int32_t>& numbers, const QString& prefix) {
    const auto name = [&prefix](int32_t n) { return prefix + QString("%1").arg(n, 2, 10, QChar('0')); };
    QStringList parts;
    for (std::size_t i = 0; i < numbers.size();) {
        std::size_t j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
        // Two neighbours are named singly, as a range would save nothing. For 5, 6, 7, 9 the first
        // run has i = 0 and j = 2 and gives "U-05 to U-07"; 9 stands alone, and the result is
        // "U-05 to U-07 and U-09". The numbers must ascend for runs to be found.
        if (j - i >= 2) {
            parts << name(numbers[i]) + " to " + name(numbers[j]);
            i = j + 1;
        } else {
            parts << name(numbers[i]);
            ++i;
        }
    }
    if (parts.size() < 2) return parts.join(QString());
    const QString last = parts.takeLast();
    return parts.join(", ") + " and " + last;
}

void TransferWindow::showStopped(StopCause cause, const QString& item, const QString& unchecked, Unchecked what) {
    showWide(stoppedText(cause, item, unchecked, what));
    StartCom->setEnabled(true);
}

void TransferWindow::showWide(const QString& text) {
    Stat->setGeometry(stoppedPlace_);
    Stat->setWordWrap(true);
    Stat->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Stat->setText(text);
}

void TransferWindow::placeStatusLine() {
    Stat->setWordWrap(false);
    Stat->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Stat->setGeometry(statPlace_);
}

void TransferWindow::runClose() {
    if (closed_) return;
    // Set before the call, so that a close that comes back here from within Event_Close does
    // nothing.
    closed_ = true;
    Event_Close();
}

void TransferWindow::closeEvent(QCloseEvent* event) {
    runClose();
    QDialog::closeEvent(event);
}

void TransferWindow::done(int result) {
    runClose();
    QDialog::done(result);
}

void TransferWindow::changeEvent(QEvent* event) {
    // ActivationChange also arrives when the window loses activation; isActiveWindow() lets only
    // the gain through.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) Event_Activate();
    QDialog::changeEvent(event);
}

void TransferWindow::showEvent(QShowEvent* event) {
    // Some platforms never activate a window (offscreen); what activation
    // sets up must hold as soon as the window shows.
    Event_Activate();
    QDialog::showEvent(event);
}
