#pragma once
// What both programs do around their start-up: what Qt is told before the application exists, the
// look of the controls, and the command-line option that renders every open window to PNG files
// instead of running.

#include "toolkit/CommandLine.h"

#include <QApplication>
#include <functional>
#include <optional>

namespace toolkit {

// Where no session bus is named and none listens at its usual place ($XDG_RUNTIME_DIR/bus), names
// that place, so that libdbus finds no bus there instead of trying to start one (which Qt's bus thread
// would make the window thread wait on). Programs started from this one look in the same place.
void lookForSessionBusWithoutStartingOne();

// Qt's own scale factor, as "--scale F" asks, set until the application object exists: Qt reads it
// only then, and programs started later (a link's browser) keep the user's own.
class ScaledWindows {
public:
    explicit ScaledWindows(const CommandLine& line);
    // Gives the user's setting back; call once the application object exists.
    void applicationMade();

private:
    std::optional<QByteArray> userFactor;
    bool scaled = false;
};

// Sets the style and fonts the forms are drawn with. Call once the QApplication exists.
void prepareLook();

// Runs startUp, then either the event loop or, with "--screenshot DIR [MS]", lets the program run
// for MS milliseconds (default 300), writes each open form to DIR/<form name>.png and exits.
int runProgram(QApplication& app, const CommandLine& line, const std::function<void()>& startUp);

}  // namespace toolkit
