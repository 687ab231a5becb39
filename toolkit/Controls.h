#pragma once
// The text and choice controls: label, command button, check box, text box, list box, combo box
// and horizontal scroll bar. Setting a value from code raises the event a user's action would.

#include "toolkit/Control.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <functional>

namespace toolkit {

enum class Align { Left, Right, Centre };

// Qt's combo box and scroll bar under names of the toolkit's, so that the toolkit describes them to
// assistive technology: Qt names a combo box on Linux by its value, and reads a bar in its own units.
class ComboWidget : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
};

class ScrollBarWidget : public QScrollBar {
    Q_OBJECT
public:
    using QScrollBar::QScrollBar;
};

// Colours shared by the controls that have them; -1 keeps the style's own colour.
class ColouredControl : public Control {
    Q_OBJECT
    Q_PROPERTY(int BackColor READ backColor WRITE setBackColor)
    Q_PROPERTY(int ForeColor READ foreColor WRITE setForeColor)

public:
    using Control::Control;
    int backColor() const { return back; }
    int foreColor() const { return fore; }
    virtual void setBackColor(int bgr);
    virtual void setForeColor(int bgr);

protected:
    int back = -1;
    int fore = -1;
};

class Label : public ColouredControl {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)

public:
    Label(Container& container, const QString& name, int index);
    QString caption() const { return text; }
    void setCaption(const QString& value);
    void setAlignment(Align value);
    void setOpaque(bool on);
    void setBorder(bool on);
    void setBackColor(int bgr) override;
    void setForeColor(int bgr) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text;
    Align align = Align::Left;
    bool opaque = true;
    bool border = false;
};

class CommandButton : public ColouredControl {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)

public:
    CommandButton(Container& container, const QString& name, int index);
    QString caption() const { return button->text(); }
    void setCaption(const QString& value) { button->setText(value); }
    void setBackColor(int bgr) override;

private:
    QPushButton* button;
};

class CheckBox : public ColouredControl {
    Q_OBJECT
    Q_PROPERTY(int Value READ value WRITE setValue)
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)

public:
    CheckBox(Container& container, const QString& name, int index);
    int value() const { return box->isChecked() ? 1 : 0; }
    // A different value raises Click, as the user's click would.
    void setValue(int value);
    QString caption() const { return box->text(); }
    void setCaption(const QString& value) { box->setText(value); }

private:
    QCheckBox* box;
};

class TextBox : public ColouredControl {
    Q_OBJECT
    Q_PROPERTY(QString Text READ text WRITE setText)
    Q_PROPERTY(int MaxLength READ maxLength WRITE setMaxLength)
    Q_PROPERTY(bool Locked READ isLocked WRITE setLocked)

public:
    TextBox(Container& container, const QString& name, int index);
    QString text() const { return edit->text(); }
    void setText(const QString& value);
    // 0 means no limit.
    int maxLength() const { return limit; }
    void setMaxLength(int value);
    bool isLocked() const { return edit->isReadOnly(); }
    void setLocked(bool on) { edit->setReadOnly(on); }
    void setAlignment(Align value);
    // Characters that reach the box other than by typed keys (pasting, dropping) pass this filter.
    void setInputFilter(std::function<bool(QChar)> accept);
    QLineEdit* lineEdit() const { return edit; }

signals:
    void Change();
    // The character code of a typed key; a handler that sets it to 0 discards the key.
    void KeyPress(int& keyAscii);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* edit;
    int limit = 0;
};

class ListBox : public ColouredControl {
    Q_OBJECT
    Q_PROPERTY(QString Text READ text WRITE setText)
    Q_PROPERTY(int ListIndex READ listIndex WRITE setListIndex)
    Q_PROPERTY(int ListCount READ listCount)

public:
    ListBox(Container& container, const QString& name, int index);
    void setEntries(const QStringList& entries, bool sorted);
    QString text() const;
    // Selecting an entry by its text raises Click, also when it is already selected; an unknown text
    // changes nothing.
    void setText(const QString& value);
    int listIndex() const { return list->currentRow(); }
    void setListIndex(int row);
    int listCount() const { return list->count(); }
    QString entry(int row) const;

private:
    QListWidget* list;
    bool settingFromCode = false;
};

enum class ComboStyle { DropDownCombo, DropDownList };

class ComboBox : public ColouredControl {
    Q_OBJECT
    Q_PROPERTY(QString Text READ text WRITE setText)
    Q_PROPERTY(int ListIndex READ listIndex WRITE setListIndex)
    Q_PROPERTY(int ListCount READ listCount)

public:
    ComboBox(Container& container, const QString& name, int index, ComboStyle style);
    void setEntries(const QStringList& entries, bool sorted);
    QString text() const { return combo->currentText(); }
    // A drop-down list selects the entry of that text and raises Click (nothing for an unknown
    // text); a drop-down combo shows the text in its field and raises Change.
    void setText(const QString& value);
    int listIndex() const { return combo->currentIndex(); }
    void setListIndex(int row);
    int listCount() const { return combo->count(); }
    QString entry(int row) const { return combo->itemText(row); }
    void setBackColor(int bgr) override;
    QComboBox* comboBox() const { return combo; }

signals:
    void Change();

private:
    QComboBox* combo;
    ComboStyle style;
};

class HScrollBar : public Control {
    Q_OBJECT
    Q_PROPERTY(int Value READ value WRITE setValue)
    Q_PROPERTY(int Min READ minimum WRITE setMinimum)
    Q_PROPERTY(int Max READ maximum WRITE setMaximum)
    Q_PROPERTY(int SmallChange READ smallChange WRITE setSmallChange)
    Q_PROPERTY(int LargeChange READ largeChange WRITE setLargeChange)

public:
    HScrollBar(Container& container, const QString& name, int index);
    int value() const { return bar->value(); }
    // A different value raises Change.
    void setValue(int value);
    int minimum() const { return bar->minimum(); }
    void setMinimum(int value) { bar->setMinimum(value); }
    int maximum() const { return bar->maximum(); }
    void setMaximum(int value) { bar->setMaximum(value); }
    int smallChange() const { return bar->singleStep(); }
    void setSmallChange(int value) { bar->setSingleStep(value); }
    int largeChange() const { return bar->pageStep(); }
    void setLargeChange(int value) { bar->setPageStep(value); }
    QScrollBar* scrollBar() const { return bar; }

signals:
    // Change after a click on the bar, at the end of a drag, or when code sets a new value;
    // Scroll while the thumb is dragged.
    void Change();
    void Scroll();

private:
    QScrollBar* bar;
    bool settingFromCode = false;
};

}  // namespace toolkit
