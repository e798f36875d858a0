// The CSV table: whole files with and without a header line, RFC 4180 quoting, reloads and
// header replacement, under the model tester with every reset and header change counted.

#include "csvtablemodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Table = QVector<QStringList>;
// Lets load_data() use Table as a column type. The macro specialises a Qt template, so it has to
// stand outside the unnamed namespace below.
Q_DECLARE_METATYPE(Table)

namespace {

// load() calls this only for tables with a header line; without one the header data are column
// numbers, which toString() would turn into text.
QStringList headerOf(const CsvTableModel &model)
{
    QStringList header;
    for (int column = 0; column < model.columnCount(); ++column)
        header << model.headerData(column, Qt::Horizontal).toString();
    return header;
}

// Each row gets as many cells as the table has columns, so a short record comes back filled: 1 in
// a table of three columns gives "1", "", "".
Table rowsOf(const CsvTableModel &model)
{
    Table rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model.columnCount(); ++column)
            cells << model.data(model.index(row, column)).toString();
        rows << cells;
    }
    return rows;
}

} // namespace

class TestCsvTable : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void load_data();
    void load();
    void reloadAndHeaders();

private:
    QString write(const QByteArray &bytes);

    QTemporaryDir m_folder;
    // Declared ahead of the tester and the spies, so that they are destroyed while the model they
    // watch still exists.
    std::unique_ptr<CsvTableModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    std::unique_ptr<QSignalSpy> m_resets;
    std::unique_ptr<QSignalSpy> m_headerChanges;
    int m_files = 0;
};

// Runs before each data row of load() as well, so every case has a new model and spies that count
// from zero.
void TestCsvTable::init()
{
    QVERIFY(m_folder.isValid());
    qRegisterMetaType<Qt::Orientation>();
    m_model = std::make_unique<CsvTableModel>();
    m_tester = std::make_unique<QAbstractItemModelTester>(
        m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_resets = std::make_unique<QSignalSpy>(m_model.get(), &QAbstractItemModel::modelReset);
    m_headerChanges = std::make_unique<QSignalSpy>(m_model.get(),
                                                   &QAbstractItemModel::headerDataChanged);
}

QString TestCsvTable::write(const QByteArray &bytes)
{
    const QString path = m_folder.filePath(QStringLiteral("table%1.csv").arg(++m_files));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    // The file object is closed as the function returns, which flushes its buffer before the
    // caller gives the path to setSource().
    return path;
}

void TestCsvTable::load_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<bool>("withHeader");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QStringList>("header");
    // The rows expected are already squared: every one lists a cell for each column, also where
    // the file has fewer.
    QTest::addColumn<Table>("rows");

    const QChar comma(',');
    QTest::addRow("quoted separators")
        << QByteArray("Name,Comment\nAnn,\"a, b\"\n") << true << comma
        << QStringList{"Name", "Comment"} << Table{{"Ann", "a, b"}};
    // Only a line end outside quotes ends a record. Inside them a line feed and a CRLF are both
    // kept as written, not brought to one form.
    QTest::addRow("line breaks in fields")
        << QByteArray("Q\n\"line one\nline two\"\n\"crlf\r\nkept\"\n") << true << comma
        << QStringList{"Q"} << Table{{"line one\nline two"}, {"crlf\r\nkept"}};
    QTest::addRow("doubled quotes") << QByteArray("A\n\"say \"\"hi\"\"\"\n") << true << comma
                                    << QStringList{"A"} << Table{{"say \"hi\""}};
    // The outer quotes are syntax and go, and each doubled quote inside gives one: six quotes in a
    // row leave two, four leave one.
    QTest::addRow("quotes around a header stay when doubled")
        << QByteArray("\"\"\"Gender\"\"\",\"\"\"\"\"\",\"\"\"\"\nm,x,y\n") << true << comma
        << QStringList{"\"Gender\"", "\"\"", "\""} << Table{{"m", "x", "y"}};
    // load() expects setSource() to succeed here too: an empty file is a table without rows or
    // columns, unlike a missing file, which fails.
    QTest::addRow("empty file") << QByteArray() << true << comma << QStringList() << Table();
    QTest::addRow("header only, no line end")
        << QByteArray("Name,Age?") << true << comma << QStringList{"Name", "Age?"} << Table();
    QTest::addRow("Windows line ends and empty lines")
        << QByteArray("a,b\r\n\r\n1,2\r\n") << true << comma << QStringList{"a", "b"}
        << Table{{"1", "2"}};
    // The longest record sets the width. 1,2,3 adds a third column, which has no header text and
    // so shows its number, 3, while the row 1 is filled with two empty cells.
    QTest::addRow("ragged rows") << QByteArray("a,b\n1\n1,2,3\n") << true << comma
                                 << QStringList{"a", "b", "3"}
                                 << Table{{"1", "", ""}, {"1", "2", "3"}};
    // The comma at the end of the second line opens one more field, so that row has two cells, the
    // last one empty.
    QTest::addRow("spaces belong to the field") << QByteArray("a, b \n 1 ,\n") << true << comma
                                                << QStringList{"a", " b "} << Table{{" 1 ", ""}};
    // The literal is broken before the e because a hex escape takes in every hex digit after it;
    // unbroken, the e would belong to the escape.
    QTest::addRow("UTF-8 with a byte-order mark")
        << QByteArray("\xef\xbb\xbfName,Gr\xc3\xb6\xc3\x9f"
                      "e?\nAnn,5\n")
        << true << comma << QStringList{"Name", QString::fromUtf8("Größe?")} << Table{{"Ann", "5"}};
    // The bytes f6 df are not valid UTF-8, so the text has to be read as Latin-1 to give the same
    // header as the case above.
    QTest::addRow("Latin-1, zero bytes left out")
        << QByteArray("Name,Gr\xf6\xdf"
                      "e?\nAnn,5\0\n")
        << true << comma << QStringList{"Name", QString::fromUtf8("Größe?")} << Table{{"Ann", "5"}};
    // The first line counts as data here. Of the expected header only the number of texts is used,
    // as the column count.
    QTest::addRow("no header, semicolons")
        << QByteArray("1;2\n3;\"4;5\"\n") << false << QChar(';') << QStringList{"1", "2"}
        << Table{{"1", "2"}, {"3", "4;5"}};
}

