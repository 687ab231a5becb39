#pragma once
// A cue's path as the game names it ("sounds\\dodge.wav"): the one reading of it, the key the cue loader
// keeps a cue by, and the file it leads to under the folders a cue is looked up in.

#include <QStringList>
#include <string>

namespace rinkulo {

// The folders a cue path is resolved against, in order: the current directory, the executable's
// folder, then the installed data folder of the executable's prefix (<prefix>/share/rinkulo).
QStringList cueSearchFolders();

// The parts of a cue path, with '\' or '/' between them, empty ones and "." left out; none for a path
// that can name no cue (empty, starting with '/', or climbing out with "..").
QStringList cuePathParts(const std::string& path);

// The key the loader keeps a cue by: its parts folded to one case with '/' between them, "" for a path
// that can name no cue.
std::string cueKey(const std::string& path);

// Where a cue path leads under the first of `folders` that holds it, matching each part without regard
// to case; "" when no such file exists.
std::string resolveCuePath(const std::string& fileName, const QStringList& folders);

}  // namespace rinkulo
