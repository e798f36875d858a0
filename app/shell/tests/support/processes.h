#pragma once

#include <QList>
#include <QSet>
#include <QString>

// Facts about processes of this machine, read from /proc.
namespace Processes {

// The children of `parent` whose command name is `name`.
QList<qint64> children(qint64 parent, const QString &name);
// Whether the process exists and is not a zombie.
bool isRunning(qint64 pid);
// The inodes of the sockets that the process holds open.
QSet<quint64> socketInodes(qint64 pid);
// Whether an established loopback TCP connection has one end in each of the two processes.
bool connectedByTcp(qint64 first, qint64 second);

} // namespace Processes
