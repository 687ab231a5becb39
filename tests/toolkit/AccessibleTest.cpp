// Assistive technology acts on controls as the mouse does: not at all while a modal dialog blocks
// their window, and the action it asked for fails.
#include "toolkit/Accessible.h"
#include "../common/FormsFixture.h"
#include "toolkit/Controls.h"
#include "toolkit/Form.h"
#include "toolkit/Graphics.h"
#include "toolkit/Layout.h"
#include "toolkit/MenuItem.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>
#include <cstring>

using namespace toolkit;

namespace {

// Drives toolkit controls through Qt's accessibility interfaces, as a screen reader's bridge
// would, and checks both what they report and what their actions do. The fixture shows one small
// form, the desk, before a test body runs; the tests of readouts, toggles, menus and text fields
// show a second one, the panel, themselves. A test fetches an interface from a widget, puts a
// question or an action to it, and compares the outcome with the control's own value or a signal
// spy's count. For blocking, an application-modal dialog is opened and the same interface objects
// are asked again, so their answers have to follow the window's present state. Actions are also
// sent straight to a blocked control, because an empty list of action names does not prove that a
// request is dropped.
constexpr char deskName[] = "Desk";

// clang-format off
constexpr ControlRow deskRows[] = {
    {.name = "Open", .kind = Kind::PictureBox, .left = 0,   .top = 0,   .width = 600,  .height = 300, .tip = "Open a file"},
    {.name = "Bar",  .kind = Kind::HScroll,    .left = 0,   .top = 400, .width = 1500, .height = 255, .tip = "Volume", .range = {.min = 0, .max = 100, .small = 5, .large = 20, .value = 50}},
    {.name = "Pick", .kind = Kind::ComboList,  .left = 0,   .top = 800, .width = 900,  .height = 300, .caption = "b|a"},
    {.name = "Go",   .kind = Kind::Button,     .left = 0,   .top = 1200, .width = 900, .height = 300, .caption = "&Go"},
    {.name = "Loud", .kind = Kind::CheckBox,   .left = 1000, .top = 1200, .width = 900, .height = 300, .caption = "Loud"},
};
// clang-format on

class Desk : public Form {
public:
    // The same array gives the static name and the name in the form's description, so the two
    // cannot drift apart.
    static constexpr const char* formName = deskName;
    Desk() : Form({.name = deskName, .caption = "Desk", .width = 3000, .height = 2000}) { build(*this, deskRows); }
};

// Starts a test with the desk on screen; a test that needs the panel shows it on top of that.
class AccessibleTest : public FormsFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up before any form is shown.
        FormsFixture::SetUp();
        desk = &Forms::show<Desk>();
    }

    // Qt keeps the interface in its own cache for as long as the widget lives, so callers hold the
    // pointer across dialogs and never delete it. It can be null, which is why tests assert on it
    // before use.
    static QAccessibleInterface* said(QWidget* widget) { return QAccessible::queryAccessibleInterface(widget); }

    // Set by SetUp and not deleted here: the form comes from Forms::show as a reference.
    Desk* desk = nullptr;
};

