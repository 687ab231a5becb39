// The game's windows as assistive technology sees them: every control a person can act on is named
// by what it is for, pictures that answer clicks are buttons whose Press raises Click once, and Tab
// reaches every control, in reading order, with Space and Enter pressing the one it reaches.
#include "game/Form1.h"
#include "game/Roster.h"
#include "game/Win.h"
#include "game/app.h"
#include "game/frmAbout.h"
#include "game/frmLogin.h"
#include "game/loose.h"
#include "tests/common/AccessibleTree.h"
#include "tests/common/FormsFixture.h"

#include <QAccessibleValueInterface>
#include <QApplication>
#include <QSignalSpy>

#include <algorithm>

using namespace rinkulo;
using namespace toolkit;

namespace {

// Puts the running game on top of the cue-recording fixture, so a test can look at the windows
// through Qt's accessible tree and still see which cues its clicks ask for. The main window stays
// open for the whole test, while the others are shown as needed.
class GameAccessibility : public FormsFixture {
protected:
    // The base set-up comes first because it installs the cue recorder, and startUp already asks
    // for a cue as the window opens.
    void SetUp() override
    {
        FormsFixture::SetUp();
        startUp();
        game = Forms::find<Form1>();
    }

    // Comparing with an empty list, not just testing for emptiness, makes a failure print the
    // object name, class and role of each unnamed control.
    static void expectAllNamed(Form& form)
    {
        EXPECT_EQ(accessible::unnamedControls(form), std::vector<std::string>()) << form.objectName().toStdString();
    }

