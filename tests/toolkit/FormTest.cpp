// Forms: Load before Show returns, Activate and Deactivate in order, unloading, focus keeping, and
// the end of the program when the last form goes.
#include "toolkit/Form.h"
#include "../common/FormsFixture.h"
#include "toolkit/Controls.h"
#include "toolkit/Forms.h"
#include "toolkit/Layout.h"

#include <QCloseEvent>
#include <QPointer>

using namespace toolkit;

namespace {

// Test forms append "Name.Event" to one shared vector, and the tests compare it with the exact
// order they expect. The forms come from a single template, so they differ only in name, focus
// rule and close box. The fixture empties the vector before each test. Many tests empty it again
// once their forms are up, so that only the step under test is recorded.
std::vector<std::string> events;

template <const char* Name, FocusRule Rule = FocusRule::Normal, CloseBox Box = CloseBox::Shown>
class LoggingForm : public Form {
public:
    static constexpr const char* formName = Name;
    LoggingForm() : Form({.name = Name, .caption = Name, .width = 3000, .height = 2000, .closeBox = Box, .focus = Rule})
    {
    }
    void Form_Load() override { events.push_back(std::string(Name) + ".Load"); }
    void Form_Activate() override { events.push_back(std::string(Name) + ".Activate"); }
    void Form_Deactivate() override
    {
        // Recorded before the focus is taken back, since taking it back raises further events that
        // must come after this one in the list.
        events.push_back(std::string(Name) + ".Deactivate");
        if (keepsFocus())
            takeFocusBack();
    }
    void Form_Unload() override { events.push_back(std::string(Name) + ".Unload"); }
};

// Named arrays because a string literal cannot be a template argument; each array's address makes
// its form a distinct type.
constexpr char mainName[] = "Main";
constexpr char otherName[] = "Other";
constexpr char keeperName[] = "Keeper";
constexpr char secondKeeperName[] = "SecondKeeper";
constexpr char boxlessName[] = "Boxless";
using MainForm = LoggingForm<mainName>;
using OtherForm = LoggingForm<otherName>;
using Keeper = LoggingForm<keeperName, FocusRule::KeepsFocus>;
using SecondKeeper = LoggingForm<secondKeeperName, FocusRule::KeepsFocus>;
using Boxless = LoggingForm<boxlessName, FocusRule::Normal, CloseBox::Hidden>;

class FormTest : public FormsFixture {
protected:
    void SetUp() override
    {
        FormsFixture::SetUp();
        // The vector outlives each test, so events left by the one before are dropped here.
        events.clear();
    }
};

TEST_F(FormTest, ShowLoadsThenActivatesAndShowingAgainOnlyActivates)
{
    Forms::show<MainForm>();
    EXPECT_EQ(events, (std::vector<std::string>{"Main.Load", "Main.Activate"}));
    events.clear();
    Forms::show<MainForm>();
    EXPECT_TRUE(events.empty()) << "an active form shown again raises nothing";
    // Lookup by name and lookup by type must reach the same object.
    EXPECT_EQ(Forms::find(QStringLiteral("Main")), Forms::find<MainForm>());
    EXPECT_EQ(Forms::find<MainForm>()->objectName(), QStringLiteral("Main"));
}

TEST_F(FormTest, DeactivateOfTheOldComesBeforeActivateOfTheNew)
{
    Forms::show<MainForm>();
    Forms::show<OtherForm>();
    events.clear();
    Forms::find<MainForm>()->takeFocus();
    EXPECT_EQ(events, (std::vector<std::string>{"Other.Deactivate", "Main.Activate"}));
}

TEST_F(FormTest, UnloadingTheActiveFormActivatesTheOneBeforeIt)
{
    Forms::show<MainForm>();
    Forms::show<OtherForm>();
    events.clear();
    Forms::unload<OtherForm>();
    // Unloading raises no Deactivate for the form that goes, unlike a plain change of focus.
    EXPECT_EQ(events, (std::vector<std::string>{"Other.Unload", "Main.Activate"}));
    EXPECT_EQ(Forms::find<OtherForm>(), nullptr);
    EXPECT_EQ(Forms::active(), Forms::find<MainForm>());
}

TEST_F(FormTest, AnUnloadedFormIsDeletedOnceEventsRunAndUnloadingTwiceDoesNothing)
{
    // QPointer turns null when its object is destroyed, so it shows the deletion without touching
    // a dead form.
    QPointer<Form> other = &Forms::show<OtherForm>();
    Forms::show<MainForm>();
    Forms::unload<OtherForm>();
    Forms::unload<OtherForm>();
    Forms::unload(Forms::find(QStringLiteral("NeverLoaded")));
    settle();
    EXPECT_TRUE(other.isNull());
    EXPECT_EQ(std::count(events.begin(), events.end(), "Other.Unload"), 1);
}

TEST_F(FormTest, ShowingAgainAfterUnloadLoadsAFreshForm)
{
    Forms::show<MainForm>();
    Forms::show<OtherForm>();
    Forms::unload<OtherForm>();
    events.clear();
    Forms::show<OtherForm>();
    // The new form loads while Main is still active; only then do Deactivate and Activate change
    // places.
    EXPECT_EQ(events, (std::vector<std::string>{"Other.Load", "Main.Deactivate", "Other.Activate"}));
}

TEST_F(FormTest, TheTitleBarCloseBoxUnloadsUnlessTheFormHasNone)
{
    Forms::show<MainForm>();
    Forms::show<Boxless>();
    // close() returns false when the form refuses to close, and the form must then still be found.
    EXPECT_FALSE(Forms::find<Boxless>()->close());
    EXPECT_NE(Forms::find<Boxless>(), nullptr);
    Forms::show<OtherForm>().close();
    EXPECT_EQ(Forms::find<OtherForm>(), nullptr);
}

TEST_F(FormTest, AFocusKeepingFormTakesTheFocusBack)
{
    Forms::show<MainForm>();
    Forms::show<Keeper>();
    events.clear();
    Forms::find<MainForm>()->takeFocus();
    EXPECT_EQ(Forms::active(), Forms::find<Keeper>());
    // Keeper takes the focus back inside its own Deactivate, before Main's Activate is raised, so
    // Main is deactivated without ever having reported an Activate.
    EXPECT_EQ(events, (std::vector<std::string>{"Keeper.Deactivate", "Main.Deactivate", "Keeper.Activate"}));
}

TEST_F(FormTest, TwoFocusKeepingFormsDoNotHandTheFocusBackAndForth)
{
    Forms::show<MainForm>();
    Forms::show<Keeper>();
    Forms::show<SecondKeeper>();
    EXPECT_EQ(Forms::active(), Forms::find<SecondKeeper>());
    events.clear();
    Forms::find<Keeper>()->takeFocus();
    EXPECT_EQ(Forms::active(), Forms::find<Keeper>());
    // SecondKeeper also asks for the focus back in its Deactivate, but gets nothing because the
    // form taking over keeps focus too.
    EXPECT_EQ(events, (std::vector<std::string>{"SecondKeeper.Deactivate", "Keeper.Activate"}));
    events.clear();
    Forms::find<MainForm>()->takeFocus();
    EXPECT_EQ(Forms::active(), Forms::find<Keeper>());
    // Three is the length of one full hand-back, as in the test above; two forms contending for
    // the focus would record more.
    EXPECT_LE(events.size(), 3u);
}

TEST_F(FormTest, SizeIsTheOuterSizeInTwipsAroundTheClientArea)
{
    Form& form = Forms::show<MainForm>();
    form.setOuterHeight(4500);
    const QMargins frame = Form::frameOf(Border::FixedDialog);
    EXPECT_FLOAT_EQ(form.property("Height").toFloat(), 4500.f);
    // At 15 twips to a pixel, 4500 twips are 300 pixels outside; height() is what remains inside
    // the frame.
    EXPECT_EQ(form.height(), 4500 / 15 - frame.top() - frame.bottom());
    EXPECT_EQ(form.width(), 3000 / 15 - frame.left() - frame.right());
}

// A name a form lacks is a mistake in the program: it stops with the names, in release builds too.
TEST(FormDeathTest, LookupsOfMissingControlsAndMenusStopTheProgram)
{
    // The threadsafe style runs the test binary afresh for each death test instead of continuing
    // in a bare fork, which is risky once threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            Form form({.name = "Lookups", .caption = "Lookups", .width = 3000, .height = 2000});
            form.ctl<Label>(QStringLiteral("nothing"));
        },
        "Lookups has no control nothing");
    const ControlRow inMissingBox[] = {{.name = "lost", .kind = Kind::Label, .in = "noBox"}};
    EXPECT_DEATH(
        {
            Form form({.name = "Lookups", .caption = "Lookups", .width = 3000, .height = 2000});
            build(form, inMissingBox);
        },
        "Lookups has no control noBox");
    // The second field names the menu the item belongs to, and no row defines that menu.
    const MenuRow itemOfMissingMenu[] = {{"Item", "NoMenu", "Item"}};
    EXPECT_DEATH(
        {
            Form form({.name = "Lookups", .caption = "Lookups", .width = 3000, .height = 2000});
            build(form, {}, itemOfMissingMenu);
        },
        "menu NoMenu of item Item");
}

}  // namespace