// Runs the same three probes, press, slide and dropDown, in four situations: no dialog, a dialog
// modal to another window, an application-modal dialog, and after that dialog has closed. Only the
// third may make them fail.
TEST_F(AccessibleTest, NoActionReachesAWindowThatAModalDialogBlocks)
{
    auto& open = control<PictureBox>(*desk, "Open");
    auto& bar = control<HScrollBar>(*desk, "Bar");
    auto& pick = control<ComboBox>(*desk, "Pick");
    QSignalSpy clicks(&open, &Control::Click);
    QAccessibleInterface* button = said(&open);
    // The interface belongs to the Qt scroll bar inside the control, while the result is read from
    // the control itself, so a probe passes only if the value travels from one to the other.
    QAccessibleInterface* volume = said(bar.findChild<QScrollBar*>());
    QAccessibleInterface* list = said(pick.comboBox());
    ASSERT_TRUE(button && button->actionInterface() && volume && volume->valueInterface() && list
                && list->actionInterface());

    // What the desk does with a press, a value and the list's menu: `acted` is false when nothing happened.
    const auto press = [&] {
        // Success is exactly one more click than before, so a press that is lost and a press that
        // clicks twice both count as failures. An action that is not offered ends the probe
        // without being tried.
        const qsizetype before = clicks.count();
        if (!button->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()))
            return false;
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // The click is counted after settle, so that one delivered through the event loop is not
        // missed.
        settle();
        return clicks.count() == before + 1;
    };
    // A blocked bar has no value to set, nor the Increase and Decrease the bridge offers with one.
    const auto slide = [&](int value) {
        // Asked for again on each call, since the value interface comes and goes with the dialog;
        // a pointer kept from an earlier call would miss that.
        if (!volume->valueInterface())
            return false;
        volume->valueInterface()->setCurrentValue(value);
        return bar.value() == value;
    };
    // Unlike press, this sends the action whether or not it is offered, and looks at the names
    // afterwards. True needs both a visible list and an offered action.
    const auto dropDown = [&] {
        list->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
        // Visibility is read before the popup is hidden; hiding it lets the next probe start from
        // a closed list.
        const bool shown = pick.comboBox()->view()->isVisible();
        pick.comboBox()->hidePopup();
        return shown && list->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction());
    };
    EXPECT_TRUE(press());
    // The bar starts at 50 and every slide asks for a value it does not yet have (60, 65, 70), so
    // a true result means that the bar moved.
    EXPECT_TRUE(slide(60));
    EXPECT_TRUE(dropDown());

    // A dialog modal to another window leaves the desk alone.
    QWidget other;
    other.show();
    {
        // The inner scope destroys this dialog before the next part, leaving the application-modal
        // dialog as the sole cause of what follows.
        QDialog toOther(&other);
        toOther.setWindowModality(Qt::WindowModal);
        toOther.show();
        EXPECT_TRUE(press());
        EXPECT_TRUE(slide(65));
    }

    // An application-modal dialog, as the Open dialog is, blocks it: the bridge hears no action to do.
    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    // Without an active modal widget the checks below would be testing an unblocked desk, so the
    // test stops here if the dialog did not become one.
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    EXPECT_TRUE(button->actionInterface()->actionNames().isEmpty());
    // press gives up when the action is not offered, so the request is sent directly here, and
    // more than once, to show that the control itself refuses it.
    for (int i = 0; i < 3; ++i) {
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        settle();
    }
    EXPECT_FALSE(press());
    // One click came from the first press and one from the press beside the other window's dialog;
    // the three direct requests and the refused probe add none.
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_FALSE(slide(70));
    // Still the 65 set before the dialog opened: the refused 70 left no trace.
    EXPECT_EQ(bar.value(), 65);
    EXPECT_FALSE(dropDown());
    // Closed, and the desk answers again.
    dialog.close();
    EXPECT_TRUE(press());
    EXPECT_TRUE(slide(70));
    EXPECT_TRUE(dropDown());
}

// Command buttons and check boxes are Qt's own buttons: described as Qt describes them, and acted on as
// a click, a check box's Toggle included, unless a modal dialog blocks their window.
TEST_F(AccessibleTest, AButtonsPressAndACheckBoxsToggleAreClicksThatAModalDialogBlocks)
{
    auto& go = control<CommandButton>(*desk, "Go");
    auto& loud = control<CheckBox>(*desk, "Loud");
    QSignalSpy goes(&go, &Control::Click);
    QSignalSpy louds(&loud, &Control::Click);
    // Qt's own button sits inside the control and is what gets described, while the clicks are
    // counted on the control around it.
    QAccessibleInterface* button = said(go.inner());
    QAccessibleInterface* box = said(loud.inner());
    ASSERT_TRUE(button && button->actionInterface() && box && box->actionInterface());
    EXPECT_EQ(button->role(), QAccessible::Button);
    EXPECT_EQ(button->text(QAccessible::Name), "Go");
    // The ampersand in the caption "&Go" yields both answers: it is dropped from the name and
    // turns the G into the shortcut Alt+G.
    EXPECT_EQ(button->text(QAccessible::Accelerator), "Alt+G");
    EXPECT_EQ(box->role(), QAccessible::CheckBox);
    EXPECT_TRUE(box->state().checkable);
    EXPECT_FALSE(box->state().checked);

    // Returns false without sending anything when the action is not offered, so a false result
    // says nothing about what a direct request would do; that is tried separately below.
    const auto act = [](QAccessibleInterface* on, const QString& action) {
        if (!on->actionInterface()->actionNames().contains(action))
            return false;
        on->actionInterface()->doAction(action);
        return true;
    };
    // A press clicks once the button has shown itself going down and up.
    EXPECT_TRUE(act(button, QAccessibleActionInterface::pressAction()));
    // wait succeeds only for a signal that arrives while it is waiting, so this also requires the
    // click to come after doAction has returned.
    EXPECT_TRUE(goes.wait(10000));
    EXPECT_TRUE(act(box, QAccessibleActionInterface::toggleAction()));
    // Counted with no wait in between: the toggle's click has to happen inside doAction, unlike
    // the button's.
    EXPECT_EQ(louds.count(), 1);
    EXPECT_EQ(loud.value(), 1);
    EXPECT_TRUE(box->state().checked);

    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    EXPECT_FALSE(act(button, QAccessibleActionInterface::pressAction()));
    EXPECT_FALSE(act(box, QAccessibleActionInterface::toggleAction()));
    // The names are bypassed here. Both requests go out while the dialog is open, and the counts
    // at the end must still be those from before it.
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    // A press that got through would click after its 100 ms of going down and up: a timer due well
    // after that, started now, fires only once such a click would have come, however slow the machine.
    bool pastAnyClick = false;
    QTimer::singleShot(300, &go, [&] { pastAnyClick = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return pastAnyClick; }, 10000));
    EXPECT_EQ(goes.count(), 1);
    EXPECT_EQ(louds.count(), 1);
    EXPECT_EQ(loud.value(), 1);
}