    // Borrowed from Forms, which unloads it in TearDown.
    Form1* game = nullptr;
};

// The tree walk skips invisible nodes, so a window is checked while it is shown and the main
// window is checked in two states.
TEST_F(GameAccessibility, EveryControlOfEveryWindowHasAName)
{
    expectAllNamed(*game);
    // With Sound at 1 the options panel is out; the first pass could not see the controls that it
    // hides when folded.
    control<CheckBox>(*game, "Sound").setValue(1);
    expectAllNamed(*game);
    expectAllNamed(Forms::show<frmLogin>());
    Forms::unload<frmLogin>();
    expectAllNamed(Forms::show<frmAbout>());
    Forms::unload<frmAbout>();
    expectAllNamed(Forms::show<Win>());
    Forms::unload<Win>();
    expectAllNamed(Forms::show<loose>());
}

TEST_F(GameAccessibility, ControlsAreNamedByWhatTheyChooseNotByTheirValue)
{
    // The colour lists and the skill bar have to be on show, since find() passes over invisible
    // nodes.
    control<CheckBox>(*game, "Sound").setValue(1);
    const struct {
        QAccessible::Role role;
        const char* name;
    } expected[] = {
        {QAccessible::ComboBox, "Opponent"},      {QAccessible::ComboBox, "Background Colour"},
        {QAccessible::ComboBox, "Paddle Colour"}, {QAccessible::ComboBox, "Puck Colour"},
        {QAccessible::CheckBox, "Options"},       {QAccessible::CheckBox, "Paddle Free"},
        {QAccessible::ScrollBar, "CPU skill"},    {QAccessible::List, "Games"},
        {QAccessible::Graphic, "Table"},          {QAccessible::Button, "Mullo"},
        {QAccessible::Button, "Login"},
    };
    for (const auto& [role, name] : expected)
        EXPECT_TRUE(accessible::find(*game, role, QString::fromLatin1(name))) << name;
    EXPECT_FALSE(accessible::find(*game, QAccessible::Graphic, "Table")->text(QAccessible::Description).isEmpty());

    // An editable box's field goes by the box's name; the skill bar reads as its readout.
    const QAccessibleInterface* field =
        QAccessible::queryAccessibleInterface(control<ComboBox>(*game, "Combo3").comboBox()->lineEdit());
    EXPECT_EQ(field->text(QAccessible::Name), "Paddle Colour");
    // The skill starts at 50, so 35 tells a fresh value from one left over from the start.
    control<HScrollBar>(*game, "cpu").setValue(35);
    QAccessibleInterface* skill = accessible::find(*game, QAccessible::ScrollBar, "CPU skill");
    EXPECT_EQ(skill->text(QAccessible::Value), control<Label>(*game, "skill").caption());
    EXPECT_EQ(skill->valueInterface()->currentValue().toInt(), 35);

    auto& login = Forms::show<frmLogin>();
    EXPECT_TRUE(accessible::find(login, QAccessible::EditableText, "Nick Name"));
}

TEST_F(GameAccessibility, PressingAPictureRaisesItsClickOnce)
{
    Image& mullo = control<Image>(*game, "Mullo(13)");
    QSignalSpy clicks(&mullo, &Control::Click);
    // Opening the game has already asked for this same cue, so without the clear the list would
    // hold it twice.
    cues.clear();
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(&mullo);
    ASSERT_EQ(button->role(), QAccessible::Button);
    ASSERT_TRUE(button->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Lets anything the press has queued run before the count, so both a late click and a second
    // one would show.
    settle();
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(cues, std::vector<std::string>{"sounds\\mullo.wav"});
}

TEST_F(GameAccessibility, TabReachesTheLoginControlsInReadingOrderAndSpacePressesAPicture)
{
    auto& login = Forms::show<frmLogin>();
    settle();
    QWidget* name = control<TextBox>(login, "txtUserName").lineEdit();
    ASSERT_TRUE(name->hasFocus());
    // From the name box, Tab goes through the character pictures, top row first, to Apply.
    std::vector<QString> reached;
    // The limit of 40 ends the loop if Tab circles without reaching Apply; the assertion after it
    // then reports that.
    for (int i = 0; i < 40 && !control<CommandButton>(login, "cmdOK").inner()->hasFocus(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached.push_back(QApplication::focusWidget()->objectName());
    }
    ASSERT_TRUE(control<CommandButton>(login, "cmdOK").inner()->hasFocus());
    // The last stop recorded is Apply itself, so a size of 1 would mean that Tab skipped the
    // pictures.
    ASSERT_GE(reached.size(), 2u);
    auto* picture = qobject_cast<Image*>(Forms::find<frmLogin>()->findChild<QWidget*>(reached.front()));
    ASSERT_TRUE(picture) << reached.front().toStdString();
    EXPECT_LT(picture->top(), control<CommandButton>(login, "cmdOK").top());

    // Going back one step from Apply lands on the last picture, whichever one that is.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    auto* last = qobject_cast<Image*>(QApplication::focusWidget());
    ASSERT_TRUE(last);
    ASSERT_TRUE(last->hasKeyboardFocus());
    // The spy starts after the focus has moved, so the two clicks come from Space and Return, one
    // each.
    QSignalSpy clicks(last, &Control::Click);
    QTest::keyClick(last, Qt::Key_Space);
    QTest::keyClick(last, Qt::Key_Return);
    EXPECT_EQ(clicks.count(), 2);
}

// Where a control lies on its window, for comparing reading order.
std::pair<int, int> placeOf(const QWidget* widget)
{
    const QPoint at = widget->mapTo(widget->window(), QPoint());
    return {at.y(), at.x()};
}

// Every widget Tab reaches, once round from the focus, must lie below or right of the one before,
// but for the one step that wraps from the bottom back to the top.
void expectTabsTopToBottom(Form& form)
{
    form.activateWindow();
    QApplication::processEvents();
    std::vector<QWidget*> cycle;
    for (int i = 0; i < 60; ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &form, Qt::Key_Tab);
        QWidget* reached = QApplication::focusWidget();
        ASSERT_TRUE(reached);
        if (!cycle.empty() && reached == cycle.front())
            break;
        cycle.push_back(reached);
    }
    ASSERT_GE(cycle.size(), 3u) << form.objectName().toStdString();
    int wraps = 0;
    for (std::size_t i = 0; i < cycle.size(); ++i)
        if (placeOf(cycle[(i + 1) % cycle.size()]) < placeOf(cycle[i]))
            ++wraps;
    EXPECT_EQ(wraps, 1) << form.objectName().toStdString();
}

// The window's children as assistive technology lists them, top to bottom.
void expectTreeTopToBottom(Form& form)
{
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&form);
    std::vector<std::pair<int, int>> places;
    for (int i = 0; i < window->childCount(); ++i)
        if (auto* widget = qobject_cast<QWidget*>(window->child(i)->object()); widget && widget->isVisible())
            places.push_back(placeOf(widget));
    EXPECT_TRUE(std::is_sorted(places.begin(), places.end())) << form.objectName().toStdString();
}

// After a login the chosen picture has moved into the character box and the opponent's picture has come
// out: Tab and the accessible tree follow each window from top to bottom, wherever its controls are now.
TEST_F(GameAccessibility, TabAndTheTreeFollowEveryWindowFromTopToBottom)
{
    auto& login = Forms::show<frmLogin>();
    settle();
    control<TextBox>(login, "txtUserName").setText("Tester");
    emit login.ctl<Image>(controlName(character("Chef").login)).Click();
    expectTabsTopToBottom(login);
    expectTreeTopToBottom(login);
    emit control<CommandButton>(login, "cmdOK").Click();
    emit control<CommandButton>(login, "CmdClose").Click();
    settle();
    expectTabsTopToBottom(*game);
    expectTreeTopToBottom(*game);
    auto& about = Forms::show<frmAbout>();
    expectTabsTopToBottom(about);
    expectTreeTopToBottom(about);
}

// Told apart by side, the same character on both; About's version is read only and its OK the default.
TEST_F(GameAccessibility, PicturesSayTheirSideAndAboutSaysWhatItsControlsAre)
{
    EXPECT_TRUE(accessible::find(*game, QAccessible::Button, "Mullo, opponent"));
    game->showPlayer(character("Mullo"));
    EXPECT_TRUE(accessible::find(*game, QAccessible::Button, "Mullo, your character")
                || accessible::find(*game, QAccessible::Graphic, "Mullo, your character"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(game)->role(), QAccessible::Window);

    auto& about = Forms::show<frmAbout>();
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&about)->role(), QAccessible::Dialog);
    QAccessibleInterface* version = accessible::find(about, QAccessible::EditableText, "Version");
    ASSERT_TRUE(version);
    EXPECT_TRUE(version->state().readOnly);
    EXPECT_FALSE(version->state().editable);
    EXPECT_EQ(version->textInterface()->text(0, -1), "Version 4.37a");
    QAccessibleInterface* ok = accessible::find(about, QAccessible::Button, "OK");
    ASSERT_TRUE(ok);
    EXPECT_TRUE(ok->state().defaultButton);
    EXPECT_FALSE(accessible::find(about, QAccessible::Button, "Send me an E-mail")->state().defaultButton);
}

}  // namespace
