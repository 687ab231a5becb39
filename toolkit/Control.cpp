// Placement, flags and mouse events shared by every control.
#include "toolkit/Control.h"

#include "toolkit/Accessible.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <cmath>

namespace toolkit {
namespace {

// The controls that are handing a key to their inner widget. A key the widget ignores propagates
// back up to the control, which passes it on to its parent (Enter to the form's default button)
// instead of forwarding it again without end.
QList<const QWidget*>& forwardingControls()
{
    // A control is listed only while its sendEvent() in forwardToInner() runs. That call is
    // synchronous, so the list is empty between events, and nested forwards by different controls
    // can stand in it side by side.
    static QList<const QWidget*> controls;
    return controls;
}

}  // namespace

// The container's surface becomes the Qt parent, so it deletes the control with itself. A negative
// index means the control belongs to no array.
Control::Control(Container& container, const QString& name, int index, Layer layer)
    : QWidget(container.surface()), owner(&container), arrayIndex(index), controlLayer(layer)
{
    installAccessibleInterfaces();
    // The name "Cue" with index 2 becomes "Cue(2)"; with index -1 it stays "Cue".
    setObjectName(index >= 0 ? QStringLiteral("%1(%2)").arg(name).arg(index) : name);
    // Without tracking, Qt reports moves only while a button is held, and MouseMove would stay
    // quiet on a mere hover.
    setMouseTracking(true);
}

void Control::setLeft(double value)
{
    place(value, topValue, widthValue, heightValue);
}

void Control::setTop(double value)
{
    place(leftValue, value, widthValue, heightValue);
}

void Control::setWidth(double value)
{
    place(leftValue, topValue, value, heightValue);
}

void Control::setHeight(double value)
{
    place(leftValue, topValue, widthValue, value);
}

// The four setters come through here with the three other values as stored, so a change of one
// edge never disturbs the rest.
void Control::place(double left, double top, double width, double height)
{
    const float l = float(left), t = float(top), w = float(width), h = float(height);
    // Both sides went through float, so setting the same double again counts as no change. A
    // widget still zero wide and zero high is laid out even then.
    if (l == leftValue && t == topValue && w == widthValue && h == heightValue && !geometry().isNull())
        return;
    leftValue = l;
    topValue = t;
    widthValue = w;
    heightValue = h;
    applyGeometry();
}

// Works from the stored units, not from the current pixels, so running it again after a change of
// scale adds up no rounding errors.
void Control::applyGeometry()
{
    const double ppu = pixelsPerUnit(owner->scale());
    const QPoint at = owner->origin();
    // Position and size are rounded separately, halves away from zero: at 1.5 pixels a unit, left
    // 1 and width 1 give x = 2 and w = 2. The container's origin is added afterwards, in whole
    // pixels.
    const int x = int(std::lround(leftValue * ppu)), y = int(std::lround(topValue * ppu));
    const int w = std::max(0, int(std::lround(widthValue * ppu)));
    const int h = std::max(0, int(std::lround(heightValue * ppu)));
    setGeometry(at.x() + x, at.y() + y, w, h);
}

void Control::setShown(bool on)
{
    // Kept apart from QWidget's own visibility, which also depends on whether the parents are
    // shown.
    shown = on;
    applyShown();
}

void Control::applyShown()
{
    setVisible(shown);
}

// Takes pixels measured from the control's own corner, so the container's origin plays no part,
// unlike in applyGeometry().
QPointF Control::toEventUnits(QPointF pixels) const
{
    return pixels / pixelsPerUnit(owner->scale());
}

// Tab can reach the control, but a click on it leaves the focus where it was. With an inner widget
// it is that widget which takes the focus, so the policy goes there.
void Control::takeFocusFromTabOnly()
{
    tabOnly = true;
    (innerWidget ? innerWidget : this)->setFocusPolicy(Qt::TabFocus);
}

bool Control::raisesClick() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&Control::Click));
}

// Qt calls this at each connection. The first listener to Click makes a pressable control a Tab
// stop; a focus policy chosen before that is left as it is.
void Control::connectNotify(const QMetaMethod& signal)
{
    if (signal == QMetaMethod::fromSignal(&Control::Click) && pressableByKeys() && focusPolicy() == Qt::NoFocus)
        takeFocusFromTabOnly();
    QWidget::connectNotify(signal);
}

