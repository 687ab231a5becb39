// A cue's path, read once: split at either separator, matched part by part without regard to case,
// never leaving the folders it is looked up in.
#include "game/CuePath.h"

#include <QCoreApplication>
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

QStringList cueSearchFolders()
{
    const QString beside = QCoreApplication::applicationDirPath();
    return {QDir::currentPath(), beside, QDir::cleanPath(beside + QStringLiteral("/../share/rinkulo"))};
}

QStringList cuePathParts(const std::string& path)
{
    const QString slashed = QString::fromStdString(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList parts = slashed.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    parts.removeAll(QStringLiteral("."));
    // A cue never leaves the folders it is looked up in; a leading backslash and ":/" are absolute too.
    if (QDir::isAbsolutePath(slashed) || parts.contains(QStringLiteral("..")))
        return {};
    return parts;
}

std::string cueKey(const std::string& path)
{
    return cuePathParts(path).join(QLatin1Char('/')).toCaseFolded().toStdString();
}

std::string resolveCuePath(const std::string& fileName, const QStringList& folders)
{
    const QStringList parts = cuePathParts(fileName);
    if (parts.isEmpty())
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

}  // namespace rinkulo
