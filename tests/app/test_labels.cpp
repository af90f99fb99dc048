// Every fixed text of every window fits its control with the fonts the
// scripts install (DejaVu alone: the test program's fontconfig knows no other
// face, see CMakeLists.txt). One whole run of the program opens each window
// through its accessor, as its commands do, and each text it shows is
// measured where it is drawn:
// - what a widget paints (labels, buttons, check boxes, group titles, the
//   round buttons, table headings) is painted again onto a device that keeps
//   the texts and where they go instead of pixels;
// - what the custom controls draw onto their surfaces (the parameter
//   captions) is told through Canvas::textDrawn.
// A text whose ink leaves its control (or the clip it is drawn in), or that
// is drawn shortened with an ellipsis, is named with its window.
#include "AppRunKit.h"
#include "app/AppQt.h"
#include "app/Splash.h"
#include "ccmap/ControllerMappingWindow.h"
#include "ccmap/ControllerPickList.h"
#include "ccmap/ParameterPickList.h"
#include "controls/Canvas.h"
#include "controls/RoundButton.h"
#include "controls/ValuePopup.h"
#include "core/PreferencesWindow.h"
#include "core/QuestionBox.h"
#include "core/TemplateStore.h"
#include "core/WindowAccess.h"
#include "drumseq/DrumBeatWindow.h"
#include "editor/About.h"
#include "editor/MainWindow.h"
#include "editor/TransparencyPopup.h"
#include "filterseq/FilterSequencerWindow.h"
#include "library/LibraryWindow.h"
#include "midi/MidiDeviceSetupWindow.h"
#include "midi/MidiSetupWindow.h"
#include "protocol/ReceiveWindow.h"
#include "protocol/RenameDialog.h"
#include "protocol/TransmitWindow.h"
#include "protocol/WriteDialog.h"
#include "templates/Templates.h"
#include "templates/TemplateListWindow.h"
#include "WaitFor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextItem>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using apprun::freshConfigHome;
using apprun::runOnce;
using testwait::waitFor;

constexpr int kDeadlineMs = 20000;

// A text as painted: its words and font, where its baseline starts, and the
// rectangle of what it may show (the device cut by the painter's clip), in
// the device's pixels.
struct PaintedText {
    QString text;
    QFont font;
    QPointF baseline;
    QRectF shown;
};

// A paint engine that draws nothing and keeps every text item with where it
// goes.
class TextEngine : public QPaintEngine {
public:
    explicit TextEngine(QRectF device) : QPaintEngine(QPaintEngine::AllFeatures), device_(device) {}
    std::vector<PaintedText> texts;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    void drawRects(const QRectF*, int) override {}
    void drawRects(const QRect*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawTextItem(const QPointF& at, const QTextItem& item) override {
        const QTransform toDevice = painter()->deviceTransform();
        QRectF shown = device_;
        if (painter()->hasClipping()) shown &= toDevice.map(painter()->clipRegion()).boundingRect();
        texts.push_back({item.text(), item.font(), toDevice.map(at), shown});
    }

private:
    QRectF device_;
};

// A device the size of one widget, with its screen's resolution, on which a
// widget paints into a TextEngine.
class TextDevice : public QPaintDevice {
public:
    explicit TextDevice(const QWidget* like) : like_(like), engine_(QRectF(like->rect())) {}
    QPaintEngine* paintEngine() const override { return &engine_; }
    const std::vector<PaintedText>& texts() const { return engine_.texts; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth: return like_->width();
        case PdmHeight: return like_->height();
        case PdmWidthMM: return like_->widthMM();
        case PdmHeightMM: return like_->heightMM();
        case PdmNumColors: return like_->colorCount();
        case PdmDepth: return like_->depth();
        case PdmDpiX: return like_->logicalDpiX();
        case PdmDpiY: return like_->logicalDpiY();
        case PdmPhysicalDpiX: return like_->physicalDpiX();
        case PdmPhysicalDpiY: return like_->physicalDpiY();
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return QPaintDevice::metric(m);
        }
    }

private:
    const QWidget* like_;
    mutable TextEngine engine_;
};

