// artgen <resources folder>: writes art/pict/<id>.png and art/curs/<id>.png for
// every picture and cursor of the skin, and art.cmake listing them for the
// program's resources.
#include "Art.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: artgen <resources folder>\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    std::vector<Art::Item> items = Art::drawAll();
    std::sort(items.begin(), items.end(), [](const Art::Item& a, const Art::Item& b) {
        return a.folder != b.folder ? a.folder < b.folder : a.id < b.id;
    });
    QStringList files;
    for (const Art::Item& it : items) {
        const QString rel = QString("art/%1/%2.png").arg(it.folder).arg(it.id);
        if (!root.mkpath(QFileInfo(rel).path()) || !it.image.save(root.filePath(rel), "PNG")) {
            std::fprintf(stderr, "artgen: cannot write %s\n", qPrintable(root.filePath(rel)));
            return 1;
        }
        files << rel;
    }
    QFile cm(root.filePath("art.cmake"));
    if (!cm.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        std::fprintf(stderr, "artgen: cannot write art.cmake\n");
        return 1;
    }
    QTextStream out(&cm);
    out << "# Written by tools/artgen: the pictures and cursors of the skin.\n";
    out << "qt_add_resources(kcube_ui \"art\" PREFIX \"/\" BASE ${CMAKE_CURRENT_LIST_DIR} FILES\n";
    for (const QString& f : files) out << "  " << f << "\n";
    out << ")\n";
    std::printf("artgen: %d pictures written to %s\n", int(files.size()), qPrintable(root.path()));
    return 0;
}
