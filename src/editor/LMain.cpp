#include "editor/LMain.h"

#include "controls/Selector.h"
#include "core/App.h"
#include "core/WindowAccess.h"

#include <QCloseEvent>
#include <QLayout>
#include <QPainter>
#include <QPointer>

namespace {

QPointer<LMain> g_main;

// The content area; its painting belongs to the window.
class LMainContent : public QWidget {
public:
    LMainContent(LMain* owner) : QWidget(owner), owner_(owner) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter g(this);
        owner_->Event_Paint(g);
    }

private:
    LMain* owner_;
};

}  // namespace

LMain* LMain::get() {
    return WindowAccess::getOrCreate(g_main, [] { return new LMain; }, [](LMain* w) { w->show(); });
}

QColor LMain::backgroundColour() { return QColor(0x26, 0x25, 0x2E); }

LMain::LMain() {
    setWindowTitle("Kuvo Cube SoundEditor");
    content_ = new LMainContent(this);
    content_->setFixedSize(kContentWidth, kContentHeight);
    content_->setAutoFillBackground(false);
    setCentralWidget(content_);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, backgroundColour());
    setPalette(pal);
    // The window keeps its content size (plus the menu bar once it has one);
    // the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    Selector::setMainContent(content_);
}

LMain::~LMain() = default;

void LMain::Event_Paint(QPainter& g) { g.fillRect(content_->rect(), backgroundColour()); }

void LMain::Event_Close() {
    if (App::quitProgram) App::quitProgram();
}

void LMain::closeEvent(QCloseEvent* e) {
    e->accept();
    if (!App::isQuitting()) Event_Close();
}
