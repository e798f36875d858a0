/*
 * Builds a project as one JSON object that maps each list name to an array of rows, then hands it
 * to the session. The row methods fill in the fields of their kind and append through add();
 * storeAndOpen() uploads the object and opens the result. Rows must be added before
 * storeAndOpen(), since later ones reach the service only with another call. Ids are taken as
 * given and not checked, so a test has to keep them unique and matching across lists.
 */
#pragma once

#include "message.h"
#include "tpjfile.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QtTest>

// A small whole-project document written row by row, stored through the local service's
// "/v1/projects/json" and opened in the session. Rows keep the order in which they are added.
class ProjectFixture
{
public:
    ProjectFixture()
    {
        // Each document starts with these preferences, all written as strings, numbers included.
        // Only the first entry names std::pair; the braced ones after it take their type from it.
        for (const auto &[key, value] : {std::pair{"___db_version", "5"},
                                         {"___cloud_version", "1"},
                                         {"___single_question", "0"},
                                         {"___db_open_lock", "0"},
                                         {"___db_encrypted", "0"}})
            add("preferences", {{"key", key}, {"value", value}});
    }

    // ISODate leaves out milliseconds, and a UTC time ends in Z, so the zone survives the trip
    // through JSON.
    static QString time(const QDateTime &when) { return when.toString(Qt::ISODate); }

    void add(const char *list, const QJsonObject &row)
    {
        // toArray() gives a copy, and an empty array for a list not yet in the document. The first
        // row therefore creates its list, and the longer copy has to be inserted again to take
        // effect.
        QJsonArray rows = m_document.value(QLatin1String(list)).toArray();
        rows.append(row);
        m_document.insert(QLatin1String(list), rows);
    }
    void question(int id, const QString &text, int order)
    {
        add("questions", {{"id", id}, {"question", text}, {"questionOrder", order}});
    }
    void source(int id, const QString &title, const QString &author = QStringLiteral("ann"),
                const QDateTime &when = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC))
    {
        add("sources", {{"id", id},
                        {"title", title},
                        {"author", author},
                        {"icon", ""},
                        {"timestamp", time(when)}});
    }
    void answer(int id, int sourceId, int questionId, const QString &text)
    {
        add("question_answers",
            {{"id", id},
             {"sourceId", sourceId},
             {"questionId", questionId},
             {"answer", text},
             {"author", "ann"},
             {"timestamp", time(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC))}});
    }
    // The author is fixed to bob, while the other authored rows use ann, as their default or as a
    // fixed value.
    void motif(int id, const QString &title, int parentId = -1,
               const QString &color = QStringLiteral("#112233"),
               const QString &description = QString(), int x = 10, int y = 20,
               const QDateTime &when = QDateTime(QDate(2024, 2, 3), QTime(4, 5, 6), Qt::UTC))
    {
        add("motifs", {{"id", id},
                       {"title", title},
                       {"parentMotifId", parentId},
                       {"color", color},
                       {"description", description},
                       {"author", "bob"},
                       {"x", x},
                       {"y", y},
                       {"timestamp", time(when)}});
    }
    // The range is given as start and length, not start and end: start 2 with length 4 covers
    // positions 2 to 5.
    void coding(int id, int motifId, int sourceId, int questionId, int start, int length,
                const QString &author = QStringLiteral("ann"))
    {
        add("highlights",
            {{"id", id},
             {"motifId", motifId},
             {"sourceId", sourceId},
             {"questionId", questionId},
             {"start", start},
             {"length", length},
             {"author", author},
             {"timestamp", time(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC))}});
    }
    void key(int id, const QString &text)
    {
        add("source_metadata_keys", {{"id", id}, {"key", text}});
    }
    void value(int id, int keyId, const QString &text)
    {
        add("source_metadata_values", {{"id", id}, {"keyId", keyId}, {"value", text}});
    }
    // The key id is written here as well as in the value's own row, and nothing compares the two.
    void link(int id, int sourceId, int keyId, int valueId)
    {
        add("source_metadatas",
            {{"id", id},
             {"sourceId", sourceId},
             {"keyId", keyId},
             {"valueId", valueId},
             {"author", "ann"},
             {"timestamp", time(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC))}});
    }

    // Stores the document as the project file at path (connecting the session first) and opens
    // it; every list model has its rows when this returns true.
    bool storeAndOpen(const QString &path) const
    {
        TPJFile *session = TPJFile::instance();
        session->init();
        // The connection is made only if there is none yet, so several fixtures in one program can
        // share the session's.
        if (!session->dataHelper().isConnected() && !session->dataHelper().connectToServer(false))
            return false;
        const QJsonObject info{{QStringLiteral("name"), path}};
        if (!session->dataHelper().uploadProjectAsJSON(info, m_document).status)
            return false;
        if (!session->openProject(info, false, QString(), false, true))
            return false;
        // Rows may arrive after openProject() has returned, so events are processed until the
        // answer model has its first data. After 10 seconds without it the result is false.
        return QTest::qWaitFor(
            [session] { return session->getQuestionAnswerModel()->hasInitialDataSet(); }, 10000);
    }

private:
    QJsonObject m_document;
};
