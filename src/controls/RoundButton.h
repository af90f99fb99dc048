// The circular picture push button: a face picture with a caption, lit while
// the pointer is over it, pressed while the mouse button is held on it. A
// release over it (edges included) raises Click. The owner latches it by
// setting Value; Reset releases a latched button and raises OnReset.
#pragma once
#include <QColor>
#include <QString>
#include <QWidget>

#include <cstdint>

class RoundButton : public QWidget {
    Q_OBJECT
public:
    explicit RoundButton(QWidget* parent = nullptr);

    QString Caption;
    int32_t offset = 0;
    // The latch; setting it does not redraw (the next look change shows it).
    bool Value = false;

    void Event_MouseDown(int32_t x, int32_t y);
    void Event_MouseUp(int32_t x, int32_t y);
    void Event_Paint();
    void Event_MouseEnter();
    void Event_MouseExit();
    void Reset();

    // The look on show (tests).
    enum class Look { Normal, Hover, Latched, Pressed, AfterReset };
    Look look() const { return look_; }

signals:
    void Click();
    void OnReset();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    void showLook(Look l);

    Look look_ = Look::Normal;
    bool lookPending_ = false;
};
