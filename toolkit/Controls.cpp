// The text and choice controls over Qt's widgets.
#include "toolkit/Controls.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QValidator>

namespace toolkit {
namespace {

void setRoleColor(QWidget* widget, std::initializer_list<QPalette::ColorRole> roles, int bgr)
{
    if (bgr < 0)
        return;
    QPalette pal = widget->palette();
    for (QPalette::ColorRole role : roles) {
        pal.setColor(QPalette::Active, role, colorFromBgr(bgr));
        pal.setColor(QPalette::Inactive, role, colorFromBgr(bgr));
    }
    widget->setPalette(pal);
}

Qt::Alignment qtAlign(Align align)
{
    switch (align) {
    case Align::Right:
        return Qt::AlignRight;
    case Align::Centre:
        return Qt::AlignHCenter;
    case Align::Left:
        break;
    }
    return Qt::AlignLeft;
}

// Removes from edited text the characters a filter refuses; typed keys go through KeyPress first.
class FilterValidator : public QValidator {
public:
    FilterValidator(std::function<bool(QChar)> accept, QObject* parent) : QValidator(parent), accept(std::move(accept))
    {
    }
    State validate(QString& input, int& pos) const override
    {
        QString kept;
        int keptBeforeCursor = 0;
        for (int i = 0; i < input.size(); ++i) {
            if (accept(input[i])) {
                kept += input[i];
                if (i < pos)
                    ++keptBeforeCursor;
            }
        }
        input = kept;
        pos = keptBeforeCursor;
        return Acceptable;
    }

private:
    std::function<bool(QChar)> accept;
};

// The key's character as KeyPress sees it: Backspace, printable characters and the control characters
// of Ctrl chords (Ctrl+X is 24). Keys that edit or move without a character of their own (Delete,
// whose X11 text is 0x7F, arrows, Home, End) and those that belong to the form (Tab, Enter, Esc) give
// 0 and go straight to the text box.
int keyAscii(const QKeyEvent& key)
{
    switch (key.key()) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return 0;
    default:
        break;
    }
    const QString text = key.text();
    if (text.size() != 1 || text[0].unicode() == 0x7F)
        return 0;
    return text[0].unicode();
}

// A combo's edit field that tells when Qt is handling its own Enter or loss of focus: Qt then selects
// an entry matching the typed text (ignoring case) and reports it as activated, which is not a choice.
class ComboEditField : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    bool committingTypedText = false;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const QScopedValueRollback typing(committingTypedText, true);
        QLineEdit::keyPressEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        const QScopedValueRollback typing(committingTypedText, true);
        QLineEdit::focusOutEvent(event);
    }
};

}  // namespace

void ColouredControl::setBackColor(int bgr)
{
    back = bgr;
    setRoleColor(inner() ? inner() : this, {QPalette::Window, QPalette::Base, QPalette::Button}, bgr);
}

void ColouredControl::setForeColor(int bgr)
{
    fore = bgr;
    setRoleColor(inner() ? inner() : this, {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}, bgr);
}

// Label: drawn by itself, so it can sit beneath or above other windowless controls.

Label::Label(Container& container, const QString& name, int index)
    : ColouredControl(container, name, index, Layer::Windowless)
{
}

void Label::setCaption(const QString& value)
{
    if (value == text)
        return;
    text = value;
    update();
}

void Label::setAlignment(Align value)
{
    if (align == value)
        return;
    align = value;
    update();
}

void Label::setOpaque(bool on)
{
    if (opaque == on)
        return;
    opaque = on;
    update();
}

void Label::setBorder(bool on)
{
    if (border == on)
        return;
    border = on;
    update();
}

void Label::setBackColor(int bgr)
{
    if (back == bgr)
        return;
    back = bgr;
    update();
}

void Label::setForeColor(int bgr)
{
    if (fore == bgr)
        return;
    fore = bgr;
    update();
}

void Label::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (opaque)
        painter.fillRect(rect(), back >= 0 ? colorFromBgr(back) : palette().color(QPalette::Window));
    QRect area = rect();
    if (border) {
        painter.setPen(Qt::black);
        painter.drawRect(area.adjusted(0, 0, -1, -1));
        area.adjust(2, 1, -2, -1);
    }
    painter.setPen(fore >= 0 ? colorFromBgr(fore) : palette().color(QPalette::WindowText));
    painter.setFont(font());
    painter.drawText(area, int(qtAlign(align) | Qt::AlignTop | Qt::TextWordWrap), text);
}

// Command button.

CommandButton::CommandButton(Container& container, const QString& name, int index)
    : ColouredControl(container, name, index, Layer::Windowed), button(new QPushButton)
{
    button->setAutoDefault(false);
    setInner(button);
    connect(button, &QPushButton::clicked, this, &Control::Click);
}

void CommandButton::setBackColor(int bgr)
{
    ColouredControl::setBackColor(bgr);
    setRoleColor(button, {QPalette::Button, QPalette::Window}, bgr);
}

// Check box.

CheckBox::CheckBox(Container& container, const QString& name, int index)
    : ColouredControl(container, name, index, Layer::Windowed), box(new QCheckBox)
{
    box->setAutoFillBackground(true);
    setInner(box);
    connect(box, &QCheckBox::clicked, this, &Control::Click);
}

void CheckBox::setValue(int value)
{
    const bool on = value != 0;
    if (on == box->isChecked())
        return;
    box->setChecked(on);
    emit Click();
}

// Text box.

