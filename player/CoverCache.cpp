// The covers folder. Every step after the folder is opened goes through that open folder (openat,
// renameat, unlinkat), so the folder cannot be swapped for another one half way.
#include "player/CoverCache.h"

#include "player/EmbeddedPicture.h"
#include "player/engine/ClosingTime.h"
#include "toolkit/Printable.h"
#include "toolkit/SafeFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <QUrl>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace tunebox {
namespace {

// How long the object's end waits for a worker held up in the folder.
constexpr std::chrono::seconds closeWait{1};

// A file descriptor, closed when it goes.
class Fd {
public:
    explicit Fd(int fd = -1) : fd(fd) { }
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd; }
    int release() { return std::exchange(fd, -1); }
    explicit operator bool() const { return fd >= 0; }

private:
    int fd;
};

const QByteArray tempPrefix = QByteArrayLiteral(".cover-");
// A temporary file this old was left by a write that never finished.
constexpr time_t staleTempSeconds = 3600;
constexpr qsizetype hashHexLength = 64;

const char* suffixOf(const QByteArray& picture)
{
    if (picture.startsWith("\x89PNG\r\n\x1a\n"))
        return ".png";
    if (picture.startsWith("\xFF\xD8\xFF"))
        return ".jpg";
    return nullptr;
}

