// The game window's handlers: start-up, the match flow and its pause, the options panel, the menus,
// the tick as a thin adapter over the physics core, the player's paddle, the opponent choice and the
// colours.
#include "game/Form1.h"

#include "game/Colours.h"
#include "game/Form1Layout.h"
#include "game/Module1.h"
#include "game/Win.h"
#include "game/frmAbout.h"
#include "game/frmLogin.h"
#include "game/loose.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWindow>
#include <functional>
#include <memory>

namespace rinkulo {

using namespace toolkit;

namespace {

// The height is the folded one, and the back colour is the value the background table lists as
// "Light Yellow". The constructor looks the window's colour up in that table to fill Combo1, and a
// colour missing there would give an empty text.
const FormDesign form1Design{.name = "Form1",
                             .caption = "Rinkulo: By Dizzlewick",
                             .scale = Scale::Centimetres,
                             .border = Border::FixedDialog,
                             .start = StartPosition::CentreScreen,
                             .width = 4710,
                             .height = 8295,
                             .back = 0x80FFFF,
                             .icon = ":/assets/pictures/icon_game.png"};

// The two outer heights of the window, 1590 apart: the strip with the options panel. Gameset_Click
// tells the two states apart by comparing the current height with the folded one, so code that
// resizes the window should keep to these two values.
constexpr double foldedHeight = 8295;
constexpr double unfoldedHeight = 9885;

const char* const pausedNotice = "Paused";

// P (with or without Shift, so Caps Lock does not matter) and the Pause key.
bool isPauseKey(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers chord = key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return chord == Qt::NoModifier && (key.key() == Qt::Key_P || key.key() == Qt::Key_Pause);
}

// A caption read as a number the way the scoreboard needs it: leading digits, 0 for none.
int captionNumber(const QString& caption)
{
    int value = 0;
    // Stops at the first character that is not a digit, so "12 goals" gives 1, then 1 * 10 + 2 =
    // 12, while "" and "-3" give 0.
    for (QChar c : caption.trimmed()) {
        if (!c.isDigit())
            break;
        value = value * 10 + c.digitValue();
    }
    return value;
}

// In a match the pointer's moves over the table are taken once a tick: each move the window gets is
// held, the one before it dropped, and the latest is handed on as Qt would have handed it, at the start
// of the tick that reads the paddle, so the paddle moves once a tick however often the pointer reports.
// Any other input to the window hands on the held move first, so nothing is seen out of order.
class PointerOnTicks : public QObject {
public:
    PointerOnTicks(Form& form, PictureBox& table, FormTimer& ticks, std::function<bool()> holding)
        : QObject(&form), form(form), table(table), holding(std::move(holding))
    {
        // Before the tick's own handler, which is connected after this.
        connect(&ticks, &FormTimer::Timer, this, &PointerOnTicks::handOn);
        form.installEventFilter(this);
    }

