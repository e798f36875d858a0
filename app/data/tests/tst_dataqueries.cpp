// The raw reads, id lists and filtered queries against the real service with a seeded project,
// and against scripted answers.
#include "dataaccess.h"
#include "datatestsupport.h"
#include "fakeservicescript.h"
#include "highlight.h"
#include "highlightquery.h"
#include "motif.h"
#include "motifquery.h"
#include "question.h"
#include "questionquery.h"
#include "sourcemetadatavalue.h"
#include "sourcequery.h"
#include "testprogram.h"

#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Most slots share one helper, opened in initTestCase on a seeded project, and run in declaration
// order, so rows that one slot saves are still there for the next. That is why authors removes the
// motifs it added before criteria counts them. The slots for odd answers and refusals, and part of
// projectName, open their own helper on a FakeService whose answers are scripted. projectName
// comes last because it closes the shared project.
const char openAnswer[] = "{\"data\":{\"dbOpen\":{\"name\":\"/p.tpj\",\"uuid\":\"\","
                          "\"status\":\"open\",\"access\":\"%1\"}}}";

// Each pair holds the text to look for in a request and the JSON to answer with. The access word
// replaces %1 in the dbOpen answer, so a test can open the project as "owner" or as "revoked".
QJsonObject fakeScript(const QString &access, const QList<QPair<QString, QString>> &answers)
{
    QJsonArray rules{
        FakeService::reply(QStringLiteral("dbOpen"), QString::fromLatin1(openAnswer).arg(access))};
    for (const auto &answer : answers)
        rules.append(FakeService::reply(answer.first, answer.second));
    return FakeService::script(rules);
}

// A value that does not convert becomes 0 instead of being dropped, so the list keeps one entry
// per value and positions stay comparable.
QList<int> toInts(const QList<QVariant> &values)
{
    QList<int> ints;
    for (const QVariant &value : values)
        ints.append(value.toInt());
    return ints;
}

// Codings per motif in a criteria answer: every coding's source, and the number of motifs.
QList<int> sourcesOfCriteriaAnswer(const QJsonValue &answer, int *motifs)
{
    QList<int> sources;
    // An answer that is not an array turns into an empty one, which gives 0 motifs and no sources.
    const QJsonArray rows = answer.toArray();
    *motifs = rows.size();
    // Flattens the nesting: a motif with two codings followed by one with none gives two sources
    // and a motif count of 2.
    for (const QJsonValue &motif : rows) {
        for (const QJsonValue &coding :
             motif.toObject().value(QLatin1String("highlights")).toArray())
            sources.append(coding.toObject().value(QLatin1String("sourceId")).toInt());
    }
    return sources;
}

} // namespace

class DataQueriesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void idLists();
    void authors();
    void windows();
    void criteria();
    void countsOfOddAnswers();
    void rawQueryRefusals();
    void projectName();

private:
    // Declared before the helper, so it is destroyed after it and the project file outlives the
    // helper that has it open.
    QTemporaryDir m_dir;
    // Kept for projectName, which expects the helper to report exactly this path.
    QString m_path;
    DataHelper m_helper;
};

void DataQueriesTest::initTestCase()
{
    m_path = m_dir.filePath(QStringLiteral("queries.tpj"));
    // The file is written before the helper opens it; the ids and counts expected in the later
    // slots come from this seed.
    seedProject(m_path);
    // When this fails in initTestCase, Qt Test runs none of the other slots, so they need not
    // check that the project is open.
    QVERIFY(m_helper.openProject(projectInfo(m_path)));
}

