// The cue routine: requests go to the cue loader; paths are resolved here, part by part.
#include "game/Module1.h"

#include "game/CueLoader.h"
#include "toolkit/sound.h"

#include <QDir>
#include <QFileInfo>

namespace rinkulo {
namespace {

// The entry of a folder whose name matches without regard to case, preferring an exact match.
QString matchEntry(const QDir& folder, const QString& name)
{
    if (folder.exists(name))
        return name;
    for (const QString& entry : folder.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    return {};
}

}  // namespace

std::string resolveCuePath(const std::string& fileName, const QStringList& folders)
{
    const QString path = QString::fromStdString(fileName).replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    parts.removeAll(QStringLiteral("."));
    // A cue never leaves the folders it is looked up in.
    if (parts.isEmpty() || QDir::isAbsolutePath(path) || parts.contains(QStringLiteral("..")))
        return {};
    for (const QString& base : folders) {
        QDir folder(base);
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const QString entry = matchEntry(folder, parts[i]);
            if (entry.isEmpty() || (i + 1 < parts.size() && !folder.cd(entry)))
                break;
            // The last part names anything but a folder; what kind of file it is, the loader checks as it
            // opens it.
            const QFileInfo found(folder.filePath(entry));
            if (i + 1 == parts.size() && !found.isDir())
                return found.filePath().toStdString();
        }
    }
    return {};
}

void loadCues()
{
    cues::start();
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
