// The filter sequencer window.
#pragma once
#include <QMainWindow>

class SeqFiltCont;

class SeqFlt : public QMainWindow {
    Q_OBJECT
public:
    // The single filter sequencer window, made hidden on the first call;
    // nullptr while the program quits and there is none.
    static SeqFlt* get();

    SeqFiltCont* SFC = nullptr;

private:
    SeqFlt();
};
