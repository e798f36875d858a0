// Coverage statistics: the mapping of the service's rows to percentages, the grouping of the
// per-motif-and-author rows, and each statistic against the real local service on a generated
// project, checked against sums over the project's own codings.

#include "coveragestatistics.h"
#include "projectgenerator.h"
#include "testprogram.h"
#include "tpjfile.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

using Mapping = std::function<QVariantList(const QJsonArray &, int)>;

// Builds a row for both author mappings. The by-author mapping doesn't pass motifId on, as the key
// check in rowMapping() shows, so the default 0 does no harm there.
QJsonObject authorRow(const QString &author, int len, int totalLen, int count, int motifId = 0)
{
    return QJsonObject{{QStringLiteral("motifId"), motifId},
                       {QStringLiteral("author"), author},
                       {QStringLiteral("len"), len},
                       {QStringLiteral("totalLen"), totalLen},
                       {QStringLiteral("count"), count}};
}

// An absolute tolerance also works when the expected value is 0, where a relative one would demand
// an exact match. NaN and infinity fail the test, so a division by zero can't slip through.
bool same(double a, double b)
{
    return qAbs(a - b) < 1e-9;
}

} // namespace

class TestCoverage : public QObject
{
    Q_OBJECT

private slots:
    void rowMapping_data();
    void rowMapping();
    void grouping_data();
    void grouping();
    void emptyReply();
    void againstTheService();

private:
    // A member, so the directory with the generated project lasts until the test object is
    // destroyed.
    QTemporaryDir m_dir;
};

// Coverage is len / total * 100, with total given by the caller; share is len / totalLen * 100,
// with totalLen taken from the row. Each row checks one of the two through "key".
void TestCoverage::rowMapping_data()
{
    QTest::addColumn<int>("kind"); // 0 by motif, 1 by author, 2 by motif and author
    QTest::addColumn<QJsonObject>("row");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("key");
    QTest::addColumn<double>("expected");

    const QJsonObject motifRow{{QStringLiteral("motifId"), 7},
                               {QStringLiteral("len"), 250},
                               {QStringLiteral("count"), 3}};
    QTest::addRow("motif coverage") << 0 << motifRow << 1000 << "coverage" << 25.0;
    // A zero total gives 0 instead of dividing by it.
    QTest::addRow("motif total 0") << 0 << motifRow << 0 << "coverage" << 0.0;
    // 250 / 3000 * 100 is 8.333..., and it must arrive unrounded.
    QTest::addRow("motif unrounded") << 0 << motifRow << 3000 << "coverage" << 250.0 / 30;
    // A missing len counts as 0. The row has no count either, so the result must still have the
    // key "count", holding an invalid variant.
    QTest::addRow("motif without len")
        << 0 << QJsonObject{{QStringLiteral("motifId"), 7}} << 1000 << "coverage" << 0.0;
    const QJsonObject author = authorRow(QStringLiteral("ann"), 30, 120, 2);
    // 30 / 120 * 100 = 25. Against the total of 1000 it would be 3, so mixing up the two divisors
    // fails.
    QTest::addRow("author share") << 1 << author << 1000 << "share" << 25.0;
    // 30 / 60 * 100 = 50, while the share of the same row would be 25.
    QTest::addRow("author coverage") << 1 << author << 60 << "coverage" << 50.0;
    // The two divisors are guarded separately: here the share is 0 because of totalLen, although
    // the total is 1000.
    QTest::addRow("author totalLen 0")
        << 1 << authorRow(QStringLiteral("ann"), 30, 0, 2) << 1000 << "share" << 0.0;
    QTest::addRow("author total 0") << 1 << author << 0 << "coverage" << 0.0;
    QTest::addRow("motif author share") << 2 << author << 1000 << "share" << 25.0;
    QTest::addRow("motif author totalLen 0")
        << 2 << authorRow(QStringLiteral("ann"), 30, 0, 2) << 1000 << "share" << 0.0;
}

