// The models of the CSV import: the file as read (every cell as Python's csv module reads it),
// the column types and their header roles, the transposed list of the dialog, its drop-down and
// loads that replace each other, with the model tester and signal spies on both models.

#include "csvimportmodel.h"
#include "transposedcsvimportmodel.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Both models answer these two roles: the proxy as data of a row, the CSV model as horizontal
// header data of a column, so the tests can compare the two sides through the same constants.
constexpr int NameRole = CSVImportModel::ColumnNameRole;
constexpr int TypeRole = CSVImportModel::ColumnTypeRole;

// The records of the file as Python's csv module reads them (UTF-8, a byte-order mark dropped),
// without the empty records of blank lines; empty when Python could not read it.
QList<QStringList> pythonRecords(const QString &path)
{
    QProcess python;
    // The path goes in as an argument of its own and needs no quoting in the script. With
    // newline='' Python leaves line ends alone, so a CRLF inside a quoted field reaches the csv
    // module unchanged.
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv, json, sys\n"
                                 "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                                 "    print(json.dumps([r for r in csv.reader(f) if r]))\n"),
                  path});
    // A missing interpreter, a timeout and an error in the script all end in the same empty list,
    // which readsAsPython() turns into a skip.
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return {};
    QList<QStringList> records;
    // JSON carries commas, quotes and line breaks in cells across the pipe. json.dumps escapes
    // what is not ASCII, so the encoding of Python's standard output plays no part.
    for (const QJsonValue &record :
         QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        QStringList cells;
        for (const QJsonValue &cell : record.toArray())
            cells.append(cell.toString());
        records.append(cells);
    }
    return records;
}

// Goes down the first column of the proxy, which has one row per CSV column. It must work with a
// column count of 0 too, as headerWithoutRows() asks.
QStringList columnNames(const QAbstractItemModel &proxy)
{
    QStringList names;
    for (int row = 0; row < proxy.rowCount(); ++row)
        names.append(proxy.index(row, 0).data(NameRole).toString());
    return names;
}

// A missing type would read as 0 here, the number of Ignore as well; where the difference matters
// the tests ask the CSV model's header with isValid().
QList<int> columnTypes(const QAbstractItemModel &proxy)
{
    QList<int> types;
    for (int row = 0; row < proxy.rowCount(); ++row)
        types.append(proxy.index(row, 0).data(TypeRole).toInt());
    return types;
}

} // namespace

class CsvImportModelsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void readsAsPython_data();
    void readsAsPython();
    void headerTypes();
    void dropDown();
    void headerWithoutRows();
    void secondFileReplacesFirst();
    void emptyHeadersNamedByPosition();

private:
    QUrl write(const QByteArray &bytes);

    QTemporaryDir m_folder;
    // Counts on through all tests, so no two files written share a name.
    int m_files = 0;
    // Declared ahead of the testers and spies that watch it, so that it is destroyed after them.
    std::unique_ptr<TransposedCSVImportModel> m_model;
    // Taken from m_model and not deleted here; init() has to fetch it again each time it replaces
    // the model.
    CSVImportModel *m_csv = nullptr;
    std::unique_ptr<QAbstractItemModelTester> m_proxyTester;
    std::unique_ptr<QAbstractItemModelTester> m_csvTester;
    std::unique_ptr<QSignalSpy> m_proxyResets;
    std::unique_ptr<QSignalSpy> m_proxyHeaders;
    std::unique_ptr<QSignalSpy> m_proxyData;
    std::unique_ptr<QSignalSpy> m_counts;
    std::unique_ptr<QSignalSpy> m_csvResets;
    std::unique_ptr<QSignalSpy> m_csvHeaders;
};

void CsvImportModelsTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    // The spies keep the orientation argument of headerDataChanged as a QVariant, from which
    // headerTypes() reads it back, so the type is registered before the first spy is built.
    qRegisterMetaType<Qt::Orientation>();
}

