// A cue's path, read once: split at either separator, matched part by part without regard to case,
// never leaving the folders it is looked up in.
#include "game/CuePath.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <sys/stat.h>

#include <cstdint>
#include <mutex>

namespace rinkulo {
namespace {

// The folder's entry named `name` without regard to case: of several, the first in name order, as a
// sorted listing would give it. Entries are read one at a time, so a folder of any size costs the
// memory of one name.
QString scanFolder(const QString& folder, const QString& name)
{
    QString found;
    QDirIterator entries(folder, QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden);
    while (entries.hasNext()) {
        entries.next();
        const QString entry = entries.fileName();
        if (entry.compare(name, Qt::CaseInsensitive) == 0 && (found.isEmpty() || entry < found))
            found = entry;
    }
    return found;
}

// What scans found, so that a folder is read once for a name, not once for each cue that passes
// through it (the current folder, looked in first, may hold anything). A folder's answers are kept
// until its modification time changes, which any entry added, removed or renamed does. The names kept
// are the ones asked for, a few dozen; past `maxNames` all are forgotten and scans start again.
class ScanMemo {
public:
    QString match(const QString& folder, const QString& name)
    {
        struct stat info { };
        if (::stat(QFile::encodeName(folder).constData(), &info) != 0)
            return {};
        const std::int64_t changed = std::int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
        const QString key = name.toCaseFolded();
        {
            const std::lock_guard lock(mutex_);
            const auto kept = folders_.constFind(folder);
            if (kept != folders_.cend() && kept->changed == changed) {
                const auto answer = kept->names.constFind(key);
                if (answer != kept->names.cend())
                    return *answer;
            }
        }
        // Cues load on threads of their own; two may scan the same folder at once, and both keep the same
        // answer.
        const QString found = scanFolder(folder, name);
        const std::lock_guard lock(mutex_);
        if (kept_ >= maxNames) {
            folders_.clear();
            kept_ = 0;
        }
        Folder& entry = folders_[folder];
        if (entry.changed != changed) {
            kept_ -= entry.names.size();
            entry = Folder{changed, {}};
        }
        if (!entry.names.contains(key))
            ++kept_;
        entry.names.insert(key, found);
        return found;
    }

private:
    static constexpr qsizetype maxNames = 1024;
    struct Folder {
        std::int64_t changed = -1;
        QHash<QString, QString> names;  // a name folded to one case, and its entry ("" for none)
    };
    std::mutex mutex_;
    QHash<QString, Folder> folders_;  // under mutex_, as is the next
    qsizetype kept_ = 0;
};

ScanMemo& scans()
{
    static ScanMemo memo;
    return memo;
}

// The entry of a folder whose name matches without regard to case, preferring an exact match.
QString matchEntry(const QDir& folder, const QString& name)
{
    if (folder.exists(name))
        return name;
    return scans().match(folder.absolutePath(), name);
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
