// The controller's synonyms look-up on a small fixture database and on the database that the
// build writes, and the search flags of the panel's switches.

#include "apphelper.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// "category:synonym" of each entry, in order.
QStringList entries(const QVariantList &list)
{
    QStringList result;
    // A key that is missing from an entry reads as an empty string, so an incomplete entry shows
    // up as a difference in the comparison.
    for (const QVariant &entry : list) {
        const QVariantMap map = entry.toMap();
        result.append(map.value(QStringLiteral("category")).toString() + QLatin1Char(':')
                      + map.value(QStringLiteral("synonym")).toString());
    }
    return result;
}

} // namespace

// The functions share one controller and the database connection named "synonyms", and run in the
// order declared. builtDatabase() and missingFile() point that connection at other files, so
// fixture() has to come before them.
class SynonymsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fixture_data();
    void fixture();
    void builtDatabase();
    void missingFile();
    void searchFlags_data();
    void searchFlags();

private:
    QTemporaryDir m_folder;
    std::unique_ptr<AppHelper> m_controller;
};

void SynonymsTest::initTestCase()
{
    // Lays out a program folder "bin" with "Resources" beside it, and the fixture database inside
    // "Resources" under the name synonyms.db.
    const QString resources = m_folder.filePath(QStringLiteral("Resources"));
    QVERIFY(QDir().mkpath(resources));
    QVERIFY(QDir().mkpath(m_folder.filePath(QStringLiteral("bin"))));
    QVERIFY(
        QFile::copy(QStringLiteral(SYNONYMS_FIXTURE), resources + QStringLiteral("/synonyms.db")));
    // Set before the controller is made, so that it finds the folder above from the start.
    AppHelper::setProgramFolderForTesting(m_folder.filePath(QStringLiteral("bin")));
    m_controller = std::make_unique<AppHelper>(nullptr, nullptr);
}

void SynonymsTest::fixture_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("word") << "car" << QStringList{"n:auto", "n:automobile", "n:railcar", "v:drive"};
    QTest::newRow("padded") << "  car \t"
                            << QStringList{"n:auto", "n:automobile", "n:railcar", "v:drive"};
    // The word is given in capitals and the expected synonyms are in small letters: the look-up
    // must not depend on the letter case.
    QTest::newRow("letter case of the file")
        << "AUTO" << QStringList{"n:car", "n:automobile", "n:railcar"};
    QTest::newRow("phrase") << "Automobile Club" << QStringList();
    QTest::newRow("blanks only") << "   " << QStringList();
    QTest::newRow("empty") << "" << QStringList();
    QTest::newRow("unknown") << "bicycle" << QStringList();
    // Pasted into the query text, this word would make the condition true for every row; as a
    // bound value it matches none.
    QTest::newRow("quote is a value") << "car' OR '1'='1" << QStringList();
}

void SynonymsTest::fixture()
{
    QFETCH(QString, word);
    QFETCH(QStringList, expected);
    QStringList found = entries(m_controller->synonyms(word));
    // Both lists are sorted because the order of the results is not part of the check. A duplicate
    // would still make the lists differ.
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(found, expected);
}

void SynonymsTest::builtDatabase()
{
    const QString built = qEnvironmentVariable("TESSARO_BIN_DIR")
                          + QStringLiteral("/../Resources/synonyms.db");
    if (!QFile::exists(built))
        QSKIP("The build wrote no synonyms database (no WordNet data)");
    // The second argument keeps the connection from being opened here. It has to be closed before
    // its file is changed, since a new name does not affect an open connection.
    QSqlDatabase database = QSqlDatabase::database(QStringLiteral("synonyms"), false);
    database.close();
    database.setDatabaseName(built);
    QVERIFY(database.open());
    const QStringList car = entries(m_controller->synonyms(QStringLiteral("car")));
    QVERIFY2(car.contains(QStringLiteral("n:automobile")), qPrintable(car.join(QLatin1Char(' '))));
    // A word is not listed as its own synonym.
    QVERIFY(!car.contains(QStringLiteral("n:car")));
    // A set drops duplicates, so equal sizes mean that each entry occurs once.
    QCOMPARE(QSet<QString>(car.begin(), car.end()).size(), car.size());
    QVERIFY(entries(m_controller->synonyms(QStringLiteral("Car")))
                .contains(QStringLiteral("n:automobile")));
}

void SynonymsTest::missingFile()
{
    QSqlDatabase database = QSqlDatabase::database(QStringLiteral("synonyms"), false);
    database.close();
    database.setDatabaseName(m_folder.filePath(QStringLiteral("Resources/none.db")));
    // SQLite may create an absent file when it opens it, so this can meet an empty database
    // instead of an error; either way the result must be empty.
    QVERIFY(m_controller->synonyms(QStringLiteral("car")).isEmpty());
    // Closed first, so that the file is no longer in use when it is removed.
    database.close();
    QFile::remove(m_folder.filePath(QStringLiteral("Resources/none.db")));
}

void SynonymsTest::searchFlags_data()
{
    QTest::addColumn<bool>("wholeWords");
    QTest::addColumn<bool>("alternativeEndings");
    QTest::addColumn<bool>("codedTextOnly");
    QTest::addColumn<int>("flags");
    // The switches add up as bits: coded text alone gives 2, whole words with endings give 5, and
    // all three give 5 + 2 = 7.
    QTest::newRow("none") << false << false << false << 0;
    QTest::newRow("whole words and endings") << true << true << false << 5;
    QTest::newRow("all three") << true << true << true << 7;
    QTest::newRow("coded text only") << false << false << true << 2;
}

void SynonymsTest::searchFlags()
{
    QFETCH(bool, wholeWords);
    QFETCH(bool, alternativeEndings);
    QFETCH(bool, codedTextOnly);
    QFETCH(int, flags);
    QCOMPARE(AppHelper::searchFlags(wholeWords, alternativeEndings, codedTextOnly), flags);
}

QTEST_MAIN(SynonymsTest)
#include "tst_synonyms.moc"
