// The builder that turns layout tables into controls.
#include "toolkit/Layout.h"

#include "toolkit/Accessible.h"
#include "toolkit/Controls.h"
#include "toolkit/Form.h"
#include "toolkit/Graphics.h"
#include "toolkit/MenuItem.h"
#include "toolkit/Timer.h"

#include <QCursor>
#include <QHash>

namespace toolkit {
namespace {

// Builds a form's menus, then its controls, from rows of data. For a control row, make()
// constructs the object with the settings of its kind, placeRow() converts its twips to the
// container's unit, and applyLook() adds the settings that cut across kinds. A timer row skips
// those three steps, as it has nothing to draw. Parents are looked up by name among what is
// already built, so a menu or picture box must precede its contents in the table. Stacking and
// accessibility wait until all the rows are built.
QString text(const char* s)
{
    return s ? QString::fromUtf8(s) : QString();
}

// Centred wins when both flags are set; with neither, the text goes left.
Align alignOf(unsigned flags)
{
    return flags & Centred ? Align::Centre : flags & RightAligned ? Align::Right : Align::Left;
}

// Returns null just for Kind::Timer, which build() handles before it gets here. build()
// dereferences the result unchecked, so a kind added to the enum needs its own case.
Control* make(const ControlRow& row, Container& container)
{
    const QString name = QString::fromLatin1(row.name);
    switch (row.kind) {
    case Kind::Label: {
        auto* label = new Label(container, name, row.index);
        label->setCaption(text(row.caption));
        label->setAlignment(alignOf(row.flags));
        label->setOpaque(!(row.flags & Transparent));
        label->setBorder(row.flags & Bordered);
        return label;
    }
    case Kind::Button: {
        auto* button = new CommandButton(container, name, row.index);
        button->setCaption(text(row.caption));
        return button;
    }
    case Kind::CheckBox: {
        auto* box = new CheckBox(container, name, row.index);
        box->setCaption(text(row.caption));
        return box;
    }
    case Kind::TextBox: {
        auto* box = new TextBox(container, name, row.index);
        box->setText(text(row.caption));
        box->setAlignment(alignOf(row.flags));
        box->setLocked(row.flags & Locked);
        return box;
    }
    case Kind::ListBox: {
        auto* list = new ListBox(container, name, row.index);
        // Empty parts are dropped: "a||b|" gives the two entries a and b, and a null caption gives
        // an empty list.
        list->setEntries(text(row.caption).split(QLatin1Char('|'), Qt::SkipEmptyParts), row.flags & Sorted);
        return list;
    }
    case Kind::ComboList:
    case Kind::ComboEdit: {
        auto* combo = new ComboBox(container, name, row.index,
                                   row.kind == Kind::ComboList ? ComboStyle::DropDownList : ComboStyle::DropDownCombo);
        combo->setEntries(text(row.caption).split(QLatin1Char('|'), Qt::SkipEmptyParts), row.flags & Sorted);
        return combo;
    }
    case Kind::HScroll: {
        auto* bar = new HScrollBar(container, name, row.index);
        bar->scrollBar()->setRange(row.range.min, row.range.max);
        bar->setSmallChange(row.range.small);
        bar->setLargeChange(row.range.large);
        // The value goes in after the range because a Qt scroll bar clamps it to the range in
        // force. Against the initial 0 to 99, a value of 500 would end up as 99.
        bar->scrollBar()->setValue(row.range.value);
        return bar;
    }
    case Kind::PictureBox: {
        auto* box = new PictureBox(container, name, row.index, row.flags & PixelScale ? Scale::Pixels : Scale::Twips);
        box->setBackColor(row.back);
        box->setBorder(row.flags & Bordered);
        // The picture has to be in place before applyLook() sizes an AutoSize box to it. An Image
        // gets its picture in applyLook() instead.
        if (row.picture)
            box->setPicture(picture(text(row.picture)));
        return box;
    }
    case Kind::Image: {
        auto* image = new Image(container, name, row.index);
        image->setBorder(row.flags & Bordered);
        return image;
    }
    case Kind::Rectangle:
    case Kind::Square:
    case Kind::Oval:
    case Kind::Circle: {
        const ShapeKind kind = row.kind == Kind::Rectangle ? ShapeKind::Rectangle
            : row.kind == Kind::Square                     ? ShapeKind::Square
            : row.kind == Kind::Oval                       ? ShapeKind::Oval
                                                           : ShapeKind::Circle;
        auto* shape = new Shape(container, name, row.index, kind);
        shape->setFilled(row.flags & Filled);
        if (row.fill >= 0)
            shape->setFillColor(row.fill);
        // A shape is opaque exactly when its row gives a back colour. Black is 0, so the tests are
        // for >= 0 and not for non-zero.
        shape->setOpaque(row.back >= 0);
        if (row.back >= 0)
            shape->setBackColor(row.back);
        if (row.fore >= 0)
            shape->setBorderColor(row.fore);
        return shape;
    }
    case Kind::Line: {
        auto* line = new Line(container, name, row.index);
        line->setBorderWidth(row.borderWidth);
        if (row.fore >= 0)
            line->setBorderColor(row.fore);
        return line;
    }
    case Kind::Timer:
        break;
    }
    return nullptr;
}

void placeRow(Control& control, const ControlRow& row)
{
    // The unit is that of the container, not of the control itself, so the same row lands
    // differently in a box measured in pixels. With 15 twips to the unit, a left of 1500 becomes
    // 100.
    const double unit = twipsPerUnit(control.container().scale());
    // A line may run up or to the left, so its last two columns can be smaller than the first two.
    // They are passed on as an end point and must not reach place() as a size.
    if (auto* line = qobject_cast<Line*>(&control)) {
        line->setEnds(row.left / unit, row.top / unit, row.width / unit, row.height / unit);
        return;
    }
    control.place(row.left / unit, row.top / unit, row.width / unit, row.height / unit);
}

void applyLook(Control& control, const ControlRow& row)
{
    // A name or a size is enough, and makeFont() fills in the other. A style alone changes
    // nothing: a row with just Bold keeps the control's own font.
    if (row.font.name || row.font.points > 0)
        control.setFont(makeFont(row.font));
    if (auto* coloured = qobject_cast<ColouredControl*>(&control)) {
        if (row.back >= 0)
            coloured->setBackColor(row.back);
        if (row.fore >= 0)
            coloured->setForeColor(row.fore);
    }
    if (row.tip)
        control.setToolTip(text(row.tip));
    if (row.pointer)
        setPointer(control, row.pointer);
    if (auto* image = qobject_cast<Image*>(&control)) {
        if (row.picture)
            image->setPicture(text(row.picture));
        image->setStretched(row.flags & Stretched);
    }
    // Runs after placeRow(), so the picture's size replaces the width and height of the row.
    if (auto* box = qobject_cast<PictureBox*>(&control); box && (row.flags & AutoSize))
        box->sizeToPicture();
    control.setShown(!(row.flags & Hidden));
    control.setOn(!(row.flags & Disabled));
}

}  // namespace

// A name without a picture leaves the widget's cursor as it was.
void setPointer(QWidget& widget, const char* pointer)
{
    if (qstrcmp(pointer, "cross") == 0) {
        widget.setCursor(Qt::CrossCursor);
        return;
    }
    // The hot spots of the pointer pictures, which Qt does not read from the files.
    static const QHash<QString, QPoint> hotSpots = {{QStringLiteral("cursor_list"), {7, 0}},
                                                    {QStringLiteral("cursor_skill"), {0, 0}}};
    const QPixmap image = picture(text(pointer));
    if (!image.isNull()) {
        // A picture that is not in the hash gets a default QPoint, so its hot spot is the top left
        // corner, 0, 0.
        const QPoint hot = hotSpots.value(text(pointer));
        widget.setCursor(QCursor(image, hot.x(), hot.y()));
    }
}

void build(Form& form, std::span<const ControlRow> controls, std::span<const MenuRow> menus)
{
    // Finds parents by name. Only a top-level item has a submenu, so menus go one level deep, and
    // a row whose parent is missing or is a plain item ends the program.
    QHash<QString, MenuItem*> menuItems;
    for (const MenuRow& row : menus) {
        MenuItem* parent = nullptr;
        if (row.parent) {
            // A menu's items come after it in the table.
            parent = menuItems.value(text(row.parent));
            if (!parent || !parent->submenu())
                qFatal("form %s: menu %s of item %s is not in the table before it", qPrintable(form.objectName()),
                       row.parent, row.name);
        }
        // MenuItem uses the shortcut just for items within a menu; one given for a top-level menu
        // has no effect.
        auto* item = new MenuItem(form, parent, text(row.name), text(row.caption),
                                  row.shortcut ? QKeySequence(text(row.shortcut)) : QKeySequence());
        // Called for flagged rows alone, because setChecked() also makes the action checkable,
        // even when passed false.
        if (row.flags & Checked)
            item->setChecked(true);
        item->setOn(!(row.flags & Disabled));
        menuItems.insert(text(row.name), item);
    }

    // Holds the controls in table order for the stacking below; timers never enter it. For rows A
    // (windowless), B (windowed) and C (windowless), the raises run C, A, B, which leaves B on
    // top, then A, then C.
    QList<Control*> built;
    for (const ControlRow& row : controls) {
        if (row.kind == Kind::Timer) {
            auto* timer = new FormTimer(&form);
            timer->setObjectName(text(row.name));
            // Neither setter starts the ticking alone, as the timer needs both a positive interval
            // and the enabled state. The count therefore begins at setEnabled(), and ticks arrive
            // once events are processed.
            timer->setInterval(row.interval);
            timer->setEnabled(!(row.flags & Disabled));
            continue;
        }
        Container* container = &form;
        if (row.in) {
            // The picture box a control lies in comes earlier in the table.
            container = &form.ctl<PictureBox>(text(row.in));
        }
        Control* control = make(row, *container);
        placeRow(*control, row);
        applyLook(*control, row);
        if (row.flags & DefaultButton)
            form.setDefaultButton(control);
        built.append(control);
    }

    // raise() puts a widget on top of its siblings: raising in reverse leaves the first row on top.
    for (Layer layer : {Layer::Windowless, Layer::Windowed})
        for (auto it = built.crbegin(); it != built.crend(); ++it)
            if ((*it)->layer() == layer)
                (*it)->raise();
    // Comes last, when all the controls exist, so that a row's `label` or `readout` can name a
    // control further down the table.
    describeControls(form, controls);
}

}  // namespace toolkit
