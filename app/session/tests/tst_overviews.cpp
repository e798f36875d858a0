// The metadata and coding overviews of the session against the real local service, on a
// project stored through its whole-project route.

#include "connection.h"
#include "projectfixture.h"
#include "testprogram.h"
#include "tpjfile.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Unscoped, so that the values convert to the int ids of the stored keys. The value ids below
// repeat the key id as their tens digit: 11 and 12 belong to Split, 21 and 22 to Everyone.
enum Key { Split = 1, Everyone = 2, Nobody = 3 };
enum Motif { M1 = 1, M2 = 2, M3 = 3 };

// The rows as "value: occurrences, factors" lines, with the given keys in that order.
QStringList describe(const QVariantList &rows, const QStringList &keys)
{
    // A name missing from a row gives an empty cell such as "value=", so a dropped field fails the
    // comparison instead of being skipped. Numbers are compared as text, where a double of 1 reads
    // "1".
    QStringList result;
    for (const QVariant &row : rows) {
        const QVariantMap map = row.toMap();
        QStringList cells;
        for (const QString &key : keys)
            cells.append(key + QLatin1Char('=') + map.value(key).toString());
        result.append(cells.join(QLatin1Char(' ')));
    }
    return result;
}

} // namespace

class TestOverviews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void keyOverview_data();
    void keyOverview();
    void keyAndMotifOverview_data();
    void keyAndMotifOverview();
    void codingOverviewPerSource();
    void reportRows();
    // Has to stay the last test: Qt Test runs the slots in the order of declaration, and this one
    // closes the project that the others read.
    void nothingWithoutAProject();

private:
    QTemporaryDir m_dir;
};

void TestOverviews::initTestCase()
{
    QVERIFY(m_dir.isValid());
    ProjectFixture project;
    project.question(1, QStringLiteral("Text"), 1);
    for (int id = 1; id <= 10; ++id) {
        project.source(id, QStringLiteral("Source %1").arg(id));
        project.answer(id, id, 1, QStringLiteral("answer text of source %1").arg(id));
    }
    project.key(Split, QStringLiteral("Split"));
    project.key(Everyone, QStringLiteral("Everyone"));
    project.key(Nobody, QStringLiteral("Nobody"));
    project.value(11, Split, QStringLiteral("Four"));
    project.value(12, Split, QStringLiteral("Two"));
    project.value(21, Everyone, QStringLiteral("Seven"));
    project.value(22, Everyone, QStringLiteral("Three"));
    project.value(31, Nobody, QStringLiteral("Unused"));
    // The link ids run on through both loops: 1 to 6 for Split, 7 to 16 for Everyone. That gives
    // source 5 the links 5 and 11, the metadataId values that reportRows expects.
    int link = 1;
    // "Split": sources 1-4 hold "Four", 5-6 "Two", 7-10 nothing.
    for (int source = 1; source <= 6; ++source)
        project.link(link++, source, Split, source <= 4 ? 11 : 12);
    // "Everyone": sources 1-7 "Seven", 8-10 "Three".
    for (int source = 1; source <= 10; ++source)
        project.link(link++, source, Everyone, source <= 7 ? 21 : 22);
    project.motif(M1, QStringLiteral("M1"));
    project.motif(M2, QStringLiteral("M2"));
    project.motif(M3, QStringLiteral("M3"));
    // The arguments of coding() are id, motif, source, question, start and length, so M1 covers
    // [0, 3), M2 [2, 5) and M3 [4, 6).
    int coding = 1;
    // M1: 6 codings in sources holding "Four"; M2: 1 in a source holding "Two", 3 in sources
    // without a "Split" value; M3 only in sources without one.
    for (int source : {1, 1, 2, 3, 4, 4})
        project.coding(coding++, M1, source, 1, 0, 3);
    for (int source : {5, 7, 8, 9})
        project.coding(coding++, M2, source, 1, 2, 3);
    // Source 8 now carries an M2 and an M3 coding, which lets codingOverviewPerSource tell the
    // count of one motif from the count of the whole source.
    for (int source : {8, 10})
        project.coding(coding++, M3, source, 1, 4, 2);
    QVERIFY(project.storeAndOpen(m_dir.filePath(QStringLiteral("overviews.tpj"))));
}