// A panel of what the toolkit tells assistive technology beyond names: readouts, toggles, defaults,
// locked text, reading order.
constexpr char panelName[] = "Panel";

// clang-format off
constexpr ControlRow panelRows[] = {
    {.name = "Ok",      .kind = Kind::Button,     .left = 2000, .top = 1500, .width = 900,  .height = 300, .caption = "OK", .flags = DefaultButton},
    {.name = "Level",   .kind = Kind::Label,      .left = 1600, .top = 0,    .width = 600,  .height = 255, .caption = "100"},
    {.name = "Side",    .kind = Kind::Label,      .left = 1600, .top = 400,  .width = 600,  .height = 255, .caption = "Middle"},
    {.name = "Loud",    .kind = Kind::HScroll,    .left = 0,    .top = 0,    .width = 1500, .height = 255, .tip = "Loudness", .range = {.min = 0, .max = 2500, .small = 10, .large = 10, .value = 2500}, .readout = "Level"},
    {.name = "Pan",     .kind = Kind::HScroll,    .left = 0,    .top = 400,  .width = 1500, .height = 255, .tip = "Pan", .range = {.min = -5000, .max = 5000, .small = 50, .large = 100, .value = 1}, .readout = "Side"},
    {.name = "Again",   .kind = Kind::PictureBox, .left = 0,    .top = 800,  .width = 600,  .height = 300, .tip = "Again"},
    {.name = "Note",    .kind = Kind::TextBox,    .left = 0,    .top = 1200, .width = 1500, .height = 300, .caption = "Fixed", .flags = Locked, .says = "Note"},
    {.name = "Shade",   .kind = Kind::ComboEdit,  .left = 1600, .top = 1200, .width = 900,  .height = 300, .caption = "Red|Blue", .tip = "Shade"},
    {.name = "Memo",    .kind = Kind::TextBox,    .left = 0,    .top = 1600, .width = 1500, .height = 300, .caption = "ab", .says = "Memo"},
};
// The second column names the parent, so Quit hangs under File and File, with none, sits on the
// bar. The last one is the shortcut that Quit reports as its accelerator.
constexpr MenuRow panelMenus[] = {
    {"File", nullptr, "&File"},
    {"Quit", "File", "&Quit", "F9"},
};
// clang-format on

class Panel : public Form {
public:
    static constexpr const char* formName = panelName;
    // Apart from its name and caption, the panel's description differs from the desk's in staying
    // out of the taskbar; the role test expects a Dialog here and a Window for the desk.
    Panel() : Form({.name = panelName, .caption = "Panel", .width = 3000, .height = 2000, .inTaskbar = false})
    {
        // The controls have to be built before the lookups below can find them.
        build(*this, panelRows, panelMenus);
        connect(&ctl<PictureBox>("Again"), &Control::Click, this, [this] { again = !again; });
        // The state is asked of this function rather than stored with the control, so it follows
        // the member that the Click handler flips.
        setToggleState(ctl<PictureBox>("Again"), [this] { return again; });
        // Maps the bar's 0 to 2500 onto 0 to 100 for assistive technology; the bar's own value
        // keeps its own units.
        setReadoutRange(ctl<HScrollBar>("Loud"), 0, 100);
        setReadoutRange(ctl<HScrollBar>("Pan"), -100, 100);
        // As a window's handler keeps a readout, in percent.
        connect(&ctl<HScrollBar>("Loud"), &HScrollBar::Change, this, [this] {
            // Whole-number arithmetic: 1250 * 100 / 2500 gives "50". Connecting does not run the
            // handler, so the label's row starts with "100" to match the bar's first value of
            // 2500.
            ctl<Label>("Level").setCaption(QString::number(ctl<HScrollBar>("Loud").value() * 100 / 2500));
        });
    }
    bool again = false;
};

