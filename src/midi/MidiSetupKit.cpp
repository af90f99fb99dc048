#include "midi/MidiSetupKit.h"

#include "core/PortChoice.h"
#include "core/Views.h"
#include "midi/EchoGuard.h"
#include "midi/MidiInput.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

namespace MidiSetupKit {

namespace {

// Keeps a notice readable, closable and clear of the window the user looks
// at: beside the window it is about, so that it hides none of the window's
// buttons (Reset among them, which the notice asks for), or, while a modal
// window is up (a transfer window, Preferences, a question), beside that one,
// whose text the user must read to answer it. A modal window takes the input
// of every other window; the notice then belongs to it (its transient child)
// and stays free to be closed, and goes back to its own window once the modal
// one has gone. Beside a window is below its frame where the screen has room,
// else above it, to its right or to its left; where none has room, where most
// of the notice is seen. Placed again whenever the window it stands beside is
// shown, moved or resized, and raised with it whenever it is shown or made
// active: the two go together.
class NoticePlace : public QObject {
public:
    NoticePlace(QWidget* notice, QWidget* window)
        : QObject(notice),
          notice_(notice),
          window_(window),
          ownParent_(notice->windowHandle() ? notice->windowHandle()->transientParent() : nullptr) {
        // Every window's events pass here while the notice is up: a modal
        // window may open anywhere.
        qApp->installEventFilter(this);
        follow();
    }
    bool eventFilter(QObject* watched, QEvent* e) override {
        const QEvent::Type type = e->type();
        if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::Move && type != QEvent::Resize &&
            type != QEvent::WindowActivate)
            return false;
        if (!watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!widget->isWindow() || widget == notice_) return false;
        // A modal window shown or gone: the application knows which modal
        // window is up once the show or hide is through.
        if ((type == QEvent::Show && (widget->isModal() || widget->testAttribute(Qt::WA_ShowModal))) ||
            (type == QEvent::Hide && widget == modal_)) {
            QTimer::singleShot(0, this, [this] { follow(); });
            return false;
        }
        if (widget != beside()) return false;
        if (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize) place();
        if (type == QEvent::Show || type == QEvent::WindowActivate) notice_->raise();
        return false;
    }

private:
    QWidget* beside() const { return modal_ ? modal_.data() : window_.data(); }

    // Stands beside the modal window that is up, else beside its own window.
    void follow() {
        QWidget* modal = QApplication::activeModalWidget();
        modal_ = modal && modal != notice_ && modal->windowHandle() ? modal : nullptr;
        if (QWindow* own = notice_->windowHandle())
            own->setTransientParent(modal_ ? modal_->windowHandle() : ownParent_.data());
        place();
        notice_->raise();
    }

    void place() {
        const QWidget* window = beside();
        if (!window || !window->isVisible()) return;
        constexpr int kGap = 8;
        const QRect frame = window->frameGeometry();
        const QSize size = notice_->frameGeometry().size().expandedTo(notice_->sizeHint());
        const QScreen* screen = window->screen();
        const QRect room = screen ? screen->availableGeometry() : QRect();
        const QPoint places[] = {
            {frame.left(), frame.bottom() + 1 + kGap},
            {frame.left(), frame.top() - kGap - size.height()},
            {frame.right() + 1 + kGap, frame.top()},
            {frame.left() - kGap - size.width(), frame.top()},
        };
        QPoint best = places[0];
        qint64 bestSeen = -1;
        for (const QPoint& at : places) {
            const QRect seen = room.isValid() ? room.intersected(QRect(at, size)) : QRect(at, size);
            const qint64 area = qint64(seen.width()) * seen.height();
            if (area > bestSeen) {
                best = at;
                bestSeen = area;
            }
            if (!room.isValid() || room.contains(QRect(at, size))) break;
        }
        notice_->move(best);
    }

    QWidget* notice_;
    QPointer<QWidget> window_;     // the window the notice is about
    QPointer<QWidget> modal_;      // the modal window it stands beside, while one is up
    QPointer<QWindow> ownParent_;  // its transient parent as made, given back once no modal window is up
};

}  // namespace

// Sizes are laid out in pixels, and so are the type sizes: a 12 point text
// is 12 pixels high whatever the screen's resolution.
QFont pixelFont(int size) {
    QFont f;
    f.setPixelSize(size);
    return f;
}

QLabel* statusText(QWidget* parent, int x, int y, int w, int h, Qt::Alignment align, const char* colour, int size) {
    auto* l = new QLabel(QStringLiteral("-"), parent);
    l->setGeometry(x, y, w, h);
    l->setAlignment(align | Qt::AlignVCenter);
    l->setFont(pixelFont(size));
    l->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(colour)));
    return l;
}