    void handOn()
    {
        if (!held || !window)
            return;
        const std::unique_ptr<QMouseEvent> move = std::move(held);
        handing = true;
        QCoreApplication::sendEvent(window, move.get());
        handing = false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &form) {
            // The window exists from the first show on; its events come before the widgets'.
            if (!window && form.windowHandle()) {
                window = form.windowHandle();
                window->installEventFilter(this);
            }
            return false;
        }
        if (watched != window || handing)
            return false;
        switch (event->type()) {
        case QEvent::MouseMove: {
            auto* move = static_cast<QMouseEvent*>(event);
            if (move->buttons() == Qt::NoButton && holding() && table.isVisible()
                && table.rect().contains(table.mapFrom(&form, move->position().toPoint()))) {
                held.reset(static_cast<QMouseEvent*>(move->clone()));
                return true;
            }
            handOn();
            return false;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Leave:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::FocusOut:
            handOn();
            return false;
        default:
            return false;
        }
    }

private:
    Form& form;
    PictureBox& table;
    const std::function<bool()> holding;
    QPointer<QWindow> window;
    std::unique_ptr<QMouseEvent> held;
    bool handing = false;
};

// Returns a value just so that it can run inside the constructor's initialiser list, as the
// initialiser of layoutBuilt.
bool buildForm1(Form& form)
{
    const std::vector<ControlRow> controls = form1Controls();
    build(form, controls, form1Menus());
    return true;
}

}  // namespace

Form1::Form1()
    : Form(form1Design), layoutBuilt(buildForm1(*this)), Picture1(ctl<PictureBox>("Picture1")),
      Line1(ctl<Line>("Line1")), paddle1(ctl<Shape>("paddle1")), paddle2(ctl<Shape>("paddle2")),
      puck(ctl<Shape>("puck")), List1(ctl<ListBox>("List1")), no(ctl<Label>("no")), cpu(ctl<HScrollBar>("cpu")),
      skill(ctl<Label>("skill")), entername(ctl<CommandButton>("entername")), startme(ctl<CommandButton>("startme")),
      Stopme(ctl<CommandButton>("Stopme")), cheese(ctl<Label>("cheese")), Computer(ctl<Label>("Computer")),
      Combo2(ctl<ComboBox>("Combo2")), Scorered(ctl<Label>("Scorered")), Scoreblue(ctl<Label>("Scoreblue")),
      Sound(ctl<CheckBox>("Sound")), Free(ctl<CheckBox>("Free")), Combo1(ctl<ComboBox>("Combo1")),
      Combo3(ctl<ComboBox>("Combo3")), Combo4(ctl<ComboBox>("Combo4")), Timer1(ctl<FormTimer>("Timer1")),
      Help(ctl<MenuItem>("Help")), Names(ctl<MenuItem>("Names")), Gameset(ctl<MenuItem>("Gameset"))
{
    checkRoster();
    for (Image* image : findChildren<Image*>())
        pictures.insert(image->objectName(), image);
    QStringList entries;
    for (const Character& who : roster())
        entries << QString::fromLatin1(who.entry);
    Combo2.setEntries(entries, true);
    // The colour tables are written in their lists' order. The lists open on the names of the
    // colours the window is drawn with, none selected.
    Combo1.setEntries(entriesOf(backgroundColours()), false);
    Combo3.setEntries(entriesOf(paddleColours()), false);
    Combo4.setEntries(entriesOf(puckColours()), false);
    Combo1.comboBox()->setEditText(nameOf(backgroundColours(), backColor()));
    Combo3.comboBox()->setEditText(nameOf(paddleColours(), paddle1.fillColor()));
    Combo4.comboBox()->setEditText(nameOf(puckColours(), puck.fillColor()));
    new PointerOnTicks(*this, Picture1, Timer1, [this] { return Timer1.isEnabled() && !paused; });
    connectHandlers();
    // After the tick's handler: each tick ends with the frame that shows it.
    Picture1.drawOnTicksOf(Timer1);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &Form1::pauseIfLeft);
}

