#pragma once
// What both programs do around their start-up: the look of the controls, and the command-line
// option that renders every open window to PNG files instead of running.

#include "toolkit/CommandLine.h"

#include <QApplication>
#include <functional>

namespace toolkit {

// Sets the style and fonts the forms are drawn with. Call once the QApplication exists.
void prepareLook();

// Runs startUp, then either the event loop or, with "--screenshot DIR [MS]", lets the program run
// for MS milliseconds (default 300), writes each open form to DIR/<form name>.png and exits.
int runProgram(QApplication& app, const CommandLine& line, const std::function<void()>& startUp);

}  // namespace toolkit
