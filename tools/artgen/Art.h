// The drawings of the skin: one function per picture, collected by drawAll().
#pragma once
#include <QImage>
#include <QString>

#include <vector>

namespace Art {

struct Item {
    QString folder;  // "pict" or "curs"
    int id;          // resource id the catalogue looks the picture up by
    QString name;    // catalogue name, for the record only
    QImage image;
};

// Every picture and cursor of the catalogue, drawn fresh.
std::vector<Item> drawAll();

// The program's icon, one square picture per size of iconSizes().
const std::vector<int>& iconSizes();
QImage drawIcon(int size);

}  // namespace Art
