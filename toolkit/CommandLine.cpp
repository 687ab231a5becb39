// The command line both programs share, read with QCommandLineParser before the application object
// exists, and the opening of the application without Qt's abort when there is no display.
#include "toolkit/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace toolkit {
namespace {

const QString screenshotName = QStringLiteral("screenshot");
const QString scaleName = QStringLiteral("scale");
constexpr double largestScale = 4;

// Qt's own options, which QApplication reads after us: accepted as any Qt program accepts them, with
// one dash or two, and left out of the help. Those of the application and its window system, and the
// X11 spellings (-display, -geometry, -title, -icon, -name, -visual) whichever window system runs:
// Qt leaves an option of another window system alone.
const char* const qtValueOptions[] = {"platform",
                                      "platformpluginpath",
                                      "platformtheme",
                                      "plugin",
                                      "qwindowgeometry",
                                      "qwindowtitle",
                                      "qwindowicon",
                                      "session",
                                      "style",
                                      "stylesheet",
                                      "qmljsdebugger",
                                      "display",
                                      "geometry",
                                      "title",
                                      "icon",
                                      "name",
                                      "visual"};
const char* const qtSwitches[] = {"reverse", "widgetcount", "testability", "nograb", "dograb", "sync"};

// Each argument is parsed as Latin-1, one character a byte. The options' names, '-' and '=' are ASCII,
// which no byte of a multi-byte UTF-8 character is, so the arguments parse as they would as text; and
// a file argument turns back into exactly the bytes it came from, whatever their encoding.
QString byteText(const QByteArray& argument)
{
    return QString::fromLatin1(argument);
}

QByteArray bytesOf(const QString& word)
{
    return word.toLatin1();
}

// A word of the arguments, or a message quoting one, as the user reads it.
QString shown(const QString& word)
{
    return QString::fromLocal8Bit(bytesOf(word));
}

bool isNumber(const QString& word)
{
    bool ok = false;
    word.toInt(&ok);
    return ok;
}

// "--screenshot DIR MS": the wait is a second value, which QCommandLineParser's options do not take.
// Taken out of the list here, it is a number right after the folder.
std::optional<int> takeScreenshotWait(QStringList& arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& word = arguments[i];
        if (word == QLatin1String("--"))
            break;
        qsizetype waitAt = -1;
        if (word == QLatin1String("--screenshot") || word == QLatin1String("-screenshot"))
            waitAt = i + 2;
        else if (word.startsWith(QLatin1String("--screenshot=")))
            waitAt = i + 1;
        if (waitAt > 0 && waitAt < arguments.size() && isNumber(arguments[waitAt])) {
            const int ms = arguments[waitAt].toInt();
            arguments.removeAt(waitAt);
            return ms;
        }
    }
    return std::nullopt;
}

}  // namespace

