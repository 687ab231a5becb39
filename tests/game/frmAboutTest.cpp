// The About window: its frame and stacking, the pause it puts on a match, its cues, how it closes,
// and its links, which reach the URL opener as single well-formed URLs whatever the settings hold.
#include "game/frmAbout.h"
#include "game/Form1.h"
#include "game/Settings.h"
#include "game/app.h"
#include "tests/common/FormsFixture.h"

#include <QApplication>
#include <QCloseEvent>
#include <QProcess>
#include <cmath>

using namespace rinkulo;
using namespace toolkit;

namespace {

// Rounds to the nearest pixel. The picture's 1755 by 2280 twips, for example, become the 117 by
// 152 pixels that the layout test expects of it.
int px(double twips)
{
    return int(std::lround(twips / twipsPerPixel));
}

// Runs the real game and About windows but puts a recorder in place of the URL opener. The opener
// and the two addresses are global, so what SetUp changes or saves, TearDown has to put back for
// the tests that follow.
class AboutTest : public FormsFixture {
protected:
    void SetUp() override
    {
        FormsFixture::SetUp();
        // No test launches anything: every link lands here.
        previousOpener = setUrlOpener([this](const QUrl& url) {
            // Recorded before the result is given, so a launch that is made to fail still counts
            // as an attempt.
            opened.push_back(url);
            return openerSucceeds;
        });
        // Several tests overwrite both addresses; these copies are what TearDown restores.
        savedMail = settings::mailAddress;
        savedWeb = settings::webPageAddress;
    }

    void TearDown() override
    {
        settings::mailAddress = savedMail;
        settings::webPageAddress = savedWeb;
        // The recorder holds a pointer to this fixture, so it must be gone before the fixture is
        // destroyed.
        setUrlOpener(previousOpener);
        FormsFixture::TearDown();
    }

    // The result is dereferenced unchecked, so start-up has to have loaded the game window. A test
    // that needs a second start calls restart() first.
    Form1& startGame()
    {
        rinkulo::startUp();
        return *Forms::find<Form1>();
    }

    // Opens the window through the game's own menu handler. The reference is good until the window
    // is unloaded, which a click on OK does.
    frmAbout& openAbout(Form1& game)
    {
        // Emptied just before the click, so that afterwards the list holds the cues of opening and
        // none from start-up or a running match.
        cues.clear();
        game.About_Click();
        return *Forms::find<frmAbout>();
    }

    // With no position given, QTest clicks the centre of the control.
    static void click(Form& form, const char* name)
    {
        QTest::mouseClick(&control<Control>(form, name), Qt::LeftButton);
    }

    // Hands the event straight to the control without moving a pointer. Repeated calls at the same
    // point therefore each deliver a move, and what lies on top of the control does not matter.
    static void moveOver(Form& form, const char* name)
    {
        Control& target = control<Control>(form, name);
        const QPointF at(target.width() / 2.0, target.height() / 2.0);
        QMouseEvent move(QEvent::MouseMove, at, target.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&target, &move);
    }

    // Back to a program that has not started, within one test.
    void restart()
    {
        for (Form* form : Forms::loaded())
            Forms::unload(form);
        settle();
        // Cleared after the unloading, so that cues played while windows go away do not count
        // against the next case.
        cues.clear();
        opened.clear();
    }

    // Reads the enabled flag and nothing else. A test can still call fire() on a stopped timer,
    // which is how the freeze is checked below.
    static bool timerRunning(Form1& game) { return control<FormTimer>(game, "Timer1").isEnabled(); }