void Form1::connectHandlers()
{
    connect(&List1, &Control::Click, this, &Form1::List1_Click);
    connect(&cpu, &HScrollBar::Change, this, &Form1::cpu_Change);
    connect(&entername, &Control::Click, this, &Form1::entername_Click);
    connect(&Names, &MenuItem::Click, this, &Form1::Names_Click);
    connect(&Gameset, &MenuItem::Click, this, &Form1::Gameset_Click);
    connect(&ctl<MenuItem>("About"), &MenuItem::Click, this, &Form1::About_Click);
    connect(&ctl<MenuItem>("Bye"), &MenuItem::Click, this, &Form1::Bye_Click);
    connect(&Sound, &Control::Click, this, &Form1::Sound_Click);
    connect(&ctl<Label>("Sound2"), &Control::Click, this, &Form1::Sound2_Click);
    connect(&startme, &Control::Click, this, &Form1::startme_Click);
    connect(&Stopme, &Control::Click, this, &Form1::Stopme_Click);
    connect(&Timer1, &FormTimer::Timer, this, &Form1::Timer1_Timer);
    connect(&Picture1, &Control::MouseMove, this, &Form1::Picture1_MouseMove);
    connect(&Free, &Control::Click, this, &Form1::Free_Click);
    connect(&ctl<Label>("Paddle"), &Control::Click, this, &Form1::Paddle_Click);
    connect(&Combo1, &Control::Click, this, &Form1::Combo1_Click);
    connect(&Combo2, &Control::Click, this, &Form1::Combo2_Click);
    connect(&Combo3, &Control::Click, this, &Form1::Combo3_Click);
    connect(&Combo4, &Control::Click, this, &Form1::Combo4_Click);
    // Each entry pairs the name of an image array with the one handler its elements share; the
    // handler gets the index of the element clicked.
    const std::pair<const char*, void (Form1::*)(int)> clickable[] = {
        {"Mullo", &Form1::Mullo_Click}, {"Obrin", &Form1::Obrin_Click}, {"Tubric", &Form1::Tubric_Click}};
    for (Image* image : std::as_const(pictures)) {
        for (const auto& [array, handler] : clickable) {
            // The "(" is part of the match, so "Mullo(2)" belongs to the array "Mullo" but a
            // longer name that merely begins the same way does not. Images with a negative index
            // are passed over.
            if (image->index() >= 0 && image->objectName().startsWith(QLatin1String(array) + QLatin1Char('('))) {
                const int index = image->index();
                // The index and handler are captured by value, because the connection outlives
                // this loop.
                connect(image, &Control::Click, this, [this, handler, index] { (this->*handler)(index); });
            }
        }
    }
}

// Gives null for an empty reference and for a name the layout has no image for. Several callers
// use the result unchecked, so the references they pass must name real images.
Image* Form1::picture(const PictureRef& ref) const
{
    return ref ? pictures.value(controlName(ref)) : nullptr;
}

bool Form1::isPictureShown(const PictureRef& ref) const
{
    const Image* image = picture(ref);
    return image && image->isShown();
}

// What the other windows do to this one.

QString Form1::nickname() const
{
    return cheese.caption();
}

void Form1::setNickname(const QString& name)
{
    cheese.setCaption(name);
}

bool Form1::shows(const Character& character, Side side) const
{
    return isPictureShown(pictureOf(character, side));
}

// The chosen character must have a player picture. Others may have none, which is why the loop
// tests for one before hiding it.
void Form1::showPlayer(const Character& chosen)
{
    for (const Character& who : roster())
        if (who.player && &who != &chosen)
            picture(who.player)->setShown(false);
    Image* shown = picture(chosen.player);
    shown->setShown(true);
    shown->setLeft(playerSpotLeftCm);
    shown->setTop(playerSpotTopCm);
}

void Form1::readyAfterLogin()
{
    startme.setShown(true);
    entername.setShown(false);
    Stopme.setShown(false);
    List1.setOn(true);
    Names.setChecked(false);
    Help.setOn(true);
}

// Stops the ticks and locks the table and the start button; resetAfterResult unlocks the button
// again. The flame uses the same left edge for both sides, and the loser decides just its top.
void Form1::freezeForResult(Side loser)
{
    startme.setOn(false);
    Names.setOn(true);
    Picture1.setOn(false);
    List1.setOn(true);
    Combo2.setOn(true);
    Timer1.setEnabled(false);
    Image* flameShown = picture(flame);
    flameShown->setShown(true);
    flameShown->setLeft(playerSpotLeftCm);
    flameShown->setTop(loser == Side::Player ? playerSpotTopCm : opponentSpotTopCm);
}

// The flame stays where the result put it until an opponent is chosen or the match starts.
void Form1::resetAfterResult()
{
    // The captions are the score itself, with no separate counters behind them, so setting them to
    // 0 is what resets the match.
    Scorered.setCaption(QStringLiteral("0"));
    Scoreblue.setCaption(QStringLiteral("0"));
    entername.setShown(false);
    startme.setShown(true);
    startme.setOn(true);
    Computer.setShown(false);
    Combo2.setShown(true);
}

