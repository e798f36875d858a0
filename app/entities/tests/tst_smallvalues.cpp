// Metadata, group, motif-group, preference and chat-message values: validity, how their values
// are sent, and how they are read from service JSON.

#include "chatmessage.h"
#include "group.h"
#include "motifgroup.h"
#include "preference.h"
#include "sourcemetadata.h"
#include "sourcemetadatakey.h"
#include "sourcemetadatavalue.h"
#include "testprogram.h"

#include <QJsonDocument>
#include <QLoggingCategory>
#include <QtTest>

namespace {

// Single quotes stand for double quotes, which keeps the literals free of escapes, so no text in
// them can contain an apostrophe. Text that doesn't parse gives an empty object and no error.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text).replace('\'', '"')).object();
}

// Given in UTC so that it equals the parsed '2022-01-02T03:04:05Z' whatever the time zone of the
// machine.
const QDateTime someTime(QDate(2022, 1, 2), QTime(3, 4, 5), Qt::UTC);

// A message handler is a plain function without a context argument, so what it collects has to
// live outside the test object.
QStringList g_defaultCategoryMessages;

void collectMessages(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    // Messages logged without a category of their own arrive as "default". The rest are dropped,
    // and nothing is printed while this handler is installed.
    if (qstrcmp(context.category, "default") == 0)
        g_defaultCategoryMessages.append(message);
}

} // namespace

