#pragma once
// The drawing controls: picture box (a container with its own scale and a persistent canvas, its
// repaints held to a frame by the pacer or drawn once a tick of a timer), image, shape and line.
// Shapes and lines take no mouse input; what lies under them gets it. Shapes and lines that lie in a
// picture box are drawn by the box in its own paint: they stay controls with their names and
// properties, but no widget of theirs is ever shown or moved on screen.

#include "toolkit/Control.h"
#include "toolkit/Pacer.h"

#include <QPixmap>
#include <QPointer>
#include <QRegion>

class QPainter;

namespace toolkit {

class FormTimer;

class PictureBox : public Control, public Container {
    Q_OBJECT
    Q_PROPERTY(int BackColor READ backColor WRITE setBackColor)
    Q_PROPERTY(int ScaleMode READ scaleMode)

public:
    PictureBox(Container& container, const QString& name, int index, Scale scale);

    Scale scale() const override { return ownScale; }
    QWidget* surface() override { return this; }
    QPointF toEventUnits(QPointF pixels) const override { return pixels / pixelsPerUnit(ownScale); }
    int scaleMode() const { return int(ownScale); }

    int backColor() const { return back; }
    void setBackColor(int bgr);
    void setPicture(const QPixmap& pixmap);
    const QPixmap& pictureShown() const { return pixmap; }
    void setBorder(bool on);
    // Sizes the box to its picture (plus its border).
    void sizeToPicture();

    // The persistent drawing of the box: what is drawn on it stays until drawn over.
    QPixmap& canvas();
    void canvasChanged() { update(); }

    // Asks for part of the box, in its pixels, to be shown anew. What lies outside the box is
    // ignored, and however often this is asked, the box repaints at most once a frame.
    void invalidate(const QRegion& area);
    // The same for something that moved from one place to another, in the box's pixels.
    void invalidate(const QRect& before, const QRect& after);
    // Paints what is held for the next frame at once (a benchmark measuring each tick's drawing);
    // nothing when nothing is held.
    void flushFrame();

    // Frames on the ticks of a timer that moves what the box shows: while the timer is enabled, all
    // that changed since the last tick is painted in one frame at the end of each tick, and nothing
    // between ticks, so every tick is seen and none twice. Call it once the tick's own handler is
    // connected, which then runs first. While the timer is stopped the box keeps the pacer's frames.
    void drawOnTicksOf(FormTimer& timer);

    // A line of text drawn over the middle of the box, above everything in it; empty for none.
    void setNotice(const QString& text);
    QString notice() const { return noticeText; }

protected:
    bool pressableByKeys() const override { return true; }
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    const QPixmap& background();
    bool framedByTicks() const;
    void frameDue();
    void tickEnded();
    QRect noticeArea() const;

    Scale ownScale;
    int back = -1;
    QPixmap pixmap;
    QPixmap drawing;
    // The colour, picture and border, drawn once in device pixels and copied on every repaint.
    QPixmap backgroundCache;
    bool border = false;
    QRegion pendingArea;
    QString noticeText;
    QPointer<FormTimer> ticks;
    // A frame is one beat of the system timer's period, counted from the last repaint. While the
    // frames are the ticks', it only looks again later in case the timer stops before its next tick.
    Pacer frames{this, &PictureBox::frameDue};
};

class Image : public Control {
    Q_OBJECT
    Q_PROPERTY(bool Stretch READ isStretched WRITE setStretched)

public:
    Image(Container& container, const QString& name, int index);
    void setPicture(const QPixmap& pixmap);
    // A picture of the resources by name: its size is read at once, its pixels when first needed,
    // so the many images a window keeps hidden cost nothing until they are shown.
    void setPicture(const QString& name);
    const QPixmap& pictureShown() const;
    bool isStretched() const { return stretch; }
    // An unstretched image takes the size of its picture; a stretched one draws it to its own size.
    void setStretched(bool on);
    void setBorder(bool on);

protected:
    bool pressableByKeys() const override { return true; }
    void paintEvent(QPaintEvent* event) override;

private:
    void sizeToPicture();

    mutable QPixmap pixmap;
    mutable QString pending;
    QSize pictureSize;
    bool stretch = false;
    bool border = false;
};

enum class ShapeKind { Rectangle, Square, Oval, Circle };

class Shape : public Control {
    Q_OBJECT
    Q_PROPERTY(int FillColor READ fillColor WRITE setFillColor)
    Q_PROPERTY(int BackColor READ backColor WRITE setBackColor)
    Q_PROPERTY(int BorderColor READ borderColor WRITE setBorderColor)

public:
    Shape(Container& container, const QString& name, int index, ShapeKind kind);
    int fillColor() const { return fill; }
    void setFillColor(int bgr);
    int backColor() const { return back; }
    void setBackColor(int bgr);
    int borderColor() const { return borderBgr; }
    void setBorderColor(int bgr);
    // Filled with the FillColor, or left clear inside.
    void setFilled(bool solid);
    // Drawn over its BackColor, or over what lies beneath.
    void setOpaque(bool on);
    // Draws the shape where it lies on the picture box that holds it.
    void drawOn(QPainter& painter);

protected:
    void applyGeometry() override;
    void applyShown() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void redraw();
    const QPixmap& picture(qreal ratio);

    PictureBox* box;
    // Whether the box draws the shape now: a Visible written again unchanged shows nothing anew.
    bool onBox = true;
    ShapeKind kind;
    QPixmap drawn;
    int fill = 0;
    int back = 0xFFFFFF;
    int borderBgr = 0;
    bool filled = false;
    bool opaque = false;
};

class Line : public Control {
    Q_OBJECT
    Q_PROPERTY(double X1 READ x1 WRITE setX1)
    Q_PROPERTY(double Y1 READ y1 WRITE setY1)
    Q_PROPERTY(double X2 READ x2 WRITE setX2)
    Q_PROPERTY(double Y2 READ y2 WRITE setY2)
    Q_PROPERTY(int BorderColor READ borderColor WRITE setBorderColor)

public:
    Line(Container& container, const QString& name, int index);
    float x1() const { return ends[0]; }
    float y1() const { return ends[1]; }
    float x2() const { return ends[2]; }
    float y2() const { return ends[3]; }
    void setX1(double v) { setEnds(v, ends[1], ends[2], ends[3]); }
    void setY1(double v) { setEnds(ends[0], v, ends[2], ends[3]); }
    void setX2(double v) { setEnds(ends[0], ends[1], v, ends[3]); }
    void setY2(double v) { setEnds(ends[0], ends[1], ends[2], v); }
    void setEnds(double x1, double y1, double x2, double y2);
    void setBorderWidth(int pixels);
    int borderColor() const { return colour; }
    void setBorderColor(int bgr);
    // Draws the line on the picture box that holds it.
    void drawOn(QPainter& painter);

protected:
    void applyGeometry() override;
    void applyShown() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void draw(QPainter& painter, QPoint offset);

    PictureBox* box;
    bool onBox = true;
    float ends[4] = {0, 0, 0, 0};
    int penWidth = 1;
    int colour = 0;
};

}  // namespace toolkit