void Form1::freezeForAbout()
{
    Timer1.setEnabled(false);
}

// A match paused before the About window opened shows "Paused" until OK, which ends it.
void Form1::readyAfterAbout()
{
    offerStart();
    Picture1.setOn(false);
    resume();
}

void Form1::offerStart()
{
    startme.setShown(true);
    Stopme.setShown(false);
}

// Window events.

void Form1::Form_Load()
{
    // Set before the caption of "no" is copied from it below.
    List1.setText(QStringLiteral("3"));
    Help.setOn(false);
    Picture1.setOn(false);
    cpu.setOn(false);
    setOuterWidth(4710);
    setOuterHeight(foldedHeight);
    no.setCaption(List1.text());
    Computer.setCaption(QString::fromLatin1(defaultOpponent().opponentCaption()));
    Computer.setShown(false);
    picture(flame)->setShown(false);
    Image* opponent = picture(defaultOpponent().opponent);
    opponent->setLeft(opponentSpotLeftCm);
    opponent->setTop(opponentSpotTopCm);
}

void Form1::Form_Activate()
{
    no.setCaption(List1.text());
    skill.setCaption(QString::number(cpu.value()));
    Combo2.setText(Computer.caption());
}

void Form1::Form_Unload()
{
    unloadAll();
}

// Reached from both Form_Unload and Bye_Click, so the login, about and result windows go with the
// game window either way.
void Form1::unloadAll()
{
    Forms::unload(this);
    Forms::unload<frmLogin>();
    Forms::unload<frmAbout>();
    Forms::unload<Win>();
    Forms::unload<loose>();
}

void Form1::Bye_Click()
{
    unloadAll();
}

// The pause. The tick goes on running while paused: it only stops moving the match, so the puck, both
// paddles, the scores and the puck's velocity are found as they were when play resumes.

bool Form1::inMatch() const
{
    return Stopme.isShown() && Timer1.isEnabled();
}

void Form1::pause()
{
    if (paused || !inMatch())
        return;
    paused = true;
    Picture1.setNotice(QString::fromLatin1(pausedNotice));
}

void Form1::resume()
{
    if (!paused)
        return;
    paused = false;
    Picture1.setNotice({});
}

// Focus passing between the game's own windows (a popup keeps its window active) leaves a game window
// active; only another program's window, or none, leaves the match unwatched.
void Form1::pauseIfLeft()
{
    if (isMinimized() || !qobject_cast<Form*>(QApplication::activeWindow()))
        pause();
}

void Form1::keyPressEvent(QKeyEvent* event)
{
    if (inMatch() && isPauseKey(*event)) {
        if (!event->isAutoRepeat())
            paused ? resume() : pause();
        return;
    }
    Form::keyPressEvent(event);
}

void Form1::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange || event->type() == QEvent::ActivationChange)
        pauseIfLeft();
    Form::changeEvent(event);
}

// The match flow.

void Form1::List1_Click()
{
    no.setCaption(List1.text());
}

void Form1::cpu_Change()
{
    // Each tick reads the scroll bar itself; this label is for display, and a change made during a
    // match counts from the next tick.
    skill.setCaption(QString::number(cpu.value()));
}

void Form1::entername_Click()
{
    Names.setChecked(true);
    PlaySoundFile("sounds\\beat.wav");
    Forms::show<frmLogin>();
}

void Form1::Names_Click()
{
    Names.setChecked(true);
    Gameset.setChecked(false);
    Picture1.setOn(false);
    entername_Click();
}

void Form1::Sound_Click()
{
    // This check box holds the state of the options panel: 1 unfolds the window, ticks the menu
    // item and enables the skill bar, anything else undoes all three.
    const bool out = Sound.value() == 1;
    setOuterHeight(out ? unfoldedHeight : foldedHeight);
    Gameset.setChecked(out);
    cpu.setOn(out);
}

void Form1::Sound2_Click()
{
    Sound.setValue(Sound.value() == 0 ? 1 : 0);
}