    std::vector<QUrl> opened;
    // What the recorder reports back to the window; false plays the part of a desktop that could
    // not launch the link.
    bool openerSucceeds = true;
    UrlOpener previousOpener;
    QString savedMail, savedWeb;
};

TEST_F(AboutTest, WindowIsAFixedCaptionOnlyBoxCentredOnTheGame)
{
    Form1& game = startGame();
    frmAbout& about = openAbout(game);

    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Pomella"));
    EXPECT_EQ(about.backColor(), 0xFFC0C0);
    // 7185 by 4815 twips at 15 to the pixel is 479 by 321 pixels.
    EXPECT_EQ(about.size(), QSize(7185 / 15, 4815 / 15)) << "the client area";
    const QMargins frame = Form::frameOf(Border::FixedSingle);
    // The outer size is the client area plus the frame, whose margins are in pixels and are turned
    // into twips. With margins of 3 pixels left and right, for example, it would be 7185 + 90 =
    // 7275.
    EXPECT_FLOAT_EQ(about.outerWidth(), 7185 + 15 * (frame.left() + frame.right()));
    EXPECT_FLOAT_EQ(about.outerHeight(), 4815 + 15 * (frame.top() + frame.bottom()));
    const Qt::WindowFlags flags = about.windowFlags();
    for (Qt::WindowType absent : {Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint,
                                  Qt::WindowSystemMenuHint})
        EXPECT_FALSE(flags.testFlag(absent)) << absent;
    EXPECT_NE(about.windowType(), Qt::Window) << "a dialog stays out of the task bar";

    // For a top-level window pos() is the corner of the frame, so half the outer size, not half
    // the client size, leads to the centre.
    const QPoint aboutCentre = about.pos() + QPoint(px(about.outerWidth()) / 2, px(about.outerHeight()) / 2);
    const QPoint gameCentre = game.frameGeometry().center();
    // Halving whole pixels drops up to half a pixel in each direction, and QRect::center() rounds
    // too, so the centres may differ slightly.
    EXPECT_LE((aboutCentre - gameCentre).manhattanLength(), 2);
}

TEST_F(AboutTest, ControlsSitWhereTheLayoutPutsThemAndStackInItsOrder)
{
    frmAbout& about = openAbout(startGame());
    struct Place {
        const char* name;
        int left, top, width, height;
    };
    // clang-format off
    const Place places[] = {
        {"Label1", 240, 360, 5175, 375},   {"Text1", 1680, 1080, 2175, 375},  {"Label3", 360, 1680, 4575, 615},
        {"Label4", 360, 2280, 4575, 615},  {"Me", 5280, 840, 1755, 2280},     {"Shape1", 240, 3240, 4695, 1455},
        {"Email", 600, 3360, 2055, 495},   {"Emailme", 2760, 3480, 1935, 375}, {"website", 360, 3960, 2295, 495},
        {"Mywebsite", 2760, 4080, 1935, 375}, {"ok", 5760, 4200, 975, 375},
    };
    // clang-format on
    for (const Place& p : places) {
        // Position and size are converted one by one, as whole pixels; the numbers in the table
        // are multiples of 15, so nothing is lost to rounding.
        const QRect expected(px(p.left), px(p.top), px(p.width), px(p.height));
        EXPECT_EQ(control<Control>(about, p.name).geometry(), expected) << p.name;
    }
    const Image& Me = control<Image>(about, "Me");
    EXPECT_EQ(Me.pictureShown().size(), QSize(117, 152));
    EXPECT_TRUE(Me.isStretched());

    // Qt stacks later children above earlier ones: bottom to top, the windowless controls in the
    // reverse of the layout's order, then the buttons and the text box.
    QStringList stack;
    // The window's children may include objects that are not controls, and these have no place in
    // the stack.
    for (QObject* child : about.children())
        if (qobject_cast<Control*>(child))
            stack << child->objectName();
    const QStringList windowless = {"Shape1", "Label1", "Label3", "Email", "website", "Me", "Label4"};
    // The first seven children must be these, with Shape1 lowest and Label4 highest.
    EXPECT_EQ(stack.mid(0, windowless.size()), windowless);
    // What is left, the text box and the buttons, has to belong to the windowed layer. Their order
    // among themselves is not checked.
    for (const QString& name : stack.mid(windowless.size()))
        EXPECT_EQ(control<Control>(about, qPrintable(name)).layer(), Layer::Windowed) << qPrintable(name);
}

TEST_F(AboutTest, OpeningDuringAMatchFreezesItAndOkLeavesItReadyForANewOne)
{
    Form1& game = startGame();
    game.startme_Click();
    auto& puck = control<Shape>(game, "puck");
    auto& Timer1 = control<FormTimer>(game, "Timer1");
    // Ticks are fired by hand, so the distance moved does not depend on real time.
    for (int i = 0; i < 3; ++i)
        Timer1.fire();
    // A score other than 0 is needed to tell a kept board from a reset one.
    control<Label>(game, "Scorered").setCaption(QStringLiteral("2"));
    const QPointF frozen(puck.left(), puck.top());
    // Without this the freeze check below could pass on a puck that had not moved at all. The same
    // point is expected again once a new match starts.
    ASSERT_NE(frozen, QPointF(120, 2760)) << "the puck was moving";

    frmAbout& about = openAbout(game);
    EXPECT_EQ(cues, std::vector<std::string>{"sounds\\ifart.wav"});
    EXPECT_FALSE(timerRunning(game));
    // Goes past the stopped timer: even a tick that arrives while the window is open must leave
    // the puck where it is.
    Timer1.fire();
    EXPECT_EQ(QPointF(puck.left(), puck.top()), frozen);

    click(about, "ok");
    settle();
    EXPECT_EQ(Forms::find<frmAbout>(), nullptr);
    // OK does not resume the match. It leaves the game as between matches, with Start offered,
    // Stop hidden and the tick still off.
    EXPECT_TRUE(control<CommandButton>(game, "startme").isShown());
    EXPECT_FALSE(control<CommandButton>(game, "Stopme").isShown());
    EXPECT_FALSE(control<PictureBox>(game, "Picture1").isOn());
    EXPECT_FALSE(timerRunning(game));
    EXPECT_EQ(control<Label>(game, "Scorered").caption(), QStringLiteral("2"))
        << "the board keeps the interrupted score";

    click(game, "startme");
    EXPECT_TRUE(timerRunning(game));
    // The kept score lasts until Start, which clears both sides and puts the puck back.
    EXPECT_EQ(control<Label>(game, "Scorered").caption(), QStringLiteral("0"));
    EXPECT_EQ(control<Label>(game, "Scoreblue").caption(), QStringLiteral("0"));
    EXPECT_EQ(QPointF(puck.left(), puck.top()), QPointF(120, 2760));
}

TEST_F(AboutTest, BetweenMatchesTheButtonsStayAndTheTickStaysStopped)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*ready)(Form1&);
    };
    const Case cases[] = {
        {"after Stop",
         [](Form1& game) {
             game.startme_Click();
             game.Stopme_Click();
         }},
        // Right after the first login the tick still runs, with Start offered.
        {"after login",
         [](Form1& game) {
             // Sets the two buttons by hand as a login leaves them, which avoids going through the
             // login window. The timer is left as start-up set it.
             control<CommandButton>(game, "entername").setShown(false);
             control<CommandButton>(game, "startme").setShown(true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Form1& game = startGame();
        c.ready(game);
        frmAbout& about = openAbout(game);
        EXPECT_FALSE(timerRunning(game));
        click(about, "ok");
        EXPECT_EQ(Forms::find<frmAbout>(), nullptr);
        EXPECT_FALSE(control<CommandButton>(game, "entername").isShown());
        EXPECT_TRUE(control<CommandButton>(game, "startme").isShown());
        EXPECT_FALSE(control<CommandButton>(game, "Stopme").isShown());
        EXPECT_FALSE(control<PictureBox>(game, "Picture1").isOn());
        // Closing must not restart the tick, not even in the login case, where it was running
        // before the window opened.
        EXPECT_FALSE(timerRunning(game));
        // Both cases start the program, so the first one's windows have to be gone before the
        // second.
        restart();
    }
}

TEST_F(AboutTest, MouseCuesRestartOnEveryEvent)
{
    struct Case {
        const char* name;
        const char* control;
        bool isClick;
        int times;
        // Null means that the control is silent, and then no cue at all may be played.
        const char* cue;
    };
    const Case cases[] = {
        {"moves over the picture", "Me", false, 3, "sounds\\slave.wav"},
        {"click on the picture", "Me", true, 1, "sounds\\baz.wav"},
        {"moves over OK", "ok", false, 2, "sounds\\unfair.wav"},
        {"moves over the title", "Label1", false, 2, nullptr},
    };
    frmAbout& about = openAbout(startGame());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cues.clear();
        for (int i = 0; i < c.times; ++i)
            c.isClick ? click(about, c.control) : moveOver(about, c.control);
        // Expects the cue once per event: three moves over the picture give three copies of
        // slave.wav, so a cue that is still sounding does not swallow the next.
        EXPECT_EQ(cues, c.cue ? std::vector<std::string>(std::size_t(c.times), c.cue) : std::vector<std::string>{});
    }
    // None of these events may close the window, the moves over OK included.
    ASSERT_NE(Forms::find<frmAbout>(), nullptr);
}

// The same through the window system's delivery, which finds the widget under the pointer itself.
TEST_F(AboutTest, TheRealPointerSoundsOneCuePerMove)
{
    struct Case {
        const char* control;
        const char* cue;
    };
    const Case cases[] = {{"Me", "sounds\\slave.wav"}, {"ok", "sounds\\unfair.wav"}};
    frmAbout& about = openAbout(startGame());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        cues.clear();
        const QRect area = control<Control>(about, c.control).geometry();
        // Sent to the window with a point in its own coordinates, so the control found there is
        // the one that reacts. A control covered by another at its centre would fail here but pass
        // with moveOver().
        QTest::mouseMove(&about, area.center());
        // A slightly different point, still inside the control, so that this counts as a second
        // movement of the pointer.
        QTest::mouseMove(&about, area.center() + QPoint(3, 2));
        EXPECT_EQ(cues, std::vector<std::string>(2, c.cue));
    }
}

