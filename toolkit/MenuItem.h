#pragma once
// A menu item of a form: a top-level menu of the form's menu bar or an item within one, with an
// optional shortcut and check mark.

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QObject>

namespace toolkit {

class Form;

class MenuItem : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(bool Checked READ isChecked WRITE setChecked)
    Q_PROPERTY(bool Enabled READ isOn WRITE setOn)
    Q_PROPERTY(bool Visible READ isShown WRITE setShown)

public:
    // A top-level menu of the form's menu bar when parentMenu is null, else an item of parentMenu.
    MenuItem(Form& form, MenuItem* parentMenu, const QString& name, const QString& caption,
             const QKeySequence& shortcut = {});

    QString caption() const { return action->text(); }
    void setCaption(const QString& text) { action->setText(text); }
    bool isChecked() const { return checkedValue; }
    void setChecked(bool on);
    bool isOn() const { return action->isEnabled(); }
    void setOn(bool on) { action->setEnabled(on); }
    bool isShown() const { return action->isVisible(); }
    void setShown(bool on) { action->setVisible(on); }

    QAction* qaction() const { return action; }
    QMenu* submenu() const { return menu; }

signals:
    void Click();

private:
    QMenu* menu = nullptr;
    QAction* action = nullptr;
    bool checkedValue = false;
};

}  // namespace toolkit
