// The named pictures, cursors and the text resource of the program, each found
// by its numeric resource id and reached through an accessor of its name.
//
// A picture is loaded once, treated once (plain, white transparent or masked)
// and shared by every caller until releaseAll() empties the caches at quit. A
// missing picture gives no picture and leaves its cache empty, so the next
// request tries again. Cursors are not cached. The text is read at most once,
// also when it is missing.
#pragma once
#include <QBrush>
#include <QCursor>
#include <QIcon>
#include <QImage>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QPainter;
class QPixmap;

namespace Pictures {

// A picture as every window and control holds it: shared, never copied.
using Picture = std::shared_ptr<QImage>;

enum class Treatment { Plain, WhiteTransparent, Masked };

struct Entry {
    const char* name;
    int id;
    Treatment treatment;
    const char* mask;  // name of the mask picture of a masked entry
};

// Every picture of the catalogue, in catalogue order.
const std::vector<Entry>& catalogue();
// The catalogue entry of a name, or nullptr.
const Entry* find(std::string_view name);

// Where resources come from. The default source reads the resources built into
// the program (":/art/pict/<id>.png", ":/art/curs/<id>.png"); its text "TEXT"
// 168 is the built-in default data (core/DefaultData.h).
class Source {
public:
    virtual ~Source() = default;
    // The picture of an id; a null image when there is none.
    virtual QImage picture(int id);
    // The cursor picture of an id and its hot spot; a null image when none.
    virtual QImage cursor(int id, QPoint* hotSpot);
    // The text resource of a type and id; nullopt when there is none.
    virtual std::optional<std::string> text(std::string_view type, int id);
};
// Replaces the source (tests); nullptr restores the built-in resources.
void setSource(Source* source);

// Any picture of the catalogue by name (none for an unknown name).
Picture byName(std::string_view name);

// Picture accessors.
Picture knbMask();
Picture knb(int frame);  // knb0 .. knb56; none outside 0..56
Picture IledGx0();
Picture IledGx1();
Picture IledR0();
Picture IledR1();
Picture IledG0();
Picture VLedsm3();
Picture kcback();
Picture silverBack();
Picture LCDBlue();
Picture parSurface();
Picture grid();
Picture VLedsm();
Picture VLedsmY();
Picture VLedsmG();
Picture VLedsmB();
Picture Sqthumb0();
Picture Sqthumb1();
Picture kcflash();
Picture kcflashmask();
Picture LCDon();
Picture brasswick();
Picture kcsmall();
Picture ArrowRedLeft();
Picture i_open();
Picture i_save();
Picture i_kc();
Picture i_Lib();
Picture i_copy();
Picture i_paste();
Picture i_CLEP();
Picture i_ms();
Picture i_rec();
Picture i_send();
Picture kcroundbut();
Picture kcroundbutOn();
Picture kc_butround_play();
Picture kc_butround_playon();
Picture kc_butround_pause();
Picture kc_butround_cont();
Picture RoundTMask();
Picture RoundT();

// The built-in default data (text resource "TEXT" 168); empty when missing.
const std::string& defaultData();

// Cursors, read from the resources on every call; the default arrow when the
// resource is missing (reported through *found when given).
QCursor resizeCursor(bool* found = nullptr);
QCursor crossCursor(bool* found = nullptr);

// The program's icon for its windows: every size built into the program
// (":/icons/hicolor/<n>x<n>/apps/kuvocubese.png", the pictures the desktop
// entry's icon installs). A null icon when none is there.
QIcon appIcon();

// Drops every cached picture and the cached text (run at quit, and by tests).
void releaseAll();

// Qt does its work on a large picture (a conversion between formats, a draw
// or a fill of many lines) in parts on the threads of its pool, and waits
// for every part; a thread that the system refused to start (a user near
// the limit of threads) never does its part, and the wait never ends. These
// do the same work on the calling thread alone, in pieces small enough that
// Qt never splits one. The program's pictures, and what it draws and fills
// over many lines, go through them.

// image converted to format, as QImage::convertToFormat converts it.
QImage converted(const QImage& image, QImage::Format format, Qt::ImageConversionFlags flags = Qt::AutoColor);
// Draws the part `source` of image (all of it when null) with its top left
// corner at `at`, as QPainter::drawImage does.
void draw(QPainter& painter, const QPoint& at, const QImage& image, const QRect& source = QRect());
// The same for a pixmap, as QPainter::drawPixmap draws it.
void draw(QPainter& painter, const QPoint& at, const QPixmap& pixmap, const QRect& source = QRect());
// Fills area with brush, as QPainter::fillRect does.
void fill(QPainter& painter, const QRect& area, const QBrush& brush);

}  // namespace Pictures
