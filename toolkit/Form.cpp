// Forms as windows: size and place in twips, the first place on the screen, the tab order and the
// first focus, the close box, Enter for the default button, and the form's mouse events.
#include "toolkit/Form.h"

#include "toolkit/Look.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace toolkit {
namespace {

constexpr int menuBarHeight = 19;

int px(double twips)
{
    return int(std::lround(twips / twipsPerPixel));
}

}  // namespace

QMargins Form::frameOf(Border border)
{
    // Left, caption and top border, right, bottom.
    switch (border) {
    case Border::FixedDialog:
    case Border::FixedSingle:
        return {2, 19, 2, 2};
    case Border::None:
        break;
    }
    return {};
}

FormDesign aroundClientArea(FormDesign design, double width, double height, double left, double top)
{
    const QMargins frame = Form::frameOf(design.border);
    design.left = left - frame.left() * twipsPerPixel;
    design.top = top - frame.top() * twipsPerPixel;
    design.width = width + (frame.left() + frame.right()) * twipsPerPixel;
    design.height = height + (frame.top() + frame.bottom()) * twipsPerPixel;
    return design;
}

Form::Form(const FormDesign& design)
    : QWidget(nullptr), formScale(design.scale), border(design.border), start(design.start), focusRule(design.focus),
      closeBox(design.closeBox), widthTwips(float(design.width)), heightTwips(float(design.height)),
      startLeft(design.left), startTop(design.top)
{
    setObjectName(QString::fromLatin1(design.name));
    setWindowTitle(QString::fromUtf8(design.caption));
    setAttribute(Qt::WA_DeleteOnClose, false);
    Qt::WindowFlags flags = design.inTaskbar ? Qt::Window : Qt::Dialog;
    if (border == Border::None) {
        flags |= Qt::FramelessWindowHint;
    } else {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
        if (closeBox == CloseBox::Shown)
            flags |= Qt::WindowCloseButtonHint;
    }
    setWindowFlags(flags);
    // Read as the PNG it is: an icon made from a file name probes its format by loading Qt's image plugins.
    if (design.icon)
        setWindowIcon(QIcon(QPixmap::fromImage(readPng(QString::fromLatin1(design.icon)))));
    setBackColor(design.back);
    applySize();
}

void Form::missingControl(const QString& name) const
{
    qFatal("form %s has no control %s of the kind asked for", qPrintable(objectName()), qPrintable(name));
}

Form::~Form()
{
    Forms::forget(this);
}

double Form::left() const
{
    return pos().x() * twipsPerPixel;
}

double Form::top() const
{
    return pos().y() * twipsPerPixel;
}

void Form::setLeft(double twips)
{
    moveTo(twips, top());
}

void Form::setTop(double twips)
{
    moveTo(left(), twips);
}

void Form::moveTo(double leftTwips, double topTwips)
{
    placed = true;
    move(px(leftTwips), px(topTwips));
}

void Form::setOuterWidth(double twips)
{
    widthTwips = float(twips);
    applySize();
}

void Form::setOuterHeight(double twips)
{
    heightTwips = float(twips);
    applySize();
}

// Width and Height are the outer size, frame included; the widget is the client area inside it.
void Form::applySize()
{
    const QMargins frame = frameOf(border);
    const int w = std::max(1, px(widthTwips) - frame.left() - frame.right());
    const int h = std::max(1, px(heightTwips) - frame.top() - frame.bottom());
    setFixedSize(w, h);
    if (menuBar)
        menuBar->setGeometry(0, 0, w, menuBarHeight);
}

void Form::setBackColor(int bgr)
{
    back = bgr;
    if (bgr < 0)
        return;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, colorFromBgr(bgr));
    setPalette(pal);
    setAutoFillBackground(true);
}

int Form::windowStateValue() const
{
    if (windowState() & Qt::WindowMinimized)
        return Minimized;
    if (windowState() & Qt::WindowMaximized)
        return Maximized;
    return Normal;
}

void Form::setWindowStateValue(int state)
{
    setWindowState(state == Minimized       ? Qt::WindowMinimized
                       : state == Maximized ? Qt::WindowMaximized
                                            : Qt::WindowNoState);
}

QMenuBar* Form::menus()
{
    if (!menuBar) {
        // The forms lay their controls out below a menu bar of their own. Said before the first bar is
        // made, Qt does not look for a desktop-wide menu on the session bus, which, with no bus running,
        // means starting a process to find one.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
        menuBar = new QMenuBar(this);
        menuBar->setObjectName(QStringLiteral("menuBar"));
        menuBar->setNativeMenuBar(false);
        menuBar->setGeometry(0, 0, width(), menuBarHeight);
        clientOrigin = QPoint(0, menuBarHeight);
        setFixedHeight(height());
    }
    return menuBar;
}

