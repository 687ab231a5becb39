// Cue sheets read word by word: a keyword and its arguments, quoted ones whole; a line that is too
// long or makes no sense is passed over.
#include "player/CueSheet.h"

#include "player/engine/RangeDecoder.h"

namespace tunebox {
namespace {

// A cue sheet's words: a keyword and its arguments, quoted ones taken whole.
QByteArrayList cueWords(const QByteArray& line)
{
    QByteArrayList words;
    qsizetype i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size())
            break;
        if (line[i] == '"') {
            const qsizetype close = line.indexOf('"', i + 1);
            // An unclosed quote takes the rest of the line; `i` then lands past the end and the
            // loop stops. A pair with nothing between still gives an empty word, so later
            // arguments keep their places.
            const qsizetype end = close < 0 ? line.size() : close;
            words << line.mid(i + 1, end - i - 1);
            i = end + 1;
        } else {
            // A quote inside an unquoted word is an ordinary character: only one at a word's start
            // groups blanks.
            qsizetype end = i;
            while (end < line.size() && line[end] != ' ' && line[end] != '\t')
                ++end;
            words << line.mid(i, end - i);
            i = end;
        }
    }
    return words;
}

// mm:ss:ff, in frames of 1/75 s; -1 for anything else.
qint64 cueTime(const QByteArray& text)
{
    const QByteArrayList parts = text.split(':');
    if (parts.size() != 3)
        return -1;
    bool ok[3];
    const qint64 minutes = parts[0].toLongLong(&ok[0]);
    const qint64 seconds = parts[1].toLongLong(&ok[1]);
    const qint64 frames = parts[2].toLongLong(&ok[2]);
    if (!ok[0] || !ok[1] || !ok[2] || minutes < 0 || minutes > 9999 || seconds < 0 || seconds > 59 || frames < 0
        || frames >= FileSpan::cueFramesPerSecond)
        return -1;
    // 03:25:40 gives (3 * 60 + 25) * 75 + 40 = 15415.
    return (minutes * 60 + seconds) * FileSpan::cueFramesPerSecond + frames;
}

}  // namespace

QString cueTimeText(qint64 frames)
{
    // The inverse of cueTime: 15415 gives 15415 / 4500 = 3, 205 % 60 = 25 and 15415 % 75 = 40, so
    // 03:25:40. Minutes past 99 widen the field.
    return QStringLiteral("%1:%2:%3")
        .arg(frames / (60 * FileSpan::cueFramesPerSecond), 2, 10, QLatin1Char('0'))
        .arg(frames / FileSpan::cueFramesPerSecond % 60, 2, 10, QLatin1Char('0'))
        .arg(frames % FileSpan::cueFramesPerSecond, 2, 10, QLatin1Char('0'));
}

CueSheet readCueSheet(LineReader& reader, qsizetype maxTracks, const std::atomic<bool>& abort)
{
    CueSheet sheet;
    std::string sheetPerformer;
    QByteArray file;
    QByteArray line;
    bool overlong = false;
    // An abort returns the tracks read so far, with `cut` still false.
    while (!abort && reader.next(line, overlong)) {
        if (overlong)
            continue;
        const QByteArrayList words = cueWords(line);
        if (words.size() < 2)
            continue;
        const QByteArray keyword = words[0].toUpper();
        std::vector<CueTrack>& tracks = sheet.tracks;
        if (keyword == "FILE") {
            file = words[1];
        } else if (keyword == "TRACK") {
            // Only a TRACK beyond the limit sets `cut`; a sheet of exactly `maxTracks` is whole.
            // The last track kept already has its lines, as they come before this one.
            if (qsizetype(tracks.size()) >= maxTracks) {
                sheet.cut = true;
                break;
            }
            // The file and performer are copied as they stand now, so a later FILE changes only
            // the tracks after it.
            tracks.push_back({file, words[1], -1, {}, sheetPerformer});
        } else if (keyword == "TITLE" || keyword == "PERFORMER") {
            const std::string text = textOf(words[1]).toStdString();
            // Names before the first TRACK belong to the sheet: its PERFORMER becomes the tracks'
            // default, its TITLE is dropped.
            if (!tracks.empty())
                (keyword == "TITLE" ? tracks.back().title : tracks.back().performer) = text;
            else if (keyword == "PERFORMER")
                sheetPerformer = text;
        } else if (keyword == "INDEX" && words.size() >= 3 && words[1].toInt() == 1 && !tracks.empty()) {
            // Other indexes, such as 00, leave the start alone; a bad time sets it to -1.
            tracks.back().start = cueTime(words[2]);
        }
    }
    return sheet;
}

}  // namespace tunebox
