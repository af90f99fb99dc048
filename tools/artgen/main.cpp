// artgen <resources folder>: writes art/pict/<id>.png and art/curs/<id>.png for
// every picture and cursor of the skin, and art.cmake listing them for the
// program's resources; and the program's icon in every size as
// icons/hicolor/<size>x<size>/apps/kuvocubese.png, with icon.cmake that builds
// it into the program and installs it into the hicolor icon theme.
#include "Art.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace {

// Returns false after reporting on stderr, which main turns into exit code 1. Truncate matters
// when a list gets shorter: no tail of the old one is left behind.
bool writeText(const QString& path, const QString& text) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        std::fprintf(stderr, "artgen: cannot write %s\n", qPrintable(path));
        return false;
    }
    // The stream is a temporary, so it flushes into f at the end of this statement, before f
    // closes.
    QTextStream(&f) << text;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before the application object, which picks its platform when constructed.
    // Offscreen lets the tool run without a display; a platform already set in the environment
    // wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: artgen <resources folder>\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    std::vector<Art::Item> items = Art::drawAll();
    // Fixes the order of art.cmake whatever order drawAll() returns: "curs" before "pict", then
    // rising ids.
    std::sort(items.begin(), items.end(), [](const Art::Item& a, const Art::Item& b) {
        return a.folder != b.folder ? a.folder < b.folder : a.id < b.id;
    });
    QStringList files;
    for (const Art::Item& it : items) {
        // Serves both as the path below root and as the entry in art.cmake: folder "pict" and id
        // 130 give art/pict/130.png.
        const QString rel = QString("art/%1/%2.png").arg(it.folder).arg(it.id);
        if (!root.mkpath(QFileInfo(rel).path()) || !it.image.save(root.filePath(rel), "PNG")) {
            std::fprintf(stderr, "artgen: cannot write %s\n", qPrintable(root.filePath(rel)));
            return 1;
        }
        files << rel;
    }
    QStringList icons;
    for (int size : Art::iconSizes()) {
        // One arg() fills both %1, so 48 gives 48x48.
        const QString rel = QString("icons/hicolor/%1x%1/apps/kuvocubese.png").arg(size);
        if (!root.mkpath(QFileInfo(rel).path()) || !Art::drawIcon(size).save(root.filePath(rel), "PNG")) {
            std::fprintf(stderr, "artgen: cannot write %s\n", qPrintable(root.filePath(rel)));
            return 1;
        }
        icons << rel;
    }
    // The ${...} stays literal here and is expanded by CMake, so the list does not contain the
    // path of the resources folder.
    QString text = "# Written by tools/artgen: the pictures and cursors of the skin.\n"
                   "qt_add_resources(kcube_ui \"art\" PREFIX \"/\" BASE ${CMAKE_CURRENT_LIST_DIR} FILES\n";
    for (const QString& f : files) text += "  " + f + "\n";
    text += ")\n";
    // Reached only after every picture and icon is saved; an earlier failure leaves the previous
    // lists untouched.
    if (!writeText(root.filePath("art.cmake"), text)) return 1;
    text = "# Written by tools/artgen: the program's icon, built into the program for its\n"
           "# windows and installed into the hicolor icon theme.\n"
           "qt_add_resources(kcube_ui \"icon\" PREFIX \"/\" BASE ${CMAKE_CURRENT_LIST_DIR} FILES\n";
    for (const QString& f : icons) text += "  " + f + "\n";
    text += ")\n";
    // The icon's own folder becomes its place under share: size 48 installs into
    // share/icons/hicolor/48x48/apps.
    for (const QString& f : icons)
        text += QString("install(FILES ${CMAKE_CURRENT_LIST_DIR}/%1 DESTINATION share/%2)\n").arg(f, QFileInfo(f).path());
    if (!writeText(root.filePath("icon.cmake"), text)) return 1;
    std::printf("artgen: %d pictures and %d icon sizes written to %s\n", int(files.size()), int(icons.size()),
                qPrintable(root.path()));
    return 0;
}
