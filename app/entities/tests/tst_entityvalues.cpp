// The field tables of the entity values, their selection sets and argument lists, reading them
// from service JSON, and the validity rules that follow.

#include "highlight.h"
#include "memo.h"
#include "motif.h"
#include "question.h"
#include "source.h"
#include "sourcemetadatakey.h"
#include "testprogram.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QtTest>

namespace {

// JSON written with single quotes for readability.
QJsonObject json(const char *text)
{
    // Every single quote is replaced, so the text cannot hold an apostrophe inside a value.
    // Malformed text does not fail here but yields an empty object, which then looks like an
    // object with all fields missing.
    return QJsonDocument::fromJson(QByteArray(text).replace('\'', '"')).object();
}

// The same instant as the text 2021-03-04T05:06:07Z used in the JSON below. It is in UTC so that
// the result does not depend on the time zone of the machine.
const QDateTime someTime(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::UTC);

// A Qt message handler is a plain function without a context argument, so it has to leave its
// results in a global.
QStringList g_diagnostics;

// Keeps the text of messages in the fieldExtractor category and drops the others, so that the
// count in oneBadField() is not disturbed by unrelated output.
void collectDiagnostics(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (qstrcmp(context.category, "fieldExtractor") == 0)
        g_diagnostics.append(message);
}

} // namespace

