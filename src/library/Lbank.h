// The library window "Preset Library".
#pragma once
#include <QMainWindow>

class Lbank : public QMainWindow {
    Q_OBJECT
public:
    // The single library window, made visible on the first call; nullptr
    // while the program quits and there is none.
    static Lbank* get();

private:
    Lbank();
};
