// The game window: its start-up state, the options panel, the match flow (Login, Start, Stop,
// Exit), the tick through the window (goals, the end of a match), the player's paddle, the opponent
// choice and the colour options.
#include "game/Form1.h"
#include "../common/FormsFixture.h"
#include "../common/X11Keys.h"
#include "game/Win.h"
#include "game/app.h"
#include "game/frmAbout.h"
#include "game/frmLogin.h"
#include "game/loose.h"

using namespace rinkulo;
using namespace toolkit;

namespace {

// Starts the game for each test and drives it through its controls, by name, and through the
// table's variables. Ticks are fired by hand, so a test decides how far a match runs. Cues gather
// in the base class's list from start-up on, and a test that compares the whole list clears it
// first unless the opening cue is what it checks.
class Form1Test : public FormsFixture {
protected:
    // A failed assertion here makes GoogleTest skip the test body, so the tests use form without
    // checking it again.
    void SetUp() override
    {
        FormsFixture::SetUp();
        startUp();
        form = Forms::find<Form1>();
        ASSERT_NE(form, nullptr);
    }

    // The parameter named property hides the base class's function of that name, hence the
    // qualified call. A name that matches no control gives an invalid QVariant, which reads as
    // false, 0 or an empty string.
    QVariant prop(const char* control, const char* property)
    {
        return FormsFixture::property(*form, control, property);
    }
    bool shown(const char* control) { return prop(control, "Visible").toBool(); }
    bool enabled(const char* control) { return prop(control, "Enabled").toBool(); }
    QString caption(const char* control) { return prop(control, "Caption").toString(); }
    // The control must exist, as the result of the search is used unchecked. Setting a property
    // has the program's own reactions too: a new Text on Combo2, for example, changes the
    // opponent's caption, skill and picture.
    void set(const char* control, const char* property, const QVariant& value)
    {
        form->findChild<QObject*>(QString::fromLatin1(control))->setProperty(property, value);
    }

    // Puts the window into its ready state, as a completed login does.
    void ready()
    {
        control<CommandButton>(*form, "startme").setShown(true);
        control<CommandButton>(*form, "entername").setShown(false);
        control<ListBox>(*form, "List1").setOn(true);
    }

    // Each fire is one step of the game, so positions after a known number of ticks can be
    // compared exactly.
    void tick(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            control<FormTimer>(*form, "Timer1").fire();
    }

    // Sends the puck out through a goal mouth: it is found beyond the edge at one tick and scored at the next.
    void scoreThrough(float puckY)
    {
        // A reference, not a copy: the values written below are the ones the next tick works with.
        rink::Table& table = form->table();
        table.vars.puckX = 1500;
        table.vars.puckY = puckY;
        // Without speed the puck stays where it was put, so puckY alone decides the side: -10 lies
        // past the top edge and 5500 past the bottom one.
        table.vars.puckVX = 0;
        table.vars.puckVY = 0;
        tick(2);
    }

