// The login window: the nickname's filter, limit and checks, Apply and Close, the character
// pictures, reopening, the title bar's close box and focus keeping.
#include "tests/common/FormsFixture.h"
#include "tests/common/X11Keys.h"

#include "game/Form1.h"
#include "game/Win.h"
#include "game/app.h"
#include "game/frmLogin.h"
#include "game/frmLoginLayout.h"
#include "toolkit/MenuItem.h"

#include <QClipboard>

using namespace rinkulo;
using namespace toolkit;

namespace {

// Builds the name under which a control is found. Index 4 of "Mullo" gives "Mullo(4)"; a negative
// index marks a picture outside a control array, such as "Lumeno2", which goes by its bare name.
QString pictureName(const PictureRef& ref)
{
    return ref.index >= 0 ? QStringLiteral("%1(%2)").arg(QLatin1String(ref.name)).arg(ref.index)
                          : QString::fromLatin1(ref.name);
}

// Each test starts with the login window open over a freshly started game. The helpers look their
// controls up on each call, so they follow the login pointer when a test opens the window a second
// time.
class LoginTest : public FormsFixture {
protected:
    void SetUp() override
    {
        FormsFixture::SetUp();
        startUp();
        game = Forms::find<Form1>();
        // Opens the window by the button a user would press, so the game window's own path to it
        // is covered too.
        QTest::mouseClick(&control<CommandButton>(*game, "entername"), Qt::LeftButton);
        login = Forms::find<frmLogin>();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use login
        // without checking it.
        ASSERT_NE(login, nullptr);
        // Drops the cues of start-up and of opening; the tests compare the whole list.
        cues.clear();
    }

    TextBox& nameBox() { return control<TextBox>(*login, "txtUserName"); }
    void type(const QString& keys) { QTest::keyClicks(&nameBox(), keys); }
    // Deletes backwards from the cursor, so it removes the end of the name only while the cursor
    // stands there, as it does after typing.
    void erase(int count)
    {
        for (int i = 0; i < count; ++i)
            QTest::keyClick(&nameBox(), Qt::Key_Backspace);
    }
    void click(const char* button) { QTest::mouseClick(&control<CommandButton>(*login, button), Qt::LeftButton); }
    // Meant for characters that have a login picture; loops over the roster have to pass over the
    // others first.
    Image& loginPicture(const Character& who) { return login->ctl<Image>(pictureName(who.login)); }
    // An entry missing from the roster ends the program inside character(), so a misspelt name
    // cannot go unnoticed.
    void pick(const char* entry) { QTest::mouseClick(&loginPicture(character(entry)), Qt::LeftButton); }
    bool shown(Form& form, const char* name) { return property(form, name, "Visible").toBool(); }
    // The label on the game window that repeats the nickname while it is being typed.
    QString cheese() { return control<Label>(*game, "cheese").caption(); }
    bool loginOpen() { return Forms::find<frmLogin>() != nullptr; }
    // What closing with a chosen character brings about: Start replaces the name button, and the
    // list and the Help menu are on. One of the four missing is enough for false.
    bool gameReady()
    {
        return shown(*game, "startme") && !shown(*game, "entername") && control<ListBox>(*game, "List1").isOn()
            && control<MenuItem>(*game, "Help").isOn();
    }
    // Characters without a player picture are passed over before the game window is asked about
    // them.
    int visiblePlayerPictures()
    {
        int count = 0;
        for (const Character& who : roster())
            count += who.player && game->isPictureShown(who.player) ? 1 : 0;
        return count;
    }

