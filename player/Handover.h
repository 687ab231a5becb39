#pragma once
// One player per desktop: the player a user starts listens on the session bus as com.example.Tunebox,
// and a second start hands it its files, or asks it to come forward, instead of opening a window of
// its own. Files travel as the bytes of their full paths, so a name that is not UTF-8 stays exact.

#include <QByteArrayList>
#include <QDBusAbstractAdaptor>
#include <QString>
#include <QStringList>

#include <chrono>

namespace tunebox {

class Mp3;
class Mpris;

inline constexpr const char* handoverService = "com.example.Tunebox";
inline constexpr const char* handoverInterface = "com.example.Tunebox";

enum class Adding { Replace, Enqueue };

// The running player's side. Puts com.example.Tunebox on the window's bus object (the one of its
// media controls) and takes the bus name; false when there is no bus or another player holds the
// name. Only the program's main calls it: a test or a screenshot run takes no files from outside.
bool listenForHandovers(Mp3& window);

// The second start's side. With no files, asks the running player to raise its window, handing it
// `activationToken`, the token the desktop gave this start (XDG_ACTIVATION_TOKEN), which lets a
// Wayland desktop put another program's window in front.
struct HandoverOutcome {
    // The running player took the files (or was raised): this program's work is done, with `status`.
    bool done = false;
    int status = 0;
    // When no player took them although one may run: why, in a few words for stderr. Empty when no
    // player runs, or when there is no session bus at all (the media controls say so themselves).
    QString notTaken;
    // Files that cannot be played, "cannot play NAME: why", found here or by the running player.
    QStringList refused;
};
HandoverOutcome handOver(const QByteArrayList& locations, Adding adding, const QString& activationToken = {},
                         std::chrono::milliseconds within = std::chrono::milliseconds(1000));

// com.example.Tunebox on the player's bus object: Open(aay files, b enqueue) -> (b taken, as refused)
// takes full paths as a drop takes them, or adds them to the queue; Raise(s activation_token) brings
// the window forward.
// A call from a connection of another user is refused.
class HandoverAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.example.Tunebox")

public:
    // The most files one call takes, and the longest path: a caller cannot make the queue grow
    // out of proportion in one go.
    static constexpr qsizetype maxFiles = 10'000;
    // The longest the answer to Open waits for folders and lists to be expanded: well within the
    // second a second start waits for it.
    static constexpr int replyWithinMs = 500;

    explicit HandoverAdaptor(Mpris& owner);
    ~HandoverAdaptor() override;

public slots:
    bool Open(const QByteArrayList& files, bool enqueue, QStringList& refused);
    void Raise(const QString& activationToken);

private:
    bool callerIsThisUser();

    Mpris& owner;
};

}  // namespace tunebox