void Form1::Gameset_Click()
{
    Gameset.setChecked(true);
    // The cast matches the float side of the comparison; 8295 is exact in a float, so equality is
    // reliable here. Any other height counts as unfolded.
    if (outerHeight() == float(foldedHeight)) {
        setOuterHeight(unfoldedHeight);
        Sound.setValue(1);
    } else {
        setOuterHeight(foldedHeight);
        Gameset.setChecked(false);
        Sound.setValue(0);
    }
}

void Form1::startme_Click()
{
    resume();
    Picture1.setOn(true);
    List1.setOn(false);
    Names.setOn(false);
    Timer1.setEnabled(true);
    Computer.setShown(true);
    Combo2.setShown(false);
    no.setCaption(List1.text());
    setPointer(Picture1, "cross");
    rink::serve(rinkTable);
    puck.place(rinkTable.puck.left, rinkTable.puck.top, puck.width_(), puck.height_());
    Scorered.setCaption(QStringLiteral("0"));
    Scoreblue.setCaption(QStringLiteral("0"));
    entername.setShown(false);
    startme.setShown(false);
    paddle2.setShown(true);
    Stopme.setShown(true);
    puck.setShown(true);
    Names.setChecked(false);
    picture(flame)->setShown(false);
    Combo2.setOn(false);
    for (const Rivalry& pair : rivalries()) {
        if (pair.atStart
            && ((shows(pair.other, Side::Player) && shows(pair.one, Side::Opponent))
                || (shows(pair.one, Side::Player) && shows(pair.other, Side::Opponent)))) {
            PlaySoundFile(pair.cue);
            break;
        }
    }
}

void Form1::Stopme_Click()
{
    Combo2.setOn(true);
    Timer1.setEnabled(false);
    cpu.setOn(true);
    PlaySoundFile("sounds\\Goaway.wav");
    Picture1.setOn(false);
    Names.setOn(true);
    List1.setOn(true);
    rink::stop(rinkTable);
    offerStart();
    Computer.setShown(false);
    Combo2.setShown(true);
    resume();
}

void Form1::About_Click()
{
    Forms::show<frmAbout>();
}

// The tick: the core moves the puck and the computer's paddle; the window shows the result, plays
// the sounds and keeps the score in its labels.
void Form1::Timer1_Timer()
{
    if (paused)
        return;
    rinkTable.paddle1 = {paddle1.left(), paddle1.top()};
    rinkTable.paddle2 = {paddle2.left(), paddle2.top()};
    rinkTable.puck = {puck.left(), puck.top()};
    const rink::TickInput input{.skill = cpu.value(),
                                .centreY = Line1.y1(),
                                .matchLength = captionNumber(List1.text()),
                                .playerScore = captionNumber(Scorered.caption()),
                                .computerScore = captionNumber(Scoreblue.caption())};
    const rink::TickOutcome outcome = rink::tick(rinkTable, input);

    if (outcome.puckMoved)
        puck.place(rinkTable.puck.left, rinkTable.puck.top, puck.width_(), puck.height_());
    if (outcome.paddle2Moved)
        paddle2.place(rinkTable.paddle2.left, rinkTable.paddle2.top, paddle2.width_(), paddle2.height_());
    for (int i = 0; i < outcome.soundCount; ++i) {
        if (outcome.sounds[std::size_t(i)] == rink::Sound::Beep)
            beep();
        else
            PlaySoundFile(rink::cuePath(outcome.sounds[std::size_t(i)]));
    }
    if (outcome.goal == rink::Goal::Player)
        Scorered.setCaption(QString::number(input.playerScore + 1));
    else if (outcome.goal == rink::Goal::Computer)
        Scoreblue.setCaption(QString::number(input.computerScore + 1));
    if (outcome.matchEnd != rink::MatchEnd::None) {
        offerStart();
        if (outcome.matchEnd == rink::MatchEnd::PlayerWon)
            Forms::show<Win>();
        else
            Forms::show<loose>();
    }
}