namespace {

// Focus gained by a click or set by the program does not count, so neither the focus frame nor the
// key presses apply to it.
bool isKeyboardReason(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

bool isPressKey(const QKeyEvent& key)
{
    return key.modifiers() == Qt::NoModifier
        && (key.key() == Qt::Key_Space || key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter);
}

}  // namespace

// focusFromKeys is set by focusInEvent() for a plain control and by eventFilter() for one with an
// inner widget, since the focus events then go to that widget.
bool Control::hasKeyboardFocus() const
{
    const QWidget* focused = innerWidget ? innerWidget : this;
    return focusFromKeys && focused->hasFocus();
}

void Control::focusInEvent(QFocusEvent* event)
{
    focusFromKeys = isKeyboardReason(event->reason());
    update();
    QWidget::focusInEvent(event);
}

void Control::focusOutEvent(QFocusEvent* event)
{
    focusFromKeys = false;
    update();
    QWidget::focusOutEvent(event);
}

void Control::keyPressEvent(QKeyEvent* event)
{
    if (!innerWidget && hasKeyboardFocus() && raisesClick() && isPressKey(*event)) {
        // Holding the key clicks once. The repeats are still swallowed by the return, which leaves
        // the event accepted, so they do not reach the form's default button.
        if (!event->isAutoRepeat())
            emit Click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Control::drawKeyboardFocus(QPainter& painter) const
{
    if (!hasKeyboardFocus())
        return;
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = rect().adjusted(1, 1, -1, -1);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

// The codes add up as bits: left and right together give 1 + 2 = 3.
int buttonCode(Qt::MouseButtons buttons)
{
    return (buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0)
        | (buttons & Qt::MiddleButton ? 4 : 0);
}

// Bits again: Shift with Alt gives 1 + 4 = 5.
int shiftCode(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0)
        | (modifiers & Qt::AltModifier ? 4 : 0);
}

void Control::emitMouse(QMouseEvent* event, QPointF at, void (Control::*signal)(int, int, float, float))
{
    const QPointF units = toEventUnits(at);
    // A move reports all the buttons held, a press or release only the one that changed. With left
    // already down, pressing right reports 2 and the next move reports 3.
    const Qt::MouseButtons buttons =
        event->type() == QEvent::MouseMove ? event->buttons() : Qt::MouseButtons(event->button());
    emit(this->*signal)(buttonCode(buttons), shiftCode(event->modifiers()), float(units.x()), float(units.y()));
}

void Control::mousePressEvent(QMouseEvent* event)
{
    pressed = true;
    emitMouse(event, event->position(), &Control::MouseDown);
    // QWidget's handler ignores the event, so the accept has to come after it; the move and
    // release handlers keep the same order.
    QWidget::mousePressEvent(event);
    // The control has the event: it must not pass on to the form's own mouse events beneath.
    event->accept();
}

void Control::mouseMoveEvent(QMouseEvent* event)
{
    emitMouse(event, event->position(), &Control::MouseMove);
    QWidget::mouseMoveEvent(event);
    event->accept();
}

void Control::mouseReleaseEvent(QMouseEvent* event)
{
    // The flag is cleared before any handler runs, so one that causes further events finds no
    // press pending.
    const bool wasPressed = pressed;
    pressed = false;
    emitMouse(event, event->position(), &Control::MouseUp);
    // Click follows MouseUp. A press that is dragged off the control and released outside ends
    // with MouseUp alone.
    if (wasPressed && rect().contains(event->position().toPoint()))
        emit Click();
    QWidget::mouseReleaseEvent(event);
    event->accept();
}

void Control::setInner(QWidget* widget)
{
    innerWidget = widget;
    widget->setParent(this);
    widget->setGeometry(rect());
    widget->installEventFilter(this);
    widget->setMouseTracking(true);
    // The pointer over a control is the control's alone: what its widget ignores goes no further,
    // neither back into the control (which would hand it to the widget again) nor to the form.
    widget->setAttribute(Qt::WA_NoMousePropagation);
    // Only the descendants that exist now are watched, so the widget must be fully built before it
    // is passed in.
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        child->installEventFilter(this);
        child->setMouseTracking(true);
    }
    setFocusProxy(widget);
}

void Control::resizeEvent(QResizeEvent* event)
{
    if (innerWidget)
        innerWidget->setGeometry(rect());
    QWidget::resizeEvent(event);
}

// Watches the inner widget and its descendants, and raises the control's mouse signals on their
// behalf. Except for Enter on a button it returns false, so the widget still handles the event
// itself.
bool Control::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    switch (event->type()) {
    case QEvent::FocusIn:
        if (widget == innerWidget)
            focusFromKeys = isKeyboardReason(static_cast<QFocusEvent*>(event)->reason());
        break;
    case QEvent::FocusOut:
        if (widget == innerWidget)
            focusFromKeys = false;
        break;
    case QEvent::KeyPress:
        // Enter presses a button the user has moved to, as Space does; otherwise it goes to the form.
        if (auto* button = qobject_cast<QAbstractButton*>(innerWidget);
            button && widget == button && hasKeyboardFocus()) {
            auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
                if (!key->isAutoRepeat())
                    button->click();
                return true;
            }
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Only the widget's corner is mapped, and the fractional position is added to it: a child
        // at (10, 4) hit at (2.5, 3) reports (12.5, 7) in the control.
        const QPointF at =
            widget == this ? mouse->position() : QPointF(widget->mapTo(this, QPoint(0, 0))) + mouse->position();
        emitMouse(mouse, at,
                  event->type() == QEvent::MouseButtonPress ? &Control::MouseDown
                      : event->type() == QEvent::MouseMove  ? &Control::MouseMove
                                                            : &Control::MouseUp);
        break;
    }
    default:
        break;
    }
    return false;
}

