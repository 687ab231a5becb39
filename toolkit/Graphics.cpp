// Drawing of picture boxes, images, shapes and lines, and the picture box's frames: what moved is
// gathered and repainted at most once a frame, or once a tick of the timer that moves it.
#include "toolkit/Graphics.h"

#include "toolkit/Look.h"
#include "toolkit/Timer.h"

#include <QAccessible>
#include <QPainter>
#include <chrono>
#include <cmath>

namespace toolkit {

// Picture box.

namespace {

// A repaint asked for sooner than a frame after the last is held until the frame ends; the slack
// lets the window's own tick, which comes once a frame, find the frame over and carry what the
// pointer moved in between, instead of waking the program once more.
constexpr std::chrono::nanoseconds frameSlack = std::chrono::milliseconds(3);

// While the frames are a timer's ticks, how long a change may wait for the next tick before the box
// looks whether the timer has stopped: two of its periods, so a tick on time always comes first.
constexpr std::chrono::nanoseconds tickGrace = 2 * systemTickPeriod;

}  // namespace

PictureBox::PictureBox(Container& container, const QString& name, int index, Scale scale)
    : Control(container, name, index, Layer::Windowed), ownScale(scale)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::setBackColor(int bgr)
{
    if (bgr == back)
        return;
    back = bgr;
    backgroundCache = QPixmap();
    update();
}

void PictureBox::setPicture(const QPixmap& value)
{
    if (value.cacheKey() == pixmap.cacheKey())
        return;
    pixmap = value;
    backgroundCache = QPixmap();
    update();
}

void PictureBox::setBorder(bool on)
{
    if (on == border)
        return;
    border = on;
    backgroundCache = QPixmap();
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

// A box not on screen keeps nothing for later: showing it paints all of it.
void PictureBox::invalidate(const QRegion& area)
{
    if (!isVisible())
        return;
    const QRegion seen = area & rect();
    if (seen.isEmpty())
        return;
    pendingArea += seen;
    if (frames.isWaiting())
        return;
    const auto now = Pacer::Clock::now();
    if (framedByTicks())
        frames.wakeAt(now + tickGrace, now);
    else if (now >= frames.nextDue() - frameSlack)
        flushFrame();
    else
        frames.wakeAt(frames.nextDue() + frameSlack, now);
}

// A move wholly outside the box, as the computer's paddle makes above the table's edge every tick while
// the puck rests, costs no region arithmetic at all.
void PictureBox::invalidate(const QRect& before, const QRect& after)
{
    const QRect seenBefore = before & rect(), seenAfter = after & rect();
    if (seenBefore.isEmpty() && seenAfter.isEmpty())
        return;
    invalidate(QRegion(seenBefore) + seenAfter);
}

// Painted at once rather than through a posted update: the frame is already held to its time here, and
// a posted update would wake the event loop a second time for every frame.
void PictureBox::flushFrame()
{
    frames.stop();
    if (pendingArea.isEmpty())
        return;
    const QRegion area = pendingArea;
    pendingArea = QRegion();
    repaint(area);
    frames.restart();
}

void PictureBox::drawOnTicksOf(FormTimer& timer)
{
    ticks = &timer;
    connect(&timer, &FormTimer::Timer, this, &PictureBox::tickEnded);
}

// A timer stepped by hand (a test's) ticks only when told, but it ticks: its frames are still the ticks'.
bool PictureBox::framedByTicks() const
{
    return ticks && ticks->isEnabled() && ticks->interval() > 0 && !ticks->isResting();
}

void PictureBox::tickEnded()
{
    flushFrame();
}

void PictureBox::frameDue()
{
    if (framedByTicks())
        frames.wakeAt(Pacer::Clock::now() + tickGrace);
    else
        flushFrame();
}

void PictureBox::setNotice(const QString& text)
{
    if (text == noticeText)
        return;
    const QRect before = noticeArea();
    noticeText = text;
    invalidate(QRegion(before) + noticeArea());
}

// A band across the middle of the box, as tall as a line of the box's font and a little more.
QRect PictureBox::noticeArea() const
{
    if (noticeText.isEmpty())
        return {};
    const int lineHeight = fontMetrics().height() + 8;
    return {0, (height() - lineHeight) / 2, width(), lineHeight};
}

// Enabling the box changes nothing it draws, and Qt's own handling would repaint all of it (in a match,
// a frame of its own beside the tick's); assistive technology still hears of the change.
void PictureBox::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        QAccessible::State state;
        state.disabled = true;
        QAccessibleStateChangeEvent changed(this, state);
        QAccessible::updateAccessibility(&changed);
        return;
    }
    Control::changeEvent(event);
}