void DataQueriesTest::idLists()
{
    const QString motif = QStringLiteral("motif");
    const QString id = QStringLiteral("id");
    QCOMPARE(toInts(m_helper.getIds(MotifQuery::findIds(), motif, id)),
             (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    QCOMPARE(toInts(m_helper.getIds(SourceQuery::findIds(), QStringLiteral("source"), id)),
             (QList<int>{1, 2, 3, 4}));
    // Order -5 puts this question ahead of the seeded ones although its id is higher, so the
    // expected list 7, 1, 2 tells question order from id order.
    QVERIFY(m_helper.save(Question(7, QStringLiteral("Before all"), -5)));
    QCOMPARE(toInts(m_helper.getIds(QuestionQuery::findIds(), QStringLiteral("question"), id)),
             (QList<int>{7, 1, 2}));

    // One parent per motif, duplicates and the top level's included.
    const QList<Motif> motifs = m_helper.findAll<Motif>();
    QList<int> parents;
    for (const Motif &row : motifs)
        parents.append(row.parentMotifId());
    QCOMPARE(toInts(m_helper.getIds(MotifQuery::findIdsOfParents(), motif,
                                    QStringLiteral("parentMotifId"))),
             parents);
    // Top-level motifs have the parent -1; this makes sure that the comparison above really
    // covered one.
    QVERIFY(parents.contains(-1));

    // The expected ids are gathered from the full read in its own order, so the filtered lists
    // must agree in order as well as in content.
    QList<int> ofMotif;
    QList<int> ofSource;
    const QList<Highlight> codings = m_helper.findAll<Highlight>();
    for (const Highlight &coding : codings) {
        if (coding.motifId() == codings.first().motifId())
            ofMotif.append(coding.getId());
        if (coding.sourceId() == 2)
            ofSource.append(coding.getId());
    }
    const QString highlight = QStringLiteral("highlight");
    QCOMPARE(toInts(m_helper.getIds(HighlightQuery::findIdsByMotifId(codings.first().motifId()),
                                    highlight, id)),
             ofMotif);
    QCOMPARE(toInts(m_helper.getIds(HighlightQuery::findIdsBySourceId(2), highlight, id)), ofSource);

    // Another list name, and rows without the key.
    QVERIFY(m_helper.getIds(MotifQuery::findIds(), QStringLiteral("source"), id).isEmpty());
    const QList<QVariant> lacking = m_helper.getIds(MotifQuery::findIds(), motif,
                                                    QStringLiteral("title"));
    // The query selects only the id, so each of the 12 rows lacks a title; the rows are kept with
    // an undefined value rather than left out.
    QCOMPARE(lacking.size(), 12);
    QVERIFY(lacking.first().value<QJsonValue>().isUndefined());
}

void DataQueriesTest::authors()
{
    // A repeated name, one that differs only in case, and two empty ones: five motifs, but three
    // distinct authors.
    const QStringList added{QStringLiteral("Ann"), QStringLiteral("ann"), QString(),
                            QStringLiteral("Ann"), QString()};
    int id = 100;
    for (const QString &author : added) {
        Motif motif = fromJson<Motif>(R"({"id":1,"parentMotifId":-1,"color":"#000000",)"
                                      R"("title":"t","description":"","author":"","x":0,"y":0})");
        // The ids run from 101 to 105, clear of the seeded 1 to 12, so no seeded motif is
        // overwritten.
        motif.setMotifId(++id);
        motif.setAuthor(author);
        QVERIFY(m_helper.save(motif));
    }
    // Distinct names in the order in which the full read first shows them, compared with case;
    // getAuthors must give the same order.
    QStringList expected;
    for (const Motif &motif : m_helper.findAll<Motif>()) {
        if (!expected.contains(motif.author()))
            expected.append(motif.author());
    }
    const QStringList authors = m_helper.getAuthors(QStringLiteral("motif"));
    QCOMPARE(authors, expected);
    QCOMPARE(authors.count(QString()), 1);
    QVERIFY(authors.contains(QStringLiteral("Ann")) && authors.contains(QStringLiteral("ann")));
    // id is 105 by now, so the loop removes exactly the motifs saved above.
    for (int motifId = 101; motifId <= id; ++motifId) {
        Motif motif;
        motif.setMotifId(motifId);
        QVERIFY(m_helper.removeAsync(motif));
    }
    // The removals are asynchronous, so the count is polled until the 12 seeded motifs are left.
    QTRY_COMPARE(m_helper.findAll<Motif>().size(), 12);
}

void DataQueriesTest::windows()
{
    // Asks for 50 characters from offset 100, that is characters 100 to 149 of the answer.
    const QJsonArray codings
        = m_helper
              .rawQuery(HighlightQuery::findBySourceAndQuestionWithOffset(1, 1, 100, 50),
                        QStringLiteral("highlightQueryListWithOffset"))
              .toArray();
    QVERIFY(!codings.isEmpty());
    for (const QJsonValue &row : codings) {
        const int start = row[QLatin1String("start")].toInt();
        // Positions must be relative to the window and clipped to it. A coding from 120 to 170
        // would end at 170 if it were not shifted and at 70 if it were shifted but not clipped;
        // both break the limit of 50.
        QVERIFY(start >= 0 && start + row[QLatin1String("length")].toInt() <= 50);
    }
}

void DataQueriesTest::criteria()
{
    const QString name = QStringLiteral("motifQueryListWithHighlightsAndCriteria");
    int motifs = 0;
    // With all three texts empty the query has no arguments, so all 40 seeded codings come back
    // under the 12 motifs.
    QCOMPARE(sourcesOfCriteriaAnswer(m_helper.rawQuery(MotifQuery::findWithHighlightsAndCriteria(
                                                           QString(), QString(), QString(), -1),
                                                       name),
                                     &motifs)
                 .size(),
             40);
    QCOMPARE(motifs, 12);

    const QList<Highlight> codings = m_helper.findAll<Highlight>();
    const int source = codings.first().sourceId();
    QList<int> sources = sourcesOfCriteriaAnswer(
        m_helper.rawQuery(MotifQuery::findWithHighlightsAndCriteria(QStringLiteral("sourceId"),
                                                                    QStringLiteral("="),
                                                                    QString::number(source), -1),
                          name),
        &motifs);
    // The expected number comes from the full read. The count shows that no coding is lost, and
    // the set below that none belongs to another source.
    int ofSource = 0;
    for (const Highlight &coding : codings)
        ofSource += coding.sourceId() == source ? 1 : 0;
    QCOMPARE(sources.size(), ofSource);
    QCOMPARE(QSet<int>(sources.begin(), sources.end()), QSet<int>{source});

    // A metadata value holding quotes, a backslash, a line feed and "50%1" reaches the service
    // as that text: it finds the codings of the sources that carry it.
    const QJsonArray links = m_helper
                                 .rawQuery(QStringLiteral("{sourceMetadataQueryList{sourceId keyId "
                                                          "valueId}}"),
                                           QStringLiteral("sourceMetadataQueryList"))
                                 .toArray();
    // Looks for the value that this source has under key 1, the one rewritten below; 0 remains if
    // there is no such link.
    int valueId = 0;
    for (const QJsonValue &link : links) {
        if (link[QLatin1String("sourceId")].toInt() == source
            && link[QLatin1String("keyId")].toInt() == 1)
            valueId = link[QLatin1String("valueId")].toInt();
    }
    // Several sources may be linked to the same value row, and rewriting it changes the text for
    // all of them, so the codings of every carrier are expected.
    QSet<int> carriers;
    for (const QJsonValue &link : links) {
        if (link[QLatin1String("valueId")].toInt() == valueId)
            carriers.insert(link[QLatin1String("sourceId")].toInt());
    }
    const QString awkward = QStringLiteral("a \"b\" \\ c\n50%1");
    // Created before the save, so that the answer to it cannot arrive unrecorded.
    FrameRecorder frames(m_helper);
    QVERIFY(m_helper.saveAsync(SourceMetadataValue(valueId, 1, awkward)));
    // saveAsync returns without the result; waiting for it here makes sure that the query below
    // sees the new text.
    QVERIFY(!frames.waitFor(QStringLiteral("sourceMetadataValueCreateOrUpdate")).isNull());
    sources = sourcesOfCriteriaAnswer(m_helper.rawQuery(MotifQuery::findWithHighlightsAndCriteria(
                                                            QStringLiteral("value"),
                                                            QStringLiteral("="), awkward, 1),
                                                        name),
                                      &motifs);
    int ofCarriers = 0;
    for (const Highlight &coding : codings)
        ofCarriers += carriers.contains(coding.sourceId()) ? 1 : 0;
    // Keeps the next comparison from passing with nothing found on either side.
    QVERIFY(ofCarriers > 0);
    QCOMPARE(sources.size(), ofCarriers);
    // A subset test and not equality, because a carrier without codings does not show up in the
    // answer.
    QVERIFY(carriers.contains(QSet<int>(sources.begin(), sources.end())));
}

void DataQueriesTest::countsOfOddAnswers()
{
    // 2.5 and the quoted "12" are not whole JSON numbers, so both must count as 0, while the plain
    // 12 is returned as it is.
    FakeService fake(
        fakeScript(QStringLiteral("owner"),
                   {{QStringLiteral("fraction"), QStringLiteral("{\"data\":{\"fraction\":2.5}}")},
                    {QStringLiteral("text"), QStringLiteral("{\"data\":{\"text\":\"12\"}}")},
                    {QStringLiteral("whole"), QStringLiteral("{\"data\":{\"whole\":12}}")}}));
    DataHelper helper;
    QVERIFY(helper.openProject(projectInfo(QStringLiteral("/p.tpj"))));
    QCOMPARE(helper.getCount(QStringLiteral("{fraction}"), QStringLiteral("fraction")), 0);
    QCOMPARE(helper.getCount(QStringLiteral("{text}"), QStringLiteral("text")), 0);
    QCOMPARE(helper.getCount(QStringLiteral("{whole}"), QStringLiteral("missing")), 0);
    QCOMPARE(helper.getCount(QStringLiteral("{whole}"), QStringLiteral("whole")), 12);
    // Undefined tells an answer that lacks the name from a refused query, for which
    // rawQueryRefusals expects null.
    QVERIFY(helper.rawQuery(QStringLiteral("{whole}"), QStringLiteral("missing")).isUndefined());
}

// Takes one query through three states in which it must not be sent: without a connection,
// connected with no project open, and with a project whose access is revoked.
void DataQueriesTest::rawQueryRefusals()
{
    const QString query = QStringLiteral("{whole}");
    FakeService fake(fakeScript(QStringLiteral("revoked"),
                                {{QStringLiteral("whole"), QStringLiteral("{\"data\":{}}")}}));
    DataHelper helper;
    QVERIFY(helper.rawQuery(query, QStringLiteral("whole")).isNull());
    // Set before the call that writes the message; Qt Test also fails the slot if the message
    // never comes.
    QTest::ignoreMessage(QtDebugMsg, "No connection");
    QCOMPARE(helper.getCount(query, QStringLiteral("whole")), 0);
    QVERIFY(helper.connectToServer(false));
    QTest::ignoreMessage(QtDebugMsg, "DB is closed");
    QVERIFY(helper.rawQuery(query, QStringLiteral("whole")).isNull());
    // Opening succeeds even with revoked access; the refusal comes with each read afterwards.
    QVERIFY(helper.openProject(projectInfo(QStringLiteral("/p.tpj"))));
    QSignalSpy refused(&helper, &DataHelper::queryNotAllowed);
    QVERIFY(helper.rawQuery(query, QStringLiteral("whole")).isNull());
    QVERIFY(helper.getIds(query, QStringLiteral("x"), QStringLiteral("id")).isEmpty());
    QVERIFY(helper.getAuthors(QStringLiteral("motif")).isEmpty());
    // One signal for each of the three reads above: rawQuery, getIds and getAuthors.
    QCOMPARE(refused.count(), 3);
    // Leaves time for a query sent by mistake to reach the fake service before its last frame is
    // examined.
    QTest::qWait(50);
    QVERIFY(!fake.frames().last().contains(QLatin1String("whole")));
}

void DataQueriesTest::projectName()
{
    QCOMPARE(m_helper.projectName(), m_path);

    // The rule's frames are emptied and a close is added, so the request gets no answer and the
    // connection goes down instead.
    QJsonObject dropRule = FakeService::reply(QStringLiteral("drop"), QStringLiteral("{}"));
    dropRule.insert(QStringLiteral("frames"), QJsonArray());
    dropRule.insert(QStringLiteral("close"), 1011);
    QJsonObject script = fakeScript(QStringLiteral("owner"), {});
    // Qt's JSON containers are values: the array taken out is a copy, so it has to be put back
    // once the rule is added.
    QJsonArray rules = script.value(QStringLiteral("replies")).toArray();
    rules.append(dropRule);
    script.insert(QStringLiteral("replies"), rules);
    FakeService fake(script);
    DataHelper helper;
    QVERIFY(helper.openProject(projectInfo(QStringLiteral("/p.tpj"))));
    QSignalSpy down(&helper, &DataHelper::wsDisconnected);
    // A short deadline bounds the wait for an answer that will not come.
    helper.connection()->setReplyDeadline(200);
    helper.rawQuery(QStringLiteral("{drop}"), QStringLiteral("drop"));
    QTRY_VERIFY(down.count() > 0);
    QVERIFY(!helper.isOpen());
    // Losing the connection leaves the project name in place although isOpen is already false;
    // closing the project, as below, clears it.
    QCOMPARE(helper.projectName(), QStringLiteral("/p.tpj"));
    helper.closeConnection();

    QVERIFY(m_helper.closeProject());
    QVERIFY(m_helper.projectName().isEmpty());
}

TESSARO_TEST_GUILESS_MAIN(DataQueriesTest)
#include "tst_dataqueries.moc"
