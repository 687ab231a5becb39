// The Open dialog: Qt's file dialog, given the control's filter string.
#include "player/OpenDialog.h"

#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>

#include <dirent.h>

namespace tunebox {

OpenDialog::OpenDialog(QWidget* owner) : QObject(owner), owner(owner)
{
    setObjectName(QStringLiteral("Cd1"));
}

QStringList OpenDialog::nameFilters(const QString& filter)
{
    QStringList entries;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        // The description may already name its patterns, as in "Music(*.mp3;*.wav)".
        if (const qsizetype paren = description.indexOf(QLatin1Char('(')); paren > 0)
            description.truncate(paren);
        const QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        entries << QStringLiteral("%1 (%2)").arg(description.trimmed(), patterns.join(QLatin1Char(' ')));
    }
    return entries;
}

void OpenDialog::ShowOpen()
{
    QFileDialog dialog(owner);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Without a window system there is no native dialog to show; Qt's own can be driven by a test.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        dialog.setOption(QFileDialog::DontUseNativeDialog);
    const QStringList entries = nameFilters(filterText);
    if (!entries.isEmpty())
        dialog.setNameFilters(entries);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        chosen = dialog.selectedFiles().constFirst();
}

// Qt's dialog lists names as text, so a name that is not UTF-8 comes back with replacement characters,
// which encode to other bytes. The one entry of the folder that shows as the chosen name is that file.
QByteArray OpenDialog::filePath() const
{
    const QByteArray path = QFile::encodeName(chosen);
    const qsizetype slash = path.lastIndexOf('/');
    if (!chosen.contains(QChar::ReplacementCharacter) || slash < 0)
        return path;
    const QByteArray folder = slash == 0 ? QByteArray("/") : path.left(slash);
    const QString shown = QFile::decodeName(path.mid(slash + 1));
    QByteArray found;
    int matches = 0;
    if (DIR* dir = opendir(folder.constData())) {
        while (const dirent* entry = readdir(dir)) {
            if (QFile::decodeName(entry->d_name) == shown && ++matches == 1)
                found = entry->d_name;
        }
        closedir(dir);
    }
    if (matches != 1)
        return path;
    return (slash == 0 ? QByteArray() : folder) + '/' + found;
}

}  // namespace tunebox
