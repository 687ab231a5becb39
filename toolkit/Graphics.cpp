// Drawing of picture boxes, images, shapes and lines.
#include "toolkit/Graphics.h"

#include <QPainter>
#include <cmath>

namespace toolkit {

// Picture box.

PictureBox::PictureBox(Container& container, const QString& name, int index, Scale scale)
    : Control(container, name, index, Layer::Windowed), ownScale(scale)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::setBackColor(int bgr)
{
    back = bgr;
    update();
}

void PictureBox::setPicture(const QPixmap& value)
{
    pixmap = value;
    update();
}

void PictureBox::setBorder(bool on)
{
    border = on;
    update();
}

void PictureBox::sizeToPicture()
{
    if (pixmap.isNull())
        return;
    const int frame = border ? 4 : 0;
    const double unitsPerPixel = 1.0 / pixelsPerUnit(container().scale());
    place(left(), top(), (pixmap.width() + frame) * unitsPerPixel, (pixmap.height() + frame) * unitsPerPixel);
}

QPixmap& PictureBox::canvas()
{
    if (drawing.size() != size()) {
        QPixmap fresh(size());
        fresh.fill(back >= 0 ? colorFromBgr(back) : palette().color(QPalette::Window));
        if (!drawing.isNull()) {
            QPainter painter(&fresh);
            painter.drawPixmap(0, 0, drawing);
        }
        drawing = fresh;
    }
    return drawing;
}

void PictureBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!drawing.isNull()) {
        painter.drawPixmap(0, 0, drawing);
    } else {
        painter.fillRect(rect(), back >= 0 ? colorFromBgr(back) : palette().color(QPalette::Window));
        const int inset = border ? 2 : 0;
        if (!pixmap.isNull())
            painter.drawPixmap(inset, inset, pixmap);
    }
    if (border) {
        painter.setPen(Qt::darkGray);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        painter.setPen(Qt::black);
        painter.drawRect(rect().adjusted(1, 1, -2, -2));
    }
}

// Image.

Image::Image(Container& container, const QString& name, int index) : Control(container, name, index, Layer::Windowless)
{
}

void Image::setPicture(const QPixmap& value)
{
    pixmap = value;
    sizeToPicture();
    update();
}

void Image::setStretched(bool on)
{
    stretch = on;
    sizeToPicture();
    update();
}

void Image::setBorder(bool on)
{
    border = on;
    update();
}

void Image::sizeToPicture()
{
    if (stretch || pixmap.isNull())
        return;
    const double unitsPerPixel = 1.0 / pixelsPerUnit(container().scale());
    place(left(), top(), pixmap.width() * unitsPerPixel, pixmap.height() * unitsPerPixel);
}

void Image::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!pixmap.isNull()) {
        if (stretch)
            painter.drawPixmap(rect(), pixmap);
        else
            painter.drawPixmap(0, 0, pixmap);
    }
    if (border) {
        painter.setPen(Qt::black);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

// Shape.

Shape::Shape(Container& container, const QString& name, int index, ShapeKind shapeKind)
    : Control(container, name, index, Layer::Windowless), kind(shapeKind)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Shape::setFillColor(int bgr)
{
    if (bgr == fill)
        return;
    fill = bgr;
    redraw();
}

void Shape::setBackColor(int bgr)
{
    back = bgr;
    redraw();
}

void Shape::setBorderColor(int bgr)
{
    borderBgr = bgr;
    redraw();
}

// The shape is drawn once into a picture and that picture is copied on every repaint: the puck and
// the paddles move every tick, and an antialiased circle costs far more to draw than to copy.
void Shape::paintEvent(QPaintEvent*)
{
    const qreal ratio = devicePixelRatioF();
    if (drawn.isNull() || drawn.size() != size() * ratio) {
        drawn = QPixmap(size() * ratio);
        drawn.setDevicePixelRatio(ratio);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::Antialiasing, kind == ShapeKind::Oval || kind == ShapeKind::Circle);
        QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (kind == ShapeKind::Square || kind == ShapeKind::Circle) {
            const double side = std::min(area.width(), area.height());
            area = QRectF(area.center().x() - side / 2, area.center().y() - side / 2, side, side);
        }
        auto draw = [&](const QBrush& brush, const QPen& pen) {
            painter.setBrush(brush);
            painter.setPen(pen);
            if (kind == ShapeKind::Oval || kind == ShapeKind::Circle)
                painter.drawEllipse(area);
            else
                painter.drawRect(area);
        };
        if (opaque)
            draw(colorFromBgr(back), Qt::NoPen);
        draw(filled ? QBrush(colorFromBgr(fill)) : QBrush(Qt::NoBrush), QPen(colorFromBgr(borderBgr), 1));
    }
    QPainter(this).drawPixmap(0, 0, drawn);
}

void Shape::redraw()
{
    drawn = QPixmap();
    update();
}

// Line.

Line::Line(Container& container, const QString& name, int index) : Control(container, name, index, Layer::Windowless)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Line::setEnds(double x1, double y1, double x2, double y2)
{
    const float next[4] = {float(x1), float(y1), float(x2), float(y2)};
    if (std::equal(next, next + 4, ends) && !geometry().isNull())
        return;
    std::copy(next, next + 4, ends);
    applyGeometry();
    update();
}

void Line::setBorderWidth(int pixels)
{
    penWidth = std::max(1, pixels);
    applyGeometry();
}

void Line::setBorderColor(int bgr)
{
    colour = bgr;
    update();
}

// The widget covers the line's bounding box, grown by the pen on every side.
void Line::applyGeometry()
{
    const double ppu = pixelsPerUnit(container().scale());
    const QPoint at = container().origin();
    const int margin = penWidth;
    const int left = int(std::lround(std::min(ends[0], ends[2]) * ppu)) - margin;
    const int top = int(std::lround(std::min(ends[1], ends[3]) * ppu)) - margin;
    const int right = int(std::lround(std::max(ends[0], ends[2]) * ppu)) + margin;
    const int bottom = int(std::lround(std::max(ends[1], ends[3]) * ppu)) + margin;
    setGeometry(at.x() + left, at.y() + top, right - left + 1, bottom - top + 1);
}

void Line::paintEvent(QPaintEvent*)
{
    const double ppu = pixelsPerUnit(container().scale());
    const QPoint offset = geometry().topLeft() - container().origin();
    auto point = [&](float x, float y) {
        return QPoint(int(std::lround(x * ppu)), int(std::lround(y * ppu))) - offset;
    };
    QPainter painter(this);
    QPen pen(colorFromBgr(colour), penWidth);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.drawLine(point(ends[0], ends[1]), point(ends[2], ends[3]));
}

}  // namespace toolkit
