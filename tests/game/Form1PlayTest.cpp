// The game window in play: the table's frames (one for each tick that changes it, none for a tick or
// a write that changes nothing) and the pause (by key, by the game losing the focus or being
// minimised, and not by the focus moving between the game's own windows).
#include "../common/FormsFixture.h"
#include "../common/X11Keys.h"
#include "game/Form1.h"
#include "game/app.h"
#include "game/frmLogin.h"
#include "tests/common/PaintCounter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QWindow>
#include <utility>

using namespace rinkulo;
using namespace toolkit;

namespace {

// Runs the event loop for a while: long enough for any repaint held to a frame, or waiting for a tick
// that may not come, to be made.
void pumpFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Runs the event loop until the condition holds, or a few seconds have passed.
template <class Condition>
bool pumpUntil(Condition condition)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return condition();
}

class Form1PlayTest : public FormsFixture {
protected:
    void SetUp() override
    {
        FormsFixture::SetUp();
        startUp();
        form = Forms::find<Form1>();
        ASSERT_NE(form, nullptr);
        table = &control<PictureBox>(*form, "Picture1");
        timer = &control<FormTimer>(*form, "Timer1");
        pumpFor(60);
    }

    // Starts a match from the ready state, as after a login, and lets its first repaints settle.
    void startMatch()
    {
        control<CommandButton>(*form, "startme").setShown(true);
        control<CommandButton>(*form, "entername").setShown(false);
        form->startme_Click();
        timer->fire();
        pumpFor(60);
    }

    void tick(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            timer->fire();
    }

    // The pointer over the table, in twips.
    void pointAt(float x, float y)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(x / 15, y / 15), QPointF(), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(table, &move);
    }

    // Every number, flag and text the toolkit shows of the window and its controls, by object and name.
    QMap<QString, QVariant> states() const
    {
        QMap<QString, QVariant> all;
        QList<QObject*> objects = form->findChildren<QObject*>();
        objects.prepend(form);
        for (QObject* object : std::as_const(objects)) {
            const QMetaObject* meta = object->metaObject();
            const int first = object->isWidgetType() ? QWidget::staticMetaObject.propertyCount()
                                                     : QObject::staticMetaObject.propertyCount();
            for (int i = first; i < meta->propertyCount(); ++i) {
                const QMetaProperty property = meta->property(i);
                switch (property.metaType().id()) {
                case QMetaType::Int:
                case QMetaType::Bool:
                case QMetaType::Double:
                case QMetaType::QString:
                    all.insert(object->objectName() + QLatin1Char('.') + QLatin1String(property.name()),
                               property.read(object));
                    break;
                default:
                    break;
                }
            }
        }
        return all;
    }

    QPointF at(const char* shape) const
    {
        const auto& s = control<Shape>(*form, shape);
        return {s.left(), s.top()};
    }

    Form1* form = nullptr;
    PictureBox* table = nullptr;
    FormTimer* timer = nullptr;
};

TEST_F(Form1PlayTest, EveryTickOfAMatchIsOneFrameAndPointerMovesWaitForTheNext)
{
    startMatch();
    PaintCounter counter(*table);
    auto& paddle1 = control<Shape>(*form, "paddle1");
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        for (int step = 0; step < 3; ++step)
            pointAt(float(600 + 60 * i + 20 * step), float(4200 + 10 * step));
        pumpFor(i == 0 ? 60 : 5);
        EXPECT_EQ(counter.paints, i) << "the pointer's moves wait for the tick";
        tick();
        EXPECT_EQ(counter.paints, i + 1) << "each tick is one frame";
        EXPECT_TRUE(counter.painted.contains(paddle1.geometry())) << "with the paddle where the pointer left it";
        EXPECT_TRUE(counter.painted.contains(control<Shape>(*form, "puck").geometry()));
    }
    EXPECT_FALSE(counter.painted.contains(QPoint(table->width() - 2, 2))) << "only where something moved";
}

// The pointer's moves as the window gets them from the platform are taken once a tick in a match: the
// paddle stays until the tick, then stands where the latest move left it, as a move handed to the table
// itself puts it; a click hands on the move held before it.
TEST_F(Form1PlayTest, TheWindowsPointerMovesInAMatchAreTakenAtTheTick)
{
    QWindow* window = form->windowHandle();
    ASSERT_NE(window, nullptr);
    auto& paddle1 = control<Shape>(*form, "paddle1");
    auto reportMove = [&](float x, float y, QEvent::Type type = QEvent::MouseMove) {
        const QPointF at = QPointF(table->mapTo(form, QPoint(0, 0))) + QPointF(x / 15, y / 15);
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent move(type, at, at, window->mapToGlobal(at), button,
                         type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &move);
    };
    auto placeOf = [&] { return QPointF(paddle1.left(), paddle1.top()); };
    startMatch();
    // Whole pixels, as a platform reports them.
    for (const auto& [x, y] : {std::pair{900.f, 4500.f}, std::pair{1500.f, 4800.f}, std::pair{705.f, 4995.f}}) {
        SCOPED_TRACE(x);
        const QPointF before = placeOf();
        reportMove(x - 300, y - 150);
        reportMove(x, y);
        EXPECT_EQ(placeOf(), before) << "the moves wait for the tick";
        tick();
        const QPointF taken = placeOf();
        EXPECT_NE(taken, before);
        pointAt(x, y);
        EXPECT_EQ(placeOf(), taken) << "the latest move was taken";
    }
    const QPointF before = placeOf();
    reportMove(1200, 4305);
    reportMove(1200, 4305, QEvent::MouseButtonPress);
    reportMove(1200, 4305, QEvent::MouseButtonRelease);
    EXPECT_NE(placeOf(), before) << "a click hands on the move before it";
}

