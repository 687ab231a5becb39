// Menu items over QMenu and QAction.
#include "toolkit/MenuItem.h"

#include "toolkit/Form.h"

namespace toolkit {

MenuItem::MenuItem(Form& form, MenuItem* parentMenu, const QString& name, const QString& caption,
                   const QKeySequence& shortcut)
    : QObject(&form)
{
    setObjectName(name);
    if (!parentMenu) {
        menu = form.menus()->addMenu(caption);
        action = menu->menuAction();
    } else {
        if (!parentMenu->menu)
            qFatal("menu item %s: %s is an item, not a menu", qPrintable(name), qPrintable(parentMenu->objectName()));
        action = parentMenu->menu->addAction(caption);
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        // The shortcut works whether or not the menu has ever been opened.
        form.addAction(action);
        connect(action, &QAction::triggered, this, [this] {
            // A check mark changes only when the program sets it, not by choosing the item.
            action->setChecked(checkedValue);
            emit Click();
        });
    }
}

void MenuItem::setChecked(bool on)
{
    checkedValue = on;
    action->setCheckable(true);
    action->setChecked(on);
}

}  // namespace toolkit
