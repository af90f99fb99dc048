// How the windows show a stored name: its bytes as Latin-1, without the
// blanks that pad it. Names read from the files are padded with blanks to 50
// characters (the unit's have 6); the padding is no part of the name as a list
// shows it, and a list that shortens a text too wide for it would end the
// name in an ellipsis for the padding alone. What is stored and sent keeps
// the padding.
#pragma once
#include <QString>

#include <string>

namespace ShownName {

// The text without its trailing blanks; leading blanks stay.
QString withoutTrailingBlanks(const QString& text);

// A stored name as the windows show it.
QString of(const std::string& stored);

}  // namespace ShownName