void PictureBox::resizeEvent(QResizeEvent* event)
{
    backgroundCache = QPixmap();
    Control::resizeEvent(event);
}

const QPixmap& PictureBox::background()
{
    const qreal ratio = devicePixelRatioF();
    if (backgroundCache.isNull() || backgroundCache.size() != size() * ratio) {
        backgroundCache = QPixmap(size() * ratio);
        backgroundCache.setDevicePixelRatio(ratio);
        backgroundCache.fill(back >= 0 ? colorFromBgr(back) : palette().color(QPalette::Window));
        QPainter painter(&backgroundCache);
        const int inset = border ? 2 : 0;
        if (!pixmap.isNull())
            painter.drawPixmap(inset, inset, pixmap);
    }
    return backgroundCache;
}

void PictureBox::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, drawing.isNull() ? background() : drawing);
    // Children are listed bottom first: the shape raised last is drawn last, on top. A frame repaints
    // only what moved, so most of them lie wholly outside it and are passed over.
    const QRegion& area = event->region();
    for (QObject* child : children()) {
        if (auto* shape = qobject_cast<Shape*>(child); shape && shape->isShown()) {
            if (area.intersects(shape->geometry()))
                shape->drawOn(painter);
        } else if (auto* line = qobject_cast<Line*>(child); line && line->isShown()) {
            if (area.intersects(line->geometry()))
                line->drawOn(painter);
        }
    }
    if (!noticeText.isEmpty()) {
        const QRect band = noticeArea();
        painter.fillRect(band, QColor(255, 255, 255, 208));
        painter.setPen(Qt::black);
        painter.drawLine(band.topLeft(), band.topRight());
        painter.drawLine(band.bottomLeft(), band.bottomRight());
        painter.setFont(font());
        painter.drawText(band, int(Qt::AlignCenter), noticeText);
    }
    if (border) {
        painter.setPen(Qt::darkGray);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        painter.setPen(Qt::black);
        painter.drawRect(rect().adjusted(1, 1, -2, -2));
    }
    drawKeyboardFocus(painter);
}

// Image.

Image::Image(Container& container, const QString& name, int index) : Control(container, name, index, Layer::Windowless)
{
}

void Image::setPicture(const QPixmap& value)
{
    pixmap = value;
    pending.clear();
    pictureSize = value.size();
    sizeToPicture();
    update();
}

void Image::setPicture(const QString& name)
{
    pixmap = QPixmap();
    pending = name;
    pictureSize = toolkit::pictureSize(name);
    sizeToPicture();
    update();
}

const QPixmap& Image::pictureShown() const
{
    if (!pending.isEmpty()) {
        pixmap = picture(pending);
        pending.clear();
    }
    return pixmap;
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
    if (stretch || pictureSize.isEmpty())
        return;
    const double unitsPerPixel = 1.0 / pixelsPerUnit(container().scale());
    place(left(), top(), pictureSize.width() * unitsPerPixel, pictureSize.height() * unitsPerPixel);
}

void Image::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPixmap& shown = pictureShown();
    if (!shown.isNull()) {
        if (stretch)
            painter.drawPixmap(rect(), shown);
        else
            painter.drawPixmap(0, 0, shown);
    }
    if (border) {
        painter.setPen(Qt::black);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    drawKeyboardFocus(painter);
}

// Shapes and lines.

namespace {

// A shape or line on a picture box is drawn by the box, which shows anew what it covered before and
// what it covers now; anywhere else it is a widget of its own.
void showAnew(Control& drawn, PictureBox* box, const QRect& before)
{
    if (!box)
        drawn.update();
    else if (drawn.isShown())
        box->invalidate(before, drawn.geometry());
}

}  // namespace

