#pragma once
// The base of every control: a Qt widget placed on a container (a form or a picture box) in that
// container's scale. Positions are kept exactly as written, as 32-bit floats; only drawing rounds
// them to pixels. Visible and Enabled are the control's own flags, whatever its window shows.

#include "toolkit/units.h"

#include <QWidget>

class QPainter;

namespace toolkit {

class Form;

// What a control is placed in: its scale and the widget its children are drawn on.
class Container {
public:
    virtual ~Container() = default;
    virtual Scale scale() const = 0;
    virtual QWidget* surface() = 0;
    // Where the scale's origin lies on the surface, in pixels.
    virtual QPoint origin() const { return {}; }
};

// Windowless controls (labels, shapes, lines, images) stack below the windowed ones.
enum class Layer { Windowless, Windowed };

class Control : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double Left READ left WRITE setLeft)
    Q_PROPERTY(double Top READ top WRITE setTop)
    Q_PROPERTY(double Width READ width_ WRITE setWidth)
    Q_PROPERTY(double Height READ height_ WRITE setHeight)
    Q_PROPERTY(bool Visible READ isShown WRITE setShown)
    Q_PROPERTY(bool Enabled READ isOn WRITE setOn)
    Q_PROPERTY(QString ToolTipText READ toolTip WRITE setToolTip)
    Q_PROPERTY(int Index READ index)

public:
    Control(Container& container, const QString& name, int index, Layer layer);

    float left() const { return leftValue; }
    float top() const { return topValue; }
    float width_() const { return widthValue; }
    float height_() const { return heightValue; }
    void setLeft(double value);
    void setTop(double value);
    void setWidth(double value);
    void setHeight(double value);
    // Moves and sizes in one step, in the container's scale.
    void place(double left, double top, double width, double height);

    bool isShown() const { return shown; }
    void setShown(bool on);
    bool isOn() const { return !testAttribute(Qt::WA_ForceDisabled); }
    void setOn(bool on) { setEnabled(on); }

    int index() const { return arrayIndex; }
    Layer layer() const { return controlLayer; }
    Container& container() const { return *owner; }

    // Converts a position within this control, in pixels, to the scale its mouse events use.
    virtual QPointF toEventUnits(QPointF pixels) const;

    // The Qt widget a windowed control is made of, or null for a windowless control.
    QWidget* inner() const { return innerWidget; }

    // Whether anything handles the control's Click: a picture or image that does acts as a button.
    bool raisesClick() const;
    // Whether the focus came to the control from the keyboard (Tab), so that it shows and Space and
    // Enter press it. Focus given when the window opens or by a click keeps those keys for the window.
    bool hasKeyboardFocus() const;
    // Whether the control takes the focus from Tab alone: pictures that raise Click and scroll bars,
    // which never took it before and so are not given it when their window opens.
    bool reachedByTabOnly() const { return tabOnly; }

signals:
    void Click();
    void MouseDown(int button, int shift, float x, float y);
    void MouseMove(int button, int shift, float x, float y);
    void MouseUp(int button, int shift, float x, float y);

protected:
    // Lets Tab reach the control (or its Qt widget), and nothing else hand it the focus unasked.
    void takeFocusFromTabOnly();
    // A drawn control that Space and Enter can press when it raises Click: pictures and images.
    virtual bool pressableByKeys() const { return false; }
    void connectNotify(const QMetaMethod& signal) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The dotted frame around a control that has the focus from the keyboard.
    void drawKeyboardFocus(QPainter& painter) const;

    // Makes a Qt widget the body of this control: it fills the control, its mouse events are reported
    // as this control's, and input sent to the control itself (as a test does) is passed on to it.
    void setInner(QWidget* widget);
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // Re-reads the stored floats into the widget's pixel geometry.
    virtual void applyGeometry();
    // Shows or hides the control as its Visible flag says.
    virtual void applyShown();
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void emitMouse(QMouseEvent* event, QPointF at, void (Control::*signal)(int, int, float, float));
    void forwardToInner(QEvent* event);

    QWidget* innerWidget = nullptr;

    Container* owner;
    int arrayIndex;
    Layer controlLayer;
    bool shown = true;
    bool pressed = false;
    bool tabOnly = false;
    bool focusFromKeys = false;
    float leftValue = 0, topValue = 0, widthValue = 0, heightValue = 0;
};

// The mouse buttons and shift state as event arguments: 1 left, 2 right, 4 middle; 1 shift, 2 ctrl, 4 alt.
int buttonCode(Qt::MouseButtons buttons);
int shiftCode(Qt::KeyboardModifiers modifiers);

}  // namespace toolkit