void TestCsvTable::load()
{
    QFETCH(QByteArray, csv);
    QFETCH(bool, withHeader);
    QFETCH(QChar, separator);
    QFETCH(QStringList, header);
    QFETCH(Table, rows);

    QVERIFY(m_model->setSource(write(csv), withHeader, separator));
    // Rows, columns and header all arrive with the one reset; a header change on top would make
    // views read the header twice.
    QCOMPARE(m_resets->count(), 1);
    QCOMPARE(m_headerChanges->count(), 0);
    QCOMPARE(m_model->rowCount(), rows.size());
    if (withHeader) {
        QCOMPARE(headerOf(*m_model), header);
    } else {
        // Without a header line the horizontal header counts the columns from 1.
        QCOMPARE(m_model->headerData(0, Qt::Horizontal).toInt(), 1);
        QCOMPARE(m_model->columnCount(), header.size());
    }
    QCOMPARE(rowsOf(*m_model), rows);
}

void TestCsvTable::reloadAndHeaders()
{
    QVERIFY(m_model->setSource(write("a,b,c\n1,2,3\n4,5,6\n"), true));
    QCOMPARE(m_resets->count(), 1);

    // Replacing the header texts with as many keeps the columns: a header change, no reset.
    m_model->setHeaderData(QStringList{"x", "y", "z"});
    QCOMPARE(m_resets->count(), 1);
    QCOMPARE(m_headerChanges->count(), 1);
    QCOMPARE(headerOf(*m_model), (QStringList{"x", "y", "z"}));

    // More header texts than columns widen the table.
    m_model->setHeaderData(QStringList{"x", "y", "z", "w"});
    QCOMPARE(m_resets->count(), 2);
    // The new width is announced by the reset alone, so the count of header changes stays at the
    // one from the replacement before.
    QCOMPARE(m_headerChanges->count(), 1);
    QCOMPARE(m_model->columnCount(), 4);
    // The rows already loaded gain an empty cell: 4,5,6 now has a fourth column without text.
    QCOMPARE(m_model->data(m_model->index(1, 3)).toString(), QString());

    // A second file replaces the first one's rows, columns and header.
    QVERIFY(m_model->setSource(write("only\nr\n"), true));
    QCOMPARE(m_resets->count(), 3);
    QCOMPARE(headerOf(*m_model), QStringList{"only"});
    QCOMPARE(rowsOf(*m_model), (Table{{"r"}}));

    // A file that cannot be read empties the table.
    QVERIFY(!m_model->setSource(m_folder.filePath(QStringLiteral("missing.csv")), true));
    // The failed load is announced by a reset like any other, so views do not go on showing the
    // rows of the file before.
    QCOMPARE(m_resets->count(), 4);
    QCOMPARE(m_model->rowCount(), 0);
    QCOMPARE(m_model->columnCount(), 0);
    // Over the whole test only the replacement with equally many texts was a header change; the
    // three loads and the widening were resets.
    QCOMPARE(m_headerChanges->count(), 1);
}

QTEST_MAIN(TestCsvTable)
#include "tst_csvtable.moc"
