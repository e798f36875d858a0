#pragma once

#include "websockethandler.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>

// Waits, handling events, until the process has ended (gone or a zombie); false after timeoutMs.
inline bool waitForProcessEnd(qint64 pid, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    do {
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            return true;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (stat.open(QIODevice::ReadOnly) && stat.readAll().contains(") Z "))
            return true;
        QTest::qWait(20);
    } while (!deadline.hasExpired());
    return false;
}

// Test kit: runs tessaro_fakeservice in place of tessaro-service for the connect requests made
// while the object lives.
//
// The script (a JSON object):
// - "lines": [{"text": "...", "delayMs": n}]: written to standard output one by one, each after
//   its delay counted from the previous one; "%PORT%" becomes the port the fake listens on.
// - "ignoreTerm": true: SIGTERM is ignored (the fake then ends with its connection).
// - "exitCode": n: the program ends with that code right after the last line.
// - "repeatPortMs": n: "Port: <port> <time>" every n ms until the first connection.
// - "onConnect": ["frame", ...]: sent as soon as a client connects.
// - "replies": [{"match": "text", "frames": ["frame", ...], "delayMs": n, "close": code}]: the
//   first rule whose match is part of a request's "json_data" answers it: the frames after the
//   delay (in them "%ID%" becomes the request's "msg_id" and "%N%" its number), then, with
//   "close", a close frame with that code.
// The fake ends when its connection closes, as the service does.
class FakeService
{
public:
    explicit FakeService(const QJsonObject &script)
    {
        QFile file(m_dir.filePath(QStringLiteral("script.json")));
        if (file.open(QIODevice::WriteOnly))
            file.write(QJsonDocument(script).toJson());
        qputenv("TESSARO_FAKE_SCRIPT", file.fileName().toUtf8());
        qputenv("TESSARO_FAKE_LOG", logPath().toUtf8());
        WebSocketHandler::setServiceProgramForTesting(program());
    }
    ~FakeService()
    {
        WebSocketHandler::setServiceProgramForTesting(QString());
        qunsetenv("TESSARO_FAKE_SCRIPT");
        qunsetenv("TESSARO_FAKE_LOG");
    }
    FakeService(const FakeService &) = delete;
    FakeService &operator=(const FakeService &) = delete;

    static QString program()
    {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/tessaro_fakeservice");
    }

    // A script that prints its port line at once and answers the given rules.
    static QJsonObject script(const QJsonArray &replies = QJsonArray())
    {
        return QJsonObject{{QStringLiteral("lines"),
                            QJsonArray{line(QStringLiteral("Port: %PORT%\n"))}},
                           {QStringLiteral("replies"), replies}};
    }
    static QJsonObject line(const QString &text, int delayMs = 0)
    {
        return QJsonObject{{QStringLiteral("text"), text}, {QStringLiteral("delayMs"), delayMs}};
    }
    // A rule answering requests that contain match with one frame of status 200 whose
    // "json_data" is the given JSON text.
    static QJsonObject reply(const QString &match, const QString &jsonData, int delayMs = 0)
    {
        return QJsonObject{{QStringLiteral("match"), match},
                           {QStringLiteral("frames"), QJsonArray{frame(jsonData)}},
                           {QStringLiteral("delayMs"), delayMs}};
    }
    static QString frame(const QString &jsonData, const QString &msgId = QStringLiteral("%ID%"),
                         int status = 200)
    {
        return QStringLiteral("{\"msg_id\":\"%1\",\"status\":%2,\"json_data\":%3}")
            .arg(msgId, QString::number(status), jsonData);
    }

    // Every line the fakes of this object have logged: "started -local", "token T",
    // "connected authorization Bearer T", "frame <text>", "closed <code>".
    QStringList log() const
    {
        QFile file(logPath());
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The request frames received, in order.
    QStringList frames() const
    {
        QStringList texts;
        for (const QString &entry : log()) {
            if (entry.startsWith(QLatin1String("frame ")))
                texts.append(entry.mid(6));
        }
        return texts;
    }
    // Waits, handling events, until a logged line starts with prefix.
    bool waitForLog(const QString &prefix, int timeoutMs = 5000) const
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            for (const QString &entry : log()) {
                if (entry.startsWith(prefix))
                    return true;
            }
            QTest::qWait(20);
        }
        return false;
    }

private:
    QString logPath() const { return m_dir.filePath(QStringLiteral("log.txt")); }

    QTemporaryDir m_dir;
};
