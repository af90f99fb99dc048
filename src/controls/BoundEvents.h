// Two rules the controls share for the events their windows bind.
//
// HeldPress, the kept press of a control with MouseDown and MouseUp: a press
// goes to MouseDown, which answers whether the control keeps it, and only a
// kept press gets its MouseUp, wherever the button is released. With no
// MouseDown bound, a press (and the release of any press not kept) goes on to
// the window behind: the event is ignored.
//
// DropFormats, the drops a control takes (its AcceptRawDataDrop): a drag
// carrying data of one of the formats may be dropped, and the drop raises
// DropObject with the data and the drop action; any other drag is refused.
#pragma once
#include <QStringList>

#include <cstdint>
#include <functional>

class QDragMoveEvent;
class QDropEvent;
class QMimeData;
class QMouseEvent;

class HeldPress {
public:
    using Down = std::function<bool(int32_t x, int32_t y)>;
    using Up = std::function<void(int32_t x, int32_t y)>;

    void press(QMouseEvent* e, const Down& down);
    void release(QMouseEvent* e, const Up& up);

private:
    bool held_ = false;
};

class DropFormats {
public:
    using Drop = std::function<void(const QMimeData& data, int32_t action)>;

    void add(const QString& format);
    bool accepts(const QMimeData* data) const;
    // A drag entering or moving over the control (an enter event is a move
    // event too).
    void drag(QDragMoveEvent* e) const;
    void drop(QDropEvent* e, const Drop& dropObject) const;

private:
    QStringList formats_;
};