TEST_F(AboutTest, EnterPressesOk)
{
    struct Case {
        // Qt has two codes, Key_Return for the main key and Key_Enter for the one on the number
        // pad, and both must work.
        Qt::Key key;
        const char* to;  // the control with the focus; null for the window itself
    };
    // The last case is the telling one: with the focus on the mail button, Return must still press
    // OK, and the check on opened shows that no link was followed.
    const Case cases[] = {
        {Qt::Key_Return, nullptr}, {Qt::Key_Enter, nullptr}, {Qt::Key_Return, "Text1"}, {Qt::Key_Return, "Emailme"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to ? c.to : "window");
        Form1& game = startGame();
        game.startme_Click();
        frmAbout& about = openAbout(game);
        QWidget* target = &about;
        if (c.to) {
            Control& focused = control<Control>(about, c.to);
            focused.setFocus();
            // The keys go to the widget inside the control, since that is the one that would hold
            // the focus for a user.
            target = focused.inner();
        }
        QTest::keyClick(target, c.key);
        EXPECT_EQ(Forms::find<frmAbout>(), nullptr);
        EXPECT_TRUE(control<CommandButton>(game, "startme").isShown());
        EXPECT_FALSE(control<CommandButton>(game, "Stopme").isShown());
        EXPECT_TRUE(opened.empty());
        restart();
    }
}

