// The result windows Win and loose: what they show, what their Load does to the game window, their
// cues, the match reset on Close and on the title bar, and focus keeping.
#include "tests/common/FormsFixture.h"

#include "game/Form1.h"
#include "game/Win.h"
#include "game/app.h"
#include "game/loose.h"
#include "toolkit/MenuItem.h"
#include "toolkit/Timer.h"

using namespace rinkulo;
using namespace toolkit;

namespace {

// Picks which window open() shows, and in the parameterized tests also which expectations apply.
enum class Result { Won, Lost };

// Each test sets up a match on the game window with playing(), opens a result window with open(),
// then checks both windows and the recorded cues. The parameterized suites below derive from this
// class to share those helpers.
class ResultTest : public FormsFixture {
protected:
    // The base set-up comes first, and startUp() has to run before the lookup, since game stays
    // null if no Form1 is loaded. "Ann" is the name that the Names label of the result window must
    // show later.
    void SetUp() override
    {
        FormsFixture::SetUp();
        startUp();
        game = Forms::find<Form1>();
        control<Label>(*game, "cheese").setCaption(QStringLiteral("Ann"));
    }

    // The game window as a match in progress leaves it: these two characters, the tick running.
    void playing(const char* player, const char* opponent)
    {
        // A null player skips this step, so the helper itself puts no picture on the player's
        // side.
        if (player)
            game->showPlayer(character(player));
        control<ComboBox>(*game, "Combo2").setText(QString::fromLatin1(opponent));
        game->startme_Click();
        // The scores are set after startme_Click and are not zero, so the reset tests can tell a
        // real return to "0" from labels that were never touched.
        control<Label>(*game, "Scorered").setCaption(QStringLiteral("3"));
        control<Label>(*game, "Scoreblue").setCaption(QStringLiteral("1"));
        // Cues recorded while the match was set up are dropped, so a test can compare the whole
        // list with the one cue of the result window.
        cues.clear();
    }

    // Shows the window for the result and returns it as the common base, so the checks can be
    // written once for both. The overload taking a name opens nothing: it only tells whether a
    // form of that name is loaded.
    ResultWindow& open(Result result)
    {
        if (result == Result::Won)
            return Forms::show<Win>();
        return Forms::show<loose>();
    }

    static bool open(const char* name) { return Forms::find(QString::fromLatin1(name)) != nullptr; }
    static bool shown(Form& form, const char* name) { return property(form, name, "Visible").toBool(); }

    // The character pictures of a result window that are visible.
    static QStringList visiblePictures(ResultWindow& window)
    {
        // Goes by the shown flag and not by position, so a picture parked outside the window is
        // listed too. Empty references are skipped, and every other one must exist in the window
        // because the result is dereferenced. Sorting frees the expected lists from roster order.
        QStringList names;
        for (const Character& who : roster())
            for (const PictureRef& ref : {who.player, who.opponent})
                if (ref && window.picture(ref)->isShown())
                    names << window.picture(ref)->objectName();
        names.sort();
        return names;
    }

