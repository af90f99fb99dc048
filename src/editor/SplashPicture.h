// What the splash window Splash and the About window share: a borderless window
// shaped like the splash picture, with the version text and the LCD picture
// that appears after a few ticks of a 300 ms timer.
#pragma once
#include <QDialog>
#include <QPixmap>

class QLabel;
class QTimer;

class SplashPicture : public QDialog {
    Q_OBJECT
public:
    QLabel* Labver = nullptr;  // "Version " + the long version text
    QTimer* timer() const { return tick_; }
    QLabel* lcd() const { return lcd_; }

    int tickCount = 0;          // tick counter
    QPixmap shapedPicture;         // the splash picture with its mask; null until shaped
    bool shaped = false; // the window has taken the shape of the picture

    // The shaping step: takes the splash picture and its mask, gives the
    // window their size, centres it horizontally on the main screen and cuts
    // the window to the mask's shape.
    void InitSplash();

    // The three pictures of the two windows: the splash picture, its mask
    // (black marks the shown part) and the LCD picture.
    static QPixmap kcflash();
    static QPixmap kcflashmask();
    static QPixmap LCDon();

protected:
    struct Layout {
        QSize size;
        QPoint labver;
        QPoint lcd;
    };
    SplashPicture(Qt::WindowFlags flags, const Layout& layout);
    void paintEvent(QPaintEvent* e) override;
    // Paints the window: shapedPicture where the mask lets it through.
    virtual void Event_Paint(QPainter& g);

    QLabel* lcd_ = nullptr;   // the LCD picture, hidden until the window's ticks show it
    QTimer* tick_ = nullptr;  // the repeating 300 ms tick
};