bool Control::event(QEvent* event)
{
    // A window shortcut on Space (the player's) gives way to the picture the user has moved to.
    if (event->type() == QEvent::ShortcutOverride && !innerWidget && hasKeyboardFocus() && raisesClick()
        && isPressKey(*static_cast<QKeyEvent*>(event))) {
        // An accepted override makes Qt deliver the key as an ordinary KeyPress, which
        // keyPressEvent() turns into Click.
        event->accept();
        return true;
    }
    if (innerWidget) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            // Being listed means the event is the forwarded copy coming back up. Ignoring it lets
            // Qt offer it to the parent.
            if (forwardingControls().contains(this)) {
                event->ignore();
                return false;
            }
            // The original ends here whatever the inner widget did: a key copy that nobody took
            // has already travelled on to the parent, and passing the original up too would
            // deliver it twice.
            forwardToInner(event);
            return true;
        default:
            break;
        }
    }
    return QWidget::event(event);
}

// Input reaches the control's own widget only when it is sent to the control directly (the inner
// widget covers it on screen); hand it to the widget that would have had it under the pointer.
void Control::forwardToInner(QEvent* event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        // A compound widget may leave its typing to a part of it, which is then its focus proxy.
        QWidget* target = innerWidget->focusProxy() ? innerWidget->focusProxy() : innerWidget;
        QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                       ushort(key->count()));
        forwardingControls().append(this);
        QCoreApplication::sendEvent(target, &copy);
        forwardingControls().removeOne(this);
        return;
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    // The inner widget fills the control from its corner, so the control's coordinates serve as
    // the widget's own. No child at that point means the widget itself is hit.
    QWidget* target = innerWidget->childAt(mouse->position().toPoint());
    if (!target)
        target = innerWidget;
    // The reverse of the mapping in eventFilter(): a target at (20, 5) and a position of (25.5, 9)
    // give (5.5, 4).
    const QPointF local = mouse->position() - QPointF(target->mapTo(this, QPoint(0, 0)));
    QMouseEvent copy(mouse->type(), local, target->mapToGlobal(local), mouse->button(), mouse->buttons(),
                     mouse->modifiers());
    forwardingControls().append(this);
    // On its way to a watched target the copy passes eventFilter(), which emits the signals for a
    // press, move or release, so none are emitted here.
    QCoreApplication::sendEvent(target, &copy);
    forwardingControls().removeOne(this);
}

}  // namespace toolkit
