// Assistive technology acts on controls as the mouse does: not at all while a modal dialog blocks
// their window, and the action it asked for fails.
#include "toolkit/Accessible.h"
#include "../common/FormsFixture.h"
#include "toolkit/Controls.h"
#include "toolkit/Form.h"
#include "toolkit/Graphics.h"
#include "toolkit/Layout.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QDialog>
#include <QScrollBar>
#include <QSignalSpy>

using namespace toolkit;

namespace {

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
    static constexpr const char* formName = deskName;
    Desk() : Form({.name = deskName, .caption = "Desk", .width = 3000, .height = 2000}) { build(*this, deskRows); }
};

class AccessibleTest : public FormsFixture {
protected:
    void SetUp() override
    {
        FormsFixture::SetUp();
        desk = &Forms::show<Desk>();
    }

    static QAccessibleInterface* said(QWidget* widget) { return QAccessible::queryAccessibleInterface(widget); }

    Desk* desk = nullptr;
};

TEST_F(AccessibleTest, NoActionReachesAWindowThatAModalDialogBlocks)
{
    auto& open = control<PictureBox>(*desk, "Open");
    auto& bar = control<HScrollBar>(*desk, "Bar");
    auto& pick = control<ComboBox>(*desk, "Pick");
    QSignalSpy clicks(&open, &Control::Click);
    QAccessibleInterface* button = said(&open);
    QAccessibleInterface* volume = said(bar.findChild<QScrollBar*>());
    QAccessibleInterface* list = said(pick.comboBox());
    ASSERT_TRUE(button && button->actionInterface() && volume && volume->valueInterface() && list
                && list->actionInterface());

    // What the desk does with a press, a value and the list's menu: `acted` is false when nothing happened.
    const auto press = [&] {
        const qsizetype before = clicks.count();
        if (!button->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()))
            return false;
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        settle();
        return clicks.count() == before + 1;
    };
    // A blocked bar has no value to set, nor the Increase and Decrease the bridge offers with one.
    const auto slide = [&](int value) {
        if (!volume->valueInterface())
            return false;
        volume->valueInterface()->setCurrentValue(value);
        return bar.value() == value;
    };
    const auto dropDown = [&] {
        list->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
        const bool shown = pick.comboBox()->view()->isVisible();
        pick.comboBox()->hidePopup();
        return shown && list->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction());
    };
    EXPECT_TRUE(press());
    EXPECT_TRUE(slide(60));
    EXPECT_TRUE(dropDown());

    // A dialog modal to another window leaves the desk alone.
    QWidget other;
    other.show();
    {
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
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    EXPECT_TRUE(button->actionInterface()->actionNames().isEmpty());
    for (int i = 0; i < 3; ++i) {
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        settle();
    }
    EXPECT_FALSE(press());
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_FALSE(slide(70));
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
    QAccessibleInterface* button = said(go.inner());
    QAccessibleInterface* box = said(loud.inner());
    ASSERT_TRUE(button && button->actionInterface() && box && box->actionInterface());
    EXPECT_EQ(button->role(), QAccessible::Button);
    EXPECT_EQ(button->text(QAccessible::Name), "Go");
    EXPECT_EQ(button->text(QAccessible::Accelerator), "Alt+G");
    EXPECT_EQ(box->role(), QAccessible::CheckBox);
    EXPECT_TRUE(box->state().checkable);
    EXPECT_FALSE(box->state().checked);

    const auto act = [](QAccessibleInterface* on, const QString& action) {
        if (!on->actionInterface()->actionNames().contains(action))
            return false;
        on->actionInterface()->doAction(action);
        return true;
    };
    // A press clicks once the button has shown itself going down and up.
    EXPECT_TRUE(act(button, QAccessibleActionInterface::pressAction()));
    EXPECT_TRUE(goes.wait(2000));
    EXPECT_TRUE(act(box, QAccessibleActionInterface::toggleAction()));
    EXPECT_EQ(louds.count(), 1);
    EXPECT_EQ(loud.value(), 1);
    EXPECT_TRUE(box->state().checked);

    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    EXPECT_FALSE(act(button, QAccessibleActionInterface::pressAction()));
    EXPECT_FALSE(act(box, QAccessibleActionInterface::toggleAction()));
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QTest::qWait(300);
    EXPECT_EQ(goes.count(), 1);
    EXPECT_EQ(louds.count(), 1);
    EXPECT_EQ(loud.value(), 1);
}

}  // namespace
