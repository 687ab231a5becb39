#pragma once
// What the toolkit's descriptions for assistive technology share across their files (Accessible.cpp,
// AccessibleText.cpp, AccessibleMenu.cpp); the forms use Accessible.h.

class QAccessibleInterface;
class QAction;
class QLineEdit;
class QWidget;

namespace toolkit::accessible {

// True while a modal dialog keeps the mouse and keys from the widget's window.
bool blockedByModal(const QWidget* widget);

// The description of a text box's field.
QAccessibleInterface* textBoxInterface(QLineEdit* edit);

// The description of an item of a form's menus, or null for an action that is not one.
QAccessibleInterface* menuItemInterface(QAction* action);

}  // namespace toolkit::accessible
