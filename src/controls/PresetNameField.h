// The preset-name field: a one-line text field that rewrites every change
// through the unit's name code (capitals, digits, blank, minus and the code's
// marks; anything else a blank; at most six characters). With SendName on it
// also sends the name to the unit's edit buffer as preset parameters 32 to 37.
#pragma once
#include <QLineEdit>

class PresetNameField : public QLineEdit {
    Q_OBJECT
public:
    explicit PresetNameField(QWidget* parent = nullptr);

    // Send the name to the unit after every accepted change.
    bool SendName = false;

    // Runs after every change of the text; does nothing while the echo guard
    // (EchoGuard) is set.
    void Event_TextChange();
    // Sends the text, padded to six characters, as parameters 32 to 37, each
    // 10 ms after the one before.
    void sendNameToUnit();

    // Selects the whole text with the cursor at its start: the field shows
    // the name from its first character (a stored name may carry many
    // trailing blanks), and the first key typed replaces it.
    void selectName();

Q_SIGNALS:
    // After every accepted change, once the text has been rewritten.
    void DoneTyping();

private:
    bool rewriting_ = false;
};
