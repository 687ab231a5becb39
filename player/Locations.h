#pragma once
// Where a file handed to the player lies: a path or a file: URI, from the command line, a drop or the
// desktop, resolved to the local file's path as the system spells it, or refused with the reason.

#include <QByteArray>
#include <QString>

namespace tunebox {

// The full path `location` names: a path (a relative one from the current folder) or a file: URI. A
// name that looks like a URI is one, unless a file of that name is there. "" with the reason in `why`
// for a URI fileOfUri refuses.
QByteArray localFile(const QByteArray& location, QString* why = nullptr);

// The absolute path a file: URI names on this machine (file:///p or file://localhost/p), its
// percent-escapes decoded to bytes, or "" with the reason in `why` for any other text: another
// scheme or machine, a relative URI, not a URI, a name holding a NUL or longer than PATH_MAX.
QByteArray fileOfUri(const QString& uri, QString* why = nullptr);

// fileOfUri for a URI given as bytes (a list's entry, an argument): a byte outside ASCII stands for
// itself, so that a name written out raw keeps its bytes whether or not they are UTF-8.
QByteArray fileOfUriBytes(const QByteArray& uri, QString* why = nullptr);

// Whether `text` begins as a URI does (a scheme of two characters or more and a colon).
bool looksLikeUri(const QByteArray& text);

// Whether the name's suffix is one of a type the player opens; reads nothing.
bool hasMusicSuffix(const QByteArray& path);

}  // namespace tunebox
