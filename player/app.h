#pragma once
// The player's start-up, as main runs it: the start-up form loaded, shown and activated, and the music
// file named on the command line, if any, opened and playing.

#include "toolkit/CommandLine.h"

#include <QByteArrayList>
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
// The start-up with several files, paths or file: URIs as the system spells them: they make the
// queue, in order, and the first that opens plays; each that cannot be opened says why on stderr.
bool startUp(const QByteArrayList& files);

// The player's command line: the options both programs take, and music files.
inline constexpr toolkit::ProgramInfo programInfo{
    .name = "tunebox",
    .summary = "Tunebox: a small music player.",
    .fileArgument = "FILE...",
    .fileHelp = "Music files to play one after another: MP3, WAV, FLAC, Ogg Vorbis or Opus."};

// The music file named by the program's arguments (the application's name first): the first
// argument that is not part of "--screenshot DIR [MS]", or none when the arguments are wrong.
std::optional<QString> fileArgument(const QStringList& arguments);

// Every music file the arguments (the application's name first) name, in order, as the bytes the
// system gave: an argument that is not UTF-8 comes out as it went in. None when the arguments are wrong.
QByteArrayList fileArguments(const QByteArrayList& arguments);

}  // namespace tunebox