TEST_F(AboutTest, TheTitleBarCannotCloseIt)
{
    frmAbout& about = openAbout(startGame());
    // A new close event starts out accepted, so finding it refused shows that the window turned it
    // down.
    QCloseEvent close;
    QCoreApplication::sendEvent(&about, &close);
    EXPECT_FALSE(close.isAccepted());
    EXPECT_FALSE(about.close());
    // Lets pending work run, so that a close that was merely put off would show up in the checks
    // below.
    settle();
    EXPECT_EQ(Forms::find<frmAbout>(), &about);
    EXPECT_TRUE(about.isVisible());
}

TEST_F(AboutTest, KeepsTheFocusWhileOpen)
{
    Form1& game = startGame();
    frmAbout& about = openAbout(game);
    // The game window may not stay in front: the active window has to be About again by the time
    // this returns.
    Forms::activate(&game);
    EXPECT_EQ(Forms::active(), &about);
    click(about, "ok");
    // The hold on the focus ends with the window, and the game becomes active without being asked.
    EXPECT_EQ(Forms::active(), &game);
}

TEST_F(AboutTest, LinksOpenTheSettingsAsUrls)
{
    struct Case {
        const char* control;
        const char* url;  // null: nothing opens
    };
    settings::mailAddress = QStringLiteral("maker@example.com");
    settings::webPageAddress = QStringLiteral("https://www.example.com/games/");
    // The mail label works like its button, but the label beside the web button opens nothing.
    const Case cases[] = {
        {"Emailme", "mailto:maker@example.com"},
        {"Email", "mailto:maker@example.com"},
        {"Mywebsite", "https://www.example.com/games/"},
        {"website", nullptr},
    };
    frmAbout& about = openAbout(startGame());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        opened.clear();
        click(about, c.control);
        EXPECT_EQ(opened, c.url ? std::vector<QUrl>{QUrl(QString::fromLatin1(c.url))} : std::vector<QUrl>{});
    }
}

TEST_F(AboutTest, TheShippedSettingsMakeLinks)
{
    // Uses the addresses as SetUp found them, so this checks the defaults and not values chosen by
    // a test.
    frmAbout& about = openAbout(startGame());
    click(about, "Emailme");
    click(about, "Mywebsite");
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].scheme(), QStringLiteral("mailto"));
    // In a mailto URL the address is the path; there is no host to look at.
    EXPECT_TRUE(opened[0].path().endsWith(QStringLiteral("@example.com")));
    EXPECT_EQ(opened[1].scheme(), QStringLiteral("https"));
    EXPECT_TRUE(opened[1].host().endsWith(QStringLiteral("example.com")));
}