void TestCoverage::rowMapping()
{
    QFETCH(int, kind);
    QFETCH(QJsonObject, row);
    QFETCH(int, total);
    QFETCH(QString, key);
    QFETCH(double, expected);

    const QJsonArray rows{row};
    QVariantMap map;
    if (kind == 0) {
        // value(0) of an empty list is an invalid variant and becomes an empty map, so a mapping
        // that returns nothing fails at the key check instead of crashing.
        map = CoverageStatistics::byMotif(rows, total).value(0).toMap();
        // QVariantMap keeps its keys sorted, so the expected names are in alphabetical order. An
        // extra key fails too.
        QCOMPARE(map.keys(), (QStringList{"count", "coverage", "motifId"}));
        QCOMPARE(map.value("motifId"), row.value("motifId").toVariant());
    } else if (kind == 1) {
        map = CoverageStatistics::byAuthor(rows, total).value(0).toMap();
    } else {
        // This mapping nests one level deeper: the motif id sits on the group, and the percentages
        // sit on the entries of its "authors" list.
        const QVariantMap motif = CoverageStatistics::byMotifAndAuthor(rows, total).value(0).toMap();
        QCOMPARE(motif.value("motifId"), row.value("motifId").toVariant());
        map = motif.value("authors").toList().value(0).toMap();
    }
    if (kind != 0) {
        QCOMPARE(map.keys(), (QStringList{"author", "count", "coverage", "share"}));
        QCOMPARE(map.value("author").toString(), QStringLiteral("ann"));
    }
    // The type has to be double even when the result is 0; an integer 0 from a guard branch would
    // fail here.
    QCOMPARE(map.value(key).userType(), int(QMetaType::Double));
    QVERIFY2(same(map.value(key).toDouble(), expected), qPrintable(map.value(key).toString()));
    QCOMPARE(map.value("count"), row.value("count").toVariant());
}

// "motifs" and "authors" are parallel lists, one entry per input row, and need equal lengths
// because grouping() reads both with the same index.
void TestCoverage::grouping_data()
{
    QTest::addColumn<QList<int>>("motifs");
    QTest::addColumn<QStringList>("authors");
    QTest::addColumn<QList<int>>("groupedMotifs");
    QTest::addColumn<QStringList>("groupedAuthors"); // the authors of each group, joined

    // Rows 1/A, 1/B, 2/A become the group 1 with A and B and the group 2 with A.
    QTest::addRow("adjacent rows") << QList<int>{1, 1, 2} << QStringList{"A", "B", "A"}
                                   << QList<int>{1, 2} << QStringList{"AB", "A"};
    // Only neighbouring rows are joined: 1, 2, 1 gives three groups, with motif 1 twice. Rows must
    // arrive ordered by motif for each motif to appear once.
    QTest::addRow("a motif split in two runs") << QList<int>{1, 2, 1} << QStringList{"A", "A", "B"}
                                               << QList<int>{1, 2, 1} << QStringList{"A", "A", "B"};
    QTest::addRow("one row") << QList<int>{5} << QStringList{"A"} << QList<int>{5}
                             << QStringList{"A"};
}

void TestCoverage::grouping()
{
    QFETCH(QList<int>, motifs);
    QFETCH(QStringList, authors);
    QFETCH(QList<int>, groupedMotifs);
    QFETCH(QStringList, groupedAuthors);

    QJsonArray rows;
    for (int i = 0; i < motifs.size(); ++i)
        rows.append(authorRow(authors.at(i), 10, 40, 1, motifs.at(i)));
    const QVariantList grouped = CoverageStatistics::byMotifAndAuthor(rows, 100);
    // Checked before the loop, which indexes the expected lists by the position of the result.
    QCOMPARE(grouped.size(), groupedMotifs.size());
    for (int i = 0; i < grouped.size(); ++i) {
        const QVariantMap group = grouped.at(i).toMap();
        QCOMPARE(group.value("motifId").toInt(), groupedMotifs.at(i));
        // Joining the names checks the number and the order of the authors in one comparison;
        // single-letter names keep the result unambiguous.
        QString names;
        for (const QVariant &author : group.value("authors").toList())
            names += author.toMap().value("author").toString();
        QCOMPARE(names, groupedAuthors.at(i));
    }
}

// No rows in, no entries out, whether the array is empty, the reply is undefined or no project is
// open.
void TestCoverage::emptyReply()
{
    QVERIFY(CoverageStatistics::byMotif({}, 100).isEmpty());
    QVERIFY(CoverageStatistics::byAuthor({}, 100).isEmpty());
    QVERIFY(CoverageStatistics::byMotifAndAuthor({}, 100).isEmpty());
    // A failed query answers undefined, read as an empty array.
    QVERIFY(CoverageStatistics::byMotif(QJsonValue().toArray(), 100).isEmpty());

    // No project open: nothing is asked.
    TPJFile *session = TPJFile::instance();
    session->init();
    // The session is shared, so the three calls below mean something only once it is known that no
    // project is open.
    QVERIFY(!session->isOpened());
    QVERIFY(session->highlightsCoverageByMotif(100).isEmpty());
    QVERIFY(session->highlightsCoverageByAuthor(100).isEmpty());
    QVERIFY(session->highlightsCoverageByMotifAndAuthor(100).isEmpty());
}

