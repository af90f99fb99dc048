// Library's questions to the user; the store and its files are in core/Library.h.
#pragma once
#include "core/QuestionBox.h"

#include <string>

namespace Library {

// Asks text in the modal question box QuestionBox and gives its answer
// (Cancel also when the box is closed otherwise).
QuestionBox::Answer askQuestion(const std::string& text);

// New Library: on an empty library says "Nothing in the Library!"; otherwise
// asks "Would you like to save changes to the library?". Cancel changes
// nothing; OK runs the library save command first, and a save that is
// cancelled or fails counts as Cancel; NO goes on without saving. Then every
// category is emptied: every count label "-", the list without rows and 18
// pixels high. The current category and the category names stay.
void startNewLibrary();

}  // namespace Library
