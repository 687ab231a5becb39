// The controls as assistive technology sees them. Qt describes its own lists and combo fields once
// they have names; the forms, their buttons, drawn controls, scroll bars (read as their readouts show
// them), text boxes and menu items (AccessibleText.cpp, AccessibleMenu.cpp) get interfaces of ours.
#include "toolkit/Accessible.h"

#include "toolkit/AccessibleParts.h"

#include "toolkit/Controls.h"
#include "toolkit/Form.h"
#include "toolkit/Graphics.h"
#include "toolkit/Layout.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace toolkit {

namespace accessible {

// True while a modal dialog keeps the mouse and keys from the widget's window, so assistive technology
// is kept from it too: an application-modal dialog blocks every window but itself and the windows it
// owns, a window-modal one only the windows it belongs to.
bool blockedByModal(const QWidget* widget)
{
    const QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !widget)
        return false;
    const QWidget* window = widget->window();
    const auto owner = [](const QWidget* w) { return w->parentWidget() ? w->parentWidget()->window() : nullptr; };
    if (modal->windowModality() == Qt::WindowModal) {
        for (const QWidget* above = owner(modal); above; above = owner(above))
            if (above == window)
                return true;
        return false;
    }
    for (const QWidget* w = window; w; w = owner(w))
        if (w == modal)
            return false;
    return true;
}

}  // namespace accessible

namespace {

using accessible::blockedByModal;

// What the layout row says about a control beyond its name, kept with the control.
class Speech : public QObject {
public:
    explicit Speech(QObject* control) : QObject(control) { setObjectName(QStringLiteral("toolkitSpeech")); }

    QAccessible::Role role = QAccessible::NoRole;  // none: the control's kind decides
    QString shortcut;
    QPointer<Label> readout;
    QPointer<Control> labelFor;
    std::function<AccessibleValue()> value;
    std::function<bool()> checked;  // set for a picture that toggles
    // A scroll bar's ends in the units of its readout; unset, the readout counts as the bar does.
    double readoutMinimum = 0, readoutMaximum = 0;
    bool readoutRange = false;
};

Speech* speechOf(const QObject* control)
{
    return control ? control->findChild<Speech*>(QStringLiteral("toolkitSpeech"), Qt::FindDirectChildrenOnly) : nullptr;
}

Speech& speech(QObject& control)
{
    Speech* found = speechOf(&control);
    return found ? *found : *new Speech(&control);
}

QString text(const char* s)
{
    return s ? QString::fromUtf8(s) : QString();
}

// A label's caption as a name: "Volume:" names the volume bar "Volume".
QString nameFromCaption(QString caption)
{
    caption = caption.trimmed();
    while (caption.endsWith(QLatin1Char(':')))
        caption.chop(1);
    return caption.trimmed();
}

// A text that assistive technology reads and cannot change, with no caret or selection of its own.
class ReadOnlyText : public QAccessibleTextInterface {
public:
    virtual QString whole() const = 0;

    QString text(int startOffset, int endOffset) const override
    {
        const QString all = whole();
        startOffset = std::clamp(startOffset, 0, int(all.size()));
        endOffset = endOffset < 0 ? int(all.size()) : std::clamp(endOffset, startOffset, int(all.size()));
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(whole().size()); }
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override { }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override { }
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }
};