    // Not owned. It is set in SetUp and must not be used once the game window has been unloaded,
    // as the exit test does.
    Form1* game = nullptr;
};

// One finished match and the cue it must play. The label becomes part of the test's name, so it
// has to be unique and made of letters, digits or underscores.
struct ShowCase {
    const char* label;
    Result result;
    const char* player;
    const char* opponent;
    const char* cue;
};

class ResultShowTest : public ResultTest, public ::testing::WithParamInterface<ShowCase> { };

TEST_P(ResultShowTest, ShowsBothCharactersEndsTheMatchAndPlaysItsCue)
{
    const ShowCase& c = GetParam();
    playing(c.player, c.opponent);
    ResultWindow& window = open(c.result);

    const Image& player = *window.picture(character(c.player).player);
    const Image& opponent = *window.picture(character(c.opponent).opponent);
    QStringList expected{player.objectName(), opponent.objectName()};
    expected.sort();
    EXPECT_EQ(visiblePictures(window), expected);
    EXPECT_EQ(QPointF(player.left(), player.top()), QPointF(120, 960));
    EXPECT_EQ(QPointF(opponent.left(), opponent.top()), QPointF(3240, 960));
    EXPECT_EQ(control<Label>(window, "Names").caption(), "Ann");
    EXPECT_EQ(cues, std::vector<std::string>{c.cue});

    // The flame on the game window marks the loser's spot: a win puts it at the opponent's top, a
    // loss at the player's top, with the same left in both cases.
    const Image& flame = *game->picture({"Flame", 4});
    EXPECT_TRUE(flame.isShown());
    EXPECT_FLOAT_EQ(flame.left(), float(playerSpotLeftCm));
    EXPECT_FLOAT_EQ(flame.top(), float(c.result == Result::Won ? opponentSpotTopCm : playerSpotTopCm));
    EXPECT_FALSE(control<CommandButton>(*game, "startme").isOn());
    EXPECT_TRUE(control<MenuItem>(*game, "Names").isOn());
    EXPECT_FALSE(control<PictureBox>(*game, "Picture1").isOn());
    EXPECT_TRUE(control<ListBox>(*game, "List1").isOn());
    EXPECT_TRUE(control<ComboBox>(*game, "Combo2").isOn());
    EXPECT_FALSE(control<FormTimer>(*game, "Timer1").isEnabled());
}

// The cue depends on who lost. If the loser is Mullo, on either side, it is "killed Mullo";
// otherwise a win gets applause and a loss gets boo. With Mullo on both sides a loss therefore
// still gives "killed Mullo".
INSTANTIATE_TEST_SUITE_P(
    Matches, ResultShowTest,
    ::testing::Values(ShowCase{"WinAgainstAnother", Result::Won, "Obrin", "Cow", "sounds\\Applause.wav"},
                      ShowCase{"WinAgainstMullo", Result::Won, "Jorvin", "Mullo", "sounds\\killed Mullo.wav"},
                      ShowCase{"WinAsMullo", Result::Won, "Mullo", "Grandpa", "sounds\\Applause.wav"},
                      ShowCase{"LossAsMullo", Result::Lost, "Mullo", "Tegg", "sounds\\killed Mullo.wav"},
                      ShowCase{"LossAgainstMullo", Result::Lost, "Lumeno", "Mullo", "sounds\\boo.wav"},
                      ShowCase{"MulloAgainstMullo", Result::Lost, "Mullo", "Mullo", "sounds\\killed Mullo.wav"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ResultTest, WindowsHaveTheirLookSizeAndPlace)
{
    struct Case {
        Result result;
        const char* caption;
        QSizeF size;
        QPointF place;
        const char* greeting;
        const char* verdict;
        const char* flame;
        QPointF flameAt;
        const char* decorations[2];
    };
    // The flame lies over the loser's place: 3240, 960 is where the opponent's picture goes and
    // 120, 960 where the player's goes.
    const Case cases[] = {
        {Result::Won,
         " You Won!!!",
         {3960, 3150},
         {5490, 4185},
         "Well Done",
         "You Won the Match!!",
         "Flame(4)",
         {3240, 960},
         {"Image1", "Image2"}},
        {Result::Lost,
         " You Lost!!!",
         {3960, 3075},
         {5490, 4440},
         "Bad Luck",
         "You Lost the Match!!",
         "Flame(0)",
         {120, 960},
         {"Image2(2)", "Image2(0)"}},
    };
    // One match serves both windows, because nothing checked in the loop depends on the characters
    // or the scores.
    playing("Obrin", "Cow");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        ResultWindow& window = open(c.result);
        EXPECT_EQ(window.windowTitle(), c.caption);
        EXPECT_EQ(QSizeF(window.outerWidth(), window.outerHeight()), c.size);
        EXPECT_EQ(QPointF(window.left(), window.top()), c.place);
        EXPECT_EQ(control<Label>(window, "Blue").caption(), c.greeting);
        EXPECT_EQ(control<Label>(window, "Label1").caption(), c.verdict);
        const Image& flame = control<Image>(window, c.flame);
        EXPECT_TRUE(flame.isShown());
        EXPECT_EQ(QPointF(flame.left(), flame.top()), c.flameAt);
        for (const char* decoration : c.decorations)
            EXPECT_TRUE(control<Image>(window, decoration).isShown()) << decoration;
        // The first window is unloaded before the second opens, so the two are never up together.
        Forms::unload(&window);
        settle();
    }
}

struct ResetCase {
    const char* label;
    Result result;
    bool byTitleBar;
};

class ResultResetTest : public ResultTest, public ::testing::WithParamInterface<ResetCase> { };

// Both ways of closing must leave the game window in the same state, so the button and the title
// bar share one set of expectations.
TEST_P(ResultResetTest, ClosingResetsTheGameWindowForTheNextMatch)
{
    playing("Obrin", "Cow");
    ResultWindow& window = open(GetParam().result);
    if (GetParam().byTitleBar)
        window.close();
    else
        QTest::mouseClick(&control<CommandButton>(window, "Close"), Qt::LeftButton);

    // The window is looked up again by name, since the reference from open() may no longer be
    // valid after closing.
    EXPECT_FALSE(open(GetParam().result == Result::Won ? "Win" : "loose"));
    EXPECT_EQ(control<Label>(*game, "Scorered").caption(), "0");
    EXPECT_EQ(control<Label>(*game, "Scoreblue").caption(), "0");
    EXPECT_FALSE(shown(*game, "entername"));
    EXPECT_TRUE(shown(*game, "startme"));
    EXPECT_TRUE(control<CommandButton>(*game, "startme").isOn());
    EXPECT_FALSE(shown(*game, "Computer"));
    EXPECT_TRUE(shown(*game, "Combo2"));
}

INSTANTIATE_TEST_SUITE_P(Ways, ResultResetTest,
                         ::testing::Values(ResetCase{"WinByButton", Result::Won, false},
                                           ResetCase{"WinByTitleBar", Result::Won, true},
                                           ResetCase{"LooseByButton", Result::Lost, false},
                                           ResetCase{"LooseByTitleBar", Result::Lost, true}),
                         [](const auto& info) { return std::string(info.param.label); });

// Activate walks each group in its fixed order, so of several pictures shown on the game window the
// last in that order is the one left showing.
TEST_F(ResultTest, TheLastVisiblePictureOfAGroupWins)
{
    playing("Lumeno", "Cow");
    game->picture(character("Tubric").player)->setShown(true);  // before Lumeno2 in the order
    game->picture(character("Tegg").opponent)->setShown(true);  // after Cow(1) in the order
    ResultWindow& window = open(Result::Won);
    // Four pictures are shown on the game window, two in each group, but just one of each group
    // may appear here.
    EXPECT_EQ(visiblePictures(window), QStringList({"Lumeno2", "tegg"}));
    EXPECT_EQ(QPointF(window.picture({"tegg"})->left(), window.picture({"tegg"})->top()), QPointF(3240, 960));
}

TEST_F(ResultTest, AGroupWithNothingShownLeavesItsSpotEmpty)
{
    // With no player shown and the Cow hidden on the next line, both groups are empty when the
    // window opens.
    playing(nullptr, "Cow");
    game->picture(character("Cow").opponent)->setShown(false);
    ResultWindow& window = open(Result::Lost);
    // Mr Tuvold's picture was made visible, but it stays parked outside the window.
    EXPECT_EQ(visiblePictures(window), QStringList({"mrtuvold(0)"}));
    const Image& tuvold = *window.picture(character("Mr Tuvold").opponent);
    // A left of 11760 is far beyond the window's width of 3960, so the picture counts as shown yet
    // cannot be seen.
    EXPECT_EQ(QPointF(tuvold.left(), tuvold.top()), QPointF(11760, 7200));
    EXPECT_FALSE(window.rect().intersects(tuvold.geometry()));
    EXPECT_TRUE(game->picture({"Flame", 4})->isShown());
}

TEST_F(ResultTest, TakesTheFocusBackAndKeepsItsPictures)
{
    playing("Dravok", "Lumeno");
    ResultWindow& window = open(Result::Lost);
    // Activating the game window must hand the focus straight back, and going through activation
    // again must not change the pictures chosen at opening.
    Forms::activate(game);
    EXPECT_EQ(Forms::active(), &window);
    EXPECT_EQ(visiblePictures(window), QStringList({"Dravok(0)", "Lumeno"}));
}

TEST_F(ResultTest, ExitWithAResultWindowOpenClosesEverything)
{
    playing("Dravok", "Lumeno");
    open(Result::Won);
    // The menu action is triggered directly, and both the result window and the game window have
    // to be gone afterwards.
    control<MenuItem>(*game, "Bye").qaction()->trigger();
    EXPECT_TRUE(Forms::loaded().isEmpty());
}

// A whole last goal: the computer scores the deciding goal, the tick opens loose, and its Load
// stops the tick.
TEST_F(ResultTest, TheDecidingGoalOfTheComputerOpensLoose)
{
    // playing() is not used here, because its made-up scores would stand in for the goal that this
    // test has to see scored.
    game->showPlayer(character("Mullo"));
    control<ListBox>(*game, "List1").setText(QStringLiteral("1"));
    game->startme_Click();
    auto& paddle1 = control<Shape>(*game, "paddle1");
    // Paddle and puck get fixed places after the start, so the goal does not hinge on where the
    // start leaves them. The paddle keeps its size.
    paddle1.place(120, 3600, paddle1.width_(), paddle1.height_());
    game->table().vars.puckX = 1600;
    game->table().vars.puckY = 5000;
    auto& timer = control<FormTimer>(*game, "Timer1");
    // Ticks are fired by hand, without waiting for real time. The limit of 20 makes a goal that
    // never comes fail the assertion below instead of looping forever.
    for (int i = 0; i < 20 && !open("loose"); ++i)
        timer.fire();
    ASSERT_TRUE(open("loose"));
    EXPECT_FALSE(timer.isEnabled());
    // Just the last cue is compared, as the list was not cleared after the start and may hold
    // earlier ones. The player is Mullo and loses, hence this cue.
    EXPECT_EQ(cues.back(), "sounds\\killed Mullo.wav");
}

}  // namespace