void Form::setClientOrigin(QPoint pixels)
{
    clientOrigin = pixels;
}

void Form::takeFocus()
{
    Forms::activate(this);
}

void Form::takeFocusBack()
{
    Form* now = Forms::active();
    if (now && now != this && now->keepsFocus())
        return;
    Forms::activate(this);
}

// Tab moves through the controls in reading order: top to bottom, then left to right; controls that
// share a place keep the order of the table. The order before, that of the table, is kept for the
// first focus. Pictures move and start answering clicks while the window is open, so the order is
// made again before every Tab.
void Form::orderTabs()
{
    QList<Control*> reachable;
    const bool first = !tabsOrdered;
    tabsOrdered = true;
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        auto* control = qobject_cast<Control*>(w);
        if (!control || control->window() != this)
            continue;
        QWidget* taking = control->inner() ? control->inner() : control;
        if (!(taking->focusPolicy() & Qt::TabFocus))
            continue;
        reachable.append(control);
        if (first && !control->reachedByTabOnly())
            firstFocusCandidates.append(taking);
    }
    std::stable_sort(reachable.begin(), reachable.end(), [this](const Control* a, const Control* b) {
        const QPoint pa = a->mapTo(this, QPoint()), pb = b->mapTo(this, QPoint());
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    // Ordered by the widgets that take the focus: a control hands it to the Qt widget it is made of.
    auto taking = [](Control* control) -> QWidget* { return control->inner() ? control->inner() : control; };
    for (qsizetype i = 1; i < reachable.size(); ++i)
        setTabOrder(taking(reachable[i - 1]), taking(reachable[i]));
}

bool Form::focusNextPrevChild(bool next)
{
    if (placed)
        orderTabs();
    return QWidget::focusNextPrevChild(next);
}

// The control a window gives the focus to when it opens: the first in the table that can take it, as
// before pictures could. A picture is reached by Tab, never handed the focus unasked; a window with
// nothing else keeps the focus itself.
void Form::focusFirstControl()
{
    for (const QPointer<QWidget>& taking : std::as_const(firstFocusCandidates)) {
        if (taking && (taking->focusPolicy() & Qt::TabFocus) && taking->isVisibleTo(this) && taking->isEnabled()) {
            taking->setFocus(Qt::ActiveWindowFocusReason);
            return;
        }
    }
    setFocus(Qt::ActiveWindowFocusReason);
}

void Form::placeOnFirstShow()
{
    if (placed)
        return;
    placed = true;
    orderTabs();
    const QSize outer(px(widthTwips), px(heightTwips));
    QRect area = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                  : QRect(0, 0, 1024, 768);
    if (start == StartPosition::CentreOwner) {
        if (Form* owner = Forms::active(); owner && owner != this)
            area = owner->frameGeometry();
    }
    switch (start) {
    case StartPosition::Manual:
        move(px(startLeft), px(startTop));
        break;
    case StartPosition::CentreScreen:
    case StartPosition::CentreOwner:
        move(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
        break;
    }
}

bool Form::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate) {
        Forms::platformActivated(this);
        // Qt gives the focus after this event, to the widget that had it or else to the first in the
        // tab order, which may now be a picture.
        if (!focusWidget())
            focusFirstControl();
    }
    return QWidget::event(event);
}

void Form::closeEvent(QCloseEvent* event)
{
    event->ignore();
    if (unloading || closeBox == CloseBox::Hidden)
        return;
    Forms::unload(this);
}

void Form::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && defaultButton && defaultButton->isShown()
        && defaultButton->isOn()) {
        emit defaultButton->Click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Form::emitMouse(QMouseEvent* event, void (Form::*signal)(int, int, float, float))
{
    const QPointF at = (event->position() - QPointF(clientOrigin)) / pixelsPerUnit(formScale);
    const Qt::MouseButtons buttons =
        event->type() == QEvent::MouseMove ? event->buttons() : Qt::MouseButtons(event->button());
    emit(this->*signal)(buttonCode(buttons), shiftCode(event->modifiers()), float(at.x()), float(at.y()));
}

void Form::mousePressEvent(QMouseEvent* event)
{
    emitMouse(event, &Form::MouseDown);
}

void Form::mouseMoveEvent(QMouseEvent* event)
{
    emitMouse(event, &Form::MouseMove);
}

void Form::mouseReleaseEvent(QMouseEvent* event)
{
    emitMouse(event, &Form::MouseUp);
    if (rect().contains(event->position().toPoint()))
        emit Click();
}

}  // namespace toolkit
