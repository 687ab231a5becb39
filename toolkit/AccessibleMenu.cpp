// The items of a form's menus as assistive technology sees them: as Qt describes its own, but with
// nothing to offer while a modal dialog blocks the form.
#include "toolkit/AccessibleParts.h"

#include "toolkit/Form.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>

namespace toolkit::accessible {
namespace {

// A menu item of a form's menus, described as Qt describes one, but with no action to offer while a
// modal dialog blocks the form: Qt's own would still open its menu or run its handler.
class MenuItemInterface : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // Both pointers are guarded ones, since Qt may hold on to a description after the action or
    // its menu has been destroyed; isValid then turns false.
    MenuItemInterface(QAction* action, QWidget* owner) : action(action), owner(owner) { }

    // The menu bar or menu that shows the action, when it is a form's.
    static QWidget* ownerOf(QAction* action)
    {
        // An action can be shown in several places, tool bars included; the first menu bar or menu
        // that leads up to a form is taken.
        for (QObject* shown : action->associatedObjects()) {
            if (!qobject_cast<QMenuBar*>(shown) && !qobject_cast<QMenu*>(shown))
                continue;
            auto* owner = static_cast<QWidget*>(shown);
            QWidget* top = owner;
            // A QMenu is a window of its own, so window() on it would give the menu and not the
            // form. For an item in a submenu the climb goes submenu, menu, menu bar, and the bar's
            // window is the form. A menu without a parent stays where it is and fails the Form
            // test.
            while (qobject_cast<QMenu*>(top) && top->parentWidget())
                top = top->parentWidget();
            if (qobject_cast<Form*>(top->window()))
                return owner;
        }
        return nullptr;
    }
    // Repeats the climb of ownerOf on each call; owner must still exist.
    QWidget* form() const
    {
        QWidget* top = owner;
        while (qobject_cast<QMenu*>(top) && top->parentWidget())
            top = top->parentWidget();
        return top->window();
    }
    bool blocked() const { return blockedByModal(form()); }

    // The methods that use action or owner without a check rely on this having been true.
    bool isValid() const override { return action && owner; }
    QObject* object() const override { return action; }
    QWindow* window() const override { return owner ? owner->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(owner); }
    int childCount() const override { return action && action->menu() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override
    {
        // The one child is the submenu itself, not its items; those are reached through the menu's
        // own description.
        return index == 0 && childCount() ? QAccessible::queryAccessibleInterface(action->menu()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Compares the objects described, not the interface pointers.
        return child && childCount() && child->object() == action->menu() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }

    QAccessible::Role role() const override
    {
        return action->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }
    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            // Drops the mnemonic mark but keeps a doubled one as a single sign: "&Open" gives
            // "Open", "Save && Close" gives "Save & Close".
            return QString(action->text()).replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1"));
        case QAccessible::Accelerator:
            return action->shortcut().toString(QKeySequence::NativeText);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override { }
    QRect rect() const override
    {
        QRect inOwner;
        if (auto* bar = qobject_cast<QMenuBar*>(owner))
            inOwner = bar->actionGeometry(action);
        else if (auto* menu = qobject_cast<QMenu*>(owner))
            inOwner = menu->actionGeometry(action);
        // actionGeometry is in the owner's coordinates, while assistive technology expects screen
        // ones. An item without a valid geometry gets a null rectangle.
        return inOwner.isValid() ? QRect(owner->mapToGlobal(inOwner.topLeft()), inOwner.size()) : QRect();
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invisible = !owner->isVisible() || !action->isVisible();
        if (auto* menu = qobject_cast<QMenu*>(owner))
            s.focused = menu->activeAction() == action;
        else if (auto* bar = qobject_cast<QMenuBar*>(owner))
            s.focused = bar->activeAction() == action;
        // A blocked form does not show here: its items keep their own enabled state, and only
        // their actions vanish.
        s.disabled = action->isSeparator() || !action->isEnabled();
        s.checkable = action->isCheckable();
        s.checked = action->isChecked();
        s.hasPopup = action->menu() != nullptr;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast must come before the pointer becomes void*: the action interface is the second
        // base, so its address differs from that of the object.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    // A menu is shown, an item chosen; neither while the item is disabled or its form blocked.
    QStringList actionNames() const override
    {
        if (!action->isEnabled() || action->isSeparator() || blocked())
            return {};
        return {action->menu() ? showMenuAction() : pressAction()};
    }
    void doAction(const QString& name) override
    {
        // Asking again at the moment of use drops a request made before the item was disabled or a
        // dialog opened. It also ensures that an action other than press has a menu to show below.
        if (!actionNames().contains(name))
            return;
        if (name == pressAction()) {
            action->trigger();
            return;
        }
        // Showing a menu that is already open closes it, so the action works as a toggle.
        if (action->menu()->isVisible())
            action->menu()->hide();
        else if (auto* bar = qobject_cast<QMenuBar*>(owner))
            bar->setActiveAction(action);
        else if (auto* menu = qobject_cast<QMenu*>(owner))
            menu->setActiveAction(action);
    }
    QStringList keyBindingsForAction(const QString& name) const override
    {
        // The shortcut chooses the item, so it is tied to press alone; an item with a submenu
        // reports no binding for showing it.
        if (name == pressAction() && !action->shortcut().isEmpty())
            return {action->shortcut().toString(QKeySequence::NativeText)};
        return {};
    }

private:
    QPointer<QAction> action;
    QPointer<QWidget> owner;
};

}  // namespace

QAccessibleInterface* menuItemInterface(QAction* action)
{
    // The action must not be null, as ownerOf reads it at once. The caller receives a new object
    // to own.
    QWidget* owner = MenuItemInterface::ownerOf(action);
    return owner ? new MenuItemInterface(action, owner) : nullptr;
}

}  // namespace toolkit::accessible
