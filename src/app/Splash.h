// The start-up splash. Created as the program's first window; on the fifth
// tick of its timer (about 1.5 s) it shows the main window and closes itself.
#pragma once
#include "editor/SplashPicture.h"

class Splash : public SplashPicture {
    Q_OBJECT
public:
    // The splash, created (and shown) when none exists; destroyed when it
    // closes. nullptr while the program quits and there is none.
    static Splash* get();

    QLabel* LCD_ON = nullptr;  // the lit LCD picture, shown from the third tick on
    QTimer* Timer3 = nullptr;  // the splash's repeating 300 ms tick

    // One tick: counts 1, 2, 3 (LCD shown, counter jumps to 7), 8, 9 (hand-over;
    // while the open step still runs, the counter stays at 8 and a later
    // tick hands over).
    void Timer3_Action();

protected:
    void Event_Paint(QPainter& g) override;

private:
    Splash();
    void Event_Open();
};
