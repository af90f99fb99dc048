#include "controls/PresetNameField.h"

#include "core/Library.h"
#include "midi/EchoGuard.h"
#include "midi/Transport.h"
#include "protocol/ParameterChange.h"
#include "protocol/UnitCodes.h"
#include "protocol/UnitMsg.h"

#include <string>

namespace {

// The text as bytes; a character beyond Latin-1 becomes a byte the name code
// does not carry, so it turns into a blank like any other unknown character.
std::string bytesOf(const QString& s) {
    std::string out;
    out.reserve(static_cast<std::size_t>(s.size()));
    for (QChar c : s) out.push_back(c.unicode() <= 0xFF ? static_cast<char>(c.unicode()) : '\x01');
    return out;
}

}  // namespace

PresetNameField::PresetNameField(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, [this] { Event_TextChange(); });
}

void PresetNameField::Event_TextChange() {
    // Setting the rewritten text raises the change again; that pass would
    // change nothing and only send the name twice.
    if (rewriting_ || EchoGuard::isSet()) return;
    const QString before = text();
    const qsizetype n = before.size();
    if (n == 0) {
        // An emptied name is six blanks in the unit, as the field shows it.
        if (SendName) sendNameToUnit();
        return;
    }
    // Through the name code and back, as the name's place in a preset block.
    const std::string decoded = UnitCodes::readPresetName(std::string(UnitMsg::kNameAt, ' ') +
                                                           UnitCodes::toNameCode(bytesOf(before)));
    const std::string kept =
        decoded.substr(0, static_cast<std::size_t>(std::min<qsizetype>(n, static_cast<qsizetype>(UnitMsg::kNameLen))));
    rewriting_ = true;
    setText(QString::fromLatin1(kept.data(), static_cast<qsizetype>(kept.size())));
    setCursorPosition(static_cast<int>(std::min<qsizetype>(n, text().size())));
    rewriting_ = false;
    Q_EMIT DoneTyping();
    if (SendName) sendNameToUnit();
}

void PresetNameField::selectName() {
    const int n = static_cast<int>(text().size());
    setSelection(n, -n);
}

void PresetNameField::sendNameToUnit() {
    const std::string codes = UnitCodes::toNameCode(Library::paddedName(bytesOf(text()), UnitMsg::kNameLen));
    for (std::size_t i = 0; i < UnitMsg::kNameLen && i < codes.size(); ++i) {
        Transport::gap(10);
        ParameterChange::sendPresetParameter(static_cast<int32_t>(UnitMsg::kNameAt + i), static_cast<unsigned char>(codes[i]));
    }
}
