// A static text of a window: a caption or a read-out. It reports the mouse to
// its window only for the events the window binds (MouseDown, MouseUp,
// MouseEnter, MouseExit); an unbound text lets a press fall through to the
// window behind it. A text that accepts a drop format (AcceptRawDataDrop)
// raises DropObject for each drop of such data.
//
// A caption made of several blank-separated captions ("Drive      Bass ...")
// can be given word stops: each caption, as separated by runs of two or more
// blanks, is then drawn centred at its stop (x within the text) instead of as
// one run of text, so that it stands over the control beneath it whatever the
// font's spacing. The text itself stays as given.
//
// A plain text (no word stops) may be given an elide mode: a text wider than
// its box is then drawn shortened with an ellipsis at that end, so that it
// ends inside its box instead of being cut off at the edge, where it could
// read on into the text beside it. The text itself stays whole.
#pragma once
#include "controls/BoundEvents.h"

#include <QLabel>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class QMimeData;

class StaticText : public QLabel {
    Q_OBJECT
public:
    explicit StaticText(QWidget* parent = nullptr);

    // Bound events. MouseDown answers whether the text keeps the press (so that
    // MouseUp follows).
    std::function<bool(int32_t x, int32_t y)> MouseDown;
    std::function<void(int32_t x, int32_t y)> MouseUp;
    std::function<void()> MouseEnter;
    std::function<void()> MouseExit;
    std::function<void(const QMimeData& data, int32_t action)> DropObject;

    // Drags carrying data of this format may be dropped on the text.
    void AcceptRawDataDrop(const QString& format);
    // Whether the text takes a drop of this data.
    bool acceptsDrop(const QMimeData* data) const;

    void setTextColour(const QColor& colour);
    // Centres of the captions, one per caption of the text; empty: plain text.
    void setWordStops(std::vector<int> centres);
    // The captions of the text, split at runs of two or more blanks.
    static QStringList captions(const QString& text);
    // Where caption i is drawn while word stops are set (an empty rectangle
    // otherwise, or for a caption the text does not have).
    QRect captionRect(int i) const;
    // How a plain text wider than its box is shortened (Qt::ElideNone, the
    // start: it is cut off at the edge).
    void setTextElideMode(Qt::TextElideMode mode);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    DropFormats drops_;
    std::vector<int> stops_;
    Qt::TextElideMode elideMode_ = Qt::ElideNone;
    HeldPress press_;
};