void TestOverviews::cleanupTestCase()
{
    TPJFile::instance()->closeAndReset();
}

void TestOverviews::keyOverview_data()
{
    // The type of a column must match the streamed value exactly, hence the int(...) around the
    // enum values in the rows.
    QTest::addColumn<int>("keyId");
    QTest::addColumn<QStringList>("rows");
    // 6 of 10 sources hold a value: a "Not Defined" row for the other 4, every bar share taken
    // from the sum of the links and the sources without a value.
    QTest::addRow("6 of 10 sources")
        << int(Split)
        << QStringList{"value=Four valueOccurrences=4 valueFactor=0.4 "
                       "keyFactor=0.4 keyOccurrences=10 sourcesCount=10 "
                       "sourcesOccurrences=6",
                       "value=Two valueOccurrences=2 valueFactor=0.2 "
                       "keyFactor=0.2 keyOccurrences=10 sourcesCount=10 "
                       "sourcesOccurrences=6",
                       "value=Not Defined valueOccurrences=4 valueFactor=0.4 "
                       "keyFactor=0.4 keyOccurrences=10 sourcesCount=10 "
                       "sourcesOccurrences=6"};
    // Held by every source: the service's rows as they are.
    QTest::addRow("all sources") << int(Everyone)
                                 << QStringList{"value=Seven valueOccurrences=7 valueFactor=0.7 "
                                                "keyFactor=0.7 keyOccurrences=10 sourcesCount=10 "
                                                "sourcesOccurrences=10",
                                                "value=Three valueOccurrences=3 valueFactor=0.3 "
                                                "keyFactor=0.3 keyOccurrences=10 sourcesCount=10 "
                                                "sourcesOccurrences=10"};
    // The key has the value "Unused", but a value without links gets no row. All 10 sources fall
    // under "Not Defined", so its share is 10 / 10 = 1.
    QTest::addRow("no source") << int(Nobody)
                               << QStringList{"value=Not Defined valueOccurrences=10 valueFactor=1 "
                                              "keyFactor=1 keyOccurrences=10 sourcesCount=10 "
                                              "sourcesOccurrences=10"};
}

void TestOverviews::keyOverview()
{
    QFETCH(int, keyId);
    QFETCH(QStringList, rows);
    const QVariantList overview = TPJFile::instance()->metadataOverviewForKeyId(keyId);
    QCOMPARE(describe(overview, {"value", "valueOccurrences", "valueFactor", "keyFactor",
                                 "keyOccurrences", "sourcesCount", "sourcesOccurrences"}),
             rows);
    // The bar's shares add up to 1.
    double sum = 0;
    // A sum of shares such as 0.4 + 0.2 + 0.4 is subject to rounding, so the comparison is fuzzy.
    // An empty overview would sum to 0 and fail.
    for (const QVariant &row : overview)
        sum += row.toMap().value("keyFactor").toDouble();
    QVERIFY(qFuzzyCompare(sum, 1.0));
}

void TestOverviews::keyAndMotifOverview_data()
{
    QTest::addColumn<QList<int>>("motifIds");
    QTest::addColumn<QStringList>("rows");
    // Codings are counted here, not sources: M1 has 6 codings in the 4 sources with "Four". With
    // the 4 of M2 that makes 10, hence 6 / 10, 1 / 10 and 3 / 10.
    QTest::addRow("10 codings: 6 in A, 1 in B")
        << QList<int>{M1, M2}
        << QStringList{"value=Four valueOccurrences=6 valueFactor=0.6 keyFactor=0.6",
                       "value=Two valueOccurrences=1 valueFactor=0.1 keyFactor=0.1",
                       "value=Not Defined valueOccurrences=3 valueFactor=0.3 keyFactor=0.3"};
    // "Two" has no M1 coding, and no M1 coding lacks a value, so neither "Two" nor "Not Defined"
    // gets a row: 6 / 6 = 1.
    QTest::addRow("all codings meet a value")
        << QList<int>{M1} << QStringList{"value=Four valueOccurrences=6 valueFactor=1 keyFactor=1"};
    // Both M3 codings lie in sources without a "Split" value. The result is empty then, not a
    // single "Not Defined" row as keyOverview expects for Nobody.
    QTest::addRow("no coding meets a value") << QList<int>{M3} << QStringList();
    QTest::addRow("no motifs") << QList<int>() << QStringList();
}

