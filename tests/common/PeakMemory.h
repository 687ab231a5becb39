#pragma once
// The process's peak resident memory, for tests that check what a file costs to load.

#include <QByteArray>
#include <QFile>
#include <cstdint>

// A figure of /proc/self/status in bytes ("VmHWM:", "VmRSS:"), -1 when unknown.
inline std::int64_t statusBytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray name(field);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

// The most resident memory the process has had, in bytes, since resetPeak(); -1 when unknown.
inline std::int64_t peakBytes()
{
    return statusBytes("VmHWM:");
}

// The memory resident now, in bytes; -1 when unknown.
inline std::int64_t residentBytes()
{
    return statusBytes("VmRSS:");
}

// Starts the peak again from the memory resident now; false where the kernel does not allow it.
inline bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}
