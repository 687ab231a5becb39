#pragma once
// What both programs read from their command line before any window can open: --help, --version,
// "--screenshot DIR [MS]", for the game "--scale F" and, for the player, the files to play. Reading
// it needs no display, and opening the application says in one line when no display can be opened.

#include <QApplication>
#include <QByteArrayList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <span>

namespace toolkit {

// A switch of the program's own: "--name", or "-s" for short.
struct ProgramSwitch {
    const char* name;
    const char* shortName;
    const char* help;
};

struct ProgramInfo {
    const char* name;     // the command, as help and errors name it
    const char* summary;  // one line on what the program is
    // The one file argument the program takes ("FILE") and what it is for; null for none.
    const char* fileArgument = nullptr;
    const char* fileHelp = nullptr;
    std::span<const ProgramSwitch> switches = {};
    // Whether the program takes "--scale F", every window drawn F times larger.
    bool scalable = false;
};

struct CommandLine {
    std::optional<QString> screenshotFolder;
    int screenshotWaitMs = 300;
    // From 1 to 4, fractions allowed; none when not asked.
    std::optional<double> scale;
    // The files named, in order, each as the very bytes of its argument: a name need not be UTF-8.
    QByteArrayList files;
    // The long names of the program's own switches given.
    QStringList switches;
};

// The outcome of reading the arguments as the system gave them (the command's name first): either the
// command line, or the exit status and what to print: 0 with the help or version on stdout, 2 with an
// error on stderr.
struct CommandLineReading {
    CommandLine line;
    std::optional<int> exitStatus;
    QString out;
    QString err;
};
CommandLineReading readCommandLine(const QByteArrayList& arguments, const ProgramInfo& program);

// Reads argv; for --help, --version or a mistake, prints what readCommandLine says and exits.
CommandLine readCommandLineOrExit(int argc, char** argv, const ProgramInfo& program);

// The application object. When no display can be opened, says so on one line and exits with status 1
// instead of letting Qt abort.
std::unique_ptr<QApplication> openApplication(int& argc, char** argv, const ProgramInfo& program);

}  // namespace toolkit