// The child widgets of a form or picture box in reading order, top to bottom and then left to right,
// as Tab takes them; Qt would give them in their stacking order. Windows, menus and Qt's own helpers
// are left out, as Qt leaves them out.
QList<QWidget*> readingOrder(const QWidget* parent)
{
    QList<QWidget*> found;
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && !w->isWindow() && !qobject_cast<QMenu*>(w) && w->objectName() != QLatin1String("qt_rubberband"))
            found.append(w);
    }
    std::stable_sort(found.begin(), found.end(), [](const QWidget* a, const QWidget* b) {
        const QPoint pa = a->pos(), pb = b->pos();
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return found;
}

// A widget whose children assistive technology meets in reading order.
class ReadingOrderWidget : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    int childCount() const override { return int(readingOrder(widget()).size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> order = readingOrder(widget());
        return index >= 0 && index < order.size() ? QAccessible::queryAccessibleInterface(order[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child || !child->object())
            return -1;
        return int(readingOrder(widget()).indexOf(qobject_cast<QWidget*>(child->object())));
    }
};

// Pictures, images and labels: a push button when something handles their Click, a graphic or a
// progress bar when their row says so, static text for a label.
class ControlInterface : public ReadingOrderWidget, public QAccessibleValueInterface {
public:
    explicit ControlInterface(Control* control) : ReadingOrderWidget(control) { }

    Control* control() const { return static_cast<Control*>(object()); }
    const Speech* said() const { return speechOf(object()); }
    bool isLabel() const { return qobject_cast<Label*>(object()) != nullptr; }
    bool pressable() const { return control()->raisesClick(); }
    bool toggles() const { return said() && said()->checked; }
    // A picture that toggles is toggled, as Qt's checkable buttons are; any other is pressed.
    QString action() const { return toggles() ? toggleAction() : pressAction(); }

    QAccessible::Role role() const override
    {
        if (const Speech* s = said(); s && s->role != QAccessible::NoRole)
            return s->role;
        if (isLabel())
            return QAccessible::StaticText;
        // Qt describes a checkable button as a check box, which the bridge passes on with its state.
        if (pressable())
            return toggles() ? QAccessible::CheckBox : QAccessible::Button;
        return QAccessibleWidget::role();
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (const Speech* said = this->said(); said && said->checked) {
            s.checkable = true;
            s.checked = said->checked();
        }
        return s;
    }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            if (!control()->accessibleName().isEmpty())
                return control()->accessibleName();
            if (auto* label = qobject_cast<Label*>(object()))
                return label->caption();
            break;
        case QAccessible::Accelerator:
            if (const Speech* s = said())
                return s->shortcut;
            break;
        case QAccessible::Value:
            if (const Speech* s = said(); s && s->value)
                return s->value().text;
            break;
        default:
            break;
        }
        return QAccessibleWidget::text(t);
    }

    // None while a modal dialog blocks the window: the bridge then tells the caller the action failed.
    QStringList actionNames() const override
    {
        if (blockedByModal(control()))
            return {};
        QStringList names = QAccessibleWidget::actionNames();
        if (pressable())
            names.prepend(action());
        return names;
    }

    void doAction(const QString& action) override
    {
        if (blockedByModal(control()))
            return;
        if (action != this->action() || !pressable()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        // Raised once the caller has its answer, as a click is: a handler that opens a dialog
        // must not hold up the assistive technology that pressed.
        QTimer::singleShot(0, control(), [c = QPointer<Control>(control())] {
            if (c && c->isEnabled() && c->isVisible() && !blockedByModal(c))
                emit c->Click();
        });
    }

    QStringList keyBindingsForAction(const QString& action) const override
    {
        if (action == this->action())
            if (const Speech* s = said(); s && !s->shortcut.isEmpty())
                return {s->shortcut};
        return QAccessibleWidget::keyBindingsForAction(action);
    }

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match = QAccessible::AllRelations) const override
    {
        auto found = QAccessibleWidget::relations(match);
        if (const Speech* s = said(); s && s->labelFor && (match & QAccessible::Labelled)) {
            QWidget* named = s->labelFor->inner() ? s->labelFor->inner() : s->labelFor.data();
            if (QAccessibleInterface* other = QAccessible::queryAccessibleInterface(named))
                found.append({other, QAccessible::Labelled});
        }
        return found;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Withdrawn while a modal dialog blocks the window, with the Increase and Decrease that the
        // bridge offers for every value.
        if (type == QAccessible::ValueInterface) {
            const Speech* s = said();
            return s && s->value && !blockedByModal(control()) ? static_cast<QAccessibleValueInterface*>(this)
                                                               : nullptr;
        }
        return QAccessibleWidget::interface_cast(type);
    }

    // A progress bar's value is read only.
    QVariant currentValue() const override { return said()->value().current; }
    void setCurrentValue(const QVariant&) override { }
    QVariant maximumValue() const override { return said()->value().maximum; }
    QVariant minimumValue() const override { return said()->value().minimum; }
    QVariant minimumStepSize() const override { return 0; }
};