QCheckBox* checkBox(QWidget* parent, const char* text, int x, int y, int w, int h, int size, const char* tip) {
    auto* c = new QCheckBox(QString::fromLatin1(text), parent);
    c->setGeometry(x, y, w, h);
    c->setFont(pixelFont(size));
    if (tip) c->setToolTip(QString::fromLatin1(tip));
    return c;
}

QPushButton* button(QWidget* parent, const char* text, int x, int y, const char* tip) {
    auto* b = new QPushButton(QString::fromLatin1(text), parent);
    b->setGeometry(x, y, 69, 22);
    b->setAutoDefault(false);
    if (tip) b->setToolTip(QString::fromLatin1(tip));
    return b;
}

QTreeWidget* makeList(QWidget* parent, const QString& heading, int x, int y, int w, int h) {
    auto* t = new QTreeWidget(parent);
    t->setGeometry(x, y, w, h);
    t->setColumnCount(2);
    t->setHeaderLabels({QStringLiteral(" "), heading});
    t->setColumnWidth(0, 20);
    t->setColumnWidth(1, 300);
    t->setRootIsDecorated(false);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t->setDragEnabled(false);
    t->setSortingEnabled(false);
    t->header()->setSectionsClickable(false);  // a heading click never reorders the rows
    t->header()->setStretchLastSection(false);
    t->setFont(pixelFont(12));
    return t;
}

int selectedRow(QTreeWidget* list) {
    const auto items = list->selectedItems();
    return items.isEmpty() ? -1 : list->indexOfTopLevelItem(items.first());
}

void selectRow(QTreeWidget* list, int row) {
    if (row < 0 || row >= list->topLevelItemCount()) {
        list->clearSelection();
        return;
    }
    list->setCurrentItem(list->topLevelItem(row));
}

void fill(QTreeWidget* list, const std::vector<std::string>& labels, int count) {
    for (int i = 1; i <= count && static_cast<std::size_t>(i) < labels.size(); ++i) {
        auto* item = new QTreeWidgetItem(list);
        item->setText(0, QString::number(i));
        item->setText(1, QString::fromStdString(labels[static_cast<std::size_t>(i)]));
    }
}

int findUnit(QTreeWidget* list) {
    for (int r = 0; r < list->topLevelItemCount(); ++r)
        if (list->topLevelItem(r)->text(1).toLower().contains(QLatin1String("kuvo cube"))) return r;
    return -1;
}

void chooseUnitPorts(QTreeWidget* cbi, QTreeWidget* Cbo, QTreeWidget* cbk, QCheckBox* ChKbd) {
    PortChoice::chooseUnitInput(findUnit(cbi));
    PortChoice::chooseUnitOutput(findUnit(Cbo));
    const EchoGuard::Scope choosing;
    if (PortChoice::unitInputRow() == -1 || PortChoice::unitOutputRow() == -1) {
        PortChoice::noteUnitPortsFound(false);
        cbi->clearSelection();
        Cbo->clearSelection();
    } else {
        selectRow(cbi, PortChoice::unitInputRow());
        selectRow(Cbo, PortChoice::unitOutputRow());
        PortChoice::noteUnitPortsFound(true);
    }
    // The main window tells it at once, not only when it is next activated.
    StatusView::get()->showUnitPortsFound(PortChoice::unitPortsFound());
    if (cbk->topLevelItemCount() > 0 && PortChoice::controllerInputRow() < cbk->topLevelItemCount()) {
        selectRow(cbk, PortChoice::controllerInputRow());
    } else {
        const QSignalBlocker block(ChKbd);  // no move of the user's: its handler does not see it
        ChKbd->setChecked(false);
    }
}

QString noMidiSystemHelp(const MidiPorts::Missing& why) {
    const QString setTo = QStringLiteral("The program is set to use %1 (KCUBE_MIDI_API or the setting midi/api), ");
    // A JACK server that is there but did not answer, or refused the
    // client, is told as such: it is to run again (or be started again where
    // it hangs) or to be asked again, not to be started.
    const QString noJack = why.jackShortOfMemory
                               ? QStringLiteral("there was not enough memory to open the JACK client")
                           : why.jackServerSilent
                               ? QStringLiteral("the JACK server did not answer: it is there, but stopped or hung, "
                                                "or the machine is too busy for it")
                           : why.jackServerRefused
                               ? QStringLiteral("the JACK server is running, but refused the program's client")
                               : QStringLiteral("no JACK server is running");
    QString reason;
    if (why.alsaSequencer && why.jackServer)
        reason = QStringLiteral("This machine has no ALSA sequencer, and ") + noJack + QStringLiteral(".");
    else if (why.alsaSequencer)
        reason = setTo.arg(QStringLiteral("ALSA")) + QStringLiteral("and this machine has no ALSA sequencer.");
    else if (why.jackServer)
        reason = setTo.arg(QStringLiteral("JACK")) + QStringLiteral("and ") + noJack + QStringLiteral(".");
    else
        reason = QStringLiteral("No MIDI system could be opened.");
    // Starting a server helps at once only where JACK is among the systems tried.
    QString connect;
    if (why.alsaSequencer && !why.jackServer)
        connect = QStringLiteral("To connect the unit, start a JACK server or PipeWire and run the program with "
                                 "KCUBE_MIDI_API=jack.");
    else if (why.jackShortOfMemory)
        connect = QStringLiteral("To connect the unit, once other programs have freed memory, press Reset in "
                                 "Midi > Midi Setup.");
    else if (why.jackServerSilent)
        connect = QStringLiteral("To connect the unit, once the JACK server runs again (start it again if it has "
                                 "hung), press Reset in Midi > Midi Setup.");
    else if (why.jackServerRefused)
        connect = QStringLiteral("To connect the unit, press Reset in Midi > Midi Setup; if the JACK server "
                                 "refuses again, start it again.");
    else
        connect = QStringLiteral("To connect the unit, start a JACK server or PipeWire, then press Reset in "
                                 "Midi > Midi Setup.");
    return reason + QStringLiteral("\n\n") + connect +
           QStringLiteral("\n\nTo look around without a unit, run the program with KCUBE_MIDI_API=loopback.");
}