// Runs before each test function and each data row. Testers and spies are attached before a file
// is opened, so they see the first load from its start and every count begins at zero.
void CsvImportModelsTest::init()
{
    m_model = std::make_unique<TransposedCSVImportModel>();
    m_csv = m_model->getCSVImportModel();
    using Tester = QAbstractItemModelTester;
    // In this reporting mode an inconsistency in the model fails the running test instead of only
    // being logged.
    m_proxyTester = std::make_unique<Tester>(m_model.get(), Tester::FailureReportingMode::QtTest);
    m_csvTester = std::make_unique<Tester>(m_csv, Tester::FailureReportingMode::QtTest);
    m_proxyResets = std::make_unique<QSignalSpy>(m_model.get(), &QAbstractItemModel::modelReset);
    m_proxyHeaders = std::make_unique<QSignalSpy>(m_model.get(),
                                                  &QAbstractItemModel::headerDataChanged);
    m_proxyData = std::make_unique<QSignalSpy>(m_model.get(), &QAbstractItemModel::dataChanged);
    m_counts = std::make_unique<QSignalSpy>(m_model.get(),
                                            &TransposedCSVImportModel::sourcesCountChanged);
    m_csvResets = std::make_unique<QSignalSpy>(m_csv, &QAbstractItemModel::modelReset);
    m_csvHeaders = std::make_unique<QSignalSpy>(m_csv, &QAbstractItemModel::headerDataChanged);
}

QUrl CsvImportModelsTest::write(const QByteArray &bytes)
{
    const QString path = m_folder.filePath(QStringLiteral("import%1.csv").arg(++m_files));
    QFile file(path);
    // QVERIFY cannot stand here, since it returns without a value on failure; qFatal ends the run,
    // as a test without its whole input would compare nothing useful.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return QUrl::fromLocalFile(path);
}

void CsvImportModelsTest::readsAsPython_data()
{
    QTest::addColumn<QByteArray>("csv");

    // The mark must not become part of the first header. The CRLF within Bob's quotes stays in the
    // cell while the others end records, which makes two data rows.
    QTest::addRow("byte-order mark and CRLF")
        << QByteArray("\xef\xbb\xbfName,Why?\r\nAnn,because\r\nBob,\"so\r\nthere\"\r\n");
    // The last record spans two lines: its first cell holds a line feed, its second reads he said
    // "hi", each doubled quote giving one.
    QTest::addRow("quoted commas, line feeds, doubled quotes")
        << QByteArray("Name,Comment?\nAnn,\"a, b\"\n\"Bo\nb\",\"he said \"\"hi\"\"\"\n");
    // An apostrophe does not quote, so 'quoted' keeps both of its own. The four-byte characters
    // each take two UTF-16 units in a QString and must come out whole.
    QTest::addRow("apostrophes and characters outside the BMP")
        << QByteArray("Name,Mood?\nO'Brien,\xf0\x9f\x98\x80 fine\n'quoted',\xf0\x90\x8d\x88\n");
    // Under three headers, the row 1 gains two empty cells and 1,2,3,4,5 loses 4 and 5. The row of
    // two commas is a record of three empty cells, not a blank line, so four data rows count.
    QTest::addRow("short and long rows") << QByteArray("A,B?,C\n1\n1,2,3,4,5\n,,\n\"x\",\"\",y\n");
    QTest::addRow("no line end after the last row") << QByteArray("A?,B\n1,2\n3,4");
}

void CsvImportModelsTest::readsAsPython()
{
    QFETCH(QByteArray, csv);
    const QUrl file = write(csv);
    const QList<QStringList> records = pythonRecords(file.toLocalFile());
    // Every data row has at least a header, so an empty list can only mean that Python gave no
    // result.
    if (records.isEmpty())
        QSKIP("python3 could not read the file");
    QVERIFY(m_model->openFile(file));
    const QStringList header = records.first();
    QCOMPARE(m_csv->columnCount(), header.size());
    QCOMPARE(m_csv->rowCount(), records.size() - 1);
    QCOMPARE(m_model->sourcesCount(), records.size() - 1);
    // The name role gives the header without an enclosing pair of quotes, so Python's text goes
    // through the same unquoting first. None of these headers is empty; an empty one would be
    // named by its position.
    for (int column = 0; column < header.size(); ++column)
        QCOMPARE(m_csv->headerData(column, Qt::Horizontal, NameRole).toString(),
                 CSVImportModel::unquoted(header.at(column)));
    for (int row = 0; row < m_csv->rowCount(); ++row) {
        // A short row reads as empty cells, a long one is cut to the header.
        const QStringList record = records.at(row + 1);
        for (int column = 0; column < header.size(); ++column) {
            // value() gives an empty string past the end of a short record, where at() would be
            // out of range.
            const QString expected = record.value(column);
            QCOMPARE(m_csv->data(m_csv->index(row, column)).toString(), expected);
            // The proxy swaps the axes: the cell at row 1, column 0 of the CSV model is index(0,
            // 1) here.
            QCOMPARE(m_model->index(column, row).data().toString(), expected);
        }
    }
}