// Recomputes each statistic from session->highlights() and compares it with the service's answer,
// so the test doesn't depend on which codings the generator produces.
void TestCoverage::againstTheService()
{
    QVERIFY(m_dir.isValid());
    TPJFile *session = TPJFile::instance();
    session->init();
    QVERIFY(session->dataHelper().connectToServer(false));
    const QString path = m_dir.filePath(QStringLiteral("coverage.tpj"));
    // Nine motifs and 60 codings feed the sums. Memos, metadata keys and chat messages are 0
    // because none of the checks reads them.
    tessaro::bench::ProjectSize size;
    size.sources = 4;
    size.motifs = 9;
    size.codings = 60;
    size.memos = 0;
    size.answerLength = 300;
    size.metadataKeys = 0;
    size.groups = 1;
    size.chatMessages = 0;
    // Writes the project file, which has to exist before openProject is given its path.
    tessaro::bench::generateProject(path.toStdString(), size);
    QVERIFY(session->openProject(QJsonObject{{QStringLiteral("name"), path}}, false, QString(),
                                 false, true));

    // The expected sums, from the project's own codings.
    QHash<int, double> motifLen, motifCount;
    QHash<QString, double> authorLen, authorCount;
    QHash<int, QHash<QString, double>> pairLen;
    double allLen = 0;
    const QVariantList codings = session->highlights();
    // Makes sure the list is complete; missing codings would make the expected sums too small.
    QCOMPARE(codings.size(), size.codings);
    for (const QVariant &value : codings) {
        const QVariantMap coding = value.toMap();
        const int motif = coding.value("motifId").toInt();
        const QString author = coding.value("author").toString();
        const double len = coding.value("length").toDouble();
        // Plain sums of lengths: text under two codings counts in full for both.
        motifLen[motif] += len;
        motifCount[motif] += 1;
        authorLen[author] += len;
        authorCount[author] += 1;
        pairLen[motif][author] += len;
        allLen += len;
    }
    // An arbitrary divisor, not the project's text length. Both sides use it, so a motif with 250
    // coded characters would give 5 percent.
    const int total = 5000;

    const QVariantList byMotif = session->highlightsCoverageByMotif(total);
    QCOMPARE(byMotif.size(), size.motifs); // motifs without codings included
    for (const QVariant &value : byMotif) {
        const QVariantMap row = value.toMap();
        const int motif = row.value("motifId").toInt();
        // value() answers 0 for a motif without codings, so such a row must report coverage 0 and
        // count 0.
        QVERIFY(same(row.value("coverage").toDouble(), motifLen.value(motif) / total * 100));
        QCOMPARE(row.value("count").toDouble(), motifCount.value(motif));
    }

    const QVariantList byAuthor = session->highlightsCoverageByAuthor(total);
    // Only authors with at least one coding are listed.
    QCOMPARE(byAuthor.size(), authorLen.size());
    for (const QVariant &value : byAuthor) {
        const QVariantMap row = value.toMap();
        const QString author = row.value("author").toString();
        QVERIFY(same(row.value("coverage").toDouble(), authorLen.value(author) / total * 100));
        // The divisor is the length of all codings together, so the shares of all authors add up
        // to 100.
        QVERIFY(same(row.value("share").toDouble(), authorLen.value(author) / allLen * 100));
        QCOMPARE(row.value("count").toDouble(), authorCount.value(author));
    }

    const QVariantList byPair = session->highlightsCoverageByMotifAndAuthor(total);
    // Unlike the by-motif result, motifs without codings are left out here.
    QCOMPARE(byPair.size(), pairLen.size()); // each coded motif once
    for (const QVariant &value : byPair) {
        const QVariantMap group = value.toMap();
        const int motif = group.value("motifId").toInt();
        const QVariantList authors = group.value("authors").toList();
        QCOMPARE(authors.size(), pairLen.value(motif).size());
        // Above the highest possible share of 100, so the first author passes the order check.
        double previous = 101;
        for (const QVariant &authorValue : authors) {
            const QVariantMap row = authorValue.toMap();
            const double len = pairLen.value(motif).value(row.value("author").toString());
            QVERIFY(same(row.value("coverage").toDouble(), len / total * 100));
            // Here the share is within the motif, not the project: an author with 200 of a motif's
            // 800 characters has 25.
            QVERIFY(same(row.value("share").toDouble(), len / motifLen.value(motif) * 100));
            QVERIFY(row.value("share").toDouble() <= previous); // largest first
            previous = row.value("share").toDouble();
        }
    }
    // The shared session outlives this function, so the project is closed while its directory
    // still exists.
    session->closeAndReset();
}

TESSARO_TEST_GUILESS_MAIN(TestCoverage)
#include "tst_coverage.moc"
