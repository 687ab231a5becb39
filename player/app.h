#pragma once
// The player's start-up, as main runs it: the start-up form loaded, shown and activated, and the music
// file named on the command line, if any, opened and playing.

#include "toolkit/CommandLine.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tunebox {

// Runs the player's start-up and returns; the caller owns the QApplication and runs its event loop.
void startUp();

// The start-up, then `file` opened as if chosen in the Open dialog and played. A file that cannot be
// opened leaves the window open with nothing new loaded and says why on stderr; returns whether it
// plays.
bool startUp(const QString& file);

// The player's command line: the options both programs take, and one music file.
inline constexpr toolkit::ProgramInfo programInfo{.name = "tunebox",
                                                  .summary = "Tunebox: a small player for MP3 and WAV files.",
                                                  .fileArgument = "FILE",
                                                  .fileHelp = "An MP3 or WAV file to play at once."};

// The music file named by the program's arguments (the application's name first): the first
// argument that is not part of "--screenshot DIR [MS]", or none when the arguments are wrong.
std::optional<QString> fileArgument(const QStringList& arguments);

}  // namespace tunebox