TEST_F(Form1PlayTest, TicksAndWritesThatChangeNoPixelPaintNothing)
{
    tick();  // the puck comes to rest in the table's corner
    PaintCounter counter(*table);
    auto& paddle2 = control<Shape>(*form, "paddle2");
    int above = 0;
    for (int i = 0; i < 40; ++i) {
        const QRect before = paddle2.geometry();
        const int paints = counter.paints;
        tick();
        const bool seen = before.intersects(table->rect()) || paddle2.geometry().intersects(table->rect());
        EXPECT_EQ(counter.paints - paints, seen ? 1 : 0) << "tick " << i << ", paddle at " << paddle2.top();
        above += !seen;
    }
    EXPECT_GT(above, 10) << "the computer's paddle spends most idle ticks above the table";
    EXPECT_FALSE(counter.painted.intersects(QRect(0, 20, table->width(), table->height())))
        << "the paddle's dips repaint only the table's top";

    // In a match, a still puck in the player's half: the computer's paddle backs up to its goal line
    // and stays, and nothing moves any more.
    startMatch();
    rink::Table& rink = form->table();
    rink.vars.puckX = 1500;
    rink.vars.puckY = 4000;
    rink.vars.puckVX = rink.vars.puckVY = 0;
    tick(60);
    const int still = counter.paints;
    tick(5);
    ASSERT_EQ(counter.paints, still);

    // Writes of what each shape, line and the table already are, and a move of less than a pixel.
    for (const char* name : {"puck", "paddle1", "paddle2", "Picture1"}) {
        QObject* object = form->findChild<QObject*>(QString::fromLatin1(name));
        for (const char* property : {"Left", "Top", "Visible", "FillColor", "BackColor", "Enabled"})
            if (object->property(property).isValid())
                object->setProperty(property, object->property(property));
    }
    control<Line>(*form, "Line1").setProperty("Y1", 2880.0);
    table->setProperty("Enabled", false);
    table->setProperty("Enabled", true);
    auto& paddle1 = control<Shape>(*form, "paddle1");
    paddle1.setLeft(paddle1.left() + 3);
    pumpFor(60);
    tick(5);
    EXPECT_EQ(counter.paints, still) << "nothing visible changed";

    paddle1.setLeft(-2000);
    tick();
    const int gone = counter.paints;
    EXPECT_EQ(gone, still + 1) << "the paddle leaving the table is seen";
    for (int step = 0; step < 10; ++step) {
        paddle1.setLeft(-2000 - 100 * step);
        paddle1.setTop(100.f * float(step));
        tick();
    }
    EXPECT_EQ(counter.paints, gone) << "moves wholly outside the table are not";
}

TEST_F(Form1PlayTest, WithTheTickStoppedAChangeIsStillDrawnOnce)
{
    startMatch();
    pointAt(1500, 4500);
    form->Stopme_Click();
    PaintCounter counter(*table);
    EXPECT_TRUE(pumpUntil([&] { return counter.paints > 0; })) << "the pointer's last move is drawn after all";
    pumpFor(60);
    EXPECT_EQ(counter.paints, 1);
    auto& puck = control<Shape>(*form, "puck");
    puck.setFillColor(0x0080FF);
    EXPECT_TRUE(pumpUntil([&] { return counter.paints > 1; }));
    pumpFor(60);
    EXPECT_EQ(counter.paints, 2);
}

