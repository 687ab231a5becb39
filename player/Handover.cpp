// The hand-over between two starts of the player on one session bus. The second start asks the bus
// who owns com.example.Tunebox and whether that connection is this user's, then calls it by its
// unique name, so the name cannot pass to another program between the check and the call.
#include "player/Handover.h"

#include "player/Locations.h"
#include "player/Mp3.h"
#include "player/Mpris.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QTextStream>
#include <QTimer>

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace tunebox {
namespace {

const QString busService = QStringLiteral("org.freedesktop.DBus");
const QString busPath = QStringLiteral("/org/freedesktop/DBus");

void registerTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<QByteArrayList>();
        return true;
    }();
    Q_UNUSED(registered);
}

int remainingMs(const QDeadlineTimer& deadline)
{
    return int(std::max<qint64>(deadline.remainingTime(), 1));
}

QDBusMessage askBus(QDBusConnection& bus, const QString& method, const QString& name, const QDeadlineTimer& deadline)
{
    QDBusMessage message = QDBusMessage::createMethodCall(busService, busPath, busService, method);
    message << name;
    return bus.call(message, QDBus::Block, remainingMs(deadline));
}

bool timedOut(const QDBusMessage& reply)
{
    return reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply")
        || reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.Timeout");
}

}  // namespace

// The running player.

bool listenForHandovers(Mp3& window)
{
    auto* mpris = window.findChild<Mpris*>(QStringLiteral("mpris"));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!mpris || !bus.isConnected() || !bus.interface())
        return false;
    auto* adaptor = new HandoverAdaptor(*mpris);
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> taken = bus.interface()->registerService(
        QString::fromLatin1(handoverService), QDBusConnectionInterface::DontQueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    if (!taken.isValid() || taken.value() != QDBusConnectionInterface::ServiceRegistered) {
        delete adaptor;
        return false;
    }
    return true;
}

HandoverAdaptor::HandoverAdaptor(Mpris& owner) : QDBusAbstractAdaptor(&owner), owner(owner)
{
    registerTypes();
    setObjectName(QStringLiteral("handover"));
}

HandoverAdaptor::~HandoverAdaptor()
{
    if (QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface())
        bus->unregisterService(QString::fromLatin1(handoverService));
}

// The session bus is the user's own, so this holds on any ordinary desktop; it is checked all the
// same, as a bus that lets others in must not let them feed this user's player.
bool HandoverAdaptor::callerIsThisUser()
{
    if (!owner.calledFromDBus())
        return true;
    const QDBusReply<uint> uid = owner.connection().interface()->serviceUid(owner.message().service());
    if (uid.isValid() && uid.value() == uint(geteuid()))
        return true;
    owner.sendErrorReply(QDBusError::AccessDenied, QStringLiteral("the player takes files from its own user only"));
    return false;
}

bool HandoverAdaptor::Open(const QByteArrayList& files, bool enqueue, QStringList& refused)
{
    if (!callerIsThisUser())
        return false;
    if (files.size() > maxFiles) {
        owner.sendErrorReply(QDBusError::LimitsExceeded,
                             QStringLiteral("at most %1 files are taken at once").arg(maxFiles));
        return false;
    }
    QByteArrayList paths;
    for (const QByteArray& file : files) {
        if (!file.startsWith('/') || file.contains('\0') || file.size() >= PATH_MAX)
            refused << QStringLiteral("cannot play %1: not a full path").arg(QFile::decodeName(file.left(200)));
        else
            paths << file;
    }
    if (paths.isEmpty()) {
        owner.notify();
        return false;
    }
    // Plain music files are answered at once. Folders and lists are expanded off the window thread and
    // answered when they have been, or, should that take longer than the caller waits, at once with
    // the files taken and the reasons said on this player's stderr.
    struct Answer {
        QDBusMessage call;
        QDBusConnection bus = QDBusConnection::sessionBus();
        QStringList early;
        bool sent = false;
        bool fromBus = false;
        bool answered = false, taken = false;  // called here, not from the bus
        QStringList said;
    };
    auto answer = std::make_shared<Answer>();
    answer->early = refused;
    answer->fromBus = owner.calledFromDBus();
    if (answer->fromBus) {
        owner.setDelayedReply(true);
        answer->call = owner.message();
        answer->bus = owner.connection();
        QTimer::singleShot(replyWithinMs, &owner, [answer] {
            if (answer->sent)
                return;
            answer->sent = true;
            answer->bus.send(answer->call.createReply(QVariantList{true, QVariant(answer->early)}));
        });
    }
    QPointer<Mpris> player(&owner);
    owner.window().takeLocations(
        paths, enqueue ? Adding::Enqueue : Adding::Replace,
        [answer, player](bool taken, const QStringList& said) {
            if (player)
                player->notify();
            if (!answer->fromBus) {
                answer->answered = true;
                answer->taken = taken;
                answer->said = said;
                return;
            }
            if (answer->sent) {
                for (const QString& line : said)
                    QTextStream(stderr) << "tunebox: " << line << Qt::endl;
                return;
            }
            answer->sent = true;
            answer->bus.send(answer->call.createReply(QVariantList{taken, QVariant(answer->early + said)}));
        },
        true);
    // Called from the bus, the answer goes by the message; called here, only plain files' comes now.
    refused << answer->said;
    return answer->answered && answer->taken;
}