// A link reaches the desktop's handler as one argument; the launcher splits what it is given at
// white space and quotes.
void expectSingleArgument(const QUrl& url)
{
    // The encoded form is what counts: a space would split the text in two, while %20 keeps it in
    // one piece.
    EXPECT_EQ(QProcess::splitCommand(QString::fromLatin1(url.toEncoded())).size(), 1) << url.toEncoded().constData();
}

TEST_F(AboutTest, AHostileMailAddressIsOnlyEverTheAddressOfAMailLink)
{
    // Each sample has something after or around a plausible address that a shell, a command line
    // or a URL parser would treat as its own: separators, quotes, a query, a fragment,
    // substitutions, a line break.
    const char* addresses[] = {
        "x@example.com; rm -rf /", "x@example.com\" & calc & \"", "x@example.com?attach=/etc/passwd",
        "x@example.com#frag",      "$(reboot)@example.com`id`",   "x@example.com\n--help",
    };
    frmAbout& about = openAbout(startGame());
    for (const char* address : addresses) {
        SCOPED_TRACE(address);
        // Changed while the window is open, so the address has to be read at the click and not
        // when the window loads.
        settings::mailAddress = QString::fromLatin1(address);
        opened.clear();
        click(about, "Emailme");
        ASSERT_EQ(opened.size(), 1u);
        const QUrl& url = opened.front();
        EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
        EXPECT_EQ(url.path(QUrl::FullyDecoded), QString::fromLatin1(address).trimmed());
        EXPECT_FALSE(url.hasQuery());
        EXPECT_FALSE(url.hasFragment());
        expectSingleArgument(url);
    }
}

TEST_F(AboutTest, OnlyWellFormedWebAddressesOpen)
{
    struct Case {
        const char* address;
        bool opens;
    };
    // Just http and https with a host pass. Spaces and quotes are refused rather than encoded,
    // whereas "$(reboot)" goes through because a URL path may contain those characters.
    const Case cases[] = {
        {"http://example.com/", true},
        {"https://example.com/a?b=c&d=e", true},
        {"https://example.com/$(reboot)", true},
        {"https://example.com/\"; rm -rf /", false},
        {"https://example.com/ & calc", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/", false},
        {"--help", false},
        {"https://", false},
        {"", false},
    };
    frmAbout& about = openAbout(startGame());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        settings::webPageAddress = QString::fromLatin1(c.address);
        opened.clear();
        click(about, "Mywebsite");
        // Fatal, because front() below needs an element.
        ASSERT_EQ(opened.size(), c.opens ? 1u : 0u);
        if (c.opens) {
            // An accepted address is passed on as written, neither repaired nor completed.
            EXPECT_EQ(opened.front().toString(), QString::fromLatin1(c.address));
            expectSingleArgument(opened.front());
        }
    }
}

TEST_F(AboutTest, AnEmptyMailAddressOpensNothing)
{
    // Blanks alone count as no address, so not even a bare mailto: link may open.
    settings::mailAddress = QStringLiteral("  ");
    click(openAbout(startGame()), "Email");
    EXPECT_TRUE(opened.empty());
}

TEST_F(AboutTest, AFailedLaunchLeavesTheWindowWorking)
{
    openerSucceeds = false;
    Form1& game = startGame();
    frmAbout& about = openAbout(game);
    // Taken before the clicks, so that a message box put up after a failure would show as an
    // additional top-level window.
    const QWidgetList before = QApplication::topLevelWidgets();
    for (const char* link : {"Emailme", "Email", "Mywebsite"})
        click(about, link);
    settle();
    // Three attempts for three clicks: one failure does not switch off the links that follow.
    EXPECT_EQ(opened.size(), 3u);
    EXPECT_EQ(QApplication::topLevelWidgets(), before) << "nothing is reported";
    EXPECT_EQ(Forms::active(), &about);

    cues.clear();
    moveOver(about, "Me");
    EXPECT_EQ(cues, std::vector<std::string>{"sounds\\slave.wav"});
    click(about, "ok");
    EXPECT_EQ(Forms::find<frmAbout>(), nullptr);
    EXPECT_TRUE(control<CommandButton>(game, "startme").isShown());
}

}  // namespace
