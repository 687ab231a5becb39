// One thread of a pool of one, so requests keep their order.
#include "player/PlaylistWorker.h"

namespace tunebox {

PlaylistWorker::PlaylistWorker(QObject* parent) : QObject(parent)
{
    pool.setMaxThreadCount(1);
    pool.setObjectName(QStringLiteral("playlists"));
}

PlaylistWorker::~PlaylistWorker()
{
    abort = true;
    pool.clear();
    pool.waitForDone();
}

void PlaylistWorker::expand(const QByteArrayList& locations, std::function<void(Expansion&)> done)
{
    ++pending;
    const ExpansionLimits bounds = limits;
    pool.start([this, locations, bounds, done = std::move(done)] {
        auto result = std::make_shared<Expansion>(expandLocations(locations, abort, bounds));
        if (abort)
            return;
        QMetaObject::invokeMethod(
            this,
            [this, result, done] {
                --pending;
                done(*result);
                emit expanded();
            },
            Qt::QueuedConnection);
    });
}

}  // namespace tunebox