// The player's paddle follows the pointer.
void Form1::Picture1_MouseMove(int, int, float x, float y)
{
    if (paused)
        return;
    const rink::Shape at = rink::playerPaddleAt(x, y, Line1.y1(), Free.value() == 1);
    paddle1.place(at.left, at.top, paddle1.width_(), paddle1.height_());
}

void Form1::Free_Click()
{
    PlaySoundFile("sounds\\Noonehas.wav");
}

void Form1::Paddle_Click()
{
    if (Free.value() == 1) {
        Free.setValue(0);
    } else {
        Free.setValue(1);
        PlaySoundFile("sounds\\Noonehas.wav");
    }
}

// The opponent: its caption, skill preset, cue (or the pairing cue when it meets its rival) and
// its picture at the opponent spot.
void Form1::Combo2_Click()
{
    const QByteArray text = Combo2.text().toLatin1();
    // Text that is no roster entry gives null and leaves the present opponent untouched.
    const Character* chosen = characterByEntry(text.constData());
    if (!chosen)
        return;
    Computer.setCaption(QString::fromLatin1(chosen->opponentCaption()));
    cpu.setValue(chosen->skill);

    const char* cue = chosen->opponentCue;
    for (const Rivalry& pair : rivalries()) {
        // Picks the other half of the pair, or null if the chosen character is in neither place.
        // Characters are compared by address, so the pairs must refer to the roster's own
        // elements, not to copies. Unlike startme_Click, this also considers pairs without
        // atStart.
        const Character* rival = &pair.one == chosen ? &pair.other : &pair.other == chosen ? &pair.one : nullptr;
        if (rival && shows(*rival, Side::Player)) {
            cue = pair.cue;
            break;
        }
    }
    if (cue)
        PlaySoundFile(cue);

    picture(flame)->setShown(false);
    Image* shown = picture(chosen->opponent);
    shown->setLeft(opponentSpotLeftCm);
    shown->setTop(opponentSpotTopCm);
    // Shows the chosen picture and hides the rest in one pass. Every character therefore needs an
    // opponent picture, unlike the player pictures, which may be absent.
    for (const Character& who : roster())
        picture(who.opponent)->setShown(&who == chosen);
}

void Form1::Mullo_Click(int)
{
    PlaySoundFile("sounds\\mullo.wav");
}

void Form1::Obrin_Click(int)
{
    PlaySoundFile("sounds\\Barfed.wav");
}

void Form1::Tubric_Click(int)
{
    PlaySoundFile("sounds\\Beefcake.wav");
}

// The colour options. The background recolours the window and the labels and boxes on its surface;
// the table, the scoreboard, the lists and the buttons keep their own colours.
void Form1::Combo1_Click()
{
    const ColourChoice* choice = findColour(backgroundColours(), Combo1.text());
    if (!choice)
        return;
    setBackColor(choice->colour);
    // The labels lying directly on the window's surface. A label added there must be added to this
    // list too, or it keeps its old background. The text colour follows the choice: "Blue" brings
    // white text, "Red" black.
    for (const char* name : {"CPUSkill", "Games", "Sound2", "BG", "cheats", "Paddle", "Cpaddle", "CPuck"}) {
        auto& label = ctl<Label>(QString::fromLatin1(name));
        label.setBackColor(choice->colour);
        label.setForeColor(choice->text);
    }
    Sound.setBackColor(choice->colour);
    Free.setBackColor(choice->colour);
}

void Form1::Combo3_Click()
{
    // Looked up in the paddles' own table, whose "Black" and "Orange" differ from the puck's. The
    // computer's paddle is not recoloured.
    if (const ColourChoice* choice = findColour(paddleColours(), Combo3.text()))
        paddle1.setFillColor(choice->colour);
}

void Form1::Combo4_Click()
{
    if (const ColourChoice* choice = findColour(puckColours(), Combo4.text()))
        puck.setFillColor(choice->colour);
}

}  // namespace rinkulo