namespace {

// A notice about the MIDI system beside the window.
QMessageBox* tell(QWidget* parent, const QString& text, const QString& help) {
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Midi Setup"), text, QMessageBox::Ok, parent);
    box->setInformativeText(help);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // It blocks nothing: the window it is about stays usable, its Reset too.
    box->setWindowModality(Qt::NonModal);
    box->show();
    new NoticePlace(box, parent);
    return box;
}

// The same, with the main window's status line saying the unit is not
// connected.
QMessageBox* tellNotConnected(QWidget* parent, const QString& text, const QString& help) {
    QMessageBox* box = tell(parent, text, help);
    StatusView::get()->setStatus("Kuvo Cube NOT connected");
    return box;
}

}  // namespace

QMessageBox* tellNoMidiSystem(QWidget* parent, const MidiPorts::Missing& why) {
    return tellNotConnected(parent, QStringLiteral("Couldn't create a MIDI Client..."), noMidiSystemHelp(why));
}

QMessageBox* tellMidiSystemLost(QWidget* parent) {
    return tellNotConnected(
        parent, QStringLiteral("The JACK server has stopped: the Kuvo Cube is no longer connected."),
        QStringLiteral("Nothing is sent to the unit or received from it any more.\n\n"
                       "To connect the unit again, start the JACK server (or PipeWire), then press Reset "
                       "in Midi > Midi Setup."));
}

QMessageBox* tellServerPaused(QWidget* parent, bool paused) {
    if (!paused) {
        QMessageBox* box = tell(parent, QStringLiteral("The JACK server answers again: the Kuvo Cube is connected again."),
                                QStringLiteral("A transfer that the pause stopped begins again with its Start button."));
        StatusView::get()->setStatus("Kuvo Cube connected again");
        return box;
    }
    return tellNotConnected(
        parent,
        QStringLiteral("The JACK server has paused the program: the Kuvo Cube is not connected during the pause."),
        QStringLiteral("The server, or a JACK client that it waits for, has stopped. Nothing is sent to the unit or "
                       "received from it meanwhile; a transfer under way waits, and stops (saying so) only if the "
                       "pause outlasts its tries.\n\n"
                       "Once the pause ends, the program connects the unit again by itself and says so, and a "
                       "transfer that waited goes on. Should the pause not end, start the JACK server (or PipeWire) "
                       "again, then press Reset in Midi > Midi Setup."));
}

QMessageBox* tellInputLost(QWidget* parent, MidiPorts::InputPort port) {
    const QString from = port == MidiPorts::InputPort::Unit ? QStringLiteral("the Kuvo Cube")
                                                            : QStringLiteral("the MIDI controller");
    return tell(parent,
                QStringLiteral("Messages from %1 were lost: the program was too busy to take them in.").arg(from),
                QStringLiteral("A message that came only in part was dropped whole, so no half message was used; "
                               "what came meanwhile is missing."));
}

void activated(QCheckBox* CheckMS, QCheckBox* MidiClockCheck) {
    {
        const QSignalBlocker block(CheckMS);  // showing the mapping's state is no move of the user's
        CheckMS->setChecked(ControllerMapping::get()->mappingOn());
    }
    MidiClockCheck->setChecked(MidiInput::clockSensing());
    MidiInput::setClockSensing(MidiClockCheck->isChecked());  // its action, whether or not the tick changed
    MidiInput::pollUnit();
}

void frame(QDialog* window, int width, int height) {
    window->setWindowTitle(QStringLiteral("Midi Setup"));
    window->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint);
    window->setModal(false);
    window->setFixedSize(width, height);
}

}  // namespace MidiSetupKit