// The rows are deliberately not in reading order: Ok comes first in the table but lies at top
// 1500, so it has to be read after Note and Shade (1200) and before Memo (1600).
TEST_F(AccessibleTest, FormsAreWindowsOrDialogsWithTheirControlsInReadingOrder)
{
    EXPECT_EQ(said(desk)->role(), QAccessible::Window);
    auto& panel = Forms::show<Panel>();
    QAccessibleInterface* window = said(&panel);
    EXPECT_EQ(window->role(), QAccessible::Dialog);
    EXPECT_EQ(window->text(QAccessible::Name), "Panel");
    std::vector<QPoint> places;
    for (int i = 0; i < window->childCount(); ++i) {
        QAccessibleInterface* child = window->child(i);
        ASSERT_TRUE(child);
        // Both directions must agree: the index that gives a child is the index the window finds
        // for it.
        EXPECT_EQ(window->indexOfChild(child), i);
        EXPECT_EQ(child->parent()->object(), &panel);
        places.push_back(static_cast<QWidget*>(child->object())->pos());
    }
    // The menu bar, at the top, and every control.
    ASSERT_EQ(places.size(), std::size(panelRows) + 1);
    EXPECT_EQ(window->child(0)->object(), panel.menus());
    // Top to bottom first, then left to right for controls at the same height, as with Loud at
    // left 0 and Level at left 1600, both at top 0.
    EXPECT_TRUE(std::is_sorted(places.begin(), places.end(),
                               [](QPoint a, QPoint b) { return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x(); }));
}

