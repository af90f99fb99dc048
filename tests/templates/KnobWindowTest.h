// The fixture of the knob template window tests: the real main window made
// and opened as the program does, the knob windows registered with the
// template logic, template files in a scratch folder, file dialogs that
// answer with a prepared path, and every message to the unit recorded.
#pragma once
#include "../core/CoreTestSupport.h"
#include "../editor/MainTest.h"
#include "KnobWindowKit.h"
#include "Unit.h"

#include "app/Wiring.h"
#include "controls/ValuePopup.h"
#include "core/App.h"
#include "midi/EchoGuard.h"
#include "protocol/ParameterChange.h"

#include <QTimer>

#include <string>
#include <vector>

namespace knobtest {

// "F0 ... 01 02 00 pp lo hi F7": preset parameter p := v, in hex.
inline std::string param(int p, int v) { return unitsim::hex(unitsim::msg::parameterChange(0, p, v)); }

// Values shown on the main window as a received preset shows them: nothing
// is sent.
inline void onMain(int p, int v) {
    const EchoGuard::Scope showing;
    ParameterChange::sendPresetParameter(p, v);
}

inline QString latin1(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

class KnobWindows : public maintest::MainTest {
protected:
    void SetUp() override {
        MainTest::SetUp();
        knobkit::deleteWindows();
        folder = coretest::scratch();
        ASSERT_TRUE(App::setPreferencesFolder(folder));
        Files::FileDialogs::set(&dialogs);
        main = open();
        main->ReqTimer1->stop();
        Wiring::connectWindows();
        sink.sent.clear();
    }
    void TearDown() override {
        knobkit::deleteWindows();
        delete ValuePopup::current();
        App::setQuitting(false);
        MainTest::TearDown();
    }
    // A new main window on a clean model, for the next case of a table.
    void fresh() {
        TearDown();
        SetUp();
    }

    // What left for the unit since the last clear, in hex.
    std::vector<std::string> sent() const {
        std::vector<std::string> out;
        for (const std::string& m : sink.sent) out.push_back(unitsim::hex(m));
        return out;
    }

    MainWindow* main = nullptr;
    std::string folder;
    coretest::FakeDialogs dialogs;
};

}  // namespace knobtest
