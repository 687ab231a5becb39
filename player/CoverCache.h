#pragma once
// The embedded pictures the desktop shows, kept as files in the user's cache folder
// ($XDG_CACHE_HOME/tunebox/covers) under names made from their own bytes, so nothing in a tag chooses
// a path. The folder must be a real folder of the user's; a file is written beside its name and renamed
// over it, so a link planted there is replaced and never followed; the folder keeps the most recently
// used covers only.
//
// Threads: `store` runs on any thread. A CoverCache object lives on the window thread: `request` and
// the `stored` signal are there, the writing on the object's own worker, which its destructor waits for
// a second at most (and no later than the player's deadline at exit): a worker held up by a folder that
// stopped answering is left to end by itself, holding only what it shares with the object.

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <thread>

namespace tunebox {

class CoverCache : public QObject {
    Q_OBJECT

public:
    // The bound of the folder: past either, the covers used longest ago go first.
    static constexpr int maxCovers = 200;
    static constexpr qint64 maxBytes = 20 * 1024 * 1024;

    // $XDG_CACHE_HOME/tunebox/covers, or ~/.cache/tunebox/covers; "" when there is no home either.
    static QString defaultFolder();
    // The same from the two variables' values: an XDG_CACHE_HOME that is not an absolute path is
    // passed over.
    static QString folderFor(const QByteArray& cacheHome, const QByteArray& home);

    // The picture as a file in `folder`, its path; "" for a picture that is neither PNG nor JPEG (known
    // by its first bytes: what the desktop shows), or with the reason in `why` when the folder is
    // refused or the file cannot be written. A cover already there is kept if it is a regular file
    // holding exactly the bytes its name says, and marked as used now; anything else there is replaced.
    static QString store(const QString& folder, const QByteArray& picture, QString* why = nullptr);

    // Covers go to `folder`, or to defaultFolder() as it is at each request when it is empty.
    explicit CoverCache(QObject* parent = nullptr, QString folder = QString());
    ~CoverCache() override;

    // Stores the picture on the worker; `stored` follows with this request's number and the file's URL
    // ("" for no cover). Only the newest request is answered: an older one still waiting is dropped.
    quint64 request(const QByteArray& picture);
    // The same for the picture a FLAC or Ogg file carries (EmbeddedPicture.h), read from the file on the
    // worker; a file without one is answered with "".
    quint64 requestFromFile(const QString& path);

signals:
    void stored(quint64 request, const QString& url);
    // The worker has answered a request; emitted on the worker, taken on the object's own thread.
    void answered();

private:
    friend class PlayerProbe;
    struct Job {
        quint64 number;
        QString folder;
        QByteArray picture;
        QString file;  // read the picture from this file, when set
    };
    struct Answer {
        quint64 number;
        QString url;
        QString why;
    };
    quint64 queue(QByteArray picture, QString file);
    struct Shared;
    static void work(const std::shared_ptr<Shared>& shared);
    void holdWorker(std::function<void()> hold);
    void takeAnswers();
    void sayOnce(const QString& why);

    QString folder_;
    quint64 newest_ = 0;  // the window thread's alone
    QSet<QString> said_;
    // What passes between the window thread and the worker, answers included, so nothing is shared
    // that only Qt's own event queue would order; the worker may outlive the object.
    const std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

}  // namespace tunebox