// "ClassName objectName[Index]" of a control, as a report names it.
std::string nameOf(const QObject* o) {
    std::string name = o->metaObject()->className();
    if (!o->objectName().isEmpty()) name += " " + o->objectName().toStdString();
    const QVariant index = o->property("Index");
    if (index.isValid()) name += "[" + std::to_string(index.toInt()) + "]";
    return name;
}

std::string windowOf(const QWidget* w) {
    const QWidget* top = w->window();
    return nameOf(top) + (top->windowTitle().isEmpty() ? "" : " \"" + top->windowTitle().toStdString() + "\"");
}

// Why a text does not fit, or nothing: it is drawn shortened with an
// ellipsis its own text does not have, or pixels of its ink fall outside what
// it may show. The text is drawn again alone, as it was drawn, and its pixels
// counted; the faint edge that antialiasing adds around a glyph does not
// count.
std::string misfit(const QString& text, const QString& whole, const QFont& font, QPointF baseline,
                   const QRectF& shown) {
    if (text.contains(QChar(0x2026)) && !whole.contains(QChar(0x2026)))
        return "shortened to \"" + text.toStdString() + "\"";
    constexpr int faint = 64;
    const QFontMetricsF metrics(font);
    const QRectF bounds = metrics.boundingRect(text).united(metrics.tightBoundingRect(text)).adjusted(-4, -4, 4, 4);
    const QPoint origin(int(std::floor(baseline.x() + bounds.left())), int(std::floor(baseline.y() + bounds.top())));
    QImage ink(int(std::ceil(bounds.width())) + 2, int(std::ceil(bounds.height())) + 2,
               QImage::Format_ARGB32_Premultiplied);
    ink.setDotsPerMeterX(qRound(qApp->primaryScreen()->logicalDotsPerInchX() / 0.0254));
    ink.setDotsPerMeterY(qRound(qApp->primaryScreen()->logicalDotsPerInchY() / 0.0254));
    ink.fill(Qt::transparent);
    {
        QPainter p(&ink);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(baseline - QPointF(origin), text);
    }
    int outside = 0;
    QRect reach;
    for (int y = 0; y < ink.height(); ++y)
        for (int x = 0; x < ink.width(); ++x) {
            if (qAlpha(ink.pixel(x, y)) < faint) continue;
            const QRect pixel(origin.x() + x, origin.y() + y, 1, 1);
            reach |= pixel;
            if (!shown.contains(QRectF(pixel))) ++outside;
        }
    if (outside == 0) return {};
    return std::to_string(outside) + " pixels of its ink lie outside: it reaches x " + std::to_string(reach.left()) +
           " to " + std::to_string(reach.right()) + ", y " + std::to_string(reach.top()) + " to " +
           std::to_string(reach.bottom()) + "; x " + std::to_string(int(shown.left())) + " to " +
           std::to_string(int(shown.right()) - 1) + ", y " + std::to_string(int(shown.top())) + " to " +
           std::to_string(int(shown.bottom()) - 1) + " shows";
}

// The fixed text a widget shows, for the ellipsis check.
QString wholeTextOf(const QWidget* w) {
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
    if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
    if (auto* r = qobject_cast<const RoundButton*>(w)) return r->Caption;
    return {};
}

// The controls that show fixed texts and paint them themselves.
bool showsFixedText(const QWidget* w) {
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QGroupBox*>(w) || qobject_cast<const RoundButton*>(w) ||
           qobject_cast<const QHeaderView*>(w);
}

class LabelCheck {
public:
    LabelCheck() {
        Canvas::textDrawn = [this](const Canvas& control, const QString& text, const QFont& font, QPoint baseline) {
            drawn_[&control][text] = {QPointer<const Canvas>(&control), font, baseline};
        };
    }
    ~LabelCheck() { Canvas::textDrawn = nullptr; }
    LabelCheck(const LabelCheck&) = delete;
    LabelCheck& operator=(const LabelCheck&) = delete;

