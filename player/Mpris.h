#pragma once
// The player on the desktop's session bus as org.mpris.MediaPlayer2.tunebox: the desktop's media keys
// and controls reach the window through the MPRIS 2 interfaces (the queue's in MprisTrackList), and
// every call runs the handler of the matching control, so the window always shows what was asked.

#include "player/MediaPlayer.h"

#include <QDBusAbstractAdaptor>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace tunebox {

class Mp3;
class CoverCache;

// The object behind /org/mpris/MediaPlayer2, a child of the window; its adaptors are the interfaces.
// It tells the bus what has changed whenever the component or the repeat mode changes. Its D-Bus context
// is that of the calls to its adaptors, which answer a call they refuse with an error.
class Mpris : public QObject, public QDBusContext {
    Q_OBJECT

public:
    static constexpr const char* serviceName = "org.mpris.MediaPlayer2.tunebox";
    static constexpr const char* objectPath = "/org/mpris/MediaPlayer2";

    // Puts the window on the session bus for as long as it lives. Without a session bus the player
    // works as before; the first time, it says on stderr that the desktop controls are off.
    static Mpris* publish(Mp3& window);
    ~Mpris() override;

    Mp3& window() const { return window_; }
    MediaPlayer& component() const { return component_; }

    // What the bus reads. Position is in microseconds, volume from 0 to 1 over the volume bar.
    QString playbackStatus() const;
    qlonglong positionUs() const;
    double volume() const;
    void setVolume(double value);
    QString loopStatus() const;
    void setLoopStatus(const QString& value);
    QVariantMap metadata() const;
    QDBusObjectPath trackId() const;
    // Play, pause and seek need a file: without one each would do nothing.
    bool hasFile() const { return !component_.fileName().isEmpty(); }

    // Compares the window with what the bus was last told and signals the differences; `seekedUs`
    // is a position the desktop has just moved to.
    void notify(std::optional<qlonglong> seekedUs = std::nullopt);

private:
    Mpris(Mp3& window, MediaPlayer& component);
    void emitPropertiesChanged(const QVariantMap& changed);

    struct Seen {
        QString status;
        double volume = 0;
        QString loop;
        QString file;
        qlonglong lengthUs = 0;
        qlonglong positionUs = 0;
        quint64 load = 0;
        bool canGoNext = false;
        bool canGoPrevious = false;
        quint64 entry = 0;  // the queue's entry loaded, which names the track
        bool loaded = false;
    };
    Seen seenNow() const;

    // What the bus shows of the loaded file, made on the window thread when the file or its tags
    // change, so that what the bus reads is only looked up: the texts of the tags as a desktop shows
    // them, and the cover's URL once the covers cache has it.
    struct Track {
        QString file;
        QString url;    // from the file's own bytes, which the shown name may not spell
        SongTags tags;  // shares the component's, to see when they are new
        QString title, artist, album, genre;
        quint64 coverRequest = 0;
        QString coverUrl;
    };
    void prepareTrack();
    void coverStored(quint64 request, const QString& url);

    Mp3& window_;
    MediaPlayer& component_;
    CoverCache* covers = nullptr;
    Track track;
    QString busName_;
    Seen seen;
    QElapsedTimer sinceSeen;
    quint64 trackNumber = 0;
    class PlayerAdaptor* player = nullptr;
};

class RootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ yes)
    Q_PROPERTY(bool CanRaise READ yes)
    Q_PROPERTY(bool CanSetFullscreen READ no)
    Q_PROPERTY(bool Fullscreen READ no)
    Q_PROPERTY(bool HasTrackList READ yes)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ uriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ mimeTypes)

public:
    explicit RootAdaptor(Mpris& owner);
    bool yes() const { return true; }
    bool no() const { return false; }
    QString identity() const;
    QString desktopEntry() const;
    QStringList uriSchemes() const;
    QStringList mimeTypes() const;

public slots:
    void Quit();
    void Raise();

private:
    Mpris& owner;
};

class PlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    // Written out so that Position can say it sends no PropertiesChanged: the desktop asks for it, and
    // hears of jumps through Seeked. Qt would mark every property as signalling its changes.
    Q_CLASSINFO("D-Bus Introspection",
                "  <interface name=\"org.mpris.MediaPlayer2.Player\">\n"
                "    <method name=\"Next\"/>\n"
                "    <method name=\"Previous\"/>\n"
                "    <method name=\"Pause\"/>\n"
                "    <method name=\"PlayPause\"/>\n"
                "    <method name=\"Stop\"/>\n"
                "    <method name=\"Play\"/>\n"
                "    <method name=\"Seek\"><arg name=\"Offset\" type=\"x\" direction=\"in\"/></method>\n"
                "    <method name=\"SetPosition\"><arg name=\"TrackId\" type=\"o\" direction=\"in\"/>"
                "<arg name=\"Position\" type=\"x\" direction=\"in\"/></method>\n"
                "    <method name=\"OpenUri\"><arg name=\"Uri\" type=\"s\" direction=\"in\"/></method>\n"
                "    <signal name=\"Seeked\"><arg name=\"Position\" type=\"x\"/></signal>\n"
                "    <property name=\"PlaybackStatus\" type=\"s\" access=\"read\"/>\n"
                "    <property name=\"LoopStatus\" type=\"s\" access=\"readwrite\"/>\n"
                "    <property name=\"Rate\" type=\"d\" access=\"readwrite\"/>\n"
                "    <property name=\"MinimumRate\" type=\"d\" access=\"read\"/>\n"
                "    <property name=\"MaximumRate\" type=\"d\" access=\"read\"/>\n"
                "    <property name=\"Metadata\" type=\"a{sv}\" access=\"read\">"
                "<annotation name=\"org.qtproject.QtDBus.QtTypeName\" value=\"QVariantMap\"/></property>\n"
                "    <property name=\"Volume\" type=\"d\" access=\"readwrite\"/>\n"
                "    <property name=\"Position\" type=\"x\" access=\"read\">"
                "<annotation name=\"org.freedesktop.DBus.Property.EmitsChangedSignal\" value=\"false\"/></property>\n"
                "    <property name=\"CanGoNext\" type=\"b\" access=\"read\"/>\n"
                "    <property name=\"CanGoPrevious\" type=\"b\" access=\"read\"/>\n"
                "    <property name=\"CanPlay\" type=\"b\" access=\"read\"/>\n"
                "    <property name=\"CanPause\" type=\"b\" access=\"read\"/>\n"
                "    <property name=\"CanSeek\" type=\"b\" access=\"read\"/>\n"
                "    <property name=\"CanControl\" type=\"b\" access=\"read\">"
                "<annotation name=\"org.freedesktop.DBus.Property.EmitsChangedSignal\" value=\"const\"/></property>\n"
                "  </interface>\n")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(QString LoopStatus READ loopStatus WRITE setLoopStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ hasFile)
    Q_PROPERTY(bool CanPause READ hasFile)
    Q_PROPERTY(bool CanSeek READ hasFile)
    Q_PROPERTY(bool CanControl READ yes)

public:
    explicit PlayerAdaptor(Mpris& owner);
    QString playbackStatus() const { return owner.playbackStatus(); }
    QString loopStatus() const { return owner.loopStatus(); }
    void setLoopStatus(const QString& value) { owner.setLoopStatus(value); }
    // One speed only: a rate of 0 is a pause, as the desktop means it; any other rate written is ignored.
    double rate() const { return 1.0; }
    void setRate(double value);
    QVariantMap metadata() const { return owner.metadata(); }
    double volume() const { return owner.volume(); }
    void setVolume(double value) { owner.setVolume(value); }
    qlonglong position() const { return owner.positionUs(); }
    bool yes() const { return true; }
    bool no() const { return false; }
    bool hasFile() const { return owner.hasFile(); }
    bool canGoNext() const;
    bool canGoPrevious() const;

public slots:
    void Play();
    void Pause();
    void PlayPause();
    void Stop();
    void Next();
    void Previous();
    void Seek(qlonglong Offset);
    void SetPosition(const QDBusObjectPath& TrackId, qlonglong Position);
    void OpenUri(const QString& Uri);

signals:
    void Seeked(qlonglong Position);

private:
    // Moves through the queue with `go`; a move refused for a reason is the call's error.
    void goThroughQueue(bool (Mp3::*go)(QString*));

    Mpris& owner;
};

}  // namespace tunebox