void HandoverAdaptor::Raise(const QString& activationToken)
{
    if (!callerIsThisUser())
        return;
    // Qt's Wayland window asks the compositor to activate it with the token it finds here, once.
    if (!activationToken.isEmpty() && QGuiApplication::platformName() == QLatin1String("wayland"))
        qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
    if (auto* root = owner.findChild<RootAdaptor*>())
        root->Raise();
}

// The second start.

HandoverOutcome handOver(const QByteArrayList& locations, Adding adding, const QString& activationToken,
                         std::chrono::milliseconds within)
{
    HandoverOutcome outcome;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return outcome;
    registerTypes();
    const QDeadlineTimer deadline(within);
    const QString name = QString::fromLatin1(handoverService);

    const QDBusMessage owner = askBus(bus, QStringLiteral("GetNameOwner"), name, deadline);
    if (owner.type() != QDBusMessage::ReplyMessage) {
        if (owner.errorName() != QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
            outcome.notTaken = QStringLiteral("the session bus does not say who plays (%1)").arg(owner.errorMessage());
        return outcome;
    }
    const QString player = owner.arguments().value(0).toString();
    const QDBusMessage uid = askBus(bus, QStringLiteral("GetConnectionUnixUser"), player, deadline);
    if (uid.type() != QDBusMessage::ReplyMessage || uid.arguments().value(0).toUInt() != uint(geteuid())) {
        outcome.notTaken = QStringLiteral("the player on the session bus is not this user's");
        return outcome;
    }

    // Paths are made full here: the running player's current folder is not this one's.
    QByteArrayList files;
    for (const QByteArray& location : locations) {
        QString why;
        const QByteArray file = localFile(location, &why);
        struct stat info { };
        const bool there = !file.isEmpty() && !file.contains('\0') && stat(file.constData(), &info) == 0;
        if (there && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))
            why = QStringLiteral("not a regular file");
        if (!there || !why.isEmpty())
            outcome.refused << QStringLiteral("cannot play %1: %2")
                                   .arg(QFile::decodeName(location),
                                        why.isEmpty() ? QStringLiteral("no such file") : why);
        else
            files << file;
    }
    if (!locations.isEmpty() && files.isEmpty()) {
        outcome.done = true;
        outcome.status = 1;
        return outcome;
    }

    const bool raise = files.isEmpty();
    QDBusMessage call = QDBusMessage::createMethodCall(player, QString::fromLatin1(Mpris::objectPath),
                                                       QString::fromLatin1(handoverInterface),
                                                       raise ? QStringLiteral("Raise") : QStringLiteral("Open"));
    call.setAutoStartService(false);
    if (raise)
        call << activationToken;
    else
        call << QVariant::fromValue(files) << (adding == Adding::Enqueue);
    const QDBusMessage reply = bus.call(call, QDBus::Block, remainingMs(deadline));
    if (reply.type() != QDBusMessage::ReplyMessage) {
        outcome.notTaken = timedOut(reply)
            ? QStringLiteral("the running player does not answer within %1 ms").arg(qlonglong(within.count()))
            : QStringLiteral("the running player refuses (%1)").arg(reply.errorMessage());
        return outcome;
    }
    outcome.done = true;
    if (!raise) {
        outcome.status = reply.arguments().value(0).toBool() ? 0 : 1;
        outcome.refused << reply.arguments().value(1).toStringList();
    }
    return outcome;
}

}  // namespace tunebox
