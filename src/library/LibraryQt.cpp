#include "library/LibraryQt.h"

#include "core/Library.h"
#include "core/QuestionBox.h"
#include "core/State.h"
#include "core/Views.h"

#include <QLabel>
#include <QString>

namespace Library {

void askQuestion(const std::string& text) {
    State::questionAnswer = 0;
    QuestionBox* box = QuestionBox::get();
    if (!box) return;  // the program quits
    box->Label->setText(QString::fromStdString(text));
    box->exec();
}

void startNewLibrary() {
    if (checkNotEmpty()) {
        askQuestion("Would you like to save changes to the library?");
        switch (State::questionAnswer) {
            case 1:
                if (!saveLibrary()) return;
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
        categorySizes[c] = 0;
    }
    tellCategoryChanged(-1);
}

}  // namespace Library