// The value types answer to the same calls, such as isValid(), toJsonStringList() and
// getAllNonAttachedFieldNames(), so most functions here go through them side by side. A function
// whose name ends in _data fills the table for its namesake, which Qt Test then runs once per row.
class SmallValuesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Silences only the debug level of this category; its warnings still appear.
        QLoggingCategory::setFilterRules(QStringLiteral("fieldExtractor.debug=false"));
    }

    // isValid() is already called while a row is built, so validity() merely compares two booleans
    // and the row name has to tell which case failed.
    void validity_data()
    {
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("expected");

        // A link may lack an id of its own (-1), but the value it points to needs a real one: 0 is
        // refused in the next row.
        QTest::addRow("link without own id")
            << SourceMetadata(-1, 1, 2, 3, "a", someTime).isValid() << true;
        QTest::addRow("link with value id 0")
            << SourceMetadata(4, 1, 2, 0, "a", someTime).isValid() << false;
        QTest::addRow("default link") << SourceMetadata().isValid() << false;
        QTest::addRow("key with empty text")
            << SourceMetadataKey(5, false, false, "").isValid() << false;
        QTest::addRow("key text without id")
            << SourceMetadataKey(-1, true, false, "age").isValid() << true;
        // An empty string counts as a value, while a QVariant that holds nothing does not.
        QTest::addRow("value with empty text")
            << SourceMetadataValue(-1, 2, QString("")).isValid() << true;
        QTest::addRow("value without value")
            << SourceMetadataValue(3, 2, QVariant()).isValid() << false;
        QTest::addRow("value without key") << SourceMetadataValue(3, 0, "x").isValid() << false;
        QTest::addRow("group with empty title") << Group(3, "").isValid() << false;
        // A group needs its own id, unlike links, keys, metadata values, memberships and messages,
        // which are valid with -1.
        QTest::addRow("group without id") << Group(-1, "g").isValid() << false;
        QTest::addRow("group") << Group(3, "g").isValid() << true;
        QTest::addRow("membership without own id") << MotifGroup(-1, 2, 3).isValid() << true;
        QTest::addRow("membership without motif") << MotifGroup(1, 2, -1).isValid() << false;
        // Validity depends on the key here: a preference that holds no value passes, one with an
        // empty key fails.
        QTest::addRow("preference") << Preference("k", QVariant()).isValid() << true;
        QTest::addRow("preference without key") << Preference("", 1).isValid() << false;
        QTest::addRow("message") << ChatMessage(-1, "hi", "ann", someTime).isValid() << true;
        QTest::addRow("message without text")
            << ChatMessage(1, "", "ann", someTime).isValid() << false;
        QTest::addRow("message without author")
            << ChatMessage(1, "hi", "", someTime).isValid() << false;
        QTest::addRow("message without timestamp")
            << ChatMessage(1, "hi", "ann", QDateTime()).isValid() << false;
        // Reading isValid as a field has to give the same answer as the method; the missing author
        // makes it false.
        QTest::addRow("message property") << ChatMessage(1, "hi", "", someTime)
                                                 .getFieldValue(int(ChatMessageField::isValid))
                                                 .toBool()
                                          << false;
    }

    void validity()
    {
        // QFETCH finds a column by its name and type, so both must match the addColumn() calls.
        QFETCH(bool, valid);
        QFETCH(bool, expected);
        QCOMPARE(valid, expected);
    }

    // Each argument is name:value. Numbers and booleans stand bare, while texts are quoted and
    // escaped, so the author a"b is sent as author:"a\"b".
    void arguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("expected");

        // The timestamp is not sent, although selectionSets() lists it among the fields to ask
        // for.
        QTest::addRow("link") << SourceMetadata(1, 2, 3, 4, "a\"b", someTime).toJsonStringList()
                              << QStringList{"id:1", "sourceId:2", "keyId:3", "valueId:4",
                                             "author:\"a\\\"b\""};
        QTest::addRow("key") << SourceMetadataKey(5, true, false, "age").toJsonStringList()
                             << QStringList{"id:5", "multipleChoice:true",
                                            "sortValuesAlphabetically:false", "key:\"age\""};
        // A metadata value travels as quoted text whatever its type: true becomes "1", and the
        // number 12 below becomes "12".
        QTest::addRow("value true") << SourceMetadataValue(6, 5, true).toJsonStringList()
                                    << QStringList{"id:6", "keyId:5", "value:\"1\""};
        QTest::addRow("value with quote")
            << SourceMetadataValue(6, 5, QString("3\" tall")).toJsonStringList()
            << QStringList{"id:6", "keyId:5", "value:\"3\\\" tall\""};
        QTest::addRow("value number") << SourceMetadataValue(6, 5, 12).toJsonStringList()
                                      << QStringList{"id:6", "keyId:5", "value:\"12\""};
        // The title is sent under the name description, with its line break turned into a
        // backslash and an n. The group's visibility is left out.
        QTest::addRow("group") << Group(7, "Main\nthemes").toJsonStringList()
                               << QStringList{"id:7", "description:\"Main\\nthemes\""};
        QTest::addRow("membership") << MotifGroup(8, 7, 3).toJsonStringList()
                                    << QStringList{"id:8", "groupId:7", "motifId:3"};
        // False is sent as "0", not as the "false" that QVariant's own text conversion gives.
        QTest::addRow("preference false")
            << Preference("___single_question", false).toJsonStringList()
            << QStringList{"key:\"___single_question\"", "value:\"0\""};
        QTest::addRow("preference with quote")
            << Preference("k", QString("a\"b")).toJsonStringList()
            << QStringList{"key:\"k\"", "value:\"a\\\"b\""};
        // The backslash at the end is doubled; a single one would escape the closing quote and
        // leave the text open.
        QTest::addRow("message") << ChatMessage(9, "hi\\", "ann", someTime).toJsonStringList()
                                 << QStringList{"id:9", "message:\"hi\\\\\"", "author:\"ann\""};
    }

    void arguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, expected);
        // Lists are compared by position, so the order of the arguments is fixed as well.
        QCOMPARE(arguments, expected);
    }

    void selectionSets()
    {
        // Both the names and their order are fixed. The group list has no visible, though
        // GroupField knows that field.
        QCOMPARE(SourceMetadata::getAllNonAttachedFieldNames(),
                 (QStringList{"id", "sourceId", "keyId", "valueId", "author", "timestamp"}));
        QCOMPARE(SourceMetadataKey::getAllNonAttachedFieldNames(),
                 (QStringList{"id", "multipleChoice", "sortValuesAlphabetically", "key"}));
        QCOMPARE(SourceMetadataValue::getAllNonAttachedFieldNames(),
                 (QStringList{"id", "keyId", "value"}));
        QCOMPARE(Group::getAllNonAttachedFieldNames(), (QStringList{"id", "description"}));
        QCOMPARE(MotifGroup::getAllNonAttachedFieldNames(),
                 (QStringList{"id", "groupId", "motifId"}));
        QCOMPARE(Preference::getAllNonAttachedFieldNames(), (QStringList{"key", "value"}));
        QCOMPARE(ChatMessage::getAllNonAttachedFieldNames(),
                 (QStringList{"id", "message", "author", "timestamp"}));
        // A preference has no numeric id; its key identifies it.
        QCOMPARE(Preference::getFieldName(Preference::getIdField()), QStringLiteral("key"));
        QCOMPARE(Group::getFieldInfo(GroupField::visible).defaultValue, QVariant(true));
        QCOMPARE(MotifGroup::getTypeIdentifier(), QStringLiteral("groupMotif"));
    }

    void readingFromJson()
    {
        // A missing value leaves an invalid QVariant and makes the record invalid, while the empty
        // string read further down is a proper value.
        const SourceMetadataValue noValue(json("{'id':1,'keyId':2}"), "test");
        QVERIFY(!noValue.isValid());
        QVERIFY(!noValue.value().isValid());
        const SourceMetadataValue value(json("{'id':1,'keyId':2,'value':'adult'}"), "test");
        QVERIFY(value.isValid());
        QCOMPARE(value.value(), QVariant(QStringLiteral("adult")));
        QVERIFY(SourceMetadataValue(json("{'id':1,'keyId':2,'value':''}"), "test").isValid());

        // The JSON leaves out multipleChoice, which then reads as false.
        const SourceMetadataKey key(json("{'id':3,'sortValuesAlphabetically':true,'key':'age'}"),
                                    "test");
        QVERIFY(!key.multipleChoice());
        QVERIFY(key.sortValuesAlphabetically());
        // With nothing to read, the id falls back to -1 and the text to empty, which together make
        // the key invalid.
        const SourceMetadataKey emptyKey(QJsonObject(), "test");
        QCOMPARE(emptyKey.keyId(), -1);
        QVERIFY(emptyKey.key().isEmpty());
        QVERIFY(!emptyKey.isValid());

        // The visibility of a group is not stored by the service.
        const Group group(json("{'id':4,'description':'Themes','visible':true}"), "test");
        QVERIFY(group.isValid());
        QCOMPARE(group.title(), QStringLiteral("Themes"));
        QVERIFY(!group.visible());

        const Preference preference(json("{'key':'___db_version','value':'5'}"), "test");
        QVERIFY(preference.isValid());
        // The value stays the text it arrived as; "5" is not turned into a number.
        QCOMPARE(preference.value(), QVariant(QStringLiteral("5")));
        QVERIFY(Preference().key().isEmpty());

        const ChatMessage message(json("{'id':5,'message':'hi','author':'ann',"
                                       "'timestamp':'2022-01-02T03:04:05Z'}"),
                                  "test");
        QVERIFY(message.isValid());
        QCOMPARE(message.timestamp(), someTime);

        const SourceMetadata link(json("{'id':6,'sourceId':1,'keyId':2,'valueId':3,'author':'a',"
                                       "'timestamp':'2022-01-02T03:04:05Z'}"),
                                  "test");
        QVERIFY(link.isValid());
        QCOMPARE(link.valueId(), 3);
    }

    void comparisons()
    {
        // Equality looks at the identity alone: the id, or the key for a preference. Records with
        // different contents are therefore equal here.
        QVERIFY(SourceMetadataValue(1, 2, "a") == SourceMetadataValue(1, 3, "b"));
        QVERIFY(Preference("k", 1) == Preference("k", 2));
        QVERIFY(Group(1, "a") == Group(1, "b"));
        // Messages are ordered by timestamp but compared for equality by id. With equal times
        // neither comes first, and early is both less than late and equal to it, since both have
        // id 1. Code that sorts or searches must not mix the two.
        const ChatMessage early(1, "a", "x", someTime);
        const ChatMessage same(2, "b", "y", someTime);
        const ChatMessage late(1, "c", "z", someTime.addSecs(1));
        QVERIFY(!(early < same) && !(same < early));
        QVERIFY(early < late);
        QVERIFY(early == late);
    }

    void sharing()
    {
        // A chat message shares explicitly: changes through a copy reach the original.
        ChatMessage original(1, "hi", "ann", someTime);
        ChatMessage copy(original);
        copy.setMessage("changed");
        QCOMPARE(original.message(), QStringLiteral("changed"));
        QVERIFY(ChatMessage().message().isEmpty());
        // The text of a default message is empty but not null, a difference QString keeps.
        QVERIFY(!ChatMessage().message().isNull());

        // The others share implicitly.
        Group group(1, "a");
        Group groupCopy(group);
        // The setter detaches the copy from the shared record before writing, so the original
        // keeps its title.
        groupCopy.setTitle("b");
        QCOMPARE(group.title(), QStringLiteral("a"));
        Preference preference("k", 1);
        Preference preferenceCopy(preference);
        preferenceCopy.setValue(2);
        QCOMPARE(preference.value(), QVariant(1));
    }

    void destructionIsLogged()
    {
        g_defaultCategoryMessages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(collectMessages);
        {
            // The inner block ends the lives of both objects while the collecting handler is still
            // installed. They are destroyed in reverse order, so the membership's message comes
            // first.
            const Group group(12, "g");
            const MotifGroup membership(13, 1, 2);
        }
        // Restored before the checks, because a failed check returns at once and would leave the
        // collecting handler in place for later output.
        qInstallMessageHandler(previous);
        // Exactly one message per object; any other uncategorised message logged in the block
        // would fail this.
        QCOMPARE(g_defaultCategoryMessages.size(), 2);
        QVERIFY(g_defaultCategoryMessages.at(0).startsWith("MotifGroup::~MotifGroup():"));
        QVERIFY(g_defaultCategoryMessages.at(0).endsWith("id 13"));
        QVERIFY(g_defaultCategoryMessages.at(1).startsWith("Group::~Group():"));
        QVERIFY(g_defaultCategoryMessages.at(1).endsWith("id 12"));
    }
};

TESSARO_TEST_GUILESS_MAIN(SmallValuesTest)
#include "tst_smallvalues.moc"
