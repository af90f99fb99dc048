/*
 * Asks whether to save, empties the library's categories and then resets the library view to
 * match.
 */
#include "library/LibraryQt.h"

#include "core/Library.h"
#include "core/QuestionBox.h"
#include "core/Views.h"

#include <QLabel>
#include <QString>

namespace Library {

QuestionBox::Answer askQuestion(const std::string& text) {
    return QuestionBox::ask(QString::fromStdString(text));
}

void startNewLibrary() {
    // An empty library skips the question but still runs the whole reset below.
    if (checkNotEmpty()) {
        switch (askQuestion("Would you like to save changes to the library?")) {
            case QuestionBox::Answer::Ok:
                if (!saveLibrary()) return;
                break;
            case QuestionBox::Answer::No: break;
            default: return;
        }
    }
    // Nothing is emptied before this point, so both returns above leave the categories as they
    // were.
    emptyCategories();
    LibraryView* view = LibraryView::get();
    view->clearItemList();
    view->setItemListHeight(kListExtra, false);
    for (int c = 0; c < kCategories; ++c) view->showCategoryCount(c, "-");
    tellCategoryChanged(-1);
}

}  // namespace Library
