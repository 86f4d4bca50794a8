// velmora_tick20: the game as it ships, each of its ticks 20 ms after the last, for timing play.
//
// bench/startup.sh times play at the game's fastest tick with it. It is the game's own library
// and start-up; only the interval differs: after every tick it is set back to 20 ms, whatever
// the rules set (600 ms at a start, 20 ms less for each food). A game's first tick comes after
// the rules' 600 ms. Never installed.
#include "app/startup.h"
#include "app/tform1.h"
#include "support/ticktimer.h"

#include <QCoreApplication>
#include <QTimer>

#include <utility>

namespace {

constexpr int kTickMs = 20;

// Runs once the event loop runs, when the main window exists.
void fixTick() {
    if (!Form1) {
        QTimer::singleShot(0, fixTick);
        return;
    }
    TickTimer* timer = Form1->Timer1;
    timer->OnTimer = [timer, tick = std::move(timer->OnTimer)] {
        tick();
        timer->setInterval(kTickMs);
    };
}

void armFixTick() {
    QTimer::singleShot(0, fixTick);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(armFixTick)

int main(int argc, char** argv) {
    return runVelmora(argc, argv);
}
