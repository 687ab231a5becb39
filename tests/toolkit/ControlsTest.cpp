// Events raised from code as a user's action would raise them, and none where a user's action
// would raise none; positions kept exactly in the container's scale; array names.
#include "toolkit/Controls.h"
#include "../common/FormsFixture.h"
#include "toolkit/Form.h"
#include "toolkit/Graphics.h"
#include "toolkit/Layout.h"
#include "toolkit/MenuItem.h"
#include "toolkit/Timer.h"

#include <QSignalSpy>

using namespace toolkit;

namespace {

// Drives the toolkit's controls both from code and with simulated mouse and key input, and counts
// the signals that come out. The form is built from a control table and a menu table, the fixture
// shows it before a test body runs, and the tests fetch its controls by name. Spies are attached
// once the form is up, so events raised while it was being built are not counted. Expected values
// follow from the tables, so changing a row can change a result.
constexpr char sheetName[] = "Sheet";

// clang-format off
constexpr ControlRow sheetRows[] = {
    {.name = "Top",      .kind = Kind::Label,     .left = 0,    .top = 0,    .width = 600,  .height = 300, .caption = "top"},
    {.name = "Pic",      .kind = Kind::Image,     .index = 4, .left = 100, .top = 100, .width = 480, .height = 480},
    {.name = "Bottom",   .kind = Kind::Label,     .left = 0,    .top = 0,    .width = 600,  .height = 300, .caption = "bottom"},
    {.name = "Box",      .kind = Kind::PictureBox,.left = 1000, .top = 100,  .width = 1500, .height = 1500},
    {.name = "Ball",     .kind = Kind::Circle,    .left = 30,   .top = 45,   .width = 255,  .height = 255, .in = "Box"},
    {.name = "Check",    .kind = Kind::CheckBox,  .left = 0,    .top = 2000, .width = 255,  .height = 255},
    {.name = "List",     .kind = Kind::ListBox,   .left = 0,    .top = 2400, .width = 600,  .height = 900, .caption = "9|1|5", .flags = Sorted},
    {.name = "Pick",     .kind = Kind::ComboList, .left = 700,  .top = 2400, .width = 900,  .height = 300, .caption = "b|a", .flags = Sorted},
    {.name = "Typed",    .kind = Kind::ComboEdit, .left = 1700, .top = 2400, .width = 900,  .height = 300, .caption = "Red|Blue"},
    {.name = "Bar",      .kind = Kind::HScroll,   .left = 0,    .top = 3400, .width = 1500, .height = 255, .range = {.min = 0, .max = 100, .small = 5, .large = 20, .value = 50}},
    {.name = "Text",     .kind = Kind::TextBox,   .left = 0,    .top = 3800, .width = 1500, .height = 300},
    {.name = "Go",       .kind = Kind::Button,    .left = 1700, .top = 3800, .width = 900,  .height = 300, .caption = "Go"},
    {.name = "Tick",     .kind = Kind::Timer,     .interval = 1},
};
constexpr MenuRow sheetMenus[] = {
    {"File", nullptr, "File"},
    {"Quit", "File", "Quit", "F9"},
};
// clang-format on

class Sheet : public Form {
public:
    static constexpr const char* formName = sheetName;
    Sheet() : Form({.name = sheetName, .caption = "Sheet", .scale = Scale::Centimetres, .width = 6000, .height = 6000})
    {
        // Rows are in twips although this form measures in centimetres. Building in the
        // constructor lets ctl() find the controls as soon as the form exists.
        build(*this, sheetRows, sheetMenus);
    }
};

class ControlsTest : public FormsFixture {
protected:
    void SetUp() override
    {
        FormsFixture::SetUp();
        sheet = &Forms::show<Sheet>();
    }
    Sheet* sheet = nullptr;
};

TEST_F(ControlsTest, ACheckBoxRaisesClickWhenItsValueChangesFromCode)
{
    auto& check = sheet->ctl<CheckBox>("Check");
    QSignalSpy clicks(&check, &Control::Click);
    // Value goes from 0 to 1, stays 1, then returns to 0: three assignments but two changes, so
    // two clicks.
    check.setProperty("Value", 1);
    check.setProperty("Value", 1);
    check.setValue(0);
    EXPECT_EQ(clicks.count(), 2);
    QTest::mouseClick(&check, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(check.value(), 1) << "a click sent to the control reaches its box";
    EXPECT_EQ(clicks.count(), 3);
}

TEST_F(ControlsTest, AListSelectsByTextAndRaisesClickEvenWhenAlreadySelected)
{
    auto& list = sheet->ctl<ListBox>("List");
    QSignalSpy clicks(&list, &Control::Click);
    EXPECT_EQ(list.entry(0), QStringLiteral("1")) << "sorted entries";
    // The entries 9, 1, 5 sort to 1, 5, 9, which puts 5 at index 1. Selecting it again still
    // raises Click, unlike giving a check box the value it has.
    list.setProperty("Text", QStringLiteral("5"));
    list.setText(QStringLiteral("5"));
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_EQ(list.listIndex(), 1);
    list.setText(QStringLiteral("7"));
    EXPECT_EQ(clicks.count(), 2) << "a text no entry has changes nothing";
    EXPECT_EQ(list.text(), QStringLiteral("5"));
}

TEST_F(ControlsTest, ADropDownListSelectsByExactTextOnly)
{
    auto& pick = sheet->ctl<ComboBox>("Pick");
    QSignalSpy clicks(&pick, &Control::Click);
    EXPECT_EQ(pick.listIndex(), -1);
    pick.setText(QStringLiteral("A"));
    EXPECT_EQ(clicks.count(), 0) << "matching is case-sensitive";
    pick.setText(QStringLiteral("b"));
    pick.setText(QStringLiteral("b"));
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_EQ(pick.text(), QStringLiteral("b"));
}

TEST_F(ControlsTest, TypingIntoADropDownComboRaisesNoClick)
{
    auto& typed = sheet->ctl<ComboBox>("Typed");
    QSignalSpy clicks(&typed, &Control::Click);
    QSignalSpy changes(&typed, &ComboBox::Change);
    // Each of the four keystrokes raises one Change. The finished text equals an entry, yet typing
    // it is no selection; setListIndex below makes one and raises Click.
    QTest::keyClicks(typed.comboBox()->lineEdit(), QStringLiteral("Blue"));
    EXPECT_EQ(typed.text(), QStringLiteral("Blue"));
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(changes.count(), 4);
    typed.setListIndex(0);
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(ControlsTest, AScrollBarRaisesChangeOnlyForADifferentValue)
{
    auto& bar = sheet->ctl<HScrollBar>("Bar");
    QSignalSpy changes(&bar, &HScrollBar::Change);
    QSignalSpy scrolls(&bar, &HScrollBar::Scroll);
    // Starting from 50, setting 50 is silent, 55 raises the first Change, and 500 is held to the
    // maximum of 100 and raises the second.
    bar.setValue(50);
    bar.setProperty("Value", 55);
    bar.setValue(500);
    EXPECT_EQ(bar.value(), 100);
    EXPECT_EQ(changes.count(), 2);
    bar.scrollBar()->setSliderDown(true);
    bar.scrollBar()->setSliderPosition(60);
    bar.scrollBar()->setSliderDown(false);
    EXPECT_EQ(scrolls.count(), 1) << "dragging raises Scroll";
    EXPECT_EQ(changes.count(), 3) << "and its end raises Change";
}

TEST_F(ControlsTest, ATextBoxRaisesChangeAndLetsKeyPressDiscardKeys)
{
    auto& text = sheet->ctl<TextBox>("Text");
    QSignalSpy changes(&text, &TextBox::Change);
    // The code comes by reference and the lambda runs directly inside the emit, so its 0 is back
    // with the text box in time to drop the key.
    QObject::connect(&text, &TextBox::KeyPress, [](int& code) {
        if (code >= '0' && code <= '9')
            code = 0;
    });
    // The a and the b raise one Change each and the dropped 1 raises none; setText below adds the
    // third.
    QTest::keyClicks(&text, QStringLiteral("a1b"));
    EXPECT_EQ(text.text(), QStringLiteral("ab"));
    text.setText(QStringLiteral("code"));
    EXPECT_EQ(changes.count(), 3);
    text.setMaxLength(5);
    QTest::keyClicks(&text, QStringLiteral("xyz"));
    EXPECT_EQ(text.text(), QStringLiteral("codex"));
}

TEST_F(ControlsTest, ATextBoxFilterAppliesToPastedText)
{
    auto& text = sheet->ctl<TextBox>("Text");
    text.setInputFilter([](QChar c) { return c.isLetter(); });
    // insert() puts text in without key events, as a paste does, so KeyPress cannot screen it. The
    // filter has to drop the hyphen, the space and the 3.
    text.lineEdit()->insert(QStringLiteral("a-b 3c"));
    EXPECT_EQ(text.text(), QStringLiteral("abc"));
}

TEST_F(ControlsTest, PositionsAreKeptExactlyInTheContainersScale)
{
    auto& pic = sheet->ctl<Image>("Pic(4)");
    EXPECT_EQ(pic.objectName(), QStringLiteral("Pic(4)"));
    EXPECT_EQ(pic.index(), 4);
    EXPECT_NEAR(pic.left(), 100 / twipsPerCentimetre, 1e-6) << "a form in centimetres";
    // 2.752 cm is about 1560 twips, and 1560 / 15 gives pixel 104, yet the property must read back
    // the value that was set.
    pic.setProperty("Left", 2.752);
    EXPECT_FLOAT_EQ(pic.property("Left").toFloat(), 2.752f);
    EXPECT_EQ(pic.x(), 104);

    auto& ball = sheet->ctl<Shape>("Ball");
    EXPECT_FLOAT_EQ(ball.left(), 30.f) << "a picture box keeps twips";
    // 37.5 / 15 is 2.5 pixels, which rounds up to 3. Working Left out from the widget's position
    // would give 45.
    ball.setLeft(37.5);
    EXPECT_FLOAT_EQ(ball.left(), 37.5f) << "reading back does not round to pixels";
    EXPECT_EQ(ball.x(), 3);
}

TEST_F(ControlsTest, MouseEventsArriveInTwipsOfThePictureBox)
{
    auto& box = sheet->ctl<PictureBox>("Box");
    QSignalSpy moves(&box, &Control::MouseMove);
    // Pixels are multiplied by 15, so 66.6667 becomes 1000 and 10 becomes 150. Rounding to whole
    // pixels first would give 67 * 15 = 1005, far outside the tolerance.
    QMouseEvent move(QEvent::MouseMove, QPointF(66.6667, 10), QPointF(66.6667, 10), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&box, &move);
    ASSERT_EQ(moves.count(), 1);
    EXPECT_NEAR(moves[0][2].toFloat(), 1000.f, 0.01);
    EXPECT_NEAR(moves[0][3].toFloat(), 150.f, 0.01);
}

TEST_F(ControlsTest, WindowlessControlsStackInTableOrderBelowWindowedOnes)
{
    // Qt keeps sibling widgets in the child list from bottom to top, so a higher index lies in
    // front. Among windowless controls, the earlier row gets the higher index.
    const QObjectList children = sheet->children();
    auto z = [&](const char* name) { return children.indexOf(sheet->findChild<QWidget*>(QString::fromLatin1(name))); };
    EXPECT_GT(z("Top"), z("Pic(4)"));
    EXPECT_GT(z("Pic(4)"), z("Bottom"));
    EXPECT_GT(z("Check"), z("Top"));
    EXPECT_GT(z("Box"), z("Top"));
}

TEST_F(ControlsTest, MenuItemsKeepTheirCheckMarkWhenChosenAndAnswerShortcuts)
{
    auto& quit = sheet->ctl<MenuItem>("Quit");
    QSignalSpy clicks(&quit, &MenuItem::Click);
    quit.setChecked(true);
    // Triggering a checkable QAction toggles it, which would clear the mark; a chosen item must
    // keep it.
    quit.qaction()->trigger();
    EXPECT_TRUE(quit.isChecked());
    EXPECT_EQ(quit.qaction()->shortcut(), QKeySequence(Qt::Key_F9));
    EXPECT_EQ(clicks.count(), 1);
    quit.setOn(false);
    EXPECT_FALSE(quit.property("Enabled").toBool());
}

TEST_F(ControlsTest, VisibleAndEnabledAreTheControlsOwnFlags)
{
    auto& box = sheet->ctl<PictureBox>("Box");
    auto& ball = sheet->ctl<Shape>("Ball");
    // A QWidget's effective visibility and enabled state also depend on its parents. These
    // properties must not: the ball's flags stay true inside a hidden, disabled box.
    box.setShown(false);
    box.setOn(false);
    EXPECT_TRUE(ball.property("Visible").toBool());
    EXPECT_TRUE(ball.property("Enabled").toBool());
    EXPECT_FALSE(box.property("Visible").toBool());
    ball.setShown(false);
    sheet->hide();
    EXPECT_FALSE(ball.property("Visible").toBool());
    EXPECT_TRUE(sheet->ctl<Label>("Top").property("Visible").toBool());
}

TEST_F(ControlsTest, ATimerFiresOnlyWhileEnabled)
{
    auto& tick = sheet->ctl<FormTimer>("Tick");
    QSignalSpy ticks(&tick, &FormTimer::Timer);
    // The ticks come from direct calls and the test runs no event loop, so the count does not
    // depend on the interval.
    tick.fire();
    tick.setEnabled(false);
    tick.fire();
    EXPECT_EQ(ticks.count(), 1);
    EXPECT_EQ(tick.property("Interval").toInt(), 1);
}

}  // namespace
