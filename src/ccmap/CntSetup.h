// The controller-mapping window "Continuous Controllers Mapping ".
#pragma once
#include <QMainWindow>

class CntSetup : public QMainWindow {
    Q_OBJECT
public:
    // The single mapping window, made hidden on the first call; nullptr while
    // the program quits and there is none.
    static CntSetup* get();

private:
    CntSetup();
};
