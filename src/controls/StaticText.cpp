#include "controls/StaticText.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>

StaticText::StaticText(QWidget* parent) : QLabel(parent) {}

void StaticText::setTextColour(const QColor& colour) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colour);
    setPalette(p);
}

void StaticText::setWordStops(std::vector<int> centres) {
    stops_ = std::move(centres);
    update();
}

QStringList StaticText::captions(const QString& text) {
    static const QRegularExpression gap(QStringLiteral(" {2,}"));
    return text.trimmed().split(gap, Qt::SkipEmptyParts);
}

QRect StaticText::captionRect(int i) const {
    const QStringList words = captions(text());
    if (stops_.empty() || qsizetype(stops_.size()) != words.size() || i < 0 || i >= words.size()) return {};
    const int w = QFontMetrics(font()).horizontalAdvance(words[i]);
    // Centred at the stop, but never pushed out of the text's own area.
    const int x = std::clamp(stops_[std::size_t(i)] - w / 2, 0, std::max(0, width() - w));
    return QRect(x, 0, w, height());
}

void StaticText::paintEvent(QPaintEvent* e) {
    const QStringList words = captions(text());
    if (stops_.empty() || qsizetype(stops_.size()) != words.size()) return QLabel::paintEvent(e);
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    for (qsizetype i = 0; i < words.size(); ++i)
        p.drawText(captionRect(int(i)), alignment() & Qt::AlignVertical_Mask, words[i]);
}

void StaticText::mousePressEvent(QMouseEvent* e) {
    held_ = false;
    if (!MouseDown) return e->ignore();
    const QPoint at = e->position().toPoint();
    held_ = MouseDown(at.x(), at.y());
}

void StaticText::mouseReleaseEvent(QMouseEvent* e) {
    if (!held_) return e->ignore();
    held_ = false;
    if (MouseUp) {
        const QPoint at = e->position().toPoint();
        MouseUp(at.x(), at.y());
    }
}

void StaticText::enterEvent(QEnterEvent* e) {
    if (MouseEnter) MouseEnter();
    QLabel::enterEvent(e);
}

void StaticText::leaveEvent(QEvent* e) {
    if (MouseExit) MouseExit();
    QLabel::leaveEvent(e);
}

void StaticText::AcceptRawDataDrop(const QString& format) {
    if (!dropFormats_.contains(format)) dropFormats_.append(format);
    setAcceptDrops(true);
}

bool StaticText::acceptsDrop(const QMimeData* data) const {
    if (!data) return false;
    for (const QString& f : dropFormats_)
        if (data->hasFormat(f)) return true;
    return false;
}

void StaticText::dragEnterEvent(QDragEnterEvent* e) {
    if (acceptsDrop(e->mimeData()))
        e->acceptProposedAction();
    else
        e->ignore();
}

void StaticText::dragMoveEvent(QDragMoveEvent* e) {
    if (acceptsDrop(e->mimeData()))
        e->acceptProposedAction();
    else
        e->ignore();
}

void StaticText::dropEvent(QDropEvent* e) {
    if (!acceptsDrop(e->mimeData())) return e->ignore();
    e->acceptProposedAction();
    if (DropObject) DropObject(*e->mimeData(), static_cast<int32_t>(e->dropAction()));
}