    // Measures every text of every window on screen now.
    void checkShownWindows() {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible()) checkWindow(top);
    }

    const std::set<std::string>& misfits() const { return misfits_; }
    const std::set<std::string>& windowsChecked() const { return windows_; }
    int textsChecked() const { return int(checked_.size()); }

private:
    struct Drawn {
        QPointer<const Canvas> control;
        QFont font;
        QPoint baseline;
    };

    void checkWindow(QWidget* top) {
        windows_.insert(windowOf(top));
        QList<QWidget*> widgets = top->findChildren<QWidget*>();
        widgets.push_back(top);
        for (QWidget* w : widgets) {
            if (!w->isVisible()) continue;
            if (showsFixedText(w)) checkPainted(w);
            if (auto* c = qobject_cast<Canvas*>(w)) checkDrawn(c);
        }
    }

    void checkPainted(QWidget* w) {
        TextDevice device(w);
        const bool header = qobject_cast<QHeaderView*>(w) != nullptr;
        w->render(&device, QPoint(), QRegion(), header ? QWidget::DrawChildren : QWidget::RenderFlags());
        for (const PaintedText& t : device.texts()) {
            // A text of which nothing can show is none the user reads (a
            // check box whose caption is a label beside it leaves its own
            // text no room).
            if (t.shown.isEmpty()) continue;
            note(w, t.text, misfit(t.text, wholeTextOf(w), t.font, t.baseline, t.shown));
        }
    }

    void checkDrawn(const Canvas* c) {
        const auto found = drawn_.find(c);
        if (found == drawn_.end()) return;
        for (const auto& [text, drawn] : found->second)
            if (drawn.control) note(c, text, misfit(text, text, drawn.font, drawn.baseline, QRectF(c->rect())));
    }

    void note(const QWidget* w, const QString& text, const std::string& why) {
        const std::string what = windowOf(w) + ": " + nameOf(w) + " \"" + text.toStdString() + "\"";
        checked_.insert(what);
        if (!why.empty()) misfits_.insert(what + ": " + why);
    }

    std::map<const Canvas*, std::map<QString, Drawn>> drawn_;
    std::set<std::string> windows_;
    std::set<std::string> checked_;
    std::set<std::string> misfits_;
};

// Waits until every window shown is on screen, and what its opening queued
// has run.
void settle() {
    QCoreApplication::processEvents();
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) continue;
        EXPECT_TRUE(waitFor([top] { return top->windowHandle() && top->windowHandle()->isExposed(); }, kDeadlineMs))
            << nameOf(top) << " was not put on screen";
    }
    QCoreApplication::processEvents();
}

// Each window of the program, opened as its command opens it (a modal one
// shown without waiting for its answer).
const std::vector<std::pair<std::string, std::function<void()>>>& openers() {
    using WindowAccess::bringToFront;
    static const std::vector<std::pair<std::string, std::function<void()>>> list = {
        {"main window", [] { bringToFront(MainWindow::get()); }},
        {"library", [] { bringToFront(LibraryWindow::get()); }},
        {"amp templates", [] { Templates::showTemplateWindow(TemplateKind::Amp); }},
        {"effect templates", [] { Templates::showTemplateWindow(TemplateKind::Effect); }},
        {"delay templates", [] { Templates::showTemplateWindow(TemplateKind::Delay); }},
        {"reverb templates", [] { Templates::showTemplateWindow(TemplateKind::Reverb); }},
        {"filter sequencer", [] { bringToFront(FilterSequencerWindow::get()); }},
        {"step templates", [] { Templates::showTemplateWindow(TemplateKind::FilterSteps); }},
        {"drum beat", [] { bringToFront(DrumBeatWindow::get()); }},
        {"drum beat templates", [] { Templates::showTemplateWindow(TemplateKind::DrumBeat); }},
        {"controller map", [] { bringToFront(ControllerMappingWindow::get()); }},
        {"controller pick list", [] { ControllerPickList::get()->showPick(); }},
        {"parameter pick list", [] { ParameterPickList::get()->showPick(); }},
        {"midi setup", [] { bringToFront(MidiSetupWindow::get()); }},
        {"midi setup, more", [] {
             MidiSetupWindow* w = MidiSetupWindow::get();
             if (w->More1) w->More1->click();
         }},
        {"midi device setup", [] { bringToFront(MidiDeviceSetupWindow::get()); }},
        {"preferences", [] { PreferencesWindow::get()->show(); }},
        {"receive", [] { bringToFront(ReceiveWindow::get()); }},
        {"transmit", [] { bringToFront(TransmitWindow::get()); }},
        {"write", [] { WriteDialog::get()->showForPreset("INIT00"); }},
        {"rename", [] { RenameDialog::get()->show(); }},
        {"question", [] { QuestionBox::get()->show(); }},
        {"value list", [] { ValuePopup::get()->showGlobalList(12); }},
        {"transparency", [] { TransparencyPopup::showFor(MainWindow::get(), 0); }},
        {"about", [] { About::get()->show(); }},
    };
    return list;
}

}  // namespace

