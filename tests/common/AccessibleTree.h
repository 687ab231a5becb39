#pragma once
// A window's accessible tree as Qt hands it to assistive technology, for tests: what is there, and
// which controls a person can act on have no name.

#include <QAccessible>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace accessible {

inline void walk(QAccessibleInterface* node, const std::function<void(QAccessibleInterface*)>& visit)
{
    if (!node || node->state().invisible)
        return;
    visit(node);
    for (int i = 0; i < node->childCount(); ++i)
        walk(node->child(i), visit);
}

// A control is what has a control's role or an action beyond taking the focus.
inline bool isControl(QAccessibleInterface* node)
{
    switch (node->role()) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::ScrollBar:
    case QAccessible::Slider:
    case QAccessible::List:
    case QAccessible::ProgressBar:
    case QAccessible::MenuItem:
        return true;
    default:
        break;
    }
    if (QAccessibleActionInterface* actions = node->actionInterface()) {
        QStringList names = actions->actionNames();
        names.removeAll(QAccessibleActionInterface::setFocusAction());
        return !names.isEmpty();
    }
    return false;
}

inline std::vector<std::string> unnamedControls(QWidget& window)
{
    std::vector<std::string> unnamed;
    walk(QAccessible::queryAccessibleInterface(&window), [&](QAccessibleInterface* node) {
        if (isControl(node) && node->text(QAccessible::Name).trimmed().isEmpty()) {
            const QObject* object = node->object();
            unnamed.push_back(QStringLiteral("%1 (role %2)")
                                  .arg(object
                                           ? object->objectName() + QLatin1Char(' ') + object->metaObject()->className()
                                           : QStringLiteral("?"))
                                  .arg(int(node->role()))
                                  .toStdString());
        }
    });
    return unnamed;
}

// The first shown node of that role and name, or null.
inline QAccessibleInterface* find(QWidget& window, QAccessible::Role role, const QString& name)
{
    QAccessibleInterface* found = nullptr;
    walk(QAccessible::queryAccessibleInterface(&window), [&](QAccessibleInterface* node) {
        if (!found && node->role() == role && node->text(QAccessible::Name) == name)
            found = node;
    });
    return found;
}

}  // namespace accessible