// Follows each entity value through its field table: the keys it is queried with, the arguments it
// is sent as, the roles and properties it shows, and how it is read from JSON. The later slots
// cover what depends on those fields, namely validity, copying, comparison and registration as a
// meta type. The slots are independent, except that oneBadField() changes the logging rules and
// message handler of the process and puts them back before it checks anything.
class EntityValuesTest : public QObject
{
    Q_OBJECT

private slots:
    // Many tests read incomplete objects on purpose, and each missing field would log a line. The
    // category stays off, and oneBadField() enables it only while it reads.
    void initTestCase()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("fieldExtractor.debug=false"));
    }

    // A selection set holds the JSON keys to ask the service for. Fields attached on the client,
    // such as a coding's end or a motif's visibility, have to be absent from it.
    void selectionSets_data()
    {
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<QStringList>("expected");

        QTest::addRow("motif")
            << Motif::getAllNonAttachedFieldNames()
            << QStringList{"id",        "parentMotifId", "color", "title", "description",
                           "timestamp", "author",        "x",     "y"};
        // The colour belongs to the motif but is selected along with the coding. It appears here
        // and not in the coding's argument list below.
        QTest::addRow("highlight")
            << Highlight::getAllNonAttachedFieldNames()
            << QStringList{"id",    "motifId", "sourceId", "questionId", "color",
                           "start", "length",  "author",   "timestamp"};
        QTest::addRow("memo") << Memo::getAllNonAttachedFieldNames()
                              << QStringList{"id",    "sourceId", "questionId", "content",
                                             "start", "length",   "author",     "timestamp"};
        QTest::addRow("source") << Source::getAllNonAttachedFieldNames()
                                << QStringList{"id", "title", "icon", "author", "timestamp"};
        QTest::addRow("question") << Question::getAllNonAttachedFieldNames()
                                  << QStringList{"id", "question", "questionOrder"};
    }

    void selectionSets()
    {
        QFETCH(QStringList, selection);
        QFETCH(QStringList, expected);
        // Comparing the lists also pins the order of the keys.
        QCOMPARE(selection, expected);
    }

    // Each argument is a key, a colon and the value, with texts quoted and numbers bare. The
    // timestamp is passed to the constructors but missing from the expected lists, as it is not
    // sent.
    void argumentLists_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("expected");

        // The title holds a quote and the description a line feed, and both have to be escaped
        // inside the quoted argument. The parent id -1 is sent like any other number, and the
        // colour is written as lower-case hex.
        QTest::addRow("motif") << Motif(4, -1, QColor(0xab, 0x01, 0xff), "T\"1", "line\nbreak",
                                        someTime, "ann", 30, -5)
                                      .toJsonStringList()
                               << QStringList{"id:4",
                                              "parentMotifId:-1",
                                              "color:\"#ab01ff\"",
                                              "title:\"T\\\"1\"",
                                              "description:\"line\\nbreak\"",
                                              "author:\"ann\"",
                                              "x:30",
                                              "y:-5"};
        // An invalid QColor has the name #000000, so it is sent as black. Empty texts are sent as
        // empty quotes and not left out.
        QTest::addRow("motif with invalid colour")
            << Motif(4, 2, QColor(), "", "", QDateTime(), "", 1, 1).toJsonStringList()
            << QStringList{"id:4",
                           "parentMotifId:2",
                           "color:\"#000000\"",
                           "title:\"\"",
                           "description:\"\"",
                           "author:\"\"",
                           "x:1",
                           "y:1"};
        // The single backslash in the author is doubled. The colour, the end, the three joined
        // numbers and the flag passed to the constructor leave no trace in the arguments.
        QTest::addRow("highlight")
            << Highlight(7, 2, 3, 4, Qt::red, 10, 5, 15, "bo\\b", someTime, 1, 2, 3, true)
                   .toJsonStringList()
            << QStringList{"id:7",     "motifId:2", "sourceId:3",        "questionId:4",
                           "start:10", "length:5",  "author:\"bo\\\\b\""};
        QTest::addRow("memo")
            << Memo(8, 3, 4, "note", 1, 2, 3, "eve", someTime, 5, 6).toJsonStringList()
            << QStringList{"id:8",    "sourceId:3", "questionId:4",  "content:\"note\"",
                           "start:1", "length:2",   "author:\"eve\""};
        QTest::addRow("source") << Source(5, "S", "pdf", "al", someTime).toJsonStringList()
                                << QStringList{"id:5", "title:\"S\"", "icon:\"pdf\"",
                                               "author:\"al\""};
        QTest::addRow("question") << Question(6, "Why?", 2).toJsonStringList()
                                  << QStringList{"id:6", "question:\"Why?\"", "questionOrder:2"};
    }

    void argumentLists()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, expected);
        QCOMPARE(arguments, expected);
    }

    void fieldTables()
    {
        QCOMPARE(Highlight::getIdField(), HighlightField::highlightId);
        // The last field marks the end of each table, so appending a field to an entity changes
        // this expectation as well.
        QCOMPARE(Highlight::lastField(), HighlightField::isValid);
        QCOMPARE(Motif::lastField(), MotifField::visible);
        QCOMPARE(Memo::lastField(), MemoField::isValid);
        QCOMPARE(Source::lastField(), SourceField::timestamp);
        QCOMPARE(Question::lastField(), QuestionField::questionOrder);

        // Every field has a role, joined and client-only ones included.
        const QHash<int, QByteArray> roles = Highlight::roleNamesForModel();
        // The roles run without a gap from 257 to 271, which makes 15. The first is Qt::UserRole +
        // 1, so a field inserted in the middle shifts the roles after it.
        QCOMPARE(roles.size(), 15);
        QCOMPARE(roles.value(257), QByteArray("highlightId"));
        QCOMPARE(roles.value(261), QByteArray("color"));
        QCOMPARE(roles.value(271), QByteArray("isValid"));

        // The joined colour is queried but not sent; client-only fields are neither.
        const auto insertable = Highlight::getAllInsertableFields().keys();
        // The timestamp counts as insertable although toJsonStringList() leaves it out, so the two
        // lists are not interchangeable.
        QCOMPARE(insertable,
                 (QList<HighlightField>{HighlightField::highlightId, HighlightField::motifId,
                                        HighlightField::sourceId, HighlightField::questionId,
                                        HighlightField::start, HighlightField::length,
                                        HighlightField::author, HighlightField::timestamp}));

        // A field that the table lacks is the empty row: no key, never queried or sent.
        const auto outside = static_cast<MotifField>(300);
        QCOMPARE(Motif::getFieldName(outside), QString());
        const FieldInfo empty = Motif::getFieldInfo(outside);
        QVERIFY(!empty.valid);
        QVERIFY(empty.attached);
        QVERIFY(!Motif().getFieldValue(300).isValid());
        // 256 is Qt::UserRole itself, one below the first field, and must not be taken for a
        // field.
        QVERIFY(!Motif().getFieldValue(256).isValid());

        // The role name and the JSON key differ: the model says sourceId where the service says
        // id. The tag counts from 1.
        const FieldInfo id = Source::getFieldInfo(SourceField::sourceId);
        QVERIFY(id.valid);
        QCOMPARE(id.tag, 1);
        QCOMPARE(id.roleName, QStringLiteral("sourceId"));
        QCOMPARE(id.jsonKey, QStringLiteral("id"));
        QCOMPARE(id.defaultValue, QVariant(-1));
    }

    // One bad field keeps its default, leaves the others read, makes the value invalid and is
    // reported once with the query id and the key.
    void oneBadField_data()
    {
        QTest::addColumn<QJsonValue>("start");
        // Undefined stands for an absent key here, as opposed to a key that is present with the
        // value null.
        QTest::addRow("missing") << QJsonValue(QJsonValue::Undefined);
        QTest::addRow("null") << QJsonValue(QJsonValue::Null);
        // An array cannot be converted to an integer, so the value is treated like a missing one.
        QTest::addRow("unconvertible") << QJsonValue(QJsonArray{1, 2});
    }

    void oneBadField()
    {
        QFETCH(QJsonValue, start);
        // The object is complete except for the start, so a failure can only come from that field.
        QJsonObject object = json("{'id':3,'motifId':2,'sourceId':5,'questionId':1,"
                                  "'color':'#102030','length':6,'author':'a',"
                                  "'timestamp':'2021-03-04T05:06:07Z'}");
        if (!start.isUndefined())
            object.insert("start", start);

        // The category has to be enabled before the value is built, since the constructor does the
        // reading and logs while doing so.
        QLoggingCategory::setFilterRules(QStringLiteral("fieldExtractor.debug=true"));
        g_diagnostics.clear();
        const QtMessageHandler previous = qInstallMessageHandler(collectDiagnostics);
        const Highlight coding(object, "onSaved");
        // The handler and the rule are restored before the first check, because a failing QVERIFY
        // returns from the function at once and would leave them changed for later tests.
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QStringLiteral("fieldExtractor.debug=false"));

        QVERIFY(!coding.isValid());
        // The start keeps its default of -1, while the fields around it have been read normally.
        QCOMPARE(coding.start(), -1);
        QCOMPARE(coding.length(), 6);
        QCOMPARE(coding.author(), QStringLiteral("a"));
        QCOMPARE(coding.timestamp(), someTime);
        QCOMPARE(g_diagnostics.size(), 1);
        QVERIFY(g_diagnostics.first().contains("onSaved"));
        QVERIFY(g_diagnostics.first().contains("\"start\""));
    }

    void readingFromJson()
    {
        // The extra key belongs to no field and has to be ignored without making the coding
        // invalid.
        const QJsonObject coding = json("{'id':3,'motifId':2,'sourceId':5,'questionId':1,"
                                        "'color':'#102030','start':4,'length':6,'author':'a',"
                                        "'timestamp':'2021-03-04T05:06:07Z','extra':[1]}");
        const Highlight h(coding, "test");
        QVERIFY(h.isValid());
        QVERIFY(h.isBuiltFromJson());
        // The end is not in the JSON but computed as 4 + 6.
        QCOMPARE(h.end(), 10);
        QCOMPARE(h.color(), QColor(0x10, 0x20, 0x30));
        QCOMPARE(h.timestamp(), someTime);

        // Without the colour the coding is invalid and keeps black; an empty colour text, sent for
        // a coding read without its motif, leaves it valid.
        QJsonObject withoutColour = coding;
        withoutColour.remove("color");
        const Highlight noColour(withoutColour, "test");
        QVERIFY(!noColour.isValid());
        QCOMPARE(noColour.color(), QColor(Qt::black));
        QCOMPARE(noColour.start(), 4);
        QJsonObject emptyColour = coding;
        emptyColour["color"] = "";
        const Highlight emptyColourCoding(emptyColour, "test");
        QVERIFY(emptyColourCoding.isValid());
        QVERIFY(!emptyColourCoding.color().isValid());

        // A memo needs its content; an empty content text will do.
        const QJsonObject memo = json("{'id':1,'sourceId':2,'questionId':3,'content':'',"
                                      "'start':0,'length':4,'author':'a','timestamp':null}");
        // The null timestamp makes this memo invalid, not the empty content: with a timestamp
        // filled in, the same object is valid.
        QVERIFY(!Memo(memo, "test").isValid());
        QJsonObject completeMemo = memo;
        completeMemo["timestamp"] = "2021-03-04T05:06:07Z";
        QVERIFY(Memo(completeMemo, "test").isValid());
        completeMemo.remove("content");
        const Memo noContent(completeMemo, "test");
        QVERIFY(!noContent.isValid());
        // A missing content leaves a null string, whereas a default memo holds an empty string
        // that is not null. Code that tests isNull() can tell the two apart.
        QVERIFY(noContent.content().isNull());
        QVERIFY(!Memo().content().isNull());
        QVERIFY(Memo().content().isEmpty());

        // A motif is valid by its id alone.
        const Motif motif(json("{'id':9,'title':'x'}"), "test");
        QVERIFY(motif.isValid());
        // Fields missing from a motif keep their defaults without affecting validity: 1 for the
        // position and an invalid colour, where a coding would have black.
        QCOMPARE(motif.x(), 1);
        QVERIFY(!motif.color().isValid());
        QVERIFY(!Motif(json("{'title':'x'}"), "test").isValid());

        const Source
            source(json("{'id':4,'title':'t','author':'a','timestamp':'2021-03-04T05:06:07Z'}"),
                   "test");
        // Only the icon is missing, and that is enough to make the source invalid. The title has
        // been read all the same.
        QVERIFY(!source.isValid());
        QVERIFY(source.icon().isNull());
        QCOMPARE(source.title(), QStringLiteral("t"));

        const Question question(json("{'id':2,'question':'q','questionOrder':3}"), "test");
        QVERIFY(question.isValid());
        QCOMPARE(question.questionOrder(), 3);
        QVERIFY(!Question(json("{'id':2,'question':'q'}"), "test").isValid());
    }

    void validityOfCopies()
    {
        // Every copy construction counts as valid; assignment copies the flag.
        const Question defaultQuestion;
        QVERIFY(!defaultQuestion.isValid());
        // The copy constructor sets the flag whatever the original says. A question passed by
        // value from a variable is therefore valid in the callee even if the caller's was not.
        const Question copied(defaultQuestion);
        QVERIFY(copied.isValid());
        Question assigned(3, "q", 1);
        // The constructor taking all fields leaves the flag clear, so a question built by hand is
        // not valid until it is copied.
        QVERIFY(!assigned.isValid());
        assigned = defaultQuestion;
        QVERIFY(!assigned.isValid());

        // A copied default source still has no id.
        const Source defaultSource;
        // For a source the flag set by copying is only one condition. The id must be present too,
        // as the next lines show by setting it.
        QVERIFY(!Source(defaultSource).isValid());
        Source withId;
        withId.setSourceId(3);
        QVERIFY(Source(withId).isValid());

        // Motif: the full constructor leaves the flag clear, which does not count.
        QVERIFY(Motif(3, -1, Qt::red, "t", "d", someTime, "a", 1, 1).isValid());
        QVERIFY(!Motif().isValid());
        QCOMPARE(Motif().getId(), -1);

        // Highlight: a new coding without its own id is valid; missing foreign ids are not.
        QVERIFY(Highlight(-1, 2, 3, 4, Qt::red, 0, 5, 5, "a", someTime, 0, 0, 0, false).isValid());
        // The motif id 0 counts as missing, just as the question id 0 does for the memo below.
        // Their own id of -1 in the valid cases merely marks a value that has not been stored yet.
        QVERIFY(!Highlight(1, 0, 3, 4, Qt::red, 0, 5, 5, "a", someTime, 0, 0, 0, false).isValid());
        QVERIFY(!Highlight().isValid());
        QVERIFY(Memo(-1, 3, 4, "", 0, 5, 5, "a", someTime, 0, 0).isValid());
        QVERIFY(!Memo(1, 3, 0, "", 0, 5, 5, "a", someTime, 0, 0).isValid());
    }

    // Unlike codings and memos, motifs copy on write, so a change to one copy stays there. The
    // export GUID belongs to the single object: copy construction starts with a null one, and
    // assignment keeps that of the target.
    void implicitSharing()
    {
        Motif a(3, -1, Qt::red, "t", "d", someTime, "a", 1, 1);
        a.setExportGuid(QUuid::createUuid());
        Motif b(a);
        QVERIFY(b.exportGuid().isNull());
        // The write gives b its own data, so a keeps its title.
        b.setTitle("other");
        QCOMPARE(a.title(), QStringLiteral("t"));
        QCOMPARE(b.title(), QStringLiteral("other"));
        QVERIFY(a == b); // equal ids
        Motif c;
        const QUuid guid = QUuid::createUuid();
        c.setExportGuid(guid);
        c = a;
        // The target had its GUID before the assignment and keeps it, although a has a different
        // one.
        QCOMPARE(c.exportGuid(), guid);
        SourceMetadataKey key(1, false, false, "k");
        key.setExportGuid(guid);
        QVERIFY(SourceMetadataKey(key).exportGuid().isNull());
        SourceMetadataKey assigned;
        assigned = key;
        // The target had no GUID of its own, so it stays null and does not take that of the key.
        QVERIFY(assigned.exportGuid().isNull());

        Question q1(1, "same", 1);
        Question q2(1, "different", 9);
        QVERIFY(q1 == q2);
        // Ordering goes by id as well, so two questions with the same id are equivalent even
        // though their orders are 1 and 9.
        QVERIFY(!(q1 < q2) && !(q2 < q1));
        // The orders 1, 2 and 3 run against the ids 3, 1 and 2, so sorting by question order would
        // put id 3 first and fail.
        QList<Question> questions{Question(3, "c", 1), Question(1, "a", 2), Question(2, "b", 3)};
        std::sort(questions.begin(), questions.end());
        QCOMPARE(questions.at(0).questionId(), 1);
        QCOMPARE(questions.at(2).questionId(), 3);
    }

    // A motif is visible only while both the search and the group allow it, so clearing either
    // flag hides it.
    void motifVisibility()
    {
        Motif motif;
        QVERIFY(motif.visible());
        motif.setVisibleInSearch(false);
        QVERIFY(!motif.visible());
        // The role-based access returns the combined result, not one of the two flags.
        QCOMPARE(motif.getFieldValue(int(MotifField::visible)), QVariant(false));
        motif.setVisibleInSearch(true);
        motif.setVisibleInGroup(false);
        QVERIFY(!motif.visible());
        QVERIFY(!motif.toJsonStringList().join(' ').contains("visible"));
    }

    // Compares the stored content of two codings, where operator== looks at the id alone.
    void sameValues()
    {
        const Highlight a(1, 2, 3, 4, Qt::red, 0, 5, 5, "a", someTime, 0, 0, 0, false);
        // Joined and client-only fields do not count.
        const Highlight b(1, 2, 3, 4, Qt::blue, 0, 5, 5, "a", someTime, 2, 7, 8, true);
        QVERIFY(a.hasSameValues(b));
        // The timestamp counts, although it is never sent.
        const Highlight c(1, 2, 3, 4, Qt::red, 0, 5, 5, "a", someTime.addSecs(1), 0, 0, 0, false);
        QVERIFY(!a.hasSameValues(c));

        const QVariantMap map = a.toVariantMap();
        QCOMPARE(map.size(), 15);
        QCOMPARE(map.value("highlightId"), QVariant(1));
        // The last constructor argument was false, yet the coding is valid, because its ids,
        // positions and length satisfy the rules.
        QCOMPARE(map.value("isValid"), QVariant(true));
        const QJsonObject object = a.toJsonValue().toObject();
        // The JSON value includes the computed end, which the argument list for the service does
        // not have.
        QCOMPARE(object.value("end").toInt(), 5);
        QCOMPARE(object.value("author").toString(), QStringLiteral("a"));

        const qint64 now
            = a.getFieldValue(int(HighlightField::timestamp), ValueMode::Now).toLongLong();
        QVERIFY(qAbs(now - QDateTime::currentSecsSinceEpoch()) <= 2);
    }

    void metaTypes()
    {
        // QMetaType::type() finds a type by name only if it has been registered. QML and queued
        // signals depend on that, for the list types too.
        QVERIFY(QMetaType::type("Highlight") != QMetaType::UnknownType);
        QVERIFY(QMetaType::type("QList<Highlight>") != QMetaType::UnknownType);
        QVERIFY(QMetaType::type("Motif") != QMetaType::UnknownType);
        QVERIFY(QMetaType::type("QList<Question>") != QMetaType::UnknownType);
        QVERIFY(QMetaType::type("Memo") != QMetaType::UnknownType);
        QVERIFY(QMetaType::type("Source") != QMetaType::UnknownType);

        // The gadget properties carry the role names.
        const QMetaObject &meta = Highlight::staticMetaObject;
        // The number equals that of the roles, so a field added to one side only is noticed.
        QCOMPARE(meta.propertyCount(), 15);
        // The end is computed from start and length, so it can be read but not written.
        QVERIFY(!meta.property(meta.indexOfProperty("end")).isWritable());
        QVERIFY(meta.property(meta.indexOfProperty("start")).isWritable());
        Highlight h;
        meta.property(meta.indexOfProperty("start")).writeOnGadget(&h, 4);
        QCOMPARE(h.start(), 4);
    }
};

TESSARO_TEST_GUILESS_MAIN(EntityValuesTest)
#include "tst_entityvalues.moc"
