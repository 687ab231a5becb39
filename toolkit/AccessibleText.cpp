// A text box's field as assistive technology sees it: read, edited as typing would edit it, and
// neither while a modal dialog blocks its window.
#include "toolkit/AccessibleParts.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLineEdit>

#include <algorithm>

namespace toolkit::accessible {
namespace {

// A text box's field: its text read, its caret and selection the field's, and its text replaced as
// typing would while the box is not locked. Qt's own description of a line edit calls it editable even
// when it is read only. Behind a modal dialog it is still read, but neither edited nor focused.
class TextBoxInterface : public QAccessibleWidget,
                         public QAccessibleTextInterface,
                         public QAccessibleEditableTextInterface {
public:
    explicit TextBoxInterface(QLineEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText) { }
    QLineEdit* edit() const { return static_cast<QLineEdit*>(object()); }
    bool changeable() const { return !edit()->isReadOnly() && edit()->isEnabled() && !blockedByModal(edit()); }
    // What the field shows: a password field's dots, not its text.
    QString shown() const { return edit()->echoMode() == QLineEdit::Normal ? edit()->text() : edit()->displayText(); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return shown();
        return QAccessibleWidget::text(t);
    }
    void setText(QAccessible::Text t, const QString& text) override
    {
        if (t == QAccessible::Value && changeable())
            edit()->setText(text);
        else if (t != QAccessible::Value)
            QAccessibleWidget::setText(t, text);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = edit()->isReadOnly();
        s.editable = !edit()->isReadOnly();
        s.passwordEdit = edit()->echoMode() != QLineEdit::Normal;
        s.selectableText = true;
        return s;
    }
    QStringList actionNames() const override
    {
        return blockedByModal(widget()) ? QStringList() : QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override
    {
        if (!blockedByModal(widget()))
            QAccessibleWidget::doAction(action);
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return changeable() ? static_cast<QAccessibleEditableTextInterface*>(this) : nullptr;
        return QAccessibleWidget::interface_cast(type);
    }

    // Reading.
    QString text(int startOffset, int endOffset) const override
    {
        const QString all = shown();
        startOffset = std::clamp(startOffset, 0, int(all.size()));
        endOffset = endOffset < 0 ? int(all.size()) : std::clamp(endOffset, startOffset, int(all.size()));
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(shown().size()); }
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override
    {
        if (!blockedByModal(edit()))
            edit()->setCursorPosition(position);
    }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void selection(int index, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (index == 0 && edit()->hasSelectedText()) {
            *startOffset = edit()->selectionStart();
            *endOffset = *startOffset + edit()->selectionLength();
        }
    }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int index) override
    {
        if (index == 0 && !blockedByModal(edit()))
            edit()->deselect();
    }
    void setSelection(int index, int startOffset, int endOffset) override
    {
        if (index == 0 && !blockedByModal(edit()))
            edit()->setSelection(startOffset, endOffset - startOffset);
    }
    // Where a character is drawn, from the start of the field's text; a field scrolled along is not
    // followed, as its few characters rarely need.
    QRect characterRect(int offset) const override
    {
        const QString all = shown();
        if (offset < 0 || offset >= all.size())
            return {};
        const QFontMetrics metrics = edit()->fontMetrics();
        const QRect inside = edit()->contentsRect();
        const int x = inside.left() + 2 + metrics.horizontalAdvance(all.left(offset));
        const QRect box(x, inside.top() + (inside.height() - metrics.height()) / 2,
                        metrics.horizontalAdvance(all.at(offset)), metrics.height());
        return QRect(edit()->mapToGlobal(box.topLeft()), box.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        return edit()->cursorPositionAt(edit()->mapFromGlobal(point));
    }
    void scrollToSubstring(int, int endIndex) override { setCursorPosition(endIndex); }
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }

    // Editing, as typing would: the whole text set anew, the caret after what was put in.
    void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, QString()); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString& text) override
    {
        if (!changeable())
            return;
        QString now = edit()->text();
        startOffset = std::clamp(startOffset, 0, int(now.size()));
        endOffset = std::clamp(endOffset, startOffset, int(now.size()));
        now.replace(startOffset, endOffset - startOffset, text);
        edit()->setText(now);
        edit()->setCursorPosition(startOffset + int(text.size()));
    }
};

}  // namespace

QAccessibleInterface* textBoxInterface(QLineEdit* edit)
{
    return new TextBoxInterface(edit);
}

}  // namespace toolkit::accessible