// Shape.

Shape::Shape(Container& container, const QString& name, int index, ShapeKind shapeKind)
    : Control(container, name, index, Layer::Windowless), box(dynamic_cast<PictureBox*>(&container)), kind(shapeKind)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (box)
        hide();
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
    if (bgr == back)
        return;
    back = bgr;
    redraw();
}

void Shape::setBorderColor(int bgr)
{
    if (bgr == borderBgr)
        return;
    borderBgr = bgr;
    redraw();
}

void Shape::setFilled(bool solid)
{
    if (solid == filled)
        return;
    filled = solid;
    redraw();
}

void Shape::setOpaque(bool on)
{
    if (on == opaque)
        return;
    opaque = on;
    redraw();
}

void Shape::applyGeometry()
{
    if (!box) {
        Control::applyGeometry();
        return;
    }
    const QRect before = geometry();
    Control::applyGeometry();
    if (isShown() && geometry() != before)
        box->invalidate(before, geometry());
}

void Shape::applyShown()
{
    if (!box) {
        Control::applyShown();
    } else if (isShown() != onBox) {
        onBox = isShown();
        box->invalidate(geometry());
    }
}

// The shape is drawn once into a picture and that picture is copied on every repaint: the puck and
// the paddles move every tick, and an antialiased circle costs far more to draw than to copy.
const QPixmap& Shape::picture(qreal ratio)
{
    if (drawn.isNull() || drawn.size() != size() * ratio) {
        drawn = QPixmap(size() * ratio);
        drawn.setDevicePixelRatio(ratio);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::Antialiasing, kind == ShapeKind::Oval || kind == ShapeKind::Circle);
        QRectF area = QRectF(QPointF(0, 0), QSizeF(size())).adjusted(0.5, 0.5, -0.5, -0.5);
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
    return drawn;
}

void Shape::drawOn(QPainter& painter)
{
    if (!size().isEmpty())
        painter.drawPixmap(geometry().topLeft(), picture(box ? box->devicePixelRatioF() : devicePixelRatioF()));
}

void Shape::paintEvent(QPaintEvent*)
{
    QPainter(this).drawPixmap(0, 0, picture(devicePixelRatioF()));
}

void Shape::redraw()
{
    drawn = QPixmap();
    showAnew(*this, box, geometry());
}

// Line.

Line::Line(Container& container, const QString& name, int index)
    : Control(container, name, index, Layer::Windowless), box(dynamic_cast<PictureBox*>(&container))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (box)
        hide();
}

void Line::setEnds(double x1, double y1, double x2, double y2)
{
    const float next[4] = {float(x1), float(y1), float(x2), float(y2)};
    if (std::equal(next, next + 4, ends) && !geometry().isNull())
        return;
    std::copy(next, next + 4, ends);
    const QRect before = geometry();
    applyGeometry();
    showAnew(*this, box, before);
}

void Line::setBorderWidth(int pixels)
{
    const int width = std::max(1, pixels);
    if (width == penWidth)
        return;
    penWidth = width;
    const QRect before = geometry();
    applyGeometry();
    showAnew(*this, box, before);
}

void Line::setBorderColor(int bgr)
{
    if (bgr == colour)
        return;
    colour = bgr;
    showAnew(*this, box, geometry());
}

void Line::applyShown()
{
    if (!box) {
        Control::applyShown();
    } else if (isShown() != onBox) {
        onBox = isShown();
        box->invalidate(geometry());
    }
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
    QPainter painter(this);
    draw(painter, geometry().topLeft() - container().origin());
}

void Line::drawOn(QPainter& painter)
{
    painter.save();
    draw(painter, -container().origin());
    painter.restore();
}

void Line::draw(QPainter& painter, QPoint offset)
{
    const double ppu = pixelsPerUnit(container().scale());
    auto point = [&](float x, float y) {
        return QPoint(int(std::lround(x * ppu)), int(std::lround(y * ppu))) - offset;
    };
    QPen pen(colorFromBgr(colour), penWidth);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.drawLine(point(ends[0], ends[1]), point(ends[2], ends[3]));
}

}  // namespace toolkit