    Form1* game = nullptr;
    // Points to nothing valid once the window has closed. A test that reopens it has to look it up
    // again.
    frmLogin* login = nullptr;
};

TEST_F(LoginTest, OpensAtItsPlaceWithTheClientAreaItNeeds)
{
    const QMargins frame = Form::frameOf(Border::FixedDialog);
    EXPECT_EQ(login->outerWidth(), 4230 + (frame.left() + frame.right()) * 15);
    EXPECT_EQ(login->outerHeight(), 4035 + (frame.top() + frame.bottom()) * 15);
    // 4230 by 4035 twips at 15 to the pixel is 282 by 269 pixels.
    EXPECT_EQ(login->size(), QSize(4230 / 15, 4035 / 15));
    // The given place is that of the client area, so the frame lies outside it. With a left margin
    // of 3 pixels, for example, the window would start at 5355 - 45 = 5310.
    EXPECT_DOUBLE_EQ(login->left(), 5355 - frame.left() * 15);
    EXPECT_DOUBLE_EQ(login->top(), 3270 - frame.top() * 15);
    EXPECT_EQ(login->windowTitle(), "Login As");
    // Apply is offered first. Close stays hidden until a name has been accepted.
    EXPECT_TRUE(shown(*login, "cmdOK"));
    EXPECT_FALSE(shown(*login, "CmdClose"));
    EXPECT_FALSE(shown(*login, "invalid"));
    EXPECT_FALSE(shown(*login, "Choose"));
    for (const Character& who : roster()) {
        if (!who.login)
            continue;
        const Image& image = loginPicture(who);
        EXPECT_TRUE(image.isShown()) << who.entry;
        EXPECT_EQ(image.left(), who.loginHome.left) << who.entry;
        EXPECT_EQ(image.top(), who.loginHome.top) << who.entry;
        // A null tooltip becomes a null QString, which equals the empty one of a picture without a
        // tip.
        EXPECT_EQ(image.toolTip(), QString::fromLatin1(who.loginTooltip)) << who.entry;
    }
}

// Earlier pictures in the drawing order lie over later ones where neighbours in the grid overlap,
// and every picture over the character box.
TEST_F(LoginTest, PicturesOverlapInTheirDrawingOrder)
{
    // Qt keeps the children in stacking order, lowest first, so a higher index means nearer to the
    // viewer.
    const QWidgetList stack = [&] {
        QWidgetList children;
        for (QObject* child : login->children())
            if (auto* widget = qobject_cast<QWidget*>(child))
                children.append(widget);
        return children;
    }();
    auto level = [&](const char* name) { return stack.indexOf(login->findChild<QWidget*>(QString::fromLatin1(name))); };
    EXPECT_GT(level("Mrhat(11)"), level("MrBlomp(0)"));
    EXPECT_GT(level("MrBlomp(0)"), level("Pelna(6)"));
    EXPECT_GT(level("Chef2"), level("Alien(0)"));
    EXPECT_GT(level("Shape1"), level("invalid2"));
    EXPECT_GT(level("Dravok(0)"), level("Shape2"));
    EXPECT_GT(level("txtUserName"), level("UName"));
}

TEST_F(LoginTest, OnlyLettersSpaceAndBackspaceGetThroughTheKeys)
{
    // The digit and the exclamation mark are dropped without disturbing the letters around them.
    type(QStringLiteral("A7z!"));
    // An accented letter is refused as well: letters here are the unaccented ones from A to Z.
    QTest::sendKeyEvent(QTest::Click, &nameBox(), Qt::Key_Eacute, QStringLiteral("é"), Qt::NoModifier);
    type(QStringLiteral(" b"));
    EXPECT_EQ(nameBox().text(), "Az b");
    erase(1);
    EXPECT_EQ(nameBox().text(), "Az ");
    // The cursor moves in front of the final space, so Q lands between "Az" and the space.
    QTest::keyClick(&nameBox(), Qt::Key_Left);
    type(QStringLiteral("Q"));
    EXPECT_EQ(nameBox().text(), "AzQ ");
}

TEST_F(LoginTest, EditingKeysWorkWithTheTextsX11GivesThem)
{
    QLineEdit* edit = nameBox().lineEdit();
    // On X11 keys such as Delete and Backspace arrive with a control character as their text. A
    // filter that looked at the text alone would refuse them, so this walks through an edit that
    // needs them.
    x11::type(edit, QStringLiteral("Anna Lee"));
    x11::press(edit, Qt::Key_Home);
    x11::press(edit, Qt::Key_Delete);
    EXPECT_EQ(nameBox().text(), "nna Lee");
    x11::press(edit, Qt::Key_End);
    x11::press(edit, Qt::Key_Left);
    x11::press(edit, Qt::Key_Left);
    // The cursor stands after the L of "nna Lee". Delete takes the first e and Backspace the L,
    // which leaves "nna e"; B then goes in before the e and o after it.
    x11::press(edit, Qt::Key_Delete);
    x11::press(edit, Qt::Key_Backspace);
    x11::type(edit, QStringLiteral("B"));
    x11::press(edit, Qt::Key_Right);
    x11::type(edit, QStringLiteral("o"));
    EXPECT_EQ(nameBox().text(), "nna Beo");
    EXPECT_EQ(cheese(), "nna Beo");
}

// Ctrl chords reach KeyPress as their control characters, which the name refuses like any other
// character that is not a letter or a space: cut, undo, redo, paste and the rest do nothing here.
TEST_F(LoginTest, CtrlChordsGoThroughTheKeyFilterAndChangeNothing)
{
    QLineEdit* edit = nameBox().lineEdit();
    x11::type(edit, QStringLiteral("Anna"));
    // Different from the name, so that a paste that worked would be seen.
    QApplication::clipboard()->setText(QStringLiteral("Bob"));
    // With the whole name selected, a cut or a replacing keystroke would change the text at once.
    edit->selectAll();
    for (Qt::Key key = Qt::Key_A; key <= Qt::Key_Z; key = Qt::Key(key + 1)) {
        if (key == Qt::Key_H || key == Qt::Key_I || key == Qt::Key_M)
            continue;  // X11 gives these Backspace's, Tab's and Return's own keys, not Ctrl chords
        x11::press(edit, key, Qt::ControlModifier);
        // The shifted chords matter too, since Ctrl+Shift+Z is a usual key for redo.
        x11::press(edit, key, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_EQ(nameBox().text(), "Anna") << "Ctrl+" << char('A' + (key - Qt::Key_A));
    }
    EXPECT_EQ(cheese(), "Anna");
    // Clears the selection, so that Backspace removes the last letter and not the whole name.
    x11::press(edit, Qt::Key_End);
    x11::press(edit, Qt::Key_Backspace);
    x11::press(edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(nameBox().text(), "Ann") << "an undo would bring the letter back";
}

TEST_F(LoginTest, ControlCharactersNeverReachTheName)
{
    QLineEdit* edit = nameBox().lineEdit();
    for (char16_t code = 1; code < 32; ++code) {
        // The key code says nothing, so the text is all the edit has to go by. The loop includes
        // Backspace's own code 8, which finds nothing to erase in an empty box.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(code)));
        QApplication::sendEvent(edit, &key);
    }
    QKeyEvent rubout(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(0x7F)));
    QApplication::sendEvent(edit, &rubout);
    // The literal is split after \x01 because the c that follows is a hexadecimal digit and would
    // be read as part of the escape.
    edit->insert(QStringLiteral("A\tb\x01"
                                "c\x7F"));
    EXPECT_EQ(nameBox().text(), "Abc");
}

TEST_F(LoginTest, PastedTextIsFilteredLikeTypedKeys)
{
    // A paste or a drop inserts text the way insert() does.
    nameBox().lineEdit()->insert(QStringLiteral("R2-D2 és Go"));
    // The digits, the hyphen and the accented letter go and both spaces stay, which is why a lone
    // s is left in the middle.
    EXPECT_EQ(nameBox().text(), "RD s Go");
}

TEST_F(LoginTest, TheLimitOfFifteenHoldsFromTheFirstChange)
{
    // Zero here, and yet typing stops at fifteen below: the limit is set by the first change and
    // not when the window opens.
    EXPECT_EQ(nameBox().maxLength(), 0);
    // Twenty letters are typed and the first fifteen, up to o, are kept.
    type(QStringLiteral("Abcdefghijklmnopqrst"));
    EXPECT_EQ(nameBox().text(), "Abcdefghijklmno");
    EXPECT_EQ(nameBox().maxLength(), 15);
    // Inserted text meets the same limit; a full box takes nothing more.
    nameBox().lineEdit()->insert(QStringLiteral("xyz"));
    EXPECT_EQ(nameBox().text().size(), 15);
}

TEST_F(LoginTest, EveryChangeShowsTheNameHereAndOnTheGameWindow)
{
    type(QStringLiteral("Jo"));
    EXPECT_EQ(control<Label>(*login, "UName").caption(), "Jo");
    EXPECT_EQ(cheese(), "Jo");
    erase(2);
    // Emptying the name counts as a change too, so neither label keeps its last letter.
    EXPECT_EQ(control<Label>(*login, "UName").caption(), "");
    EXPECT_EQ(cheese(), "");
}

struct ApplyCase {
    const char* name;
    bool accepted;
};

class LoginApplyTest : public LoginTest, public ::testing::WithParamInterface<ApplyCase> { };

// The name is not trimmed: two spaces pass where one is refused, and a space before a letter is
// fine.
TEST_P(LoginApplyTest, RefusesOnlyAnEmptyNameAndASingleSpace)
{
    type(QString::fromLatin1(GetParam().name));
    click("cmdOK");
    const bool accepted = GetParam().accepted;
    EXPECT_EQ(shown(*login, "invalid"), !accepted);
    // Apply and Close take turns. An accepted name swaps Apply for Close, a refused one leaves
    // Apply in place.
    EXPECT_EQ(shown(*login, "CmdClose"), accepted);
    EXPECT_EQ(shown(*login, "cmdOK"), !accepted);
    EXPECT_EQ(cues, accepted ? std::vector<std::string>{} : std::vector<std::string>{"sounds\\Names.wav"});
}

INSTANTIATE_TEST_SUITE_P(Names, LoginApplyTest,
                         ::testing::Values(ApplyCase{"", false}, ApplyCase{" ", false}, ApplyCase{"  ", true},
                                           ApplyCase{"Bob", true}, ApplyCase{" a", true}));

TEST_F(LoginTest, AValidApplyHidesTheWarningAgain)
{
    click("cmdOK");
    ASSERT_TRUE(shown(*login, "invalid"));
    type(QStringLiteral("Ann"));
    click("cmdOK");
    EXPECT_FALSE(shown(*login, "invalid"));
}

// One way of pressing Close. Whether the window closes and whether the game becomes ready are
// separate fields because either can happen without the other.
struct CloseCase {
    const char* label;
    bool nameValid;
    const char* character;  // null: none chosen
    bool closes;
    bool ready;
    const char* cue;
};

class LoginCloseTest : public LoginTest, public ::testing::WithParamInterface<CloseCase> { };

// Close runs both checks: the character readies the game window, the name alone decides whether
// this window closes.
TEST_P(LoginCloseTest, ChecksTheCharacterThenTheName)
{
    const CloseCase& c = GetParam();
    // Close appears only after a name was accepted, so a good name is applied first. Erasing its
    // three letters afterwards leaves an empty name with Close still on offer.
    type(QStringLiteral("Ann"));
    click("cmdOK");
    if (!c.nameValid)
        erase(3);
    if (c.character)
        pick(c.character);
    // Checked by hand, so that the test can tell whether readying the game clears the mark.
    control<MenuItem>(*game, "Names").setChecked(true);
    cues.clear();

    click("CmdClose");

    EXPECT_EQ(loginOpen(), !c.closes);
    EXPECT_EQ(gameReady(), c.ready);
    EXPECT_EQ(control<MenuItem>(*game, "Names").isChecked(), !c.ready);
    // Once this window is gone the game window is active again and plays its opponent's cue.
    ASSERT_FALSE(cues.empty());
    EXPECT_EQ(cues.front(), c.cue);
    if (!c.closes) {
        EXPECT_TRUE(shown(*login, "invalid"));
        // The hint to choose a character depends on the character alone, while the warning about
        // the name appears in both refused cases.
        EXPECT_EQ(shown(*login, "Choose"), c.character == nullptr);
        // A refused Close goes back a step: Apply has to accept a name again before Close returns.
        EXPECT_TRUE(shown(*login, "cmdOK"));
        EXPECT_FALSE(shown(*login, "CmdClose"));
    }
}

// The last case readies the game while the login window stays open, and the second closes the
// window without readying it. The labels become part of the test names, so they hold letters
// alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoginCloseTest,
    ::testing::Values(CloseCase{"NameAndCharacter", true, "Obrin", true, true, "sounds\\Get Ready to Rumble.wav"},
                      CloseCase{"NameWithoutCharacter", true, nullptr, true, false, "sounds\\Get Ready to Rumble.wav"},
                      CloseCase{"NoNameNoCharacter", false, nullptr, false, false, "sounds\\Names.wav"},
                      CloseCase{"CharacterWithoutName", false, "Obrin", false, true, "sounds\\Names.wav"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(LoginTest, EnterPressesCloseOnlyWhileItIsShown)
{
    type(QStringLiteral("Ann"));
    // Before Apply, Return in the name box does not close the window or play a warning.
    QTest::keyClick(&nameBox(), Qt::Key_Return);
    EXPECT_TRUE(loginOpen());
    EXPECT_TRUE(cues.empty());
    click("cmdOK");
    QTest::keyClick(&nameBox(), Qt::Key_Return);
    EXPECT_FALSE(loginOpen());
    ASSERT_FALSE(cues.empty());
    EXPECT_EQ(cues.front(), "sounds\\Get Ready to Rumble.wav");
}

// Every login picture shows its character on the game window and moves into the box; the one
// there before goes home. Clicked one after another, exactly one player picture stays visible.
TEST_F(LoginTest, EachPictureShowsItsCharacterAndMovesIntoTheBox)
{
    const Character* previous = nullptr;
    // Goes through the cast in roster order without resetting anything, so each click has to undo
    // what the one before it did.
    for (const Character& who : roster()) {
        if (!who.login)
            continue;
        cues.clear();
        pick(who.entry);
        EXPECT_EQ(cues, who.loginCue ? std::vector<std::string>{who.loginCue} : std::vector<std::string>{})
            << who.entry;
        const Image& player = *game->picture(who.player);
        EXPECT_TRUE(player.isShown()) << who.entry;
        // Positions are compared as floats, which allows for the small rounding differences of
        // converted units.
        EXPECT_FLOAT_EQ(player.left(), float(playerSpotLeftCm)) << who.entry;
        EXPECT_FLOAT_EQ(player.top(), float(playerSpotTopCm)) << who.entry;
        // A count of one shows that the character picked before is hidden again on the game
        // window.
        EXPECT_EQ(visiblePlayerPictures(), 1) << who.entry;
        EXPECT_EQ(loginPicture(who).left(), characterBox.left) << who.entry;
        EXPECT_EQ(loginPicture(who).top(), characterBox.top) << who.entry;
        // The first click finds the box empty, so there is no picture to send home yet.
        if (previous) {
            EXPECT_EQ(loginPicture(*previous).left(), previous->loginHome.left) << previous->entry;
            EXPECT_EQ(loginPicture(*previous).top(), previous->loginHome.top) << previous->entry;
        }
        previous = &who;
    }
}

TEST_F(LoginTest, APictureAlreadyInTheBoxPlaysItsCueAgain)
{
    pick("Death");
    // The second click must neither send the picture home nor pass in silence.
    pick("Death");
    EXPECT_EQ(cues, (std::vector<std::string>{"sounds\\Death.wav", "sounds\\Death.wav"}));
    EXPECT_EQ(loginPicture(character("Death")).left(), characterBox.left);
}

TEST_F(LoginTest, PicturesLeaveTheWarningsAndButtonsAlone)
{
    // An empty name brings up the warning, which gives the picture something it could wrongly
    // clear.
    click("cmdOK");
    pick("Pelna");
    EXPECT_TRUE(shown(*login, "invalid"));
    EXPECT_TRUE(shown(*login, "cmdOK"));
    EXPECT_EQ(cues.size(), 1u);  // only Apply's warning: Pelna has no cue
}

TEST_F(LoginTest, ReopeningShowsTheLastNameAndCharacter)
{
    type(QStringLiteral("Ann Lee"));
    pick("Chef");
    click("cmdOK");
    click("CmdClose");
    ASSERT_FALSE(loginOpen());
    settle();

    // Through the menu this time, because the button used in SetUp is hidden once the game is
    // ready.
    control<MenuItem>(*game, "Names").qaction()->trigger();
    login = Forms::find<frmLogin>();
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(nameBox().text(), "Ann Lee");
    EXPECT_EQ(control<Label>(*login, "UName").caption(), "Ann Lee");
    EXPECT_EQ(loginPicture(character("Chef")).left(), characterBox.left);
    EXPECT_EQ(loginPicture(character("Chef")).top(), characterBox.top);
    // A picture that was not chosen is back at its own place, so the box holds just the last
    // choice.
    EXPECT_EQ(loginPicture(character("Lumeno")).left(), character("Lumeno").loginHome.left);
    // Already fifteen with nothing typed, unlike the zero of a first opening.
    EXPECT_EQ(nameBox().maxLength(), 15);
    EXPECT_EQ(login->focusWidget(), nameBox().lineEdit());
}

TEST_F(LoginTest, TheTitleBarClosesWithNoCheck)
{
    type(QStringLiteral("Ann"));
    pick("Zub");
    cues.clear();
    login->close();
    EXPECT_FALSE(loginOpen());
    // Only the game window's opponent cue, as it becomes active again.
    EXPECT_EQ(cues, std::vector<std::string>{"sounds\\mullo.wav"});
    // Nothing was applied, and still the name and the picture stay on the game window. What is
    // missing is the readying, so the name button is still there to come back by.
    EXPECT_EQ(cheese(), "Ann");
    EXPECT_TRUE(game->isPictureShown(character("Zub").player));
    EXPECT_FALSE(gameReady());
    EXPECT_TRUE(shown(*game, "entername"));
}

TEST_F(LoginTest, TheNameBoxKeepsItsSelectionWhenApplyTakesTheFocus)
{
    type(QStringLiteral("Ann"));
    nameBox().lineEdit()->selectAll();
    // A plain QLineEdit drops its selection when the focus moves to another control in the same
    // window; this box has to keep it.
    control<CommandButton>(*login, "cmdOK").setFocus();
    EXPECT_EQ(nameBox().lineEdit()->selectedText(), "Ann");
}

// The game window cannot keep the focus while this window is open.
TEST_F(LoginTest, TakesTheFocusBackFromTheGameWindow)
{
    // The login window must be active again afterwards, with no click from the user.
    Forms::activate(game);
    EXPECT_EQ(Forms::active(), login);
}

// Two windows that both keep the focus leave it where the user put it instead of taking it from
// each other without end.
TEST_F(LoginTest, TwoFocusKeepingWindowsDoNotFightOverTheFocus)
{
    Win& win = Forms::show<Win>();
    EXPECT_EQ(Forms::active(), &win);
    // Win was active last, so it takes the focus back from the game window; login does not compete
    // for it.
    Forms::activate(game);
    EXPECT_EQ(Forms::active(), &win);
    // Going from one focus-keeping window to the other is allowed and stays put. From then on
    // login is the one that takes the focus back from the game window.
    Forms::activate(login);
    EXPECT_EQ(Forms::active(), login);
    Forms::activate(game);
    EXPECT_EQ(Forms::active(), login);
    Forms::activate(&win);
    EXPECT_EQ(Forms::active(), &win);
}

}  // namespace
