/*
 * Decodes stored bytes one to one as Latin-1 and cuts trailing spaces only, so an all-blank name
 * becomes empty.
 */
#include "controls/ShownName.h"

namespace ShownName {

QString withoutTrailingBlanks(const QString& text) {
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] == QLatin1Char(' ')) --n;
    return text.left(n);
}

QString of(const std::string& stored) {
    return withoutTrailingBlanks(QString::fromLatin1(stored.data(), static_cast<qsizetype>(stored.size())));
}

}  // namespace ShownName