CommandLineReading readCommandLine(const QByteArrayList& givenArguments, const ProgramInfo& program)
{
    CommandLineReading reading;
    QStringList arguments;
    for (const QByteArray& argument : givenArguments)
        arguments.append(byteText(argument));
    const std::optional<int> wait = takeScreenshotWait(arguments);

    QCommandLineParser parser;
    // "-platform offscreen" is one option, as Qt reads it, not eight letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QString::fromUtf8(program.summary));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addOption({screenshotName,
                      QStringLiteral("Run for MS milliseconds (300 by default), write each open window to "
                                     "DIR/NAME.png and exit."),
                      QStringLiteral("DIR [MS]")});
    for (const ProgramSwitch& option : program.switches)
        parser.addOption({{QString::fromLatin1(option.shortName), QString::fromLatin1(option.name)},
                          QString::fromUtf8(option.help)});
    if (program.scalable)
        parser.addOption({scaleName,
                          QStringLiteral("Draw every window F times larger, from 1 to 4 (fractions allowed)."),
                          QStringLiteral("F")});
    for (const char* name : qtValueOptions) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : qtSwitches) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    if (program.fileArgument)
        parser.addPositionalArgument(QString::fromUtf8(program.fileArgument), QString::fromUtf8(program.fileHelp),
                                     QStringLiteral("[%1]").arg(QString::fromUtf8(program.fileArgument)));

    const QString name = QString::fromUtf8(program.name);
    auto fail = [&](const QString& why) {
        reading.exitStatus = 2;
        reading.err = QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n").arg(name, why);
        return reading;
    };
    if (!parser.parse(arguments))
        return fail(shown(parser.errorText()));

    // --help-all, which QCommandLineParser adds, says the same: Qt's own options are not advertised.
    const bool helpAsked = parser.isSet(help) || parser.isSet(QStringLiteral("help-all"));
    if (helpAsked || parser.isSet(version)) {
        // The help text names the command as the application's arguments do; one that exists is used.
        std::optional<QCoreApplication> helper;
        std::vector<QByteArray> words;
        std::vector<char*> argv;
        int argc = 1;
        if (!QCoreApplication::instance()) {
            words.push_back(name.toLocal8Bit());
            argv = {words[0].data(), nullptr};
            helper.emplace(argc, argv.data());
        }
        reading.exitStatus = 0;
        reading.out =
            helpAsked ? parser.helpText() : QStringLiteral("%1 %2\n").arg(name, QStringLiteral(PROGRAM_VERSION));
        return reading;
    }

    if (parser.isSet(screenshotName)) {
        reading.line.screenshotFolder = shown(parser.value(screenshotName));
        if (wait)
            reading.line.screenshotWaitMs = *wait;
    }
    for (const ProgramSwitch& option : program.switches) {
        if (parser.isSet(QString::fromLatin1(option.name)))
            reading.line.switches.append(QString::fromLatin1(option.name));
    }
    if (program.scalable && parser.isSet(scaleName)) {
        bool ok = false;
        const double scale = parser.value(scaleName).toDouble(&ok);
        // The negated test also refuses NaN.
        if (!ok || !(scale >= 1 && scale <= largestScale))
            return fail(
                QStringLiteral("--scale takes a number from 1 to 4, not '%1'").arg(shown(parser.value(scaleName))));
        reading.line.scale = scale;
    }
    const QStringList rest = parser.positionalArguments();
    if (!rest.isEmpty()) {
        if (!program.fileArgument)
            return fail(QStringLiteral("unexpected argument '%1'").arg(shown(rest.first())));
        for (const QString& file : rest)
            reading.line.files.append(bytesOf(file));
    }
    return reading;
}

CommandLine readCommandLineOrExit(int argc, char** argv, const ProgramInfo& program)
{
    QByteArrayList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QByteArray(argv[i]));
    CommandLineReading reading = readCommandLine(arguments, program);
    if (!reading.exitStatus)
        return reading.line;
    QTextStream(*reading.exitStatus == 0 ? stdout : stderr) << (*reading.exitStatus == 0 ? reading.out : reading.err);
    std::exit(*reading.exitStatus);
}

namespace {

// What Qt says while the application opens, held back until it is known whether it opened.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};
std::vector<HeldMessage>* heldMessages = nullptr;
const char* openingProgram = nullptr;

void holdWhileOpening(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtFatalMsg) {
        heldMessages->push_back({type, QByteArray(context.category), text});
        return;
    }
    // Qt gives up when no platform plugin can start, which without a display is an ordinary outcome:
    // one line, then the exit status of a failure rather than an abort.
    QString why = text.section(QLatin1Char('\n'), 0, 0);
    for (const HeldMessage& held : *heldMessages) {
        if (held.category.startsWith("qt.qpa") && !held.text.isEmpty()) {
            why = held.text;
            break;
        }
    }
    std::fprintf(stderr, "%s: cannot open a display (%s)\n", openingProgram, qPrintable(why.trimmed()));
    std::fflush(stderr);
    std::_Exit(1);
}

}  // namespace

std::unique_ptr<QApplication> openApplication(int& argc, char** argv, const ProgramInfo& program)
{
    std::vector<HeldMessage> held;
    heldMessages = &held;
    openingProgram = program.name;
    const QtMessageHandler previous = qInstallMessageHandler(holdWhileOpening);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    heldMessages = nullptr;
    for (const HeldMessage& message : held) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
    return app;
}

}  // namespace toolkit
