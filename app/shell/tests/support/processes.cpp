/*
 * Answers questions about processes by parsing the text that Linux offers under /proc. The parent,
 * name and state come from a process's stat file. TCP links are found by joining two sources on
 * the socket inode: the descriptors each process holds and the kernel's connection tables. Each
 * call reads afresh, and a process that has gone or cannot be read yields empty results.
 */
#include "processes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace {

// The fields of /proc/<pid>/stat after the command name: state first, then the parent.
QStringList statFields(qint64 pid, QString *name = nullptr)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromLatin1(file.readAll());
    const int open = text.indexOf(QLatin1Char('('));
    // The name may itself hold spaces and parentheses, so it ends at the last one: "42 (my (app))
    // S 7" gives the name "my (app)" and the fields "S" and "7".
    const int close = text.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < open)
        return {};
    if (name)
        *name = text.mid(open + 1, close - open - 1);
    return text.mid(close + 2).split(QLatin1Char(' '));
}

struct TcpEntry
{
    QString local;
    QString remote;
    quint64 inode;
};

QList<TcpEntry> establishedConnections()
{
    QList<TcpEntry> entries;
    for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Skips the line of column titles.
        file.readLine();
        while (!file.atEnd()) {
            const QStringList fields
                = QString::fromLatin1(file.readLine()).simplified().split(QLatin1Char(' '));
            // sl local remote state ... inode is the tenth field.
            if (fields.size() > 9 && fields.at(3) == QLatin1String("01"))
                entries.append({fields.at(1), fields.at(2), fields.at(9).toULongLong()});
        }
    }
    return entries;
}

} // namespace

namespace Processes {

// The kernel cuts a process's command name to 15 characters, so a longer `name` finds nothing.
QList<qint64> children(qint64 parent, const QString &name)
{
    QList<qint64> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QString command;
        const QStringList fields = statFields(pid, &command);
        if (fields.size() > 1 && fields.at(1).toLongLong() == parent && command == name)
            found.append(pid);
    }
    return found;
}

bool isRunning(qint64 pid)
{
    const QStringList fields = statFields(pid);
    // A zombie has ended but keeps its entry until its parent collects it.
    return !fields.isEmpty() && fields.at(0) != QLatin1String("Z");
}

QSet<quint64> socketInodes(qint64 pid)
{
    QSet<quint64> inodes;
    static const QRegularExpression socket(QStringLiteral("^socket:\\[(\\d+)\\]$"));
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(pid));
    // The links point to no real path, and QDir lists such broken links only with the System
    // filter.
    const QStringList entries = descriptors.entryList(QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        // Qt turns the link's relative target into a path, such as "/proc/42/fd/socket:[12345]";
        // the part after the last slash yields inode 12345.
        const auto match = socket.match(
            QFileInfo(descriptors.filePath(entry)).symLinkTarget().section(QLatin1Char('/'), -1));
        if (match.hasMatch())
            inodes.insert(match.captured(1).toULongLong());
    }
    return inodes;
}

bool connectedByTcp(qint64 first, qint64 second)
{
    const QSet<quint64> firstInodes = socketInodes(first);
    const QSet<quint64> secondInodes = socketInodes(second);
    const QList<TcpEntry> connections = establishedConnections();
    for (const TcpEntry &a : connections) {
        if (!firstInodes.contains(a.inode))
            continue;
        for (const TcpEntry &b : connections) {
            // A connection within one machine appears twice, once per end, with the addresses
            // swapped: if one entry runs from port A to port B, its partner runs from B to A.
            if (secondInodes.contains(b.inode) && b.local == a.remote && b.remote == a.local)
                return true;
        }
    }
    return false;
}

} // namespace Processes
