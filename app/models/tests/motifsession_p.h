#pragma once

// What the motif model tests share: the session, with its models, on a generated project that has
// two sources with one answer each and no motifs, open on the real local service.

// Found beside this header for the tests that link no project testkit.
#include "../../testsupport/testproject.h"
#include "dataaccess.h"
#include "highlight.h"
#include "motif.h"
#include "motifmodel.h"
#include "tpjfile.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QList>
#include <QSignalSpy>
#include <QString>

// Generates the project at path, creates the session's models, opens the project and announces
// it as the session does; whether the project opened.
inline bool openMotiflessProject(const QString &path)
{
    tessaro::bench::ProjectSize size = emptyProjectSize();
    size.sources = 2;
    const QJsonObject project = generateTestProject(path, size);

    TPJFile *session = TPJFile::instance();
    session->init();
    if (!openTestProject(session->dataHelper(), project))
        return false;
    emit session->fileOpened();
    return true;
}

// Closes the project and the connection.
inline void closeProject()
{
    DataHelper &helper = TPJFile::instance()->dataHelper();
    helper.closeProject();
    helper.closeConnection();
}

// A motif of the seeded projects, titled "M<id>".
inline Motif seededMotif(int id, int parentId, const QColor &colour)
{
    return Motif(id, parentId, colour, QStringLiteral("M%1").arg(id), QString(),
                 QDateTime(QDate(2024, 5, 1), QTime(12, 0)), QStringLiteral("ann"), 10, 20);
}

// A coding of the first question's answer of that source.
inline Highlight seededCoding(int id, int motifId, int sourceId, int start, int length)
{
    return Highlight(id, motifId, sourceId, 1, QColor(Qt::blue), start, length, start + length,
                     QStringLiteral("ann"), QDateTime(QDate(2024, 5, 1), QTime(12, 0)), 0, 0, 0,
                     false);
}

// Motif 1 codes [0, 40) and [100, 110) of the first source. Motif 2 meets it with four codings,
// motifs 3 and 4 with two each (one of 3's touches it only at 40 and does not count, one of 4's
// lies in the other source); no other motif has a coding.
inline QList<Highlight> overlapCodings()
{
    return {seededCoding(1, 1, 1, 0, 40),  seededCoding(2, 1, 1, 100, 10),
            seededCoding(3, 2, 1, 0, 5),   seededCoding(4, 2, 1, 10, 5),
            seededCoding(5, 2, 1, 20, 5),  seededCoding(6, 2, 1, 30, 15),
            seededCoding(7, 3, 1, 2, 4),   seededCoding(8, 3, 1, 35, 10),
            seededCoding(9, 3, 1, 40, 5),  seededCoding(10, 4, 1, 0, 100),
            seededCoding(11, 4, 1, 39, 1), seededCoding(12, 4, 2, 0, 40)};
}

// Stores the motifs in the open project, waiting for each; the project's motifs as the service
// lists them, none when a save failed.
inline QList<Motif> storeMotifs(const QList<Motif> &motifs)
{
    DataHelper &helper = TPJFile::instance()->dataHelper();
    for (const Motif &motif : motifs) {
        if (!helper.save(motif))
            return {};
    }
    return helper.findAll<Motif>();
}

// Stores the motifs (waiting for each) and the codings (waiting for their pushes) in the open
// project, then installs the stored motifs in the session's motif model; whether all arrived.
inline bool seedProject(const QList<Motif> &motifs, const QList<Highlight> &codings)
{
    TPJFile *session = TPJFile::instance();
    DataHelper &helper = session->dataHelper();
    if (storeMotifs(motifs).size() != motifs.size())
        return false;
    QSignalSpy pushes(session, &TPJFile::highlightSaved);
    for (const Highlight &coding : codings) {
        if (!helper.saveAsync(coding))
            return false;
    }
    QElapsedTimer waited;
    waited.start();
    while (pushes.count() < codings.size() && waited.elapsed() < 10000)
        pushes.wait(100);
    if (pushes.count() != codings.size())
        return false;
    session->getMotifModel()->setData(helper.findAll<Motif>());
    QCoreApplication::processEvents();
    return session->getMotifModel()->rowCount() == motifs.size();
}

// The motif ids of a motif model's or proxy's rows, in row order.
inline QList<int> motifIdsOfRows(const QAbstractItemModel &model)
{
    QList<int> ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids.append(model.index(row, 0).data(static_cast<int>(MotifField::motifId)).toInt());
    return ids;
}
