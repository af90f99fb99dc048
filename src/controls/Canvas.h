// The drawing base of the custom controls. A control draws at once onto its own
// surface whenever its state changes, keeping one drawing state (font, size,
// bold, colour) from one drawing operation to the next; each operation sets only
// what it names. The surface has no background: where nothing is drawn the
// window shows through.
//
// When the platform asks the control to paint (an expose, not the control's own
// drawing), the surface is erased and Paint is raised, so that the host can
// answer with the control's Repaint, which redraws it from its stored state.
// Each drawing operation repaints what it may have changed: a picture only its
// own rectangle, anything else the whole control.
//
// A canvas may have a backdrop picture: it is painted under the surface at the
// top left corner, every time the control is painted, and is never erased.
#pragma once
#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class QPainter;
class QWheelEvent;

class Canvas : public QWidget {
    Q_OBJECT
    // Windows find a member of a control array by object name and Index.
    Q_PROPERTY(int Index MEMBER Index)
public:
    explicit Canvas(QWidget* parent = nullptr);

    // Member number of a control array; a window's layout gives a single
    // control WindowControls::kSingle.
    int Index = 0;
    // False for a control whose surface is kept when the platform paints it.
    bool EraseBackground = true;
    // False for a control whose surface is kept (EraseBackground false) and
    // that draws every change onto it at once: only the first paint after it
    // is shown raises Paint, and the platform's later paints (a window moved
    // over it, a control above it that changed) show the kept surface.
    bool PaintOnExpose = true;

    // What the control has drawn so far (also used by tests).
    const QImage& surface() { return writableSurface(); }
    // Told of every text a control draws onto its surface, with its font and
    // where its baseline starts in the control, so that a test can tell a
    // text that does not fit its control; unset in the program.
    static std::function<void(const Canvas& control, const QString& text, const QFont& font, QPoint baseline)>
        textDrawn;

    // The backdrop picture (none: nothing under the surface). Setting it
    // repaints the control.
    void setBackdrop(std::shared_ptr<QImage> picture);
    const std::shared_ptr<QImage>& backdrop() const { return backdrop_; }

    // The arrow keys as the controls (and the windows' key handlers) count
    // them: 28 left, 29 right, 30 up, 31 down; 0 for any other Qt key.
    static int arrowKeyCode(int qtKey);

signals:
    void Paint();
    void MouseEnter();

protected:
    // The step of an arrow key code: -1 for left and up, +1 for right and
    // down, 0 for anything else.
    static int arrowStep(int code);
    // The vertical wheel delta as the controls count it: +1 when the wheel
    // turns away from the user (scrolling up), -1 toward the user, else 0;
    // so scrolling up raises a value, as the platform's own sliders do.
    static int wheelDeltaY(const QWheelEvent* e);

    // The drawing state kept between operations.
    void setFontName(const QString& name) { fontName_ = name; }
    void setTextSize(int size) { textSize_ = size; }
    void setBold(bool bold) { bold_ = bold; }
    void setColour(QColor c) { colour_ = c; }

    // Empties the surface (what the platform's erase does before a paint).
    void clearSurface();
    // Drawing primitives onto the surface, in the current state.
    void drawText(const QString& text, int x, int baseline);
    void fillRoundRect(int x, int y, int w, int h, int arcW, int arcH);
    void drawRoundRect(int x, int y, int w, int h, int arcW, int arcH);
    void drawRect(int x, int y, int w, int h);
    void drawLine(int x1, int y1, int x2, int y2);
    void drawPicture(const QImage* pic, int x, int y);
    // Draws a picture onto the surface as drawPicture does, but repaints
    // nothing: the caller has the pixels shown. False for no picture.
    bool placePicture(const QImage* pic, int x, int y);

    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void showEvent(QShowEvent* e) override;

    // The font of the current drawing state (for a control that draws text
    // into a picture of its own before putting it on the surface).
    QFont currentFont() const;

private:
    QImage& writableSurface();
    // The surface changed within area (the whole control when none is given).
    void changed(const QRect& area = QRect());

    QImage surface_;
    std::shared_ptr<QImage> backdrop_;
    QString fontName_ = "system";
    int textSize_ = 12;
    bool bold_ = false;
    QColor colour_ = Qt::black;
    bool selfDrawn_ = false;
    bool inPaint_ = false;
    bool firstPaint_ = true;
};