bool isCoverName(const QByteArray& name)
{
    if (name.size() != hashHexLength + 4 || !(name.endsWith(".png") || name.endsWith(".jpg")))
        return false;
    return std::all_of(name.begin(), name.begin() + hashHexLength,
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool before(const timespec& a, const timespec& b)
{
    return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec;
}

// Opens the covers folder, made 0700 with whatever folders above it are missing. A link, something
// that is not a folder, or a folder of another user's is refused.
int openFolder(const QString& folder, QString* why)
{
    const QByteArray path = QFile::encodeName(folder);
    // Where the way down stops (a read-only folder, one not searchable, a file), the folders below
    // fail for want of it: the first folder that could not be made says why.
    QByteArray notMade;
    int notMadeError = 0;
    for (qsizetype slash = path.indexOf('/', 1); slash != -1; slash = path.indexOf('/', slash + 1)) {
        if (::mkdir(path.left(slash).constData(), 0700) != 0 && errno != EEXIST && notMade.isEmpty()) {
            notMadeError = errno;
            notMade = path.left(slash);
        }
    }
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        if (notMade.isEmpty()) {
            notMadeError = errno;
            notMade = path;
        }
        *why = QStringLiteral("%1 cannot be made: %2").arg(QFile::decodeName(notMade), systemError(notMadeError));
        return -1;
    }
    struct stat seen { };
    if (::lstat(path.constData(), &seen) == 0 && S_ISLNK(seen.st_mode)) {
        *why = QStringLiteral("%1 is a link").arg(folder);
        return -1;
    }
    Fd dir(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir) {
        *why = errno == ELOOP ? QStringLiteral("%1 is a link").arg(folder)
                              : QStringLiteral("%1 cannot be opened: %2").arg(folder, systemError(errno));
        return -1;
    }
    if (::fstat(dir.get(), &seen) != 0 || !S_ISDIR(seen.st_mode)) {
        *why = QStringLiteral("%1 is not a folder").arg(folder);
        return -1;
    }
    if (seen.st_uid != ::geteuid()) {
        *why = QStringLiteral("%1 belongs to another user").arg(folder);
        return -1;
    }
    return dir.release();
}

// True when `name` in the folder is a regular file (not a link to one) whose bytes are the picture's:
// it hashes to its own name and holds exactly as many bytes. It is marked as used now.
bool holds(int dir, const QByteArray& name, const QByteArray& picture)
{
    // Non-blocking: a pipe planted at the name must not hold the worker.
    Fd file(::openat(dir, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat seen { };
    if (!file || ::fstat(file.get(), &seen) != 0 || !S_ISREG(seen.st_mode) || seen.st_size != picture.size())
        return false;
    QByteArray bytes(picture.size(), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(file.get(), bytes.data() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    char extra = 0;
    if (::read(file.get(), &extra, 1) != 0)
        return false;
    if (!name.startsWith(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()))
        return false;
    ::futimens(file.get(), nullptr);
    return true;
}

// Keeps the folder within its bound: newest used first, covers are kept until either the count or
// the bytes would pass it, and that one and every older one go. `kept` stays whatever its age.
void prune(int dir, const QByteArray& kept)
{
    DIR* listing = ::fdopendir(::dup(dir));
    if (!listing)
        return;
    struct Entry {
        QByteArray name;
        timespec used;
        qint64 bytes;
    };
    std::vector<Entry> covers;
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        struct stat seen { };
        if (!(isCoverName(name) || name.startsWith(tempPrefix))
            || ::fstatat(dir, name.constData(), &seen, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (name.startsWith(tempPrefix)) {
            if (S_ISREG(seen.st_mode) && now - seen.st_mtim.tv_sec > staleTempSeconds)
                ::unlinkat(dir, name.constData(), 0);
            continue;
        }
        covers.push_back({name, seen.st_mtim, S_ISREG(seen.st_mode) ? qint64(seen.st_size) : 0});
    }
    ::closedir(listing);
    std::sort(covers.begin(), covers.end(), [&](const Entry& a, const Entry& b) {
        if ((a.name == kept) != (b.name == kept))
            return a.name == kept;
        return before(b.used, a.used);
    });
    int count = 0;
    qint64 bytes = 0;
    bool full = false;
    for (const Entry& cover : covers) {
        full = full || count + 1 > CoverCache::maxCovers || bytes + cover.bytes > CoverCache::maxBytes;
        if (full && cover.name != kept) {
            ::unlinkat(dir, cover.name.constData(), 0);
            continue;
        }
        ++count;
        bytes += cover.bytes;
    }
}

}  // namespace

QString CoverCache::defaultFolder()
{
    return folderFor(qgetenv("XDG_CACHE_HOME"), qgetenv("HOME"));
}

// A relative XDG_CACHE_HOME is no cache folder and is passed over for the home's, as the desktop's
// rules for these variables say. No home and no cache folder named: no covers, rather than a folder at
// the root or below the current one.
QString CoverCache::folderFor(const QByteArray& cacheHome, const QByteArray& home)
{
    QString cache;
    if (cacheHome.startsWith('/'))
        cache = QFile::decodeName(cacheHome);
    else if (home.startsWith('/'))
        cache = QFile::decodeName(home) + QStringLiteral("/.cache");
    else
        return {};
    return QDir::cleanPath(cache + QStringLiteral("/tunebox/covers"));
}

QString CoverCache::store(const QString& folder, const QByteArray& picture, QString* why)
{
    QString reason;
    why = why ? why : &reason;
    const char* suffix = suffixOf(picture);
    if (!suffix)
        return {};
    if (picture.size() > maxBytes) {
        *why = QStringLiteral("a cover of %1 bytes is larger than the whole cache").arg(picture.size());
        return {};
    }
    if (!folder.startsWith(QLatin1Char('/'))) {
        *why = QStringLiteral("there is no cache folder");
        return {};
    }
    const Fd dir(openFolder(folder, why));
    if (!dir)
        return {};
    const QByteArray name = QCryptographicHash::hash(picture, QCryptographicHash::Sha256).toHex() + suffix;
    const QString path = folder + QLatin1Char('/') + QString::fromLatin1(name);
    if (holds(dir.get(), name, picture))
        return path;
    if (const int error = toolkit::replaceFileAt(dir.get(), name, picture, tempPrefix); error != 0) {
        *why = QStringLiteral("a cover cannot be written: %1").arg(systemError(error));
        return {};
    }
    prune(dir.get(), name);
    return path;
}

// The worker's side: the request waiting, the answers, and the object to tell, none once it is gone.
struct CoverCache::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::optional<Job> job;
    std::vector<Answer> answers;
    bool quit = false;
    bool ended = false;
    CoverCache* owner = nullptr;
    // A test's hold, called on the worker before each cover is stored, as a folder that stopped
    // answering holds the worker up.
    std::function<void()> hold;
};

CoverCache::CoverCache(QObject* parent, QString folder)
    : QObject(parent), folder_(std::move(folder)), shared_(std::make_shared<Shared>())
{
    shared_->owner = this;
    connect(this, &CoverCache::answered, this, &CoverCache::takeAnswers, Qt::QueuedConnection);
}

CoverCache::~CoverCache()
{
    std::unique_lock lock(shared_->mutex);
    shared_->quit = true;
    shared_->owner = nullptr;
    shared_->job.reset();
    shared_->wake.notify_all();
    if (!thread_.joinable())
        return;
    if (shared_->wake.wait_until(lock, closing::waitUntil(closeWait), [this] { return shared_->ended; })) {
        lock.unlock();
        thread_.join();
        return;
    }
    QTextStream(stderr) << "tunebox: the covers folder does not answer; the player closes without it" << Qt::endl;
    thread_.detach();
}

quint64 CoverCache::request(const QByteArray& picture)
{
    return queue(picture, QString());
}

quint64 CoverCache::requestFromFile(const QString& path)
{
    return queue(QByteArray(), path);
}

quint64 CoverCache::queue(QByteArray picture, QString file)
{
    const quint64 number = ++newest_;
    const QString folder = folder_.isEmpty() ? defaultFolder() : folder_;
    {
        const std::lock_guard lock(shared_->mutex);
        // An older request still waiting is dropped: only the newest is answered.
        shared_->job = Job{number, folder, std::move(picture), std::move(file)};
        if (!thread_.joinable())
            thread_ = std::thread([shared = shared_] { work(shared); });
    }
    shared_->wake.notify_all();
    return number;
}

void CoverCache::holdWorker(std::function<void()> hold)
{
    const std::lock_guard lock(shared_->mutex);
    shared_->hold = std::move(hold);
}

void CoverCache::work(const std::shared_ptr<Shared>& shared)
{
    std::unique_lock lock(shared->mutex);
    for (;;) {
        shared->wake.wait(lock, [&shared] { return shared->quit || shared->job.has_value(); });
        if (shared->quit)
            break;
        const Job job = std::move(*shared->job);
        shared->job.reset();
        const std::function<void()> hold = shared->hold;
        lock.unlock();
        if (hold)
            hold();
        Answer answer{job.number, {}, {}};
        const QByteArray picture = job.file.isEmpty() ? job.picture : embeddedPicture(job.file, maxBytes);
        const QString path = picture.isEmpty() ? QString() : store(job.folder, picture, &answer.why);
        if (!path.isEmpty())
            answer.url = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
        lock.lock();
        if (!shared->owner)
            break;
        shared->answers.push_back(std::move(answer));
        emit shared->owner->answered();
    }
    shared->ended = true;
    shared->wake.notify_all();
}

void CoverCache::takeAnswers()
{
    std::vector<Answer> answers;
    {
        const std::lock_guard lock(shared_->mutex);
        answers.swap(shared_->answers);
    }
    for (const Answer& answer : answers) {
        if (!answer.why.isEmpty())
            sayOnce(answer.why);
        if (answer.number == newest_)
            emit stored(answer.number, answer.url);
    }
}

void CoverCache::sayOnce(const QString& why)
{
    if (said_.contains(why))
        return;
    said_.insert(why);
    QTextStream(stderr) << "tunebox: no cover for the desktop: "
                        << QString::fromStdString(toolkit::printable(why.toStdString())) << Qt::endl;
}

}  // namespace tunebox
