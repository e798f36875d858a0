#include "chatmessage.h"
#include "graphqltext.h"
#include "group.h"
#include "highlight.h"
#include "memo.h"
#include "motif.h"
#include "motifgroup.h"
#include "motifshortcutkey.h"
#include "preference.h"
#include "question.h"
#include "questionanswer.h"
#include "source.h"
#include "sourcemetadata.h"
#include "sourcemetadatakey.h"
#include "sourcemetadatavalue.h"
#include "testprogram.h"

#include <QJsonDocument>
#include <QtTest>

namespace {

QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

Highlight highlight(int id, int sourceId)
{
    Highlight value(object(R"({"id":5,"motifId":2,"sourceId":3,"questionId":1,"start":10,)"
                           R"("length":4,"author":"ann","color":"#ff0000"})"),
                    "test");
    value.setHighlightId(id);
    value.setSourceId(sourceId);
    return value;
}

Memo memo(int id, const QString &content)
{
    Memo value(object(R"({"id":6,"sourceId":3,"questionId":1,"content":"note","start":0,)"
                      R"("length":2,"author":"bob"})"),
               "test");
    value.setMemoId(id);
    value.setContent(content);
    return value;
}

} // namespace

class TextBuilders : public QObject
{
    Q_OBJECT

private slots:
    void texts_data();
    void texts();
};

void TextBuilders::texts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    const Source source(object(R"({"id":3,"title":"Interview","icon":"doc","author":"ann"})"),
                        "test");
    const Motif motif(object(R"({"id":2,"parentMotifId":-1,"color":"#12ab34","title":"Joy",)"
                             R"("description":"d","author":"ann","x":10,"y":-20})"),
                      "test");
    const Question question(4, QStringLiteral("Why?"), 2);
    const QuestionAnswer answer(object(R"({"id":7,"questionId":1,"sourceId":3,"author":"ann",)"
                                       R"("answer":"Yes"})"),
                                "test");
    const ChatMessage chat(object(R"({"id":8,"message":"hi","author":"ann"})"), "test");
    const Group group(9, QStringLiteral("Team"));
    const MotifGroup motifGroup(10, 9, 2);
    const SourceMetadataKey key(object(R"({"id":11,"multipleChoice":true,)"
                                       R"("sortValuesAlphabetically":false,"key":"Age"})"),
                                "test");
    const SourceMetadata metadata(object(R"({"id":12,"sourceId":3,"keyId":11,"valueId":13,)"
                                         R"("author":"ann"})"),
                                  "test");
    const SourceMetadataValue value(13, 11, QVariant(42));
    const Preference preference(QStringLiteral("Source.FontSize"), QVariant(12));
    const MotifShortcutKey shortcut(QStringLiteral("A"), 12, QStringLiteral("ann"));

    // Operation name, arguments and selection of every type, the same for create-or-update and
    // remove.
    struct Row
    {
        const char *name;
        QString save;
        QString remove;
        const char *operation;
        const char *rest;
    };
    const QList<Row> rows{
        {"source", saveMutation(source), removeMutation(source), "source",
         "(id:3 title:\"Interview\" icon:\"doc\" author:\"ann\"){id title icon author timestamp}}"},
        {"highlight", saveMutation(highlight(5, 3)), removeMutation(highlight(5, 3)), "highlight",
         "(id:5 motifId:2 sourceId:3 questionId:1 start:10 length:4 author:\"ann\")"
         "{id motifId sourceId questionId color start length author timestamp}}"},
        {"memo", saveMutation(memo(6, QStringLiteral("note"))),
         removeMutation(memo(6, QStringLiteral("note"))), "memo",
         "(id:6 sourceId:3 questionId:1 content:\"note\" start:0 length:2 author:\"bob\")"
         "{id sourceId questionId content start length author timestamp}}"},
        {"motif", saveMutation(motif), removeMutation(motif), "motif",
         "(id:2 parentMotifId:-1 color:\"#12ab34\" title:\"Joy\" description:\"d\" author:\"ann\" "
         "x:10 y:-20){id parentMotifId color title description timestamp author x y}}"},
        {"question", saveMutation(question), removeMutation(question), "question",
         "(id:4 question:\"Why?\" questionOrder:2){id question questionOrder}}"},
        {"answer", saveMutation(answer), removeMutation(answer), "questionAnswer",
         // The entity model stores a plain answer as a pre-wrapped body.
         "(id:7 questionId:1 sourceId:3 author:\"ann\" "
         "answer:\"<body style=\\\"white-space: pre-wrap;\\\">Yes</body>\")"
         "{id questionId sourceId author answer timestamp}}"},
        {"chat message", saveMutation(chat), removeMutation(chat), "chatMessage",
         "(id:8 message:\"hi\" author:\"ann\"){id message author timestamp}}"},
        {"group", saveMutation(group), removeMutation(group), "group",
         "(id:9 description:\"Team\"){id description}}"},
        {"motif group", saveMutation(motifGroup), removeMutation(motifGroup), "groupMotif",
         "(id:10 groupId:9 motifId:2){id groupId motifId}}"},
        {"metadata key", saveMutation(key), removeMutation(key), "sourceMetadataKey",
         "(id:11 multipleChoice:true sortValuesAlphabetically:false key:\"Age\")"
         "{id multipleChoice sortValuesAlphabetically key}}"},
        {"metadata", saveMutation(metadata), removeMutation(metadata), "sourceMetadata",
         "(id:12 sourceId:3 keyId:11 valueId:13 author:\"ann\")"
         "{id sourceId keyId valueId author timestamp}}"},
        {"metadata value", saveMutation(value), removeMutation(value), "sourceMetadataValue",
         "(id:13 keyId:11 value:\"42\"){id keyId value}}"},
        {"preference", saveMutation(preference), QString(), "preference",
         "(key:\"Source.FontSize\" value:\"12\"){key value}}"},
        {"shortcut key", saveMutation(shortcut), QString(), "motifShortcutKey",
         "(shortcutKey:\"A\" motifId:12){shortcutKey motifId}}"},
    };
    for (const Row &row : rows) {
        const QString rest = QString::fromUtf8(row.rest);
        QTest::addRow("save %s", row.name)
            << row.save
            << QLatin1String("mutation{") + row.operation + QLatin1String("CreateOrUpdate") + rest;
        if (!row.remove.isNull()) {
            QTest::addRow("remove %s", row.name)
                << row.remove
                << QLatin1String("mutation{") + row.operation + QLatin1String("Remove") + rest;
        }
    }

