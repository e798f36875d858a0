// Reading typed fields of service JSON (defaults, validity, diagnostics) and writing GraphQL
// arguments (forms and escaping).

#include "fieldextractor.h"
#include "testprogram.h"

#include <QColor>
#include <QDateTime>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QtTest>

namespace {

// Runs the typed readers and the argument writer of FieldExtractor over tables of cases. A row
// gives a type name and a JSON text. The text is parsed, read() picks the reader, and the test
// compares the value, the success flag and the number of messages logged. The messages arrive in
// this list through a handler installed once for the whole run, so init() has to empty it before
// each row. The writing tests only compare finished texts.
QStringList g_diagnostics;

// Other categories are dropped, so the diagnostics counted by the tests come from the extractor
// alone.
void collectDiagnostics(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (qstrcmp(context.category, "fieldExtractor") == 0)
        g_diagnostics.append(message);
}

QJsonObject parse(const QByteArray &json)
{
    // Malformed JSON gives an empty object, so a typing error in a row would show up as a missing
    // field.
    return QJsonDocument::fromJson(json).object();
}

// Reads field "f" of the object as the type named by typeName, with the given default.
QVariant read(const QString &typeName, const QJsonObject &object, const QVariant &defaultValue,
              bool *ok)
{
    // The reader is a template, so its type has to be fixed at compile time. This chain maps the
    // name in the data row to an instantiation and wraps the result in a QVariant, which lets one
    // column hold expected values of every type.
    const QString key = QStringLiteral("f");
    if (typeName == QLatin1String("int"))
        return FieldExtractor::extract<int>(key, object, defaultValue.toInt(), "q1", ok);
    if (typeName == QLatin1String("bool"))
        return FieldExtractor::extract<bool>(key, object, defaultValue.toBool(), "q1", ok);
    if (typeName == QLatin1String("text"))
        return FieldExtractor::extract<QString>(key, object, defaultValue.toString(), "q1", ok);
    if (typeName == QLatin1String("colour"))
        return FieldExtractor::extract<QColor>(key, object, defaultValue.value<QColor>(), "q1", ok);
    if (typeName == QLatin1String("bytes"))
        return FieldExtractor::extract<QByteArray>(key, object, defaultValue.toByteArray(), "q1",
                                                   ok);
    if (typeName == QLatin1String("datetime"))
        return FieldExtractor::extract<QDateTime>(key, object, defaultValue.toDateTime(), "q1", ok);
    // Any name not listed above ends here too, so a misspelt type name in a row is read as a plain
    // variant.
    return FieldExtractor::extract<QVariant>(key, object, defaultValue, "q1", ok);
}

} // namespace

class FieldExtractionTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The extractor logs at debug level, so the category has to be enabled before any
        // diagnostic can be counted.
        QLoggingCategory::setFilterRules(QStringLiteral("fieldExtractor.debug=true"));
        qInstallMessageHandler(collectDiagnostics);
    }

    // Qt Test calls this before each data row and not just once per test function, so the expected
    // counts apply to a single row.
    void init() { g_diagnostics.clear(); }

    // The rows fall into three groups: the value is read, it is converted from another JSON type,
    // or it is rejected. A rejected value clears the flag and logs one message.
    void extract_data()
    {
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QVariant>("defaultValue");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<bool>("expectedOk");
        QTest::addColumn<int>("diagnostics");

        // A default of -1 differs from the 0 that a failed conversion gives, so the rows can tell
        // the two apart.
        const QVariant minusOne(-1);
        QTest::addRow("int") << "int" << QByteArray("{\"f\":12}") << minusOne << QVariant(12)
                             << true << 0;
        QTest::addRow("int missing")
            << "int" << QByteArray("{\"g\":12}") << minusOne << minusOne << false << 1;
        QTest::addRow("int null") << "int" << QByteArray("{\"f\":null}") << minusOne << minusOne
                                  << false << 1;
        // The expected value is computed with QVariant, so the row asks for Qt's own rounding and
        // not for truncation or a fixed number.
        QTest::addRow("int from fraction") << "int" << QByteArray("{\"f\":12.6}") << minusOne
                                           << QVariant(QVariant(12.6).toInt()) << true << 0;
        QTest::addRow("int from negative fraction")
            << "int" << QByteArray("{\"f\":-2.5}") << minusOne << QVariant(QVariant(-2.5).toInt())
            << true << 0;
        QTest::addRow("int from text")
            << "int" << QByteArray("{\"f\":\"12\"}") << minusOne << QVariant(12) << true << 0;
        // A string counts as convertible to int by its type, whatever it says. The result is
        // therefore 0 with the flag set and no message, not the default of -1.
        QTest::addRow("int from text that is no number")
            << "int" << QByteArray("{\"f\":\"abc\"}") << minusOne << QVariant(0) << true << 0;
        // An object has no conversion to int, so the default is returned, the flag is cleared and
        // one message is logged.
        QTest::addRow("int from object")
            << "int" << QByteArray("{\"f\":{\"a\":1}}") << minusOne << minusOne << false << 1;
        QTest::addRow("bool") << "bool" << QByteArray("{\"f\":true}") << QVariant(false)
                              << QVariant(true) << true << 0;
        // The default and the value inside the array are both true, so only the flag and the
        // message show that the array was rejected.
        QTest::addRow("bool from array") << "bool" << QByteArray("{\"f\":[true]}") << QVariant(true)
                                         << QVariant(true) << false << 1;
        QTest::addRow("text") << "text" << QByteArray("{\"f\":\"a\\\"b\"}") << QVariant(QString())
                              << QVariant(QStringLiteral("a\"b")) << true << 0;
        QTest::addRow("text from number")
            << "text" << QByteArray("{\"f\":5}") << QVariant(QString())
            << QVariant(QStringLiteral("5")) << true << 0;
        QTest::addRow("text from object")
            << "text" << QByteArray("{\"f\":{}}") << QVariant(QStringLiteral("d"))
            << QVariant(QStringLiteral("d")) << false << 1;
        QTest::addRow("colour") << "colour" << QByteArray("{\"f\":\"#a0b1c2\"}")
                                << QVariant(QColor(Qt::white)) << QVariant(QColor(0xa0, 0xb1, 0xc2))
                                << true << 0;
        // Text counts as a colour even if it names none. The result is an invalid QColor with the
        // flag set, and the white default is not used.
        QTest::addRow("colour from empty text")
            << "colour" << QByteArray("{\"f\":\"\"}") << QVariant(QColor(Qt::white))
            << QVariant(QColor()) << true << 0;
        QTest::addRow("colour from unknown name")
            << "colour" << QByteArray("{\"f\":\"nocolour\"}") << QVariant(QColor(Qt::white))
            << QVariant(QColor()) << true << 0;
        // A number is not accepted as a colour, so here the default does come back.
        QTest::addRow("colour from number")
            << "colour" << QByteArray("{\"f\":3}") << QVariant(QColor(Qt::white))
            << QVariant(QColor(Qt::white)) << false << 1;
        QTest::addRow("bytes") << "bytes" << QByteArray("{\"f\":\"xy\"}") << QVariant(QByteArray())
                               << QVariant(QByteArray("xy")) << true << 0;
        const QDateTime someTime(QDate(2020, 5, 6), QTime(7, 8, 9), Qt::UTC);
        QTest::addRow("date-time") << "datetime" << QByteArray("{\"f\":\"2020-05-06T07:08:09Z\"}")
                                   << QVariant(QDateTime()) << QVariant(someTime) << true << 0;
        // Unlike the other types, a missing date-time gives an invalid QDateTime even though a
        // valid default was passed.
        QTest::addRow("date-time missing ignores the default")
            << "datetime" << QByteArray("{}") << QVariant(someTime) << QVariant(QDateTime())
            << false << 1;
        // As with colours, any text is accepted, so a caller has to check isValid() and cannot
        // rely on the flag.
        QTest::addRow("date-time from text that is no date")
            << "datetime" << QByteArray("{\"f\":\"yesterday\"}") << QVariant(someTime)
            << QVariant(QDateTime()) << true << 0;
        QTest::addRow("variant") << "variant" << QByteArray("{\"f\":\"x\"}") << QVariant()
                                 << QVariant(QStringLiteral("x")) << true << 0;
        QTest::addRow("variant null")
            << "variant" << QByteArray("{\"f\":null}") << QVariant(QStringLiteral("d"))
            << QVariant(QStringLiteral("d")) << false << 1;
    }

    void extract()
    {
        QFETCH(QString, typeName);
        QFETCH(QByteArray, json);
        QFETCH(QVariant, defaultValue);
        QFETCH(QVariant, expected);
        QFETCH(bool, expectedOk);
        QFETCH(int, diagnostics);

        // The flag starts as the opposite of what is expected, so the test fails if the reader
        // does not write it.
        bool ok = !expectedOk;
        // The variant reader leaves the flag alone on success.
        if (typeName == QLatin1String("variant") && expectedOk)
            ok = true;
        const QVariant value = read(typeName, parse(json), defaultValue, &ok);
        QCOMPARE(value, expected);
        QCOMPARE(ok, expectedOk);
        QCOMPARE(g_diagnostics.size(), diagnostics);
        // The list is empty in rows without diagnostics, so first() may only be called here. The
        // message has to name both the key, in quotes, and the query.
        if (diagnostics > 0) {
            QVERIFY2(g_diagnostics.first().contains(QLatin1String("\"f\"")),
                     qPrintable(g_diagnostics.first()));
            QVERIFY2(g_diagnostics.first().contains(QLatin1String("q1")),
                     qPrintable(g_diagnostics.first()));
        }
    }

    // Date-times of every form read exactly as Qt's ISO 8601 parser reads them.
    void dateTimeForms_data()
    {
        QTest::addColumn<QString>("text");
        // The texts cover offsets, fractions of a second, missing zones, impossible dates and
        // shortened forms. The text is passed through "%s" because addRow() takes a format string.
        for (const char *text :
             {"2020-05-06T07:08:09Z", "2020-05-06T07:08:09+02:30", "2020-05-06T07:08:09-01:00",
              "2020-05-06T07:08:09+00:00", "2020-05-06T07:08:09", "2020-02-30T07:08:09Z",
              "2020-05-06T24:00:00Z", "2020-05-06T07:08:60Z", "2020-05-06T07:08:09.123Z",
              "2020-05-06T07:08:09.123456789+01:00", "2020-05-06 07:08:09Z",
              "2020-05-06T07:08:09+05:75", "0999-01-01T00:00:00Z", "2020-05-06",
              "2020-5-06T07:08:09Z", "2020-05-06T07:08:09X", "2020-05-06T07:08:09+0130", ""})
            QTest::addRow("%s", text) << QString::fromLatin1(text);
    }

    void dateTimeForms()
    {
        QFETCH(QString, text);
        QJsonObject object;
        object.insert(QStringLiteral("f"), text);
        bool ok = false;
        const QDateTime read = FieldExtractor::extract<QDateTime>(QStringLiteral("f"), object,
                                                                  QDateTime(), "q", &ok);
        // The expected value comes from Qt's parser at run time, so the test demands agreement
        // with it and does not fix what a doubtful form should mean.
        const QDateTime expected = QDateTime::fromString(text, Qt::ISODate);
        // The flag is set even for a text such as 2020-02-30T07:08:09Z, which names no real day.
        // Only isValid() reveals that.
        QVERIFY(ok);
        QCOMPARE(read.isValid(), expected.isValid());
        QCOMPARE(read, expected);
        // Equality of date-times compares instants, so 07:08:09+02:30 equals 04:38:09Z. The kind
        // of time and the offset need checks of their own.
        QCOMPARE(read.timeSpec(), expected.timeSpec());
        QCOMPARE(read.offsetFromUtc(), expected.offsetFromUtc());
        QCOMPARE(read.toString(Qt::ISODateWithMs), expected.toString(Qt::ISODateWithMs));
    }

    void diagnosticsOnlyWhenEnabled()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("fieldExtractor.debug=false"));
        bool ok = true;
        // The missing field still gives the default 7 and clears the flag, since the logging rule
        // affects only the message.
        QCOMPARE(FieldExtractor::extract<int>(QStringLiteral("f"), QJsonObject(), 7, "q", &ok), 7);
        QVERIFY(!ok);
        QVERIFY(g_diagnostics.isEmpty());
        // The category is enabled again because later tests count or compare messages.
        QLoggingCategory::setFilterRules(QStringLiteral("fieldExtractor.debug=true"));
    }

    // Pins the exact wording of the message. The call also shows that the pointer to the flag may
    // be left out.
    void missingFieldMessage()
    {
        FieldExtractor::extract<int>(QStringLiteral("start"), QJsonObject(), 0, "onSaved");
        QCOMPARE(g_diagnostics,
                 QStringList{QStringLiteral("Query onSaved did not have the following field: "
                                            "\"start\"")});
    }

    // The overload of toString() is chosen by the static type of the value, so each row calls it
    // here and stores the finished text. The test function has nothing left to do but compare.
    void toString_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("expected");

        const QString k = QStringLiteral("k");
        QTest::addRow("plain text")
            << FieldExtractor::toString(k, QStringLiteral("a b")) << QStringLiteral("k:\"a b\"");
        // Each of the three characters becomes two: a backslash is doubled, a quote gets one in
        // front, and a line feed turns into a backslash and the letter n.
        QTest::addRow("backslash, quote, line feed")
            << FieldExtractor::toString(k, QStringLiteral("a\\b\"c\nd"))
            << QStringLiteral("k:\"a\\\\b\\\"c\\nd\"");
        QTest::addRow("carriage return, tab, control characters")
            << FieldExtractor::toString(k, QStringLiteral("a\rb\tc") + QChar(0x01) + QChar(0x1f)
                                               + QChar(0x7f))
            << QStringLiteral("k:\"a\\rb\\tc\\u0001\\u001f\\u007f\"");
        // The two QChar values are a surrogate pair forming one character beyond 16 bits. Both
        // halves have to pass through unescaped and in order.
        QTest::addRow("other characters unchanged")
            << FieldExtractor::toString(k, QStringLiteral("é€ /'{}") + QChar(0xd83d) + QChar(0xde00))
            << QStringLiteral("k:\"é€ /'{}") + QChar(0xd83d) + QChar(0xde00) + QLatin1Char('"');
        // A null string is written as empty quotes, just like an empty one, and not as the word
        // null.
        QTest::addRow("null text")
            << FieldExtractor::toString(k, QString()) << QStringLiteral("k:\"\"");
        QTest::addRow("negative integer")
            << FieldExtractor::toString(k, -12) << QStringLiteral("k:-12");
        QTest::addRow("flag") << FieldExtractor::toString(k, false) << QStringLiteral("k:false");
        // A variant is written as quoted text whatever it holds, so true becomes "1" here while
        // the plain flag above is the bare word false.
        QTest::addRow("boolean variant")
            << FieldExtractor::toString(k, QVariant(true)) << QStringLiteral("k:\"1\"");
        QTest::addRow("false variant")
            << FieldExtractor::toString(k, QVariant(false)) << QStringLiteral("k:\"0\"");
        // The number is quoted too, in contrast to the bare -12 of the integer overload.
        QTest::addRow("number variant")
            << FieldExtractor::toString(k, QVariant(42)) << QStringLiteral("k:\"42\"");
        // Text inside a variant goes through the same escaping as a plain string.
        QTest::addRow("text variant") << FieldExtractor::toString(k, QVariant(QStringLiteral("\"")))
                                      << QStringLiteral("k:\"\\\"\"");
    }

    void toString()
    {
        QFETCH(QString, argument);
        QFETCH(QString, expected);
        QCOMPARE(argument, expected);
    }
};

TESSARO_TEST_GUILESS_MAIN(FieldExtractionTest)
#include "tst_fieldextraction.moc"
