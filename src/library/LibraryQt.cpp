#include "library/Vorn_Lib_ModuleQt.h"

#include "core/A____A.h"
#include "core/MesQ.h"
#include "core/Views.h"
#include "core/Vorn_Lib_Module.h"

#include <QLabel>
#include <QString>

namespace Vorn_Lib_Module {

void MqBOX(const std::string& text) {
    A____A::OKselect = 0;
    MesQ* box = MesQ::get();
    if (!box) return;  // the program quits
    box->Label->setText(QString::fromStdString(text));
    box->exec();
}

void Libra_NewLibrary() {
    if (Libra_CheckYes()) {
        MqBOX("Would you like to save changes to the library?");
        switch (A____A::OKselect) {
            case 1:
                if (!Libra_SaveLibrary()) return;
                break;
            case 2: break;
            default: return;
        }
    }
    LibraryView* view = LibraryView::get();
    view->clearLbGrid();
    view->setLbGridHeight(kListExtra, false);
    for (int c = 0; c < kCategories; ++c) {
        view->setCatNuText(c, "-");
        LIB_SIZE[c] = 0;
    }
    Libra_Changed(-1);
}

}  // namespace Vorn_Lib_Module
