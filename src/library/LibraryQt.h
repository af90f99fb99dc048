// Library's questions to the user; the store and its files are in core/Library.h.
#pragma once
#include <string>

namespace Library {

// Asks text in the modal question box QuestionBox and leaves the answer in
// State::questionAnswer: 0 Cancel (also when the box is closed otherwise), 1 OK,
// 2 NO.
void askQuestion(const std::string& text);

// New Library: on an empty library says "Nothing in the Library!"; otherwise
// asks "Would you like to save changes to the library?". Cancel changes
// nothing; OK runs the library save command first, and a save that is
// cancelled or fails counts as Cancel; NO goes on without saving. Then every
// category is emptied: every count label "-", the list without rows and 18
// pixels high. The current category and the category names stay.
void startNewLibrary();

}  // namespace Library
