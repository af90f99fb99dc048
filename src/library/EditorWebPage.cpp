#include "library/EditorWebPage.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace EditorWebPage {

namespace {

// The host is a neutral placeholder until the program has a site of its own.
constexpr const char* kHost = "https://www.example.com";

Opener& opener() {
    static Opener o;
    return o;
}

}  // namespace

std::string address() { return std::string(kHost) + "/kuvocube"; }

void setOpener(Opener o) { opener() = std::move(o); }

void open() {
    const std::string page = address();
    if (opener()) {
        opener()(page);
        return;
    }
    QDesktopServices::openUrl(QUrl(QString::fromStdString(page)));
}

}  // namespace EditorWebPage