// A scroll bar, read as its readout shows it: its value is the readout's number ("100" on the volume
// bar that runs to 2500) or, for a readout in words ("Center"), the bar's place in the readout's range;
// its value text and its text are the readout's caption. Set, it moves the bar as the user would.
class ScrollBarInterface : public QAccessibleWidget, public QAccessibleValueInterface, public ReadOnlyText {
public:
    ScrollBarInterface(QScrollBar* bar, HScrollBar* control)
        : QAccessibleWidget(bar, QAccessible::ScrollBar), control(control)
    {
    }

    QString readout() const
    {
        const Speech* s = speechOf(control);
        return s && s->readout ? s->readout->caption() : QString::number(control->value());
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return readout();
        return QAccessibleWidget::text(t);
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // No value while a modal dialog blocks the window: the bridge would offer Increase and
        // Decrease for it, and report them done.
        if (type == QAccessible::ValueInterface)
            return blockedByModal(control) ? nullptr : static_cast<QAccessibleValueInterface*>(this);
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(static_cast<ReadOnlyText*>(this));
        return QAccessibleWidget::interface_cast(type);
    }

    QStringList actionNames() const override
    {
        return blockedByModal(control) ? QStringList() : QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override
    {
        if (!blockedByModal(control))
            QAccessibleWidget::doAction(action);
    }

    // The readout's units per unit of the bar, and the readout's value at the bar's minimum.
    double scale() const
    {
        const Speech* s = speechOf(control);
        const double span = control->maximum() - control->minimum();
        if (!s || !s->readoutRange || span == 0)
            return 1;
        return (s->readoutMaximum - s->readoutMinimum) / span;
    }
    double readoutAtMinimum() const
    {
        const Speech* s = speechOf(control);
        return s && s->readoutRange ? s->readoutMinimum : control->minimum();
    }

    QVariant currentValue() const override
    {
        bool number = false;
        const double shown = readout().toDouble(&number);
        if (number)
            return shown;
        return std::round(readoutAtMinimum() + (control->value() - control->minimum()) * scale());
    }
    // As code setting Value does, and as the user's click would: a different value raises Change.
    void setCurrentValue(const QVariant& value) override
    {
        if (!control || !control->isEnabled() || blockedByModal(control))
            return;
        const double bar = control->minimum() + (value.toDouble() - readoutAtMinimum()) / scale();
        control->setValue(int(std::clamp(std::lround(bar), long(control->minimum()), long(control->maximum()))));
    }
    QVariant maximumValue() const override
    {
        return readoutAtMinimum() + (control->maximum() - control->minimum()) * scale();
    }
    QVariant minimumValue() const override { return readoutAtMinimum(); }
    QVariant minimumStepSize() const override { return control->smallChange() * scale(); }

    QString whole() const override { return readout(); }

private:
    QPointer<HScrollBar> control;
};

// The button of a command button or check box, described as Qt describes a button, with its action
// a click: a check box's Toggle raises Click as the user's click does (Qt's own only flips the box),
// and neither is offered while a modal dialog blocks the window.
class ButtonInterface : public QAccessibleWidget {
public:
    explicit ButtonInterface(QAbstractButton* button) : QAccessibleWidget(button) { }
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(object()); }
    QString action() const { return button()->isCheckable() ? toggleAction() : pressAction(); }
    QString mnemonic() const { return QKeySequence::mnemonic(button()->text()).toString(QKeySequence::NativeText); }

