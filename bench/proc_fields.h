#pragma once
// The benches' memory and thread figures, read from the kernel's files of a
// process.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace velmora::bench {

// The number after `field` ("Pss:", "Rss:", "Threads:") in a file such as
// /proc/self/smaps_rollup or /proc/self/status; -1 when it is not there.
inline long procField(const QString& path, const char* field)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Kilobytes of one line of this process's /proc/self/smaps_rollup.
inline long memoryKb(const char* field)
{
    return procField(QStringLiteral("/proc/self/smaps_rollup"), field);
}

} // namespace velmora::bench