// The fonts the check measures with are the scripts' own: fontconfig knows
// only DejaVu, and what the program asks for (the platform's default face,
// "Arial" of the parameter captions) comes out as DejaVu Sans at the screen
// resolution every window is laid out for.
TEST(Labels, TheFontsAreTheOnesTheScriptsInstall) {
    apprun::application();
    // Every family fontconfig offers (the generic names "Sans Serif",
    // "Serif" and "Monospace" among them) comes out as a DejaVu face.
    for (const QString& family : QFontDatabase::families())
        EXPECT_TRUE(QFontInfo(QFont(family)).family().startsWith("DejaVu"))
            << family.toStdString() << " comes out as " << QFontInfo(QFont(family)).family().toStdString()
            << ", not a font the scripts install";
    EXPECT_EQ(QFontInfo(QApplication::font()).family().toStdString(), "DejaVu Sans");
    EXPECT_EQ(QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family().toStdString(), "DejaVu Sans");
    EXPECT_EQ(QFontInfo(QFont("Arial")).family().toStdString(), "DejaVu Sans");
    EXPECT_EQ(QApplication::primaryScreen()->logicalDotsPerInch(), 96);
}

// Every fixed text of every window of the program fits where it is drawn.
TEST(Labels, EveryTextOfEveryWindowFits) {
    apprun::application();
    freshConfigHome("labels");
    LabelCheck check;
    // The splash shows before the main window: measured while it shows.
    QTimer splashWatch;
    splashWatch.setInterval(20);
    bool splashChecked = false;
    QObject::connect(&splashWatch, &QTimer::timeout, [&] {
        Splash* splash = apprun::findWindow<Splash>();
        if (!splash || !splash->isVisible() || splashChecked) return;
        splashChecked = true;
        check.checkShownWindows();
    });
    splashWatch.start();
    runOnce([&] {
        splashWatch.stop();
        for (const auto& [name, open] : openers()) {
            SCOPED_TRACE(name);
            open();
            settle();
            check.checkShownWindows();
        }
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != MainWindow::get()) top->hide();
    });
    EXPECT_TRUE(splashChecked) << "the splash was not seen";
    for (const std::string& w : check.windowsChecked()) std::printf("checked: %s\n", w.c_str());
    std::printf("%d texts measured\n", check.textsChecked());
    EXPECT_GT(check.textsChecked(), 100);
    for (const std::string& m : check.misfits()) ADD_FAILURE() << m;
}

int main(int argc, char** argv) {
    // Only the DejaVu fonts, whatever else the machine has (see CMakeLists.txt).
    if (qEnvironmentVariableIsEmpty("FONTCONFIG_FILE")) qputenv("FONTCONFIG_FILE", KCUBE_TEST_FONTS_CONF);
    App::Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