    QAccessible::Role role() const override
    {
        return button()->isCheckable() ? QAccessible::CheckBox : QAccessible::Button;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = button()->isCheckable();
        s.checked = button()->isChecked();
        s.pressed = button()->isDown();
        if (auto* push = qobject_cast<QPushButton*>(button()))
            s.defaultButton = push->isDefault();
        // The form's own default: the button Enter presses while it is shown.
        if (auto* form = qobject_cast<Form*>(button()->window()); form && form->defaultControl()
            && form->defaultControl() == button()->parent() && form->defaultControl()->isShown())
            s.defaultButton = true;
        return s;
    }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            if (!widget()->accessibleName().isEmpty())
                return widget()->accessibleName();
            // "&Login" reads "Login", "R&&D" reads "R&D".
            return QString(button()->text()).replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1"));
        case QAccessible::Accelerator:
            return mnemonic();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QStringList actionNames() const override
    {
        if (blockedByModal(widget()))
            return {};
        QStringList names = QAccessibleWidget::actionNames();
        if (widget()->isEnabled())
            names.prepend(action());
        return names;
    }

    void doAction(const QString& name) override
    {
        if (blockedByModal(widget()) || !widget()->isEnabled())
            return;
        if (name != action()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        // A press shows the button going down and up, and clicks once it is up, as Qt's own does.
        if (button()->isCheckable())
            button()->click();
        else
            button()->animateClick();
    }

    QStringList keyBindingsForAction(const QString& name) const override
    {
        if (name == action() && !mnemonic().isEmpty())
            return {mnemonic()};
        return QAccessibleWidget::keyBindingsForAction(name);
    }
};

// A combo box named by what it chooses; its value is the entry shown. Its children are the list it
// drops down and, for a drop-down combo, the field typed into.
class ComboInterface : public QAccessibleWidget {
public:
    explicit ComboInterface(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) { }
    QComboBox* combo() const { return static_cast<QComboBox*>(object()); }

    int childCount() const override { return combo()->isEditable() ? 2 : 1; }
    QAccessibleInterface* child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(combo()->view());
        if (index == 1 && combo()->isEditable())
            return QAccessible::queryAccessibleInterface(combo()->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        if (child->object() == combo()->view())
            return 0;
        if (combo()->isEditable() && child->object() == combo()->lineEdit())
            return 1;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        if (combo()->isEditable()
            && combo()->lineEdit()->rect().contains(combo()->lineEdit()->mapFromGlobal(QPoint(x, y))))
            return child(1);
        return nullptr;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return combo()->isEditable() ? combo()->lineEdit()->text() : combo()->currentText();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = combo()->view()->isVisible();
        s.editable = combo()->isEditable();
        return s;
    }

