#include "controls/Pictures.h"

#include "core/DefaultData.h"

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace Pictures {

namespace {

using T = Treatment;

// Knob frame n is picture kKnobIds[n].
constexpr int kKnobIds[57] = {
    206, 207, 208, 209, 210, 211, 212, 213, 214, 215, 217, 218, 219, 220, 248,
    221, 222, 224, 216, 223, 226, 225, 235, 227, 228, 229, 230, 231, 233, 232,
    251, 234, 236, 243, 237, 238, 239, 240, 241, 242, 245, 244, 195, 196, 197,
    198, 199, 250, 200, 201, 246, 247, 202, 249, 203, 204, 205};

const char* const kKnobNames[57] = {
    "knb0",  "knb1",  "knb2",  "knb3",  "knb4",  "knb5",  "knb6",  "knb7",  "knb8",  "knb9",
    "knb10", "knb11", "knb12", "knb13", "knb14", "knb15", "knb16", "knb17", "knb18", "knb19",
    "knb20", "knb21", "knb22", "knb23", "knb24", "knb25", "knb26", "knb27", "knb28", "knb29",
    "knb30", "knb31", "knb32", "knb33", "knb34", "knb35", "knb36", "knb37", "knb38", "knb39",
    "knb40", "knb41", "knb42", "knb43", "knb44", "knb45", "knb46", "knb47", "knb48", "knb49",
    "knb50", "knb51", "knb52", "knb53", "knb54", "knb55", "knb56"};

std::vector<Entry> buildCatalogue() {
    std::vector<Entry> c = {{"knbMask", 176, T::Plain, nullptr}};
    for (int n = 0; n < 57; ++n) c.push_back({kKnobNames[n], kKnobIds[n], T::Masked, "knbMask"});
    const std::vector<Entry> rest = {
        {"IledGx0", 264, T::WhiteTransparent, nullptr},
        {"IledGx1", 265, T::WhiteTransparent, nullptr},
        {"IledR0", 183, T::Plain, nullptr},
        {"IledR1", 184, T::Plain, nullptr},
        {"IledG0", 189, T::Plain, nullptr},
        {"VLedsm3", 191, T::Plain, nullptr},
        {"kcback", 252, T::Plain, nullptr},
        {"silverBack", 192, T::Plain, nullptr},
        {"LCDBlue", 193, T::WhiteTransparent, nullptr},
        {"parSurface", 171, T::WhiteTransparent, nullptr},
        {"grid", 174, T::WhiteTransparent, nullptr},
        {"VLedsm", 175, T::Plain, nullptr},
        {"VLedsmY", 187, T::Plain, nullptr},
        {"VLedsmG", 188, T::Plain, nullptr},
        {"VLedsmB", 190, T::Plain, nullptr},
        {"Sqthumb0", 173, T::Plain, nullptr},
        {"Sqthumb1", 172, T::Plain, nullptr},
        {"kcflash", 253, T::Plain, nullptr},
        {"kcflashmask", 254, T::Plain, nullptr},
        {"LCDon", 255, T::Plain, nullptr},
        {"brasswick", 177, T::WhiteTransparent, nullptr},
        {"kcsmall", 257, T::WhiteTransparent, nullptr},
        {"ArrowRedLeft", 262, T::WhiteTransparent, nullptr},
        {"i_open", 269, T::WhiteTransparent, nullptr},
        {"i_save", 271, T::WhiteTransparent, nullptr},
        {"i_kc", 275, T::WhiteTransparent, nullptr},
        {"i_Lib", 266, T::WhiteTransparent, nullptr},
        {"i_copy", 272, T::WhiteTransparent, nullptr},
        {"i_paste", 270, T::WhiteTransparent, nullptr},
        {"i_CLEP", 274, T::WhiteTransparent, nullptr},
        {"i_ms", 273, T::WhiteTransparent, nullptr},
        {"i_rec", 268, T::WhiteTransparent, nullptr},
        {"i_send", 267, T::WhiteTransparent, nullptr},
        {"kcroundbut", 276, T::WhiteTransparent, nullptr},
        {"kcroundbutOn", 277, T::WhiteTransparent, nullptr},
        {"kc_butround_play", 279, T::WhiteTransparent, nullptr},
        {"kc_butround_playon", 280, T::WhiteTransparent, nullptr},
        {"kc_butround_pause", 283, T::WhiteTransparent, nullptr},
        {"kc_butround_cont", 281, T::WhiteTransparent, nullptr},
        {"RoundTMask", 287, T::Plain, nullptr},
        {"RoundT", 286, T::Masked, "RoundTMask"},
    };
    c.insert(c.end(), rest.begin(), rest.end());
    return c;
}

Source gBuiltIn;
Source* gSource = &gBuiltIn;

std::map<std::string, Picture, std::less<>> gCache;
std::string gText;
bool gTextRead = false;

// White pixels are not drawn.
void makeWhiteTransparent(QImage& img) {
    img = converted(img, QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((line[x] & 0x00FFFFFFu) == 0x00FFFFFFu && qAlpha(line[x]) == 255) line[x] = 0;
    }
    img = converted(img, QImage::Format_ARGB32_Premultiplied);
}

// Draws the mask at (0, 0) into the picture's mask: black shows, white hides.
// Where the mask does not reach, the picture keeps its own transparency.
void applyMask(QImage& img, const QImage& mask) {
    img = converted(img, QImage::Format_ARGB32);
    const QImage m = converted(mask, QImage::Format_ARGB32);
    const int w = std::min(img.width(), m.width()), h = std::min(img.height(), m.height());
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        const auto* maskLine = reinterpret_cast<const QRgb*>(m.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const int show = (255 - qGray(maskLine[x])) * qAlpha(maskLine[x]) / 255 + (255 - qAlpha(maskLine[x]));
            line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), qAlpha(line[x]) * show / 255);
        }
    }
    img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