void TestOverviews::keyAndMotifOverview()
{
    QFETCH(QList<int>, motifIds);
    QFETCH(QStringList, rows);
    QCOMPARE(describe(TPJFile::instance()->metadataOverviewForKeyAndMotifId(Split, motifIds),
                      {"value", "valueOccurrences", "valueFactor", "keyFactor"}),
             rows);
}

void TestOverviews::codingOverviewPerSource()
{
    TPJFile *session = TPJFile::instance();
    // motifHighlights counts the codings of the requested motif, sourceHighlights those of all
    // motifs in that source. Source 8 shows 1 and 2 because of its M3 coding.
    QCOMPARE(describe(session->highlightsOverviewPerSourceForMotif(M2),
                      {"sourceTitle", "motifHighlights", "sourceHighlights"}),
             QStringList({"sourceTitle=Source 5 motifHighlights=1 sourceHighlights=1",
                          "sourceTitle=Source 7 motifHighlights=1 sourceHighlights=1",
                          "sourceTitle=Source 8 motifHighlights=1 sourceHighlights=2",
                          "sourceTitle=Source 9 motifHighlights=1 sourceHighlights=1"}));

    // -1 sends no request at all (other requests of the models may pass meanwhile).
    QSignalSpy sent(session->dataHelper().connection(), &Connection::sendWS);
    // Looks for the method name in the first argument of the signal, which leaves other traffic
    // out. The count runs from the creation of the spy, so it adds up over the calls below.
    const auto overviewRequests = [&sent] {
        int count = 0;
        for (const QList<QVariant> &arguments : sent)
            count += arguments.first().toString().contains("highlightsOverviewPerSourceForMotif");
        return count;
    };
    QCOMPARE(session->highlightsOverviewPerSourceForMotif(-1), QVariantList());
    QCOMPARE(session->highlightsOverviewPerSourceForMotif(QVariant(QStringLiteral("-1"))),
             QVariantList());
    QCOMPARE(overviewRequests(), 0);
    // The counter-check with a real id: one recorded request shows that the spy does see them, so
    // the 0 above is meaningful. M3 lies in sources 8 and 10, hence 2 rows.
    QCOMPARE(session->highlightsOverviewPerSourceForMotif(M3).size(), 2);
    QCOMPARE(overviewRequests(), 1);
}

void TestOverviews::reportRows()
{
    // One row for each link of source 5. Nobody is missing because the source holds no value of
    // that key.
    const QVariantList rows = TPJFile::instance()->metadataForReport(5);
    QCOMPARE(describe(rows,
                      {"key", "value", "keyId", "valueId", "sourceId", "metadataId", "author"}),
             QStringList({"key=Split value=Two keyId=1 valueId=12 sourceId=5 metadataId=5 "
                          "author=ann",
                          "key=Everyone value=Seven keyId=2 valueId=21 sourceId=5 metadataId=11 "
                          "author=ann"}));
    QVERIFY(!rows.first().toMap().value("timestamp").toString().isEmpty());
    QVERIFY(TPJFile::instance()->metadataForReport(99).isEmpty());
}

void TestOverviews::nothingWithoutAProject()
{
    TPJFile *session = TPJFile::instance();
    // The ids below exist in the stored project, so the empty lists come from the closed session
    // and not from unknown ids.
    session->close();
    QVERIFY(session->metadataOverviewForKeyId(Split).isEmpty());
    QVERIFY(session->metadataOverviewForKeyAndMotifId(Split, {M1}).isEmpty());
    QVERIFY(session->highlightsOverviewPerSourceForMotif(M1).isEmpty());
    QVERIFY(session->metadataForReport(5).isEmpty());
}

TESSARO_TEST_GUILESS_MAIN(TestOverviews)
#include "tst_overviews.moc"
