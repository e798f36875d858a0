#pragma once

// What the source-model tests share: a project of the real local service that each case fills
// with its own sources, answers and codings, and opens on the session's models.

// Found beside this header for the tests that link no project testkit.
#include "../../testsupport/testproject.h"
#include "dataaccess.h"
#include "highlight.h"
#include "questionanswer.h"
#include "questionanswermainmodel.h"
#include "source.h"
#include "sourcemodel.h"
#include "tpjfile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

struct SeedSource
{
    int id;
    QString title;
    QString author;
    int answerLength; // -1: no answer
};

struct SeedCoding
{
    int sourceId;
    int start;
    int length;
};

inline QDateTime seedTime()
{
    return QDateTime(QDate(2024, 5, 1), QTime(12, 0));
}

inline Highlight seedCoding(int id, const SeedCoding &coding)
{
    return Highlight(id, 1, coding.sourceId, 1, QColor(Qt::blue), coding.start, coding.length,
                     coding.start + coding.length, QStringLiteral("ann"), seedTime(), 0, 0, 0,
                     false);
}

// Opens an empty generated project (one question, one motif) on the session, stores the
// sources, answers and codings, then announces the open so that the models load, and waits
// until the answer model has its rows.
class SourceProject
{
public:
    SourceProject() { TPJFile::instance()->init(); }
    ~SourceProject() { close(); }

    bool open(const QList<SeedSource> &sources, const QList<SeedCoding> &codings)
    {
        if (!m_dir.isValid())
            return false;
        const QString path = m_dir.filePath(QStringLiteral("p%1.tpj").arg(++m_projects));
        tessaro::bench::ProjectSize size = emptyProjectSize();
        size.motifs = 1;
        TPJFile *session = TPJFile::instance();
        DataHelper &helper = session->dataHelper();
        if (!openTestProject(helper, generateTestProject(path, size)))
            return false;
        int answerId = 1;
        for (const SeedSource &seed : sources) {
            if (!helper.saveAsync(Source(seed.id, seed.title, QString(), seed.author, seedTime())))
                return false;
            if (seed.answerLength >= 0
                && !helper.saveAsync(QuestionAnswer(answerId++, 1, seed.id, seed.author,
                                                    QString(seed.answerLength, QLatin1Char('a')),
                                                    seedTime())))
                return false;
        }
        for (const SeedCoding &coding : codings) {
            if (!helper.saveAsync(seedCoding(m_nextCodingId++, coding)))
                return false;
        }
        // The service runs a connection's requests in order: this read follows every save.
        if (helper.findAll<Source>().size() != sources.size())
            return false;
        // The saves' pushes reach the session's models first; the open's reload then installs
        // the project's rows over them.
        QElapsedTimer pushes;
        pushes.start();
        while (pushes.elapsed() < 200)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QuestionAnswerMainModel *answers = session->getQuestionAnswerModel();
        emit session->fileOpened();
        const bool anyAnswer = std::any_of(sources.cbegin(), sources.cend(),
                                           [](const SeedSource &seed) {
                                               return seed.answerLength >= 0;
                                           });
        if (anyAnswer && !QTest::qWaitFor([&] { return answers->rowCount() > 0; }))
            return false;
        // Pushes of the seeding may still be queued: let them pass and the update they
        // schedule run, so that every case starts quiet.
        QTest::qWait(120);
        return true;
    }

    void close()
    {
        TPJFile *session = TPJFile::instance();
        if (session->isOpened())
            session->close();
    }

    int nextCodingId() { return m_nextCodingId++; }

private:
    QTemporaryDir m_dir;
    int m_projects = 0;
    int m_nextCodingId = 1;
};

inline int percentageAt(const QAbstractItemModel *model, int row, int role)
{
    return model->data(model->index(row, 0), role).toInt();
}