    QStringList actionNames() const override
    {
        if (blockedByModal(combo()))
            return {};
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override
    {
        if (blockedByModal(combo()))
            return;
        if (action == showMenuAction() || action == pressAction()) {
            if (combo()->view()->isVisible())
                combo()->hidePopup();
            else
                combo()->showPopup();
            return;
        }
        QAccessibleWidget::doAction(action);
    }
};

// A form is a window to assistive technology, or a dialog when it belongs to another window (one
// kept out of the taskbar), as Qt's own windows are; without this it would be a filler.
class FormInterface : public ReadingOrderWidget {
public:
    explicit FormInterface(Form* form)
        : ReadingOrderWidget(form, form->windowType() == Qt::Dialog ? QAccessible::Dialog : QAccessible::Window)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return widget()->windowTitle();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* toolkitInterface(const QString&, QObject* object)
{
    if (auto* action = qobject_cast<QAction*>(object))
        return accessible::menuItemInterface(action);
    if (!object || !object->isWidgetType())
        return nullptr;
    if (auto* form = qobject_cast<Form*>(object))
        return new FormInterface(form);
    // A text box's field, and the field of a drop-down combo, which is typed into as a text box is.
    if (auto* edit = qobject_cast<QLineEdit*>(object);
        edit && (qobject_cast<TextBox*>(edit->parent()) || qobject_cast<ComboWidget*>(edit->parent())))
        return accessible::textBoxInterface(edit);
    if (auto* bar = qobject_cast<ScrollBarWidget*>(object))
        if (auto* control = qobject_cast<HScrollBar*>(bar->parent()))
            return new ScrollBarInterface(bar, control);
    if (auto* combo = qobject_cast<ComboWidget*>(object))
        return new ComboInterface(combo);
    if (auto* button = qobject_cast<QAbstractButton*>(object))
        if (qobject_cast<CommandButton*>(button->parent()) || qobject_cast<CheckBox*>(button->parent())
            || qobject_cast<Form*>(button->parent()))
            return new ButtonInterface(button);
    if (qobject_cast<PictureBox*>(object) || qobject_cast<Image*>(object) || qobject_cast<Label*>(object))
        return new ControlInterface(static_cast<Control*>(object));
    return nullptr;
}

QString rowName(const ControlRow& row)
{
    const QString name = QString::fromLatin1(row.name);
    return row.index >= 0 ? QStringLiteral("%1(%2)").arg(name).arg(row.index) : name;
}

}  // namespace

void installAccessibleInterfaces()
{
    static const bool installed = [] {
        QAccessible::installFactory(toolkitInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

void describeControls(Form& form, std::span<const ControlRow> rows)
{
    installAccessibleInterfaces();
    for (const ControlRow& row : rows) {
        if (row.kind == Kind::Timer || row.kind == Kind::Line)
            continue;
        Control* control = form.findChild<Control*>(rowName(row));
        if (!control)
            continue;
        QWidget* target = control->inner() ? control->inner() : control;
        QString name = text(row.says);
        Label* label = row.label ? &form.ctl<Label>(text(row.label)) : nullptr;
        if (name.isEmpty() && label)
            name = nameFromCaption(label->caption());
        if (label)
            speech(*label).labelFor = control;

        switch (row.kind) {
        case Kind::PictureBox:
        case Kind::Image:
            // "Play (Space, Play key)": the name, then the keys that do the same, the first of them the
            // shortcut; a "; " goes on to keys of a neighbouring action.
            if (name.isEmpty() && row.tip) {
                const QString tip = text(row.tip);
                const qsizetype open = tip.lastIndexOf(QLatin1String(" ("));
                if (open > 0 && tip.endsWith(QLatin1Char(')'))) {
                    name = tip.left(open);
                    const QString keys = tip.mid(open + 2, tip.size() - open - 3);
                    speech(*control).shortcut =
                        keys.section(QLatin1String(", "), 0, 0).section(QLatin1String("; "), 0, 0);
                } else {
                    name = tip;
                }
            }
            if (row.about)
                speech(*control).role = QAccessible::Graphic;
            break;
        case Kind::HScroll:
            if (row.readout)
                speech(*control).readout = &form.ctl<Label>(text(row.readout));
            [[fallthrough]];
        case Kind::TextBox:
        case Kind::ListBox:
        case Kind::ComboList:
        case Kind::ComboEdit:
            if (name.isEmpty())
                name = text(row.tip);
            break;
        default:
            break;
        }
        if (!name.isEmpty())
            target->setAccessibleName(name);
        if (row.about)
            target->setAccessibleDescription(text(row.about));
        // The field of a drop-down combo is what the user types into: it goes by the box's name.
        if (auto* combo = qobject_cast<ComboBox*>(control); combo && combo->comboBox()->lineEdit())
            combo->comboBox()->lineEdit()->setAccessibleName(name);
    }
}

void setReadoutRange(HScrollBar& bar, double minimum, double maximum)
{
    Speech& s = speech(bar);
    s.readoutMinimum = minimum;
    s.readoutMaximum = maximum;
    s.readoutRange = true;
}

void setToggleState(Control& control, std::function<bool()> checked)
{
    installAccessibleInterfaces();
    speech(control).checked = std::move(checked);
}

void toggleStateChanged(Control& control)
{
    if (!QAccessible::isActive())
        return;
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(&control, changed);
    QAccessible::updateAccessibility(&event);
}

void setProgressValue(Control& control, std::function<AccessibleValue()> read)
{
    installAccessibleInterfaces();
    Speech& s = speech(control);
    s.role = QAccessible::ProgressBar;
    s.value = std::move(read);
}

}  // namespace toolkit