Picture load(const Entry& e) {
    if (auto it = gCache.find(e.name); it != gCache.end()) return it->second;
    QImage img = gSource->picture(e.id);
    if (img.isNull()) return nullptr;
    img = converted(img, QImage::Format_ARGB32_Premultiplied);
    if (e.treatment == T::WhiteTransparent) makeWhiteTransparent(img);
    if (e.treatment == T::Masked && e.mask) {
        if (Picture m = byName(e.mask)) applyMask(img, *m);
    }
    Picture p = std::make_shared<QImage>(std::move(img));
    gCache.emplace(e.name, p);
    return p;
}

// Qt converts a picture on the calling thread while it has fewer than twice
// this many pixels, and in parts of this many on its pool from there on.
constexpr qsizetype kPixelsConvertedAtOnce = qsizetype(1) << 16;
// Qt blends the lines of a draw or a fill on the calling thread while they
// are fewer than 96, and in parts of 64 on its pool from there on. A part of
// a draw that lies in one rectangle of the painter's clip gives Qt one line
// of each of its rows of pixels.
constexpr int kDeviceRowsAtOnce = 32;

// The rectangles that area is drawn in: the parts of area inside the
// painter's clip (the widget's region to paint, which the painter is given
// as its system's clip, and the painter's own), each within one rectangle
// of it and at most kDeviceRowsAtOnce rows of pixels high. A draw within
// one piece gives Qt at most one line of each of those rows.
std::vector<QRect> piecesOf(QPainter& painter, const QRect& area) {
    const QTransform toDevice = painter.deviceTransform();
    // A rotated or sheared draw: Qt blends it on the calling thread.
    if (toDevice.type() > QTransform::TxScale || !toDevice.isInvertible()) return {area};
    QRegion region(area);
    if (const QPaintEngine* engine = painter.paintEngine(); engine && !engine->systemClip().isEmpty())
        region &= toDevice.inverted().map(engine->systemClip());
    if (painter.hasClipping()) region &= painter.clipRegion();
    const qreal rowsPerLine = std::max<qreal>(1, std::ceil(std::abs(toDevice.m22())));
    const int rows = std::max(1, static_cast<int>(kDeviceRowsAtOnce / rowsPerLine));
    std::vector<QRect> pieces;
    for (const QRect& r : region)
        for (int y = r.top(); y <= r.bottom(); y += rows)
            pieces.emplace_back(r.left(), y, r.width(), std::min(rows, r.bottom() + 1 - y));
    return pieces;
}

