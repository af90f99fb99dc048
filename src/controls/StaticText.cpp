/*
 * Draws a label's text in one of three ways: through QLabel, shortened with an ellipsis, or
 * caption by caption at word stops. paintEvent chooses at each repaint from the stops, the elide
 * mode and the current text, so setWordStops and setTextElideMode only store a value and ask for a
 * repaint. Presses and drops go through press_ and drops_ together with the bound callback.
 */
#include "controls/StaticText.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QStyle>

#include <algorithm>

StaticText::StaticText(QWidget* parent) : QLabel(parent) {}

void StaticText::setTextColour(const QColor& colour) {
    QPalette p = palette();
    // Without a colour group this sets all of them, so a disabled text takes the colour too.
    p.setColor(QPalette::WindowText, colour);
    setPalette(p);
}

void StaticText::setWordStops(std::vector<int> centres) {
    stops_ = std::move(centres);
    update();
}

QStringList StaticText::captions(const QString& text) {
    static const QRegularExpression gap(QStringLiteral(" {2,}"));
    // Trimming first keeps outer padding out of the captions. A single blank stays inside one:
    // "Low Cut   Mid" gives "Low Cut" and "Mid".
    return text.trimmed().split(gap, Qt::SkipEmptyParts);
}

QRect StaticText::captionRect(int i) const {
    const QStringList words = captions(text());
    if (stops_.empty() || qsizetype(stops_.size()) != words.size() || i < 0 || i >= words.size()) return {};
    // In a text 100 wide, a caption 30 wide with its stop at 95 would start at 80 and is held at
    // 70. The inner max keeps clamp's upper bound from falling below 0 when the caption is wider
    // than the text.
    const int w = QFontMetrics(font()).horizontalAdvance(words[i]);
    // Centred at the stop, but never pushed out of the text's own area.
    const int x = std::clamp(stops_[std::size_t(i)] - w / 2, 0, std::max(0, width() - w));
    return QRect(x, 0, w, height());
}

void StaticText::setTextElideMode(Qt::TextElideMode mode) {
    elideMode_ = mode;
    update();
}

void StaticText::paintEvent(QPaintEvent* e) {
    const QStringList words = captions(text());
    // A text whose caption count no longer matches the stops is drawn as plain text.
    if (stops_.empty() || qsizetype(stops_.size()) != words.size()) {
        const QRect box = contentsRect();
        const QFontMetrics metrics(font());
        if (elideMode_ == Qt::ElideNone || metrics.horizontalAdvance(text()) <= box.width())
            return QLabel::paintEvent(e);
        // Drawn as the label draws a text that fits.
        QPainter p(this);
        style()->drawItemText(&p, box, QStyle::visualAlignment(layoutDirection(), alignment()), palette(), isEnabled(),
                              metrics.elidedText(text(), elideMode_, box.width()), foregroundRole());
        return;
    }
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    for (qsizetype i = 0; i < words.size(); ++i)
        p.drawText(captionRect(int(i)), alignment() & Qt::AlignVertical_Mask, words[i]);
}

void StaticText::mousePressEvent(QMouseEvent* e) { press_.press(e, MouseDown); }

void StaticText::mouseReleaseEvent(QMouseEvent* e) { press_.release(e, MouseUp); }

void StaticText::enterEvent(QEnterEvent* e) {
    if (MouseEnter) MouseEnter();
    QLabel::enterEvent(e);
}

void StaticText::leaveEvent(QEvent* e) {
    if (MouseExit) MouseExit();
    QLabel::leaveEvent(e);
}

void StaticText::AcceptRawDataDrop(const QString& format) {
    drops_.add(format);
    // Qt delivers drag events only to widgets that accept drops.
    setAcceptDrops(true);
}

bool StaticText::acceptsDrop(const QMimeData* data) const { return drops_.accepts(data); }

void StaticText::dragEnterEvent(QDragEnterEvent* e) { drops_.drag(e); }

void StaticText::dragMoveEvent(QDragMoveEvent* e) { drops_.drag(e); }

void StaticText::dropEvent(QDropEvent* e) { drops_.drop(e, DropObject); }
