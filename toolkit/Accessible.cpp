// The controls as assistive technology sees them. Qt describes its own widgets (buttons, check boxes,
// lists, combo and text boxes) once they have names; the toolkit's drawn controls (pictures, images,
// labels) and the scroll bars, whose value reads as their readout shows it, get interfaces of ours.
#include "toolkit/Accessible.h"

#include "toolkit/Controls.h"
#include "toolkit/Form.h"
#include "toolkit/Graphics.h"
#include "toolkit/Layout.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

namespace toolkit {
namespace {

// What the layout row says about a control beyond its name, kept with the control.
class Speech : public QObject {
public:
    explicit Speech(QObject* control) : QObject(control) { setObjectName(QStringLiteral("toolkitSpeech")); }

    QAccessible::Role role = QAccessible::NoRole;  // none: the control's kind decides
    QString shortcut;
    QPointer<Label> readout;
    QPointer<Control> labelFor;
    std::function<AccessibleValue()> value;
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

// Pictures, images and labels: a push button when something handles their Click, a graphic or a
// progress bar when their row says so, static text for a label.
class ControlInterface : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ControlInterface(Control* control) : QAccessibleWidget(control) { }

    Control* control() const { return static_cast<Control*>(object()); }
    const Speech* said() const { return speechOf(object()); }
    bool isLabel() const { return qobject_cast<Label*>(object()) != nullptr; }
    bool pressable() const { return control()->raisesClick(); }

    QAccessible::Role role() const override
    {
        if (const Speech* s = said(); s && s->role != QAccessible::NoRole)
            return s->role;
        if (isLabel())
            return QAccessible::StaticText;
        if (pressable())
            return QAccessible::Button;
        return QAccessibleWidget::role();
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
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& action) override
    {
        if (blockedByModal(control()))
            return;
        if (action != pressAction() || !pressable()) {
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
        if (action == pressAction())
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
        if (type == QAccessible::ValueInterface) {
            const Speech* s = said();
            return s && s->value ? static_cast<QAccessibleValueInterface*>(this) : nullptr;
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

// A scroll bar: its value read and set as the bar's, its text the readout beside it.
class ScrollBarInterface : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    ScrollBarInterface(QScrollBar* bar, HScrollBar* control)
        : QAccessibleWidget(bar, QAccessible::ScrollBar), control(control)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value) {
            const Speech* s = speechOf(control);
            return s && s->readout ? s->readout->caption() : QString::number(control->value());
        }
        return QAccessibleWidget::text(t);
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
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

    QVariant currentValue() const override { return control->value(); }
    // As code setting Value does, and as the user's click would: a different value raises Change.
    void setCurrentValue(const QVariant& value) override
    {
        if (control && control->isEnabled() && !blockedByModal(control))
            control->setValue(value.toInt());
    }
    QVariant maximumValue() const override { return control->maximum(); }
    QVariant minimumValue() const override { return control->minimum(); }
    QVariant minimumStepSize() const override { return control->smallChange(); }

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

QAccessibleInterface* toolkitInterface(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (auto* bar = qobject_cast<ScrollBarWidget*>(object))
        if (auto* control = qobject_cast<HScrollBar*>(bar->parent()))
            return new ScrollBarInterface(bar, control);
    if (auto* combo = qobject_cast<ComboWidget*>(object))
        return new ComboInterface(combo);
    if (auto* button = qobject_cast<QAbstractButton*>(object))
        if (qobject_cast<CommandButton*>(button->parent()) || qobject_cast<CheckBox*>(button->parent()))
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

void setProgressValue(Control& control, std::function<AccessibleValue()> read)
{
    installAccessibleInterfaces();
    Speech& s = speech(control);
    s.role = QAccessible::ProgressBar;
    s.value = std::move(read);
}

}  // namespace toolkit
