// One tick of the game window with its drawing, on the offscreen platform: the physics core, the
// shapes moved, the sounds asked for, and the repaint of what changed.
#include "game/Form1.h"
#include "game/app.h"
#include "toolkit/Program.h"

#include <QMouseEvent>
#include <benchmark/benchmark.h>

namespace {

enum class Drawing { AtMostOncePerFrame, AfterEveryTick };

void sweepAndTick(benchmark::State& state, Drawing drawing)
{
    auto* form = toolkit::Forms::find<rinkulo::Form1>();
    form->ctl<toolkit::CommandButton>(QStringLiteral("startme")).setShown(true);
    form->startme_Click();
    auto& timer = form->ctl<toolkit::FormTimer>(QStringLiteral("Timer1"));
    auto& table = form->ctl<toolkit::PictureBox>(QStringLiteral("Picture1"));
    int step = 0;
    for (auto _ : state) {
        // The pointer sweeps the player's half so the paddle moves and strikes the puck now and then.
        const double x = 50 + (step * 7) % 180, y = 200 + (step * 3) % 170;
        QMouseEvent move(QEvent::MouseMove, QPointF(x, y), QPointF(), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&table, &move);
        timer.fire();
        if (drawing == Drawing::AfterEveryTick)
            table.flushFrame();
        QCoreApplication::processEvents();
        if (!timer.isEnabled() || ++step % 4000 == 0)
            form->startme_Click();
    }
}

// The table draws one frame at the end of every tick that changes it, however fast the ticks come;
// windowTickDrawingEach also asks for a frame after each tick, which then finds nothing left to draw.
void windowTick(benchmark::State& state)
{
    sweepAndTick(state, Drawing::AtMostOncePerFrame);
}
BENCHMARK(windowTick)->Unit(benchmark::kMicrosecond);

void windowTickDrawingEach(benchmark::State& state)
{
    sweepAndTick(state, Drawing::AfterEveryTick);
}
BENCHMARK(windowTickDrawingEach)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SDL_AUDIODRIVER", "dummy");
    qputenv("TOOLKIT_MANUAL_TIMERS", "1");
    QApplication app(argc, argv);
    toolkit::prepareLook();
    rinkulo::startUp();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
