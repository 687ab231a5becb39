#pragma once
// The player's start-up, as main runs it: the start-up form loaded, shown and activated, and the music
// files named on the command line, if any, queued with the first that opens playing.

#include "toolkit/CommandLine.h"

#include <QByteArrayList>

namespace tunebox {

// Runs the player's start-up and returns; the caller owns the QApplication and runs its event loop.
void startUp();

// The start-up with several files, folders, M3U or PLS playlists or cue sheets, paths or file: URIs as
// the system spells them: what they hold makes the queue, in order, and the first entry that opens
// plays; each that cannot be opened says why on stderr.
// A file that cannot be opened leaves the window open with nothing new loaded; returns whether one plays.
bool startUp(const QByteArrayList& files);

// The player's own switch: the files go to the end of the running player's queue instead of replacing it.
inline constexpr toolkit::ProgramSwitch programSwitches[] = {
    {"enqueue", "e", "Add the files to the end of the running player's queue instead of playing them now."}};

// The player's command line: the options both programs take, and music files, paths or file: URIs.
inline constexpr toolkit::ProgramInfo programInfo{
    .name = "tunebox",
    .summary = "Tunebox: a small music player. A player already running on the desktop takes the files.",
    .fileArgument = "FILE...",
    .fileHelp = "Music to play one after another: MP3, WAV, FLAC, Ogg Vorbis or Opus files, folders of them, "
                "M3U or PLS playlists and cue sheets.",
    .switches = programSwitches};

}  // namespace tunebox
