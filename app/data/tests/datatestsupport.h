#pragma once

// Found beside this header for the tests that link no project testkit.
#include "../../testsupport/testproject.h"
#include "connection.h"
#include "datahelper.h"
#include "projectcontext.h"
#include "websockethandler.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QTest>

// Helpers of the data-access tests.

// An entity value built from a JSON text, as a read would build it.
template<typename T>
T fromJson(const char *json)
{
    return T(QJsonDocument::fromJson(json).object(), "test");
}

inline QJsonObject projectInfo(const QString &name)
{
    return QJsonObject{{QStringLiteral("name"), name}};
}

// The "json_data" of every frame that reaches the helper's connection, pushes included, collected
// on the test's thread.
class FrameRecorder : public QObject
{
public:
    explicit FrameRecorder(const DataHelper &helper)
    {
        connect(
            helper.connection()->webSocketHandler(), &WebSocketHandler::messageReceived, this,
            [this](int, int, const QJsonObject &jsonData) { m_frames.append(jsonData); },
            Qt::QueuedConnection);
    }

    // The frames whose data holds the operation's result, in arrival order.
    QList<QJsonObject> results(const QString &operation) const
    {
        QList<QJsonObject> found;
        for (const QJsonObject &frame : m_frames) {
            const QJsonObject data = frame.value(QLatin1String("data")).toObject();
            if (data.contains(operation))
                found.append(frame);
        }
        return found;
    }

    // Waits, handling events, until count frames with the operation's result have come; the
    // result of the last of them (null when they did not come within the time).
    QJsonValue waitFor(const QString &operation, int count = 1, int timeoutMs = 20000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (results(operation).size() < count && !deadline.hasExpired())
            QTest::qWait(5);
        const QList<QJsonObject> found = results(operation);
        if (found.size() < count)
            return QJsonValue();
        return found.at(count - 1).value(QLatin1String("data")).toObject().value(operation);
    }

    const QList<QJsonObject> &frames() const { return m_frames; }
    void clear() { m_frames.clear(); }

private:
    QList<QJsonObject> m_frames;
};

// A small project of every kind of row written to path: 4 sources with 2 questions, 12 motifs in
// three levels, 40 codings, 8 memos, 2 metadata keys with their values, 2 groups, 3 chat
// messages.
inline void seedProject(const QString &path)
{
    tessaro::bench::ProjectSize size = emptyProjectSize();
    size.sources = 4;
    size.codings = 40;
    size.memos = 8;
    size.motifs = 12;
    size.questions = 2;
    size.answerLength = 300;
    size.metadataKeys = 2;
    size.groups = 2;
    size.chatMessages = 3;
    generateTestProject(path, size);
}

// The context of a project with a password, installed while the object lives: texts are
// "encrypted" by a prefix.
class PrefixCipherContext : public ProjectContext
{
public:
    PrefixCipherContext() { ProjectContext::install(this); }
    ~PrefixCipherContext() override { ProjectContext::install(nullptr); }

    QString encrypt(const QString &text, bool) const override
    {
        return QStringLiteral("enc:") + text;
    }
    QString decrypt(const QString &text, bool) const override
    {
        return text.startsWith(QLatin1String("enc:")) ? text.mid(4) : QString();
    }
    QString decrypt(const QByteArray &data, bool force) const override
    {
        return decrypt(QString::fromUtf8(data), force);
    }
    QString questionText(int) const override { return QString(); }
    QString sourceTitle(int) const override { return QString(); }
};
