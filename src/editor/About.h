// The About window: the splash picture with the version and, from the second
// tick of its timer, the LCD picture. Shown modally by the main window's About
// item; Return, Escape, a click or losing the focus closes it.
#pragma once
#include "editor/SplashPicture.h"

class About : public SplashPicture {
    Q_OBJECT
public:
    // The About window, created when none exists; destroyed when it closes,
    // so every opening starts from a fresh window. nullptr while the program
    // quits and there is none.
    static About* get();

    QLabel* LCD_ON1 = nullptr;  // the lit LCD picture, shown from the second tick on
    QTimer* Timer1 = nullptr;   // the window's repeating 300 ms tick

    void Timer1_Action();

protected:
    void keyPressEvent(QKeyEvent* e) override;   // Event_KeyDown
    void mousePressEvent(QMouseEvent* e) override;   // Event_MouseDown
    void mouseReleaseEvent(QMouseEvent* e) override; // Event_MouseUp
    bool event(QEvent* e) override;                  // Event_Deactivate

private:
    About();
    void Event_Open();
    bool mouseDown_ = false;
};