    // Not to be used after a test has closed the game window; the closing tests ask Forms instead.
    Form1* form = nullptr;
};

// Pins the state that the other tests build on, among it the match length of 3 and the skill of
// 50.
TEST_F(Form1Test, StartsFoldedWithOnlyTheLoginButtonAndMulloAsOpponent)
{
    EXPECT_FLOAT_EQ(form->property("Width").toFloat(), 4710.f);
    EXPECT_FLOAT_EQ(form->property("Height").toFloat(), 8295.f);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Rinkulo: By Dizzlewick"));
    EXPECT_EQ(caption("no"), QStringLiteral("3"));
    EXPECT_EQ(caption("skill"), QStringLiteral("50"));
    EXPECT_TRUE(shown("entername"));
    EXPECT_FALSE(shown("startme"));
    EXPECT_FALSE(shown("Stopme"));
    EXPECT_FALSE(enabled("Help"));
    EXPECT_FALSE(enabled("Picture1"));
    EXPECT_FALSE(enabled("List1"));
    EXPECT_FALSE(enabled("cpu"));
    // The timer is already on before a match; it is Stop that turns it off.
    EXPECT_TRUE(prop("Timer1", "Enabled").toBool());
    EXPECT_FALSE(shown("Computer"));
    EXPECT_EQ(caption("Computer"), QStringLiteral("Mullo"));
    EXPECT_EQ(prop("Combo2", "Text").toString(), QStringLiteral("Mullo"));
    EXPECT_TRUE(shown("Mullo(4)"));
    EXPECT_NEAR(prop("Mullo(4)", "Left").toDouble(), 2.752, 1e-6);
    EXPECT_NEAR(prop("Mullo(4)", "Top").toDouble(), 12.277, 1e-6);
    EXPECT_TRUE(shown("Mullo(13)"));
    // An exact comparison: opening the window asks for one cue, the one of the opponent it starts
    // with.
    EXPECT_EQ(cues, std::vector<std::string>{"sounds\\mullo.wav"});
    // A character may have no player picture, so the pointer is tested before the window is asked
    // about it.
    for (const Character& who : roster())
        EXPECT_FALSE(who.player && form->isPictureShown(who.player)) << who.entry;
}

// Unfolding adds 1590 to the height, from 8295 to 9885. The height, the menu's tick and the skill
// bar's enabled state have to change together, or the window would show one state and act on
// another.
TEST_F(Form1Test, TheOptionsLabelFoldsThePanelOutAndIn)
{
    auto& options = control<Label>(*form, "Sound2");
    emit options.Click();
    EXPECT_FLOAT_EQ(form->outerHeight(), 9885.f);
    EXPECT_EQ(prop("Sound", "Value").toInt(), 1);
    EXPECT_TRUE(prop("Gameset", "Checked").toBool());
    EXPECT_TRUE(enabled("cpu"));
    emit options.Click();
    EXPECT_FLOAT_EQ(form->outerHeight(), 8295.f);
    EXPECT_FALSE(prop("Gameset", "Checked").toBool());
    EXPECT_FALSE(enabled("cpu"));
}

// The menu item and the label work on one shared state: from the folded start the first call
// unfolds the panel and the second folds it, taking Sound back to 0.
TEST_F(Form1Test, TheOptionsMenuFoldsThePanelInWhenItIsOut)
{
    form->Gameset_Click();
    EXPECT_FLOAT_EQ(form->outerHeight(), 9885.f);
    EXPECT_EQ(prop("Sound", "Value").toInt(), 1);
    form->Gameset_Click();
    EXPECT_FLOAT_EQ(form->outerHeight(), 8295.f);
    EXPECT_EQ(prop("Sound", "Value").toInt(), 0);
    EXPECT_FALSE(prop("Gameset", "Checked").toBool());
}

TEST_F(Form1Test, LoginTicksTheMenuPlaysItsCueAndOpensTheLoginWindow)
{
    cues.clear();
    // A real mouse click, unlike a direct call of the handler, also proves that the button is
    // connected to it.
    QTest::mouseClick(&control<CommandButton>(*form, "entername"), Qt::LeftButton);
    EXPECT_TRUE(prop("Names", "Checked").toBool());
    ASSERT_FALSE(cues.empty());
    // Looks at the first cue alone, so the login window is free to ask for others as it opens.
    EXPECT_EQ(cues.front(), "sounds\\beat.wav");
    EXPECT_NE(Forms::find<frmLogin>(), nullptr);
}

// Follows one match through Start, a tick, a goal, Stop and a second Start, each step relying on
// the state the one before it left.
TEST_F(Form1Test, StartServesTheStoppedPuckAndStopKeepsTheScore)
{
    ready();
    set("List1", "Text", QStringLiteral("7"));
    EXPECT_EQ(caption("no"), QStringLiteral("7"));
    form->startme_Click();
    EXPECT_TRUE(enabled("Picture1"));
    EXPECT_FALSE(enabled("List1"));
    EXPECT_FALSE(enabled("Names"));
    // The opponent's list and caption take turns: the list shows between matches, when a choice
    // can be made, and the caption during one.
    EXPECT_TRUE(shown("Computer"));
    EXPECT_FALSE(shown("Combo2"));
    EXPECT_TRUE(shown("Stopme"));
    EXPECT_FALSE(shown("startme"));
    EXPECT_FLOAT_EQ(prop("puck", "Left").toFloat(), 120.f);
    EXPECT_FLOAT_EQ(prop("puck", "Top").toFloat(), 2760.f);
    EXPECT_FLOAT_EQ(form->table().vars.puckVY, 200.f);
    // The serve gives the puck a speed of 200 downwards, so one tick takes its top from 2760 to
    // 2960.
    tick();
    EXPECT_FLOAT_EQ(prop("puck", "Top").toFloat(), 2960.f) << "the tick moves the puck's shape";

    // Puts a point on the board, so that Stop has a score to keep and the next Start one to clear.
    scoreThrough(-10);
    EXPECT_EQ(caption("Scorered"), QStringLiteral("1"));
    // Drops the cues of the serve and the goal, leaving Stop's own cue to be compared as the whole
    // list.
    cues.clear();
    form->Stopme_Click();
    EXPECT_EQ(cues, std::vector<std::string>{"sounds\\Goaway.wav"});
    EXPECT_FALSE(prop("Timer1", "Enabled").toBool());
    EXPECT_TRUE(enabled("cpu"));
    EXPECT_TRUE(shown("startme"));
    EXPECT_TRUE(shown("Combo2"));
    EXPECT_FALSE(shown("Computer"));
    EXPECT_EQ(caption("Scorered"), QStringLiteral("1")) << "Stop keeps the score";
    EXPECT_FLOAT_EQ(form->table().vars.puckVX, 0.f);
    EXPECT_FLOAT_EQ(form->table().vars.puckVY, 0.f);

    form->startme_Click();
    EXPECT_EQ(caption("Scorered"), QStringLiteral("0")) << "the next Start clears it";
    // The puck is back at its serving place although the goal and Stop came in between.
    EXPECT_FLOAT_EQ(prop("puck", "Left").toFloat(), 120.f);
}

// A puck past the top edge is a point on Scorered, the player's side, and one past the bottom edge
// a point on Scoreblue, the opponent's.
TEST_F(Form1Test, AGoalScoresForTheSideWhoseGoalItMissed)
{
    ready();
    form->startme_Click();
    cues.clear();
    scoreThrough(-10);
    EXPECT_EQ(caption("Scorered"), QStringLiteral("1"));
    EXPECT_EQ(cues.back(), "sounds\\woowee.wav");
    scoreThrough(5500);
    EXPECT_EQ(caption("Scoreblue"), QStringLiteral("1"));
    EXPECT_EQ(cues.back(), "sounds\\amidead.wav");
    // After the goal the puck is taken from 5500 back to 2880, so it cannot score again at the
    // next tick.
    EXPECT_FLOAT_EQ(form->table().vars.puckY, 2880.f);
    // The length is still 3, so a score of 1 to 1 leaves the match running.
    EXPECT_EQ(Forms::find<Win>(), nullptr);
}

// Covers a win and a loss at the length of 1, and a win at 7 to show that the chosen length is
// what counts.
TEST_F(Form1Test, TheMatchEndsWhenASideReachesTheChosenLength)
{
    struct Case {
        const char* length;
        float puckY;
        bool playerWins;
    };
    for (const Case& c : {Case{"1", -10, true}, Case{"1", 5500, false}, Case{"7", -10, true}}) {
        // The match before has just ended, so the window is made ready again before a new length
        // is set.
        ready();
        set("List1", "Text", QString::fromLatin1(c.length));
        form->startme_Click();
        // One point short of the length: 6 for a match to 7, 0 for a match to 1. It is written to
        // the caption after Start, because Start clears the score, and the single goal below then
        // decides the match.
        const int before = QString::fromLatin1(c.length).toInt() - 1;
        set(c.playerWins ? "Scorered" : "Scoreblue", "Caption", QString::number(before));
        scoreThrough(c.puckY);
        EXPECT_TRUE(shown("startme")) << c.length;
        EXPECT_FALSE(shown("Stopme"));
        EXPECT_EQ(Forms::find<Win>() != nullptr, c.playerWins);
        EXPECT_EQ(Forms::find<loose>() != nullptr, !c.playerWins);
        EXPECT_FLOAT_EQ(form->table().vars.puckVX, 0.f);
        // Takes the result window away, or the next case would find it and mistake it for its own.
        Forms::unload<Win>();
        Forms::unload<loose>();
    }
}

TEST_F(Form1Test, ThePaddleFollowsThePointerWithinThePlayersHalfUnlessFree)
{
    struct Case {
        float x, y;
        int free;
        float left, top;
    };
    ready();
    form->startme_Click();
    auto& table = control<PictureBox>(*form, "Picture1");
    // The paddle's corner lies 120 left of and above the pointer. Without Free its top goes no
    // higher than 2880, so the pointer at (1000, 1000) gives (880, 2880), and with Free (880,
    // 880). At x 10 the left becomes -110, as the side is not limited, and at y 3000 the top is
    // exactly 2880, right on the limit.
    for (const Case& c : {Case{1000, 1000, 0, 880, 2880}, Case{1000, 1000, 1, 880, 880}, Case{10, 4000, 0, -110, 3880},
                          Case{500, 3000, 0, 380, 2880}}) {
        set("Free", "Value", c.free);
        // Mouse positions are in pixels, 15 table units each, so 1000 becomes a fraction of a
        // pixel; the comparisons below therefore allow 0.01. No button is held, since the paddle
        // follows plain movement.
        QMouseEvent move(QEvent::MouseMove, QPointF(c.x / 15, c.y / 15), QPointF(), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(&table, &move);
        EXPECT_NEAR(prop("paddle1", "Left").toFloat(), c.left, 0.01) << c.x << "," << c.y << " free " << c.free;
        EXPECT_NEAR(prop("paddle1", "Top").toFloat(), c.top, 0.01);
    }
}

// During a match this movement would take the paddle's left to 50 * 15 - 120 = 630, so finding it
// at 1680 shows that the event had no effect.
TEST_F(Form1Test, ThePaddleIgnoresThePointerBeforeStart)
{
    auto& table = control<PictureBox>(*form, "Picture1");
    QMouseEvent move(QEvent::MouseMove, QPointF(50, 50), QPointF(), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&table, &move);
    EXPECT_FLOAT_EQ(prop("paddle1", "Left").toFloat(), 1680.f);
    EXPECT_FLOAT_EQ(prop("paddle1", "Top").toFloat(), 5160.f);
}

TEST_F(Form1Test, PaddleFreeLabelTogglesTheBoxWithItsSound)
{
    cues.clear();
    form->Paddle_Click();
    EXPECT_EQ(prop("Free", "Value").toInt(), 1);
    form->Paddle_Click();
    EXPECT_EQ(prop("Free", "Value").toInt(), 0);
    // Ticking the box asks for the cue twice and clearing it once, which makes three requests in
    // the list.
    EXPECT_EQ(cues, std::vector<std::string>(3, "sounds\\Noonehas.wav")) << "checking starts it twice, heard once";
}

// Goes through the menu's action with two more windows open, so it proves both that the item is
// connected and that closing reaches beyond the game window.
TEST_F(Form1Test, ExitClosesEveryWindowAndEndsTheProgram)
{
    Forms::show<frmLogin>();
    Forms::show<frmAbout>();
    control<MenuItem>(*form, "Bye").qaction()->trigger();
    EXPECT_TRUE(Forms::loaded().isEmpty());
}

// The window is closed during a match, the state in which the timer and the puck are still active.
TEST_F(Form1Test, ClosingTheGameWindowFromItsTitleBarClosesEveryWindow)
{
    ready();
    form->startme_Click();
    Forms::show<frmAbout>();
    form->close();
    EXPECT_TRUE(Forms::loaded().isEmpty());
}

TEST_F(Form1Test, ChoosingAnOpponentSetsCaptionSkillCueAndPicture)
{
    // The list entry, the caption and the cue are separate because none follows from another: the
    // entry Grandpa reads "Obrin's Grandpa" and Tubric plays Beefcake.wav. A null cue marks an
    // entry that asks for none.
    struct Case {
        const char* entry;
        const char* caption;
        int skill;
        const char* cue;
        const char* picture;
    };
    const Case cases[] = {
        {"Zub", "Zub", 5, "sounds\\Zub.wav", "Zub(0)"},
        {"Dravok", "Dravok", 100, "sounds\\Dravok.wav", "Dravok(1)"},
        {"Death", "Death", 100, "sounds\\Death.wav", "death(0)"},
        {"Lumeno", "Lumeno", 100, "sounds\\lumeno.wav", "Lumeno"},
        {"Grandpa", "Obrin's Grandpa", 20, "sounds\\grandpa.wav", "Grandpa"},
        {"Kitty", "Kitty", 10, "sounds\\kitty.wav", "Cat(7)"},
        {"Tubric", "Tubric", 50, "sounds\\Beefcake.wav", "Tubric(1)"},
        {"Alien", "Alien", 80, nullptr, "Alien(0)"},
        {"Tubric as Zolgar", "Tubric as Zolgar", 75, nullptr, "TZolgar(3)"},
    };
    // The skill is first set to 33, which no entry uses, so the value found afterwards must come
    // from the choice.
    for (const Case& c : cases) {
        set("cpu", "Value", 33);
        // A marker in place of earlier cues: it stays last when the entry asks for nothing, and
        // back() has something to return.
        cues.assign(1, "before");
        set("Combo2", "Text", QString::fromLatin1(c.entry));
        EXPECT_EQ(caption("Computer"), QString::fromLatin1(c.caption)) << c.entry;
        EXPECT_EQ(prop("cpu", "Value").toInt(), c.skill) << c.entry;
        EXPECT_EQ(caption("skill"), QString::number(c.skill));
        EXPECT_EQ(cues.back(), c.cue ? c.cue : "before")
            << c.entry << ": an entry without a cue leaves a playing cue alone";
        // Counting over the whole roster catches a former opponent's picture that was left showing
        // beside the new one.
        int visible = 0;
        for (const Character& who : roster())
            visible += form->isPictureShown(who.opponent);
        EXPECT_EQ(visible, 1);
        EXPECT_TRUE(shown(c.picture));
        EXPECT_NEAR(prop(c.picture, "Top").toDouble(), 12.277, 1e-5);
    }
    EXPECT_NEAR(prop("Zub(0)", "Top").toDouble(), 12.277, 1e-5) << "a hidden picture stays at its spot";
}

// The pairing cue is the same whichever of the two is the player. The last two cases are not
// rivals, so they get the opponent's own cue.
TEST_F(Form1Test, RivalsMeetingPlayTheirPairingCue)
{
    struct Case {
        const char* player;
        const char* opponent;
        const char* cue;
    };
    const Case cases[] = {
        {"Lumeno", "Dravok", "sounds\\Dravok vs Lumeno.wav"},
        {"Lumeno", "Chef", "sounds\\Chef vs Lumeno.wav"},
        {"Dravok", "Lumeno", "sounds\\Dravok vs Lumeno.wav"},
        {"Chef", "Lumeno", "sounds\\Chef vs Lumeno.wav"},
        {"Mullo", "Lumeno", "sounds\\lumeno.wav"},
        {"Chef", "Dravok", "sounds\\Dravok.wav"},
    };
    for (const Case& c : cases) {
        // The player has to be set first, because the cue is picked at the moment the opponent
        // changes. The entry must be in the roster, as the result is dereferenced at once.
        form->showPlayer(*characterByEntry(c.player));
        set("Combo2", "Text", QString::fromLatin1(c.opponent));
        EXPECT_EQ(cues.back(), c.cue) << c.player << " against " << c.opponent;
    }
    cues.clear();
    ready();
    form->showPlayer(*characterByEntry("Chef"));
    set("Combo2", "Text", QStringLiteral("Lumeno"));
    form->startme_Click();
    EXPECT_EQ(cues.back(), "sounds\\Chef vs Lumeno.wav") << "Start plays the pairing again";
}

TEST_F(Form1Test, ChoosingAnOpponentHidesTheFlameAndClickablePicturesPlayTheirCue)
{
    // The flame starts this test on show, or finding it hidden would say nothing about the choice.
    form->picture(flame)->setShown(true);
    set("Combo2", "Text", QStringLiteral("Obrin"));
    EXPECT_FALSE(shown("Flame(4)"));
    // Choosing Obrin may have asked for a cue, which must not mix with those of the clicks.
    cues.clear();
    emit control<Image>(*form, "Mullo(13)").Click();
    emit control<Image>(*form, "Obrin(2)").Click();
    emit control<Image>(*form, "Tubric(1)").Click();
    emit control<Image>(*form, "Pig(8)").Click();
    // Four clicks give three cues: Pig(8) adds none.
    EXPECT_EQ(cues, (std::vector<std::string>{"sounds\\mullo.wav", "sounds\\Barfed.wav", "sounds\\Beefcake.wav"}));
}

TEST_F(Form1Test, ColourListsRecolourOnlyWhenAnEntryIsChosen)
{
    set("Combo1", "ListIndex", control<ComboBox>(*form, "Combo1").comboBox()->findText(QStringLiteral("Blue")));
    // Colours are held as 0xBBGGRR, with red in the lowest byte, so 0xFF0000 is blue.
    EXPECT_EQ(form->property("BackColor").toInt(), 0xFF0000);
    for (const char* label : {"CPUSkill", "Games", "Sound2", "BG", "cheats", "Paddle", "Cpaddle", "CPuck"}) {
        EXPECT_EQ(prop(label, "BackColor").toInt(), 0xFF0000) << label;
        EXPECT_EQ(prop(label, "ForeColor").toInt(), 0xFFFFFF) << label;
    }
    EXPECT_EQ(prop("Sound", "BackColor").toInt(), 0xFF0000);
    EXPECT_EQ(prop("no", "BackColor").toInt(), 0xC0FFC0) << "the scoreboard keeps its colours";

    struct Case {
        const char* list;
        const char* entry;
        const char* shape;
        int colour;
    };
    // The same entry can mean different colours in different lists: Black is 0x0C0C0C for the
    // paddle and 0x000000 for the puck, and Orange differs as well.
    for (const Case& c : {Case{"Combo3", "Black", "paddle1", 0x0C0C0C}, Case{"Combo3", "Orange", "paddle1", 0x80C0FF},
                          Case{"Combo4", "Black", "puck", 0x000000}, Case{"Combo4", "Orange", "puck", 0x0080FF}}) {
        auto& list = control<ComboBox>(*form, c.list);
        // Setting the index counts as choosing the entry, unlike typing its name.
        list.setListIndex(list.comboBox()->findText(QString::fromLatin1(c.entry)));
        EXPECT_EQ(prop(c.shape, "FillColor").toInt(), c.colour) << c.list << " " << c.entry;
    }
    // The loop has left the puck orange, and that is the colour that has to survive the typing.
    QTest::keyClicks(control<ComboBox>(*form, "Combo4").comboBox()->lineEdit(), QStringLiteral("Red"));
    EXPECT_EQ(prop("puck", "FillColor").toInt(), 0x0080FF) << "typing a colour's name changes nothing";
}

// Qt selects an entry that matches typed text, ignoring case, when Enter is pressed or the field is
// left, and reports it as activated; only a choice from the list (or with the arrow keys) is a Click.
TEST_F(Form1Test, TypedColourNamesChangeNothingOnEnterOrTab)
{
    form->Sound2_Click();  // the options panel out, so the lists can take the focus
    struct Case {
        const char* list;
        const char* typed;
        Qt::Key key;
    };
    // Each list is left once with Enter or Return and once with Tab, the two ways in which Qt
    // completes typed text. Some names are in lower case, as Qt's match ignores case.
    for (const Case& c : {Case{"Combo1", "blue", Qt::Key_Return}, Case{"Combo1", "Red", Qt::Key_Tab},
                          Case{"Combo3", "green", Qt::Key_Enter}, Case{"Combo3", "Blue", Qt::Key_Tab},
                          Case{"Combo4", "white", Qt::Key_Return}, Case{"Combo4", "Yellow", Qt::Key_Tab}}) {
        SCOPED_TRACE(std::string(c.list) + " " + c.typed);
        auto& list = control<ComboBox>(*form, c.list);
        int clicks = 0;
        // The lambda holds a reference to this round's counter, so the connection is cut at the
        // end of the round, before the counter goes out of scope.
        const auto counting = QObject::connect(&list, &Control::Click, [&clicks] { ++clicks; });
        // The three colours are noted before the typing, so the checks need not know what the
        // lists started with.
        const int back = form->backColor();
        const int paddle = prop("paddle1", "FillColor").toInt();
        const int puck = prop("puck", "FillColor").toInt();
        QLineEdit* field = list.comboBox()->lineEdit();
        field->setFocus();
        // With the old text selected, the typed name replaces it; added to its end it would match
        // no entry.
        field->selectAll();
        x11::type(field, QString::fromLatin1(c.typed));
        x11::press(field, c.key);
        if (c.key == Qt::Key_Tab)
            field->clearFocus();  // what the focus moving on does to the field
        EXPECT_EQ(clicks, 0);
        EXPECT_EQ(form->backColor(), back);
        EXPECT_EQ(prop("paddle1", "FillColor").toInt(), paddle);
        EXPECT_EQ(prop("puck", "FillColor").toInt(), puck);
        QObject::disconnect(counting);
    }
    auto& paddles = control<ComboBox>(*form, "Combo3");
    // The counterpart of the cases above: from Grey, one Down key moves to Black, and this time
    // the colour must follow. The key goes to the box itself, not to its text field.
    paddles.setListIndex(paddles.comboBox()->findText(QStringLiteral("Grey")));
    x11::press(paddles.comboBox(), Qt::Key_Down);
    EXPECT_EQ(paddles.text(), "Black");
    EXPECT_EQ(prop("paddle1", "FillColor").toInt(), 0x0C0C0C) << "an entry chosen with the arrow keys is a choice";
}

// What each window asks of the window manager: a title bar with no minimise and no maximise
// button, and a close box on every window but the About window.
TEST_F(Form1Test, WindowsAskForNoMinimiseOrMaximiseButtonAndAboutForNoCloseBox)
{
    Forms::show<frmLogin>();
    Forms::show<frmAbout>();
    Forms::show<Win>();
    Forms::show<loose>();
    // The flag says whether a close box is expected; the windows are shown first, so that Forms
    // can find them.
    const std::pair<Form*, bool> windows[] = {{form, true},
                                              {Forms::find<frmLogin>(), true},
                                              {Forms::find<Win>(), true},
                                              {Forms::find<loose>(), true},
                                              {Forms::find<frmAbout>(), false}};
    for (const auto& [window, closeBox] : windows) {
        ASSERT_NE(window, nullptr);
        const Qt::WindowFlags flags = window->windowFlags();
        SCOPED_TRACE(window->objectName().toStdString());
        // This hint turns off Qt's default title-bar set, so the window gets just the parts its
        // other flags ask for.
        EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
        EXPECT_TRUE(flags & Qt::WindowTitleHint);
        EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
        // The cast reduces the flag to true or false, so one line serves windows with and without
        // the box.
        EXPECT_EQ(bool(flags & Qt::WindowCloseButtonHint), closeBox);
    }
}

}  // namespace