    const QString h5 = QStringLiteral(
        "{id:5 motifId:2 sourceId:3 questionId:1 start:10 length:4 author:\"ann\"}");
    const QString h8 = QStringLiteral(
        "{id:8 motifId:2 sourceId:4 questionId:1 start:10 length:4 author:\"ann\"}");
    const QString h9 = QStringLiteral(
        "{id:9 motifId:2 sourceId:3 questionId:1 start:10 length:4 author:\"ann\"}");
    QTest::addRow("batch save no codings")
        << batchSaveMutation(QList<Highlight>())
        << "mutation{highlightBatchCreateOrUpdate(highlights:[]){sourceIds questionIds}}";
    QTest::addRow("batch save one coding")
        << batchSaveMutation(QList<Highlight>{highlight(5, 3)})
        << "mutation{highlightBatchCreateOrUpdate(highlights:[" + h5 + "]){sourceIds questionIds}}";
    QTest::addRow("batch remove three codings")
        << batchRemoveMutation(QList<Highlight>{highlight(9, 3), highlight(5, 3), highlight(8, 4)})
        << "mutation{highlightBatchRemove(highlights:[" + h9 + ',' + h5 + ',' + h8
               + "]){sourceIds questionIds}}";
    const auto memoItem = [](int id, const char *content) {
        return QStringLiteral("{id:%1 sourceId:3 questionId:1 content:%2 start:0 length:2 "
                              "author:\"bob\"}")
            .arg(QString::number(id), QString::fromUtf8(content));
    };
    QTest::addRow("batch remove no memos")
        << batchRemoveMutation(QList<Memo>())
        << "mutation{memoBatchRemove(memos:[]){sourceIds questionIds}}";
    QTest::addRow("batch save one memo")
        << batchSaveMutation(QList<Memo>{memo(6, QStringLiteral("a"))})
        << "mutation{memoBatchCreateOrUpdate(memos:[" + memoItem(6, "\"a\"")
               + "]){sourceIds questionIds}}";
    QTest::addRow("batch save three memos")
        << batchSaveMutation(QList<Memo>{memo(3, QStringLiteral("c")), memo(1, QStringLiteral("%1")),
                                         memo(2, QStringLiteral("}"))})
        << "mutation{memoBatchCreateOrUpdate(memos:[" + memoItem(3, "\"c\"") + ','
               + memoItem(1, "\"%1\"") + ',' + memoItem(2, "\"}\"") + "]){sourceIds questionIds}}";

    // Values that look like placeholders or GraphQL syntax stand verbatim, escaped only as
    // string values, and the selection still follows.
    QTest::addRow("memo content with syntax")
        << saveMutation(memo(6, QStringLiteral("%1 %2 } ){ \"q\" a\\b")))
        << "mutation{memoCreateOrUpdate(id:6 sourceId:3 questionId:1 "
           "content:\"%1 %2 } ){ \\\"q\\\" a\\\\b\" start:0 length:2 author:\"bob\")"
           "{id sourceId questionId content start length author timestamp}}";
    QTest::addRow("preference with placeholder")
        << saveMutation(Preference(QStringLiteral("%2"), QStringLiteral("%1){")))
        << "mutation{preferenceCreateOrUpdate(key:\"%2\" value:\"%1){\"){key value}}";

    QTest::addRow("query with arguments")
        << craftQuery(QStringLiteral("highlight"), "QueryById", {QStringLiteral("id:42")},
                      Highlight::getAllNonAttachedFieldNames())
        << "{highlightQueryById(id:42){id motifId sourceId questionId color start length author "
           "timestamp}}";
    QTest::addRow("query with two arguments")
        << craftQuery(QStringLiteral("memo"), "QueryList",
                      {QStringLiteral("sourceId:1"), QStringLiteral("questionId:-2")},
                      {QStringLiteral("id")})
        << "{memoQueryList(sourceId:1 questionId:-2){id}}";
    QTest::addRow("query without arguments")
        << craftQuery(QStringLiteral("question"), "QueryList", {},
                      Question::getAllNonAttachedFieldNames())
        << "{questionQueryList{id question questionOrder}}";
    QTest::addRow("query without fields")
        << craftQuery(QStringLiteral("motif"), "QueryList", {}, {}) << "{motifQueryList{}}";
    QTest::addRow("query with null suffix")
        << craftQuery(QStringLiteral("quoteCountsInMotifsQueryList"), nullptr, {},
                      {QStringLiteral("key"), QStringLiteral("value")})
        << "{quoteCountsInMotifsQueryList{key value}}";
    QTest::addRow("query argument with syntax")
        << craftQuery(QStringLiteral("x"), "", {QStringLiteral("a:\"%1){\"")},
                      {QStringLiteral("%2")})
        << "{x(a:\"%1){\"){%2}}";
}

void TextBuilders::texts()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

TESSARO_TEST_GUILESS_MAIN(TextBuilders)
#include "tst_textbuilders.moc"