TEST_F(AccessibleTest, AScrollBarReadsAndMovesInItsReadoutsTerms)
{
    auto& panel = Forms::show<Panel>();
    QAccessibleInterface* loud = said(control<HScrollBar>(panel, "Loud").scrollBar());
    QAccessibleInterface* pan = said(control<HScrollBar>(panel, "Pan").scrollBar());
    ASSERT_TRUE(loud && loud->valueInterface() && loud->textInterface() && pan && pan->valueInterface());
    // Loud stands at 2500 of 2500, which reads as 100, and its small change of 10 becomes 10 * 100
    // / 2500 = 0.4. Pan's small change of 50 over a span of 10000 becomes 50 * 200 / 10000 = 1.
    // Pan stands at 1, which would scale to 0.02, yet must read as exactly 0. The text is the
    // caption of the readout label, not the number.
    const struct {
        QAccessibleInterface* bar;
        double current, minimum, maximum, step;
        const char* text;
    } cases[] = {
        {loud, 100, 0, 100, 0.4, "100"},
        {pan, 0, -100, 100, 1, "Middle"},
    };
    for (const auto& [bar, current, minimum, maximum, step, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_DOUBLE_EQ(bar->valueInterface()->currentValue().toDouble(), current);
        EXPECT_DOUBLE_EQ(bar->valueInterface()->minimumValue().toDouble(), minimum);
        EXPECT_DOUBLE_EQ(bar->valueInterface()->maximumValue().toDouble(), maximum);
        EXPECT_DOUBLE_EQ(bar->valueInterface()->minimumStepSize().toDouble(), step);
        EXPECT_EQ(bar->text(QAccessible::Value), text);
        EXPECT_EQ(bar->textInterface()->text(0, -1), text);
        EXPECT_EQ(bar->textInterface()->characterCount(), int(strlen(text)));
    }
    // Setting goes the other way: 50 of 100 becomes 1250 of 2500. The bar's Change then rewrites
    // the label, from which the new text "50" is read.
    loud->valueInterface()->setCurrentValue(50);
    EXPECT_EQ(control<HScrollBar>(panel, "Loud").value(), 1250);
    EXPECT_EQ(loud->textInterface()->text(0, -1), "50");
    EXPECT_DOUBLE_EQ(loud->valueInterface()->currentValue().toDouble(), 50);
    pan->valueInterface()->setCurrentValue(-100);
    EXPECT_EQ(control<HScrollBar>(panel, "Pan").value(), -5000);
    EXPECT_DOUBLE_EQ(pan->valueInterface()->currentValue().toDouble(), -100);
    // Past an end, the bar stops at it.
    pan->valueInterface()->setCurrentValue(1000);
    EXPECT_EQ(control<HScrollBar>(panel, "Pan").value(), 5000);
}

TEST_F(AccessibleTest, APictureThatTogglesIsACheckBoxAndADefaultButtonAndALockedTextSaySo)
{
    auto& panel = Forms::show<Panel>();
    QAccessibleInterface* again = said(&control<PictureBox>(panel, "Again"));
    EXPECT_EQ(again->role(), QAccessible::CheckBox);
    EXPECT_TRUE(again->state().checkable);
    EXPECT_FALSE(again->state().checked);
    // value(0) gives an empty string if the list is empty, so a missing action fails the
    // comparison instead of reading past the end.
    ASSERT_EQ(again->actionInterface()->actionNames().value(0), QAccessibleActionInterface::toggleAction());
    again->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    settle();
    // The toggle has to arrive as a Click, since the Click handler is what flips this member; the
    // checked state then follows it.
    EXPECT_TRUE(panel.again);
    EXPECT_TRUE(again->state().checked);

    EXPECT_TRUE(said(control<CommandButton>(panel, "Ok").inner())->state().defaultButton);
    EXPECT_FALSE(said(control<CommandButton>(*desk, "Go").inner())->state().defaultButton);
    // A hidden default button must stop reporting itself as the default, although its flag in the
    // table is unchanged.
    control<CommandButton>(panel, "Ok").setShown(false);
    EXPECT_FALSE(said(control<CommandButton>(panel, "Ok").inner())->state().defaultButton);

    // Locked withdraws the means of editing but not of reading: the whole text is still returned,
    // and the interface for editing is null. The name comes from the row's says, as the caption is
    // the text itself.
    QAccessibleInterface* note = said(control<TextBox>(panel, "Note").lineEdit());
    EXPECT_EQ(note->role(), QAccessible::EditableText);
    EXPECT_EQ(note->text(QAccessible::Name), "Note");
    EXPECT_TRUE(note->state().readOnly);
    EXPECT_FALSE(note->state().editable);
    EXPECT_EQ(note->textInterface()->text(0, -1), "Fixed");
    EXPECT_EQ(note->editableTextInterface(), nullptr);
}

// A text box is edited as typing would edit it, raising Change, and neither edited nor focused while a
// modal dialog blocks its window.
TEST_F(AccessibleTest, ATextBoxIsEditedAsTypingWouldUnlessLockedOrBlocked)
{
    auto& panel = Forms::show<Panel>();
    auto& memo = control<TextBox>(panel, "Memo");
    QSignalSpy changes(&memo, &TextBox::Change);
    QAccessibleInterface* field = said(memo.lineEdit());
    ASSERT_TRUE(field && field->textInterface() && field->editableTextInterface());
    EXPECT_TRUE(field->state().editable);
    EXPECT_FALSE(field->state().readOnly);
    // "ab" with XY put in at 1 becomes "aXYb", and the cursor ends behind the inserted text, at 1
    // + 2 = 3.
    field->editableTextInterface()->insertText(1, "XY");
    EXPECT_EQ(memo.text(), "aXYb");
    EXPECT_EQ(field->textInterface()->cursorPosition(), 3);
    field->editableTextInterface()->replaceText(0, 4, "new");
    EXPECT_EQ(memo.text(), "new");
    field->editableTextInterface()->deleteText(0, 1);
    EXPECT_EQ(field->textInterface()->text(0, -1), "ew");
    // One Change for each of the three edits. Replacing text must count once, not once for the
    // removal and again for the insertion.
    EXPECT_EQ(changes.count(), 3);
    field->textInterface()->setSelection(0, 0, 1);
    // Starting at -1 keeps an unanswered call from passing as a selection that begins at 0.
    int start = -1, end = -1;
    field->textInterface()->selection(0, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(0, 1));

    // A drop-down combo's field is typed into as a text box is.
    auto& shade = control<ComboBox>(panel, "Shade");
    QAccessibleInterface* typed = said(shade.comboBox()->lineEdit());
    ASSERT_TRUE(typed && typed->editableTextInterface());
    // The range covers whatever the field holds at the start. Green is not among the combo's
    // choices, so the field must accept text from outside its list.
    typed->editableTextInterface()->replaceText(0, typed->textInterface()->characterCount(), "Green");
    EXPECT_EQ(shade.text(), "Green");

    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    for (QAccessibleInterface* blocked : {field, typed}) {
        // The editing interface goes away altogether, while the action interface remains and
        // offers nothing.
        EXPECT_FALSE(blocked->editableTextInterface());
        EXPECT_TRUE(blocked->actionInterface()->actionNames().isEmpty());
    }
    // Blocking stops changes, not reading: the text is the one left by the last edit.
    EXPECT_EQ(field->textInterface()->text(0, -1), "ew");
    dialog.close();
    EXPECT_TRUE(field->editableTextInterface());
    // Locking has the same effect on editing as the dialog had, this time with no dialog open, and
    // shows in the state flags as well.
    memo.setLocked(true);
    EXPECT_FALSE(field->editableTextInterface());
    EXPECT_TRUE(field->state().readOnly);
    EXPECT_FALSE(field->state().editable);
}

// A form's menus read as Qt reads its own, and offer nothing while a modal dialog blocks the form.
TEST_F(AccessibleTest, AFormsMenuItemsAreShownAndChosenUnlessAModalDialogBlocksIt)
{
    auto& panel = Forms::show<Panel>();
    auto& quit = panel.ctl<MenuItem>("Quit");
    QSignalSpy chosen(&quit, &MenuItem::Click);
    QAccessibleInterface* file = said(panel.menus())->child(0);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->role(), QAccessible::MenuItem);
    EXPECT_EQ(file->text(QAccessible::Name), "File");
    EXPECT_EQ(file->parent()->object(), panel.menus());
    ASSERT_EQ(file->childCount(), 1);
    // The first step goes from File to its popup menu, its single child, and the second from the
    // menu to Quit.
    QAccessibleInterface* item = file->child(0)->child(0);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(QAccessible::Name), "Quit");
    EXPECT_EQ(item->text(QAccessible::Accelerator), "F9");
    EXPECT_EQ(file->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::showMenuAction()});
    EXPECT_EQ(item->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});

    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    EXPECT_TRUE(file->actionInterface()->actionNames().isEmpty());
    EXPECT_TRUE(item->actionInterface()->actionNames().isEmpty());
    // Sent although it is not offered, since a bridge may act on a list of names it fetched before
    // the dialog opened.
    item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(chosen.count(), 0);
    dialog.close();
    item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(chosen.count(), 1);
    // A disabled item withdraws its action as a blocked one does, but also says in its state that
    // it is disabled.
    quit.setOn(false);
    EXPECT_TRUE(item->actionInterface()->actionNames().isEmpty());
    EXPECT_TRUE(item->state().disabled);
}

