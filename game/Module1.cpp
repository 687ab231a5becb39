// The cue routine: requests go to the cue loader, which plays them on one channel for cues and one for
// the wall beep, with the two sounds the program carries itself (the default sound and the beep).
#include "game/Module1.h"

#include "game/CueLoader.h"
#include "toolkit/sound.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace rinkulo {
namespace {

// The entry of a folder whose name matches without regard to case, preferring an exact match.
QString matchEntry(const QDir& folder, const QString& name)
{
    if (folder.exists(name))
        return name;
    const QStringList entries = folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    return {};
}

QString resolveUnder(const QString& base, const QStringList& parts)
{
    QDir folder(base);
    for (int i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        if (part.isEmpty() || part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            // A cue never leaves the folders it is looked up in.
            return {};
        }
        const QString entry = matchEntry(folder, part);
        if (entry.isEmpty())
            return {};
        if (i + 1 == parts.size()) {
            const QFileInfo file(folder.filePath(entry));
            return file.isFile() ? file.filePath() : QString();
        }
        if (!folder.cd(entry))
            return {};
    }
    return {};
}

}  // namespace

std::string resolveCuePath(const std::string& fileName)
{
    const QStringList parts = QString::fromStdString(fileName).split(QRegularExpression(QStringLiteral("[\\\\/]")));
    if (QDir::isAbsolutePath(QString::fromStdString(fileName)))
        return {};
    for (const QString& base : cueSearchFolders()) {
        const QString found = resolveUnder(base, parts);
        if (!found.isEmpty())
            return found.toStdString();
    }
    return {};
}

void loadCues()
{
    cues::start();
}

void releaseAudioWhenIdle(std::chrono::milliseconds linger)
{
    cues::releaseDeviceWhenIdle(linger);
}

bool waitForCues(std::chrono::milliseconds timeout)
{
    return cues::waitUntilSettled(timeout);
}

void PlaySoundFile(const std::string& fileName)
{
    toolkit::reportCue(fileName);
    cues::play(fileName);
}

void beep()
{
    toolkit::reportCue("<beep>");
    cues::playBeep();
}

}  // namespace rinkulo