TEST_F(Form1PlayTest, PAndPauseFreezeTheMatchAndResumeIt)
{
    struct Case {
        Qt::Key key;
        const char* sentTo;  // the control with the focus, or null for the window
    };
    for (const Case& c : {Case{Qt::Key_P, nullptr}, Case{Qt::Key_Pause, nullptr}, Case{Qt::Key_P, "Stopme"},
                          Case{Qt::Key_Pause, "Picture1"}}) {
        SCOPED_TRACE(std::to_string(c.key) + (c.sentTo ? c.sentTo : ""));
        startMatch();
        tick(3);
        QWidget* target = c.sentTo ? &control<Control>(*form, c.sentTo) : static_cast<QWidget*>(form);
        rink::Table& rink = form->table();
        rink.vars.puckVX = 40;
        rink.vars.puckVY = 30;
        const QImage playing = table->grab().toImage();
        const QMap<QString, QVariant> before = states();
        cues.clear();
        x11::press(target, c.key);
        ASSERT_TRUE(form->isPaused());
        const QPointF puck = at("puck"), paddle1 = at("paddle1"), paddle2 = at("paddle2");
        PaintCounter counter(*table);
        tick(10);
        pointAt(900, 4000);
        tick(10);
        EXPECT_EQ(at("puck"), puck);
        EXPECT_EQ(at("paddle1"), paddle1) << "the paddle no longer follows the pointer";
        EXPECT_EQ(at("paddle2"), paddle2);
        EXPECT_FLOAT_EQ(rink.vars.puckVX, 40.f) << "the puck keeps its velocity";
        EXPECT_FLOAT_EQ(rink.vars.puckVY, 30.f);
        EXPECT_EQ(counter.paints, 1) << "the notice is drawn with the next tick, then nothing moves";
        EXPECT_EQ(table->notice(), QStringLiteral("Paused"));
        const QImage paused = table->grab().toImage();
        const QPoint middle(table->width() / 2, table->height() / 2 + 8);
        EXPECT_NE(paused.pixel(middle.x() - 30, middle.y()), playing.pixel(middle.x() - 30, middle.y()))
            << "a band is drawn over the table";
        EXPECT_TRUE(timer->isEnabled()) << "the tick runs on";
        const QMap<QString, QVariant> during = states();
        EXPECT_GT(during.size(), 300);
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            EXPECT_EQ(during.value(it.key()), it.value()) << it.key().toStdString() << " is left as it was";
        EXPECT_TRUE(table->isOn());
        EXPECT_TRUE(control<CommandButton>(*form, "Stopme").isShown());
        EXPECT_TRUE(cues.empty()) << "a pause is not a Stop";

        x11::press(target, c.key);
        EXPECT_FALSE(form->isPaused());
        EXPECT_TRUE(table->notice().isEmpty());
        tick();
        EXPECT_EQ(at("puck"), puck + QPointF(40, 30)) << "the match goes on from where it stood";
        pointAt(900, 4000);
        EXPECT_NEAR(at("paddle1").x(), 780, 0.01) << "and the paddle follows the pointer again";
        EXPECT_NEAR(at("paddle1").y(), 3880, 0.01);
        EXPECT_TRUE(cues.empty());
        form->Stopme_Click();
    }
}

TEST_F(Form1PlayTest, PauseKeysDoNothingOutsideAMatchAndStopEndsAPause)
{
    x11::press(form, Qt::Key_P);
    EXPECT_FALSE(form->isPaused()) << "before any match";
    startMatch();
    x11::press(form, Qt::Key_P, Qt::ControlModifier);
    EXPECT_FALSE(form->isPaused()) << "Ctrl+P is not P";
    x11::press(form, Qt::Key_Pause);
    ASSERT_TRUE(form->isPaused());
    form->Stopme_Click();
    EXPECT_FALSE(form->isPaused());
    EXPECT_TRUE(table->notice().isEmpty());
    x11::press(form, Qt::Key_P);
    EXPECT_FALSE(form->isPaused()) << "after Stop";
    startMatch();
    const QPointF puck = at("puck");
    tick();
    EXPECT_NE(at("puck"), puck) << "the next match plays";
}

TEST_F(Form1PlayTest, TheMatchPausesWhenTheGameLosesTheFocusOrIsMinimisedAndStaysPaused)
{
    enum class Loss { OtherWindow, NoWindow, Minimised };
    for (Loss loss : {Loss::OtherWindow, Loss::NoWindow, Loss::Minimised}) {
        SCOPED_TRACE(int(loss));
        Forms::activate(form);
        pumpFor(30);
        startMatch();
        ASSERT_FALSE(form->isPaused());
        {
            // Another program's window, as far as the game can tell: not one of its forms.
            QWidget other;
            switch (loss) {
            case Loss::OtherWindow:
                other.show();
                other.activateWindow();
                break;
            case Loss::NoWindow:
                QApplication::setActiveWindow(nullptr);
                break;
            case Loss::Minimised:
                form->setProperty("WindowState", int(Minimized));
                break;
            }
            EXPECT_TRUE(pumpUntil([&] { return form->isPaused(); }));
            const QPointF puck = at("puck");
            tick(5);
            EXPECT_EQ(at("puck"), puck);
        }
        form->setProperty("WindowState", int(Normal));
        // The window system still has the window focused after the deactivation asked of Qt alone.
        if (loss == Loss::NoWindow)
            QApplication::setActiveWindow(form);
        Forms::activate(form);
        pumpFor(30);
        EXPECT_TRUE(form->isPaused()) << "the focus coming back does not resume the match";
        x11::press(form, Qt::Key_P);
        EXPECT_FALSE(form->isPaused());
        form->Stopme_Click();
    }
}

TEST_F(Form1PlayTest, FocusMovingBetweenTheGamesWindowsDoesNotPause)
{
    startMatch();
    Forms::show<frmLogin>();
    pumpFor(30);
    Forms::activate(form);
    pumpFor(30);
    Forms::unload<frmLogin>();
    pumpFor(30);
    EXPECT_FALSE(form->isPaused());
    EXPECT_EQ(QApplication::activeWindow(), form);
    const QPointF puck = at("puck");
    tick();
    EXPECT_NE(at("puck"), puck);
}

}  // namespace