QCursor loadCursor(int id, bool* found) {
    QPoint hot(-1, -1);
    QImage img = gSource->cursor(id, &hot);
    if (found) *found = !img.isNull();
    if (img.isNull()) return QCursor(Qt::ArrowCursor);
    return QCursor(QPixmap::fromImage(img), hot.x(), hot.y());
}

}  // namespace

QImage Source::picture(int id) {
    QImage img(QString(":/art/pict/%1.png").arg(id));
    return img;
}

QImage Source::cursor(int id, QPoint* hotSpot) {
    QImage img(QString(":/art/curs/%1.png").arg(id));
    if (hotSpot) *hotSpot = QPoint(img.width() / 2 - 1, img.height() / 2 - 1);
    return img;
}

std::optional<std::string> Source::text(std::string_view type, int id) {
    // The built-in default data is compiled into the program.
    if (type == "TEXT" && id == 168) return ::defaultData();
    QFile f(QString(":/%1/%2").arg(QString::fromLatin1(type.data(), int(type.size()))).arg(id));
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray b = f.readAll();
    return std::string(b.constData(), std::size_t(b.size()));
}

QIcon appIcon() {
    QIcon icon;
    const QDir sizes(QStringLiteral(":/icons/hicolor"));
    for (const QString& size : sizes.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        icon.addFile(sizes.filePath(size + QStringLiteral("/apps/kuvocubese.png")));
    return icon;
}

void setSource(Source* source) { gSource = source ? source : &gBuiltIn; }

const std::vector<Entry>& catalogue() {
    static const std::vector<Entry> c = buildCatalogue();
    return c;
}

const Entry* find(std::string_view name) {
    for (const Entry& e : catalogue())
        if (name == e.name) return &e;
    return nullptr;
}

Picture byName(std::string_view name) {
    const Entry* e = find(name);
    return e ? load(*e) : nullptr;
}

Picture knb(int frame) {
    if (frame < 0 || frame > 56) return nullptr;
    return byName(kKnobNames[frame]);
}

#define KCUBE_PICTURE(n) \
    Picture n() { return byName(#n); }
KCUBE_PICTURE(knbMask)
KCUBE_PICTURE(IledGx0)
KCUBE_PICTURE(IledGx1)
KCUBE_PICTURE(IledR0)
KCUBE_PICTURE(IledR1)
KCUBE_PICTURE(IledG0)
KCUBE_PICTURE(VLedsm3)
KCUBE_PICTURE(kcback)
KCUBE_PICTURE(silverBack)
KCUBE_PICTURE(LCDBlue)
KCUBE_PICTURE(parSurface)
KCUBE_PICTURE(grid)
KCUBE_PICTURE(VLedsm)
KCUBE_PICTURE(VLedsmY)
KCUBE_PICTURE(VLedsmG)
KCUBE_PICTURE(VLedsmB)
KCUBE_PICTURE(Sqthumb0)
KCUBE_PICTURE(Sqthumb1)
KCUBE_PICTURE(kcflash)
KCUBE_PICTURE(kcflashmask)
KCUBE_PICTURE(LCDon)
KCUBE_PICTURE(brasswick)
KCUBE_PICTURE(kcsmall)
KCUBE_PICTURE(ArrowRedLeft)
KCUBE_PICTURE(i_open)
KCUBE_PICTURE(i_save)
KCUBE_PICTURE(i_kc)
KCUBE_PICTURE(i_Lib)
KCUBE_PICTURE(i_copy)
KCUBE_PICTURE(i_paste)
KCUBE_PICTURE(i_CLEP)
KCUBE_PICTURE(i_ms)
KCUBE_PICTURE(i_rec)
KCUBE_PICTURE(i_send)
KCUBE_PICTURE(kcroundbut)
KCUBE_PICTURE(kcroundbutOn)
KCUBE_PICTURE(kc_butround_play)
KCUBE_PICTURE(kc_butround_playon)
KCUBE_PICTURE(kc_butround_pause)
KCUBE_PICTURE(kc_butround_cont)
KCUBE_PICTURE(RoundTMask)
KCUBE_PICTURE(RoundT)
#undef KCUBE_PICTURE

const std::string& defaultData() {
    if (!gTextRead) {
        gText = gSource->text("TEXT", 168).value_or(std::string());
        gTextRead = true;
    }
    return gText;
}

QCursor resizeCursor(bool* found) { return loadCursor(168, found); }
QCursor crossCursor(bool* found) { return loadCursor(169, found); }

void releaseAll() {
    gCache.clear();
    gText.clear();
    gTextRead = false;
}

QImage converted(const QImage& image, QImage::Format format, Qt::ImageConversionFlags flags) {
    const int width = image.width(), height = image.height();
    const int rowsAtOnce = static_cast<int>(std::max<qsizetype>(1, kPixelsConvertedAtOnce / std::max(width, 1)));
    if (image.isNull() || image.format() == format || height <= rowsAtOnce) return image.convertToFormat(format, flags);
    // Qt converts to an indexed format (with the colours of the whole
    // picture) on the calling thread from 32-bit RGB, with alpha or without,
    // and from another indexed format; from any other it first converts the
    // picture to 32-bit RGB, as a large picture in parts on its pool. That
    // step is done here in pieces.
    if (format <= QImage::Format_Indexed8) {
        const QImage::Format source = image.format();
        if (source <= QImage::Format_Indexed8 || source == QImage::Format_RGB32 || source == QImage::Format_ARGB32)
            return image.convertToFormat(format, flags);
        const QImage over = converted(image, image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32, flags);
        return over.isNull() ? over : over.convertToFormat(format, flags);
    }
    QImage whole(width, height, format);
    if (whole.isNull()) return whole;  // no memory for it
    for (int y = 0; y < height; y += rowsAtOnce) {
        const int rows = std::min(rowsAtOnce, height - y);
        QImage part(image.constScanLine(y), width, rows, image.bytesPerLine(), image.format());
        part.setColorTable(image.colorTable());
        part.setColorSpace(image.colorSpace());
        const QImage done = part.convertToFormat(format, flags);
        if (done.isNull()) return QImage();
        const auto bytes = static_cast<std::size_t>(std::min(whole.bytesPerLine(), done.bytesPerLine()));
        for (int row = 0; row < rows; ++row) std::memcpy(whole.scanLine(y + row), done.constScanLine(row), bytes);
    }
    whole.setColorSpace(image.colorSpace());
    whole.setDevicePixelRatio(image.devicePixelRatio());
    whole.setDotsPerMeterX(image.dotsPerMeterX());
    whole.setDotsPerMeterY(image.dotsPerMeterY());
    whole.setOffset(image.offset());
    for (const QString& key : image.textKeys()) whole.setText(key, image.text(key));
    return whole;
}

namespace {
// Draws the part source of picture (all of it when null) at `at` in pieces.
template <typename P, typename Draw>
void drawPictureInPieces(QPainter& painter, const QPoint& at, const P& picture, const QRect& source, Draw drawPiece) {
    const QRect wanted = source.isNull() ? picture.rect() : source;
    const QRect from = wanted & picture.rect();
    const QPoint shift = at - wanted.topLeft();  // from source to target
    for (const QRect& piece : piecesOf(painter, from.translated(shift))) drawPiece(piece.topLeft(), piece.translated(-shift));
}
}  // namespace

void draw(QPainter& painter, const QPoint& at, const QImage& image, const QRect& source) {
    drawPictureInPieces(painter, at, image, source,
                 [&](const QPoint& to, const QRect& from) { painter.drawImage(to, image, from); });
}

void draw(QPainter& painter, const QPoint& at, const QPixmap& pixmap, const QRect& source) {
    drawPictureInPieces(painter, at, pixmap, source,
                 [&](const QPoint& to, const QRect& from) { painter.drawPixmap(to, pixmap, from); });
}

void fill(QPainter& painter, const QRect& area, const QBrush& brush) {
    for (const QRect& piece : piecesOf(painter, area.normalized())) painter.fillRect(piece, brush);
}

}  // namespace Pictures
