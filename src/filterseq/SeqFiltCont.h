// The filter step editor of the filter sequencer window.
#pragma once
#include <QWidget>

#include <cstdint>

class SeqFiltCont : public QWidget {
    Q_OBJECT
public:
    explicit SeqFiltCont(QWidget* parent = nullptr);
    // The tool: 0 slider, 1 draw, 2 line.
    int32_t Mode = 0;
};