void CsvImportModelsTest::headerTypes()
{
    // Gender between two double quotes, a header of two double quotes, a quote at one end.
    QVERIFY(m_model->openFile(write("Age,How old are you?,Why? Explain,\"\"\"Gender\"\"\","
                                    "\"\"\"\"\"\",\"\"\"Name\",Name\n"
                                    "30,old,because,f,x,y,Ann\n")));
    // A load is one reset and one change of the count. Views read everything again after a reset,
    // so no header or data signal comes with it.
    QCOMPARE(m_proxyResets->count(), 1);
    QCOMPARE(m_counts->count(), 1);
    QCOMPARE(m_proxyHeaders->count(), 0);
    QCOMPARE(m_proxyData->count(), 0);
    // The fourth header is read as Gender in quotes and loses the pair. The fifth is read as two
    // quotes, which leaves nothing, so it is named by position. The sixth has a quote at one end
    // only and keeps it.
    QCOMPARE(columnNames(*m_model), (QStringList{"Age", "How old are you?", "Why? Explain",
                                                 "Gender", "Column 5", "\"Name", "Name"}));
    // A question mark makes a question, 2, even in the middle as in "Why? Explain"; the other
    // columns start as properties, 1.
    QCOMPARE(columnTypes(*m_model), (QList<int>{1, 2, 2, 1, 1, 1, 1}));
    QCOMPARE(m_model->rowCount(), 7);
    QCOMPARE(m_model->columnCount(), 1);
    QCOMPARE(m_model->index(6, 0).data().toString(), QStringLiteral("Ann"));
    QCOMPARE(m_model->roleNames().value(NameRole), QByteArray("columnName"));
    QCOMPARE(m_model->roleNames().value(TypeRole), QByteArray("columnType"));
    QCOMPARE(m_model->getQuestions(), (QStringList{"How old are you?", "Why? Explain"}));
    QCOMPARE(m_model->getPropertyKeys(),
             (QStringList{"Age", "Gender", "Column 5", "\"Name", "Name"}));

    // The user's choice reaches both models as one header change of that column.
    const int csvHeaders = m_csvHeaders->count();
    m_model->setSectionType(6, static_cast<int>(CSVColumnType::Title));
    m_model->setSectionType(0, static_cast<int>(CSVColumnType::Ignore));
    QCOMPARE(m_csvHeaders->count(), csvHeaders + 2);
    QCOMPARE(m_csvHeaders->last().at(0).value<Qt::Orientation>(), Qt::Horizontal);
    QCOMPARE(m_csvHeaders->last().at(1).toInt(), 0);
    QCOMPARE(m_csvHeaders->last().at(2).toInt(), 0);
    QCOMPARE(m_proxyHeaders->count(), 2);
    // A CSV column is a row of the proxy, so the horizontal change arrives as a vertical one. The
    // first recorded is that of section 6, chosen first.
    QCOMPARE(m_proxyHeaders->first().at(0).value<Qt::Orientation>(), Qt::Vertical);
    QCOMPARE(m_proxyHeaders->first().at(1).toInt(), 6);
    QCOMPARE(m_proxyData->count(), 2);
    QCOMPARE(m_proxyResets->count(), 1);
    QCOMPARE(m_csv->headerData(6, Qt::Horizontal, TypeRole).toInt(), 3);
    QCOMPARE(columnTypes(*m_model), (QList<int>{0, 2, 2, 1, 1, 1, 3}));
    // Age is now ignored and Name is the title, so both have left the property keys; the others
    // keep their column order.
    QCOMPARE(m_model->getPropertyKeys(), (QStringList{"Gender", "Column 5", "\"Name"}));

    // A column without a type answers no type; other roles and orientations are refused.
    QVERIFY(!m_csv->headerData(9, Qt::Horizontal, TypeRole).isValid());
    QVERIFY(!m_csv->setHeaderData(0, Qt::Vertical, 2, TypeRole));
    QVERIFY(!m_csv->setHeaderData(0, Qt::Horizontal, QStringLiteral("x"), Qt::EditRole));
    QCOMPARE(m_csv->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Age"));
    QCOMPARE(m_csvHeaders->count(), csvHeaders + 2);
}

void CsvImportModelsTest::dropDown()
{
    QStringList names;
    QList<int> values;
    for (const QVariant &entry : m_model->columnTypeDropDownModel()) {
        names.append(entry.toMap().value(QStringLiteral("name")).toString());
        values.append(entry.toMap().value(QStringLiteral("value")).toInt());
    }
    QCOMPARE(names, (QStringList{"Ignore", "Question", "Property", "Title"}));
    // The entries do not follow the numbers of the types: Question, 2, stands before Property, 1.
    // An index into the list must therefore not be used as a type.
    QCOMPARE(values, (QList<int>{0, 2, 1, 3}));
    QCOMPARE(m_model->columnTypeDropDownIndex(2), 1);
    QCOMPARE(m_model->columnTypeDropDownIndex(1), 2);
    // A number that is no type falls back to the first entry, Ignore.
    QCOMPARE(m_model->columnTypeDropDownIndex(7), 0);
    QCOMPARE(m_model->columnTypeDropDownIndex(3), 3);
}

void CsvImportModelsTest::headerWithoutRows()
{
    QVERIFY(!m_model->openFile(write("Name,Age?\n")));
    QCOMPARE(m_model->sourcesCount(), 0);
    // The count is announced after this load although it is 0 and openFile() returned false.
    QCOMPARE(m_counts->count(), 1);
    // The columns are listed all the same, each row readable through its first cell.
    QCOMPARE(m_model->rowCount(), 2);
    // The proxy's columns are the data rows of the file, and there are none.
    QCOMPARE(m_model->columnCount(), 0);
    QCOMPARE(columnNames(*m_model), (QStringList{"Name", "Age?"}));
    QCOMPARE(columnTypes(*m_model), (QList<int>{1, 2}));
    // A choice without data rows changes the header, with no cell to announce.
    m_model->setSectionType(0, 3);
    QCOMPARE(m_proxyHeaders->count(), 1);
    QCOMPARE(m_proxyData->count(), 0);

    // A file that cannot be read leaves nothing.
    QVERIFY(!m_model->openFile(QUrl::fromLocalFile(m_folder.filePath("missing.csv"))));
    // The failed load drops the columns of the file before it and announces the count once more.
    QCOMPARE(m_model->rowCount(), 0);
    QCOMPARE(m_counts->count(), 2);
}

void CsvImportModelsTest::secondFileReplacesFirst()
{
    QVERIFY(m_model->openFile(write("A?,B,C\n1,2,3\n4,5,6\n")));
    // Makes B a title, a choice that must not outlive this file.
    m_model->setSectionType(1, 3);
    QCOMPARE(m_model->sourcesCount(), 2);
    QVERIFY(m_model->openFile(write("Only\nr\n")));
    QCOMPARE(m_proxyResets->count(), 2);
    QCOMPARE(m_counts->count(), 2);
    QCOMPARE(m_model->sourcesCount(), 1);
    QCOMPARE(columnNames(*m_model), QStringList{"Only"});
    QCOMPARE(columnTypes(*m_model), QList<int>{1});
    // The new file has one column, so the type chosen for the old column 1 must be gone, not
    // merely unused.
    QVERIFY(!m_csv->headerData(1, Qt::Horizontal, TypeRole).isValid());
    QCOMPARE(m_model->index(0, 0).data().toString(), QStringLiteral("r"));
}

// A column whose header is empty is named by its position, so that the import keeps its values
// under a name of their own.
void CsvImportModelsTest::emptyHeadersNamedByPosition()
{
    QVERIFY(m_model->openFile(write("Name,,Why?,\"\"\nAnn,30,because,x\n")));
    // Nothing between two commas and a quoted empty field count alike as empty. Positions start at
    // 1, so the column at index 1 becomes "Column 2".
    QCOMPARE(columnNames(*m_model), (QStringList{"Name", "Column 2", "Why?", "Column 4"}));
    QCOMPARE(columnTypes(*m_model), (QList<int>{1, 1, 2, 1}));
    QCOMPARE(m_model->getPropertyKeys(), (QStringList{"Name", "Column 2", "Column 4"}));
    QCOMPARE(m_model->index(1, 0).data().toString(), QStringLiteral("30"));
    QVERIFY(m_model->canImport(false));
}

QTEST_MAIN(CsvImportModelsTest)
#include "tst_csvimportmodels.moc"