// A button a form draws itself (a title bar's close box) is blocked with the rest of the window, and a
// blocked bar has no value, so the bridge offers no Increase or Decrease.
TEST_F(AccessibleTest, AModalDialogWithdrawsADrawnButtonAndABarsValue)
{
    // The desk is the parent and deletes the button. A child added to a window already on screen
    // stays hidden until it is shown itself.
    auto* close = new QPushButton(QStringLiteral("x"), desk);
    close->setAccessibleName(QStringLiteral("Close"));
    close->show();
    QSignalSpy closes(close, &QAbstractButton::clicked);
    QAccessibleInterface* button = said(close);
    QAccessibleInterface* bar = said(control<HScrollBar>(*desk, "Bar").scrollBar());
    // The accessible name wins over the button's text, which is just "x".
    EXPECT_EQ(button->text(QAccessible::Name), "Close");
    EXPECT_TRUE(button->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    EXPECT_TRUE(bar->valueInterface());
    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    EXPECT_TRUE(button->actionInterface()->actionNames().isEmpty());
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Waits because a press on a Qt button clicks after about 100 ms of going down and up; a count
    // taken at once would be zero even if the press had got through.
    EXPECT_FALSE(closes.wait(300));
    EXPECT_FALSE(bar->valueInterface());
    EXPECT_TRUE(bar->actionInterface()->actionNames().isEmpty());
    dialog.close();
    EXPECT_TRUE(bar->valueInterface());
}

}  // namespace