TextBox::TextBox(Container& container, const QString& name, int index)
    : ColouredControl(container, name, index, Layer::Windowed), edit(new QLineEdit)
{
    setInner(edit);
    connect(edit, &QLineEdit::textChanged, this, &TextBox::Change);
}

void TextBox::setText(const QString& value)
{
    edit->setText(value);
}

void TextBox::setMaxLength(int value)
{
    limit = value;
    // QLineEdit would cut a longer text at once; a limit only holds back what is typed from now on.
    const int length = value > 0 ? std::max(value, int(edit->text().size())) : 32767;
    if (edit->maxLength() == length)
        return;
    // A new limit makes QLineEdit set its text again, which puts the cursor at the end: the name box
    // sets its limit at every change, and the next key would land at the end of the text.
    const int cursor = edit->cursorPosition();
    const int selectionStart = edit->selectionStart();
    const int selectionLength = edit->selectionLength();
    edit->setMaxLength(length);
    if (selectionStart >= 0)
        edit->setSelection(selectionStart, selectionLength);
    else
        edit->setCursorPosition(cursor);
}

void TextBox::setAlignment(Align value)
{
    edit->setAlignment(qtAlign(value) | Qt::AlignVCenter);
}

void TextBox::setInputFilter(std::function<bool(QChar)> accept)
{
    edit->setValidator(new FilterValidator(std::move(accept), edit));
}

bool TextBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit && event->type() == QEvent::KeyPress && !edit->isReadOnly()) {
        int code = keyAscii(*static_cast<QKeyEvent*>(event));
        if (code != 0) {
            emit KeyPress(code);
            if (code == 0)
                return true;
        }
    }
    return ColouredControl::eventFilter(watched, event);
}

// List box.

ListBox::ListBox(Container& container, const QString& name, int index)
    : ColouredControl(container, name, index, Layer::Windowed), list(new QListWidget)
{
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setFrameShape(QFrame::Box);
    setInner(list);
    connect(list, &QListWidget::currentRowChanged, this, [this](int) {
        if (!settingFromCode)
            emit Click();
    });
}

void ListBox::setEntries(const QStringList& entries, bool sorted)
{
    QStringList items = entries;
    if (sorted)
        items.sort(Qt::CaseInsensitive);
    list->clear();
    list->addItems(items);
}

QString ListBox::text() const
{
    return entry(list->currentRow());
}

QString ListBox::entry(int row) const
{
    const QListWidgetItem* item = list->item(row);
    return item ? item->text() : QString();
}

void ListBox::setText(const QString& value)
{
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->text() == value) {
            setListIndex(row);
            return;
        }
    }
}

void ListBox::setListIndex(int row)
{
    if (row < -1 || row >= list->count())
        return;
    settingFromCode = true;
    list->setCurrentRow(row);
    settingFromCode = false;
    emit Click();
}

// Combo box.

ComboBox::ComboBox(Container& container, const QString& name, int index, ComboStyle comboStyle)
    : ColouredControl(container, name, index, Layer::Windowed), combo(new ComboWidget), style(comboStyle)
{
    ComboEditField* field = nullptr;
    if (style == ComboStyle::DropDownCombo) {
        // Made inside the combo: assistive technology describes the field as it first sees it.
        field = new ComboEditField(combo);
        combo->setLineEdit(field);
    }
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMaxVisibleItems(8);
    setInner(combo);
    // Only choosing an entry (from the list, or with the arrow keys) raises Click; typing into a
    // combo's field raises Change, and Enter or leaving the field after typing raises nothing.
    connect(combo, &QComboBox::activated, this, [this, field] {
        if (!field || !field->committingTypedText)
            emit Click();
    });
    if (field)
        connect(field, &QLineEdit::textEdited, this, &ComboBox::Change);
}

void ComboBox::setEntries(const QStringList& entries, bool sorted)
{
    QStringList items = entries;
    if (sorted)
        items.sort(Qt::CaseInsensitive);
    combo->clear();
    combo->addItems(items);
    combo->setCurrentIndex(-1);
}

void ComboBox::setText(const QString& value)
{
    if (style == ComboStyle::DropDownCombo) {
        combo->setEditText(value);
        emit Change();
        return;
    }
    const int row = combo->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (row >= 0)
        setListIndex(row);
}

void ComboBox::setListIndex(int row)
{
    if (row < -1 || row >= combo->count())
        return;
    combo->setCurrentIndex(row);
    emit Click();
}

void ComboBox::setBackColor(int bgr)
{
    ColouredControl::setBackColor(bgr);
    if (QLineEdit* edit = combo->lineEdit())
        setRoleColor(edit, {QPalette::Base}, bgr);
}

// Horizontal scroll bar.

HScrollBar::HScrollBar(Container& container, const QString& name, int index)
    : Control(container, name, index, Layer::Windowed), bar(new ScrollBarWidget(Qt::Horizontal))
{
    setInner(bar);
    takeFocusFromTabOnly();
    connect(bar, &QScrollBar::valueChanged, this, [this](int) {
        if (settingFromCode)
            return;
        if (bar->isSliderDown())
            emit Scroll();
        else
            emit Change();
    });
    connect(bar, &QScrollBar::sliderReleased, this, &HScrollBar::Change);
}

void HScrollBar::setValue(int value)
{
    value = std::clamp(value, bar->minimum(), bar->maximum());
    if (value == bar->value())
        return;
    settingFromCode = true;
    bar->setValue(value);
    settingFromCode = false;
    emit Change();
}

}  // namespace toolkit
