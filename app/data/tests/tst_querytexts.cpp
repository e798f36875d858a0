#include "highlightquery.h"
#include "memoquery.h"
#include "motifquery.h"
#include "questionanswerquery.h"
#include "questionquery.h"
#include "sourcemetadatakeyquery.h"
#include "sourcemetadatavaluequery.h"
#include "sourcequery.h"
#include "testprogram.h"

#include <QtTest>

namespace {

const char highlightFields[]
    = "{id motifId sourceId questionId color start length author timestamp}";
const char memoFields[] = "{id sourceId questionId content start length author timestamp}";
const char withHighlights[] = "{id parentMotifId color title description timestamp author x y  "
                              "highlights{ id motifId sourceId questionId color start length "
                              "author timestamp }}";

} // namespace

class QueryTexts : public QObject
{
    Q_OBJECT

private slots:
    void texts_data();
    void texts();
};

void QueryTexts::texts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    const QString h = QString::fromLatin1(highlightFields);
    const QString m = QString::fromLatin1(memoFields);
    const QString w = QString::fromLatin1(withHighlights);

    // Id lists.
    QTest::addRow("motif ids") << MotifQuery::findIds() << "{motifQueryList{id}}";
    QTest::addRow("motif ids by parent")
        << MotifQuery::findIdsByParentId(7) << "{motifQueryList(parentMotifId:7){id}}";
    QTest::addRow("motif ids by parent -1")
        << MotifQuery::findIdsByParentId(-1) << "{motifQueryList(parentMotifId:-1){id}}";
    QTest::addRow("parents of motifs")
        << MotifQuery::findIdsOfParents() << "{motifQueryList{parentMotifId}}";
    QTest::addRow("source ids") << SourceQuery::findIds() << "{sourceQueryList{id}}";
    QTest::addRow("question ids") << QuestionQuery::findIds() << "{questionQueryList{id}}";
    QTest::addRow("highlight ids") << HighlightQuery::findIds() << "{highlightQueryList{id}}";
    QTest::addRow("highlight ids by motif")
        << HighlightQuery::findIdsByMotifId(7) << "{highlightQueryList(motifId:7){id}}";
    QTest::addRow("highlight ids by source")
        << HighlightQuery::findIdsBySourceId(7) << "{highlightQueryList(sourceId:7){id}}";
    QTest::addRow("highlight ids by question")
        << HighlightQuery::findIdsByQuestionId(7) << "{highlightQueryList(questionId:7){id}}";
    QTest::addRow("highlight ids by question and source")
        << HighlightQuery::findIdsByQuestionAndSourceId(7, 9)
        << "{highlightQueryList(questionId:7 sourceId:9){id}}";
    QTest::addRow("highlight ids by motif and source")
        << HighlightQuery::findIdsByMotifAndSourceId(7, 9)
        << "{highlightQueryList(motifId:7 sourceId:9){id}}";

    // Filtered rows.
    QTest::addRow("codings of motif in answer")
        << HighlightQuery::findBySourceQuestionAndMotif(12, 3, 7)
        << "{highlightQueryList(sourceId:12 questionId:3 motifId:7)" + h + '}';
    QTest::addRow("codings of motifs in answer")
        << HighlightQuery::findBySourceQuestionAndMotifs(12, 3, QStringLiteral("4,9"))
        << "{highlightQueryListBySourceQuestionAndMotifs(sourceId:12 questionId:3 "
           "motifIds:\"4,9\")"
               + h + '}';
    QTest::addRow("codings of motif")
        << HighlightQuery::findByMotif(7) << "{highlightQueryList(motifId:7)" + h + '}';
    QTest::addRow("codings of source")
        << HighlightQuery::findBySource(-1) << "{highlightQueryList(sourceId:-1)" + h + '}';
    QTest::addRow("codings of answer") << HighlightQuery::findBySourceAndQuestion(12, 3)
                                       << "{highlightQueryList(sourceId:12 questionId:3)" + h + '}';
    QTest::addRow("codings of window")
        << HighlightQuery::findBySourceAndQuestionWithOffset(12, 3, 100, 50)
        << "{highlightQueryListWithOffset(sourceId:12 questionId:3 sourceOffset:100 "
           "sourceLength:50)"
               + h + '}';
    QTest::addRow("answers of source")
        << QuestionAnswerQuery::findBySource(12)
        << "{questionAnswerQueryList(sourceId:12){id questionId sourceId author answer "
           "timestamp}}";
    QTest::addRow("memos of source")
        << MemoQuery::findBySource(12) << "{memoQueryList(sourceId:12)" + m + '}';
    QTest::addRow("memos of answer") << MemoQuery::findBySourceAndQuestion(12, 3)
                                     << "{memoQueryList(sourceId:12 questionId:3)" + m + '}';
    QTest::addRow("memos of window")
        << MemoQuery::findBySourceAndQuestionWithOffset(12, 3, 100, 50)
        << "{memoQueryListWithOffset(sourceId:12 questionId:3 sourceOffset:100 sourceLength:50)" + m
               + '}';
    QTest::addRow("metadata key by name")
        << SourceMetadataKeyQuery::findByKeyName(QStringLiteral("Age"))
        << "{sourceMetadataKeyQueryList(key:\"Age\"){id multipleChoice sortValuesAlphabetically "
           "key}}";
    QTest::addRow("metadata values of key")
        << SourceMetadataValueQuery::findByKeyId(5)
        << "{sourceMetadataValueQueryList(keyId:5){id keyId value}}";

    // Criteria.
    QTest::addRow("criteria empty")
        << MotifQuery::findWithHighlightsAndCriteria(QString(), QString(), QString(), -1)
        << "{motifQueryListWithHighlightsAndCriteria" + w + '}';
    QTest::addRow("criteria with key")
        << MotifQuery::findWithHighlightsAndCriteria(QStringLiteral("value"), QStringLiteral(">="),
                                                     QStringLiteral("5"), 3)
        << "{motifQueryListWithHighlightsAndCriteria(fieldName: \"value\" operator: \">=\" "
           "value: \"5\" keyId: 3)"
               + w + '}';
    QTest::addRow("criteria key 0 sent")
        << MotifQuery::findWithHighlightsAndCriteria(QStringLiteral("value"), QStringLiteral("="),
                                                     QStringLiteral("x"), 0)
        << "{motifQueryListWithHighlightsAndCriteria(fieldName: \"value\" operator: \"=\" "
           "value: \"x\" keyId: 0)"
               + w + '}';
    QTest::addRow("criteria key -1 left out")
        << MotifQuery::findWithHighlightsAndCriteria(QStringLiteral("level"), QStringLiteral("<"),
                                                     QStringLiteral("2"), -1)
        << "{motifQueryListWithHighlightsAndCriteria(fieldName: \"level\" operator: \"<\" "
           "value: \"2\")"
               + w + '}';
    const QString nothing;
    const QString some = QStringLiteral("a");
    const struct
    {
        const char *name;
        QString field, op, value;
    } partial[] = {{"no field name", nothing, some, some},
                   {"no operator", some, nothing, some},
                   {"no value", some, some, nothing}};
    for (const auto &row : partial) {
        QTest::addRow("criteria %s, key 3", row.name)
            << MotifQuery::findWithHighlightsAndCriteria(row.field, row.op, row.value, 3)
            << "{motifQueryListWithHighlightsAndCriteria" + w + '}';
    }
    QTest::addRow("coding criteria")
        << HighlightQuery::queryWithCriteria(7, QStringLiteral("level"), QStringLiteral("<="),
                                             QStringLiteral("2"), -1)
        << "{highlightQueryListWithCriteria(motifId:7 fieldName: \"level\" operator: \"<=\" "
           "value: \"2\")"
               + h + '}';
    QTest::addRow("coding criteria with key")
        << HighlightQuery::queryWithCriteria(7, QStringLiteral("value"), QStringLiteral("!="),
                                             QStringLiteral("b"), 4)
        << "{highlightQueryListWithCriteria(motifId:7 fieldName: \"value\" operator: \"!=\" "
           "value: \"b\" keyId: 4)"
               + h + '}';
    QTest::addRow("coding criteria empty value")
        << HighlightQuery::queryWithCriteria(7, QStringLiteral("level"), QStringLiteral("<="),
                                             QString(), 3)
        << "{highlightQueryListWithCriteria(motifId:7)" + h + '}';

    // String values: escaped as GraphQL strings, "%1" and letters outside ASCII unchanged.
    const QString awkward = QStringLiteral("5\"0\\\n50%1");
    const QString escaped = QStringLiteral("\"5\\\"0\\\\\\n50%1\"");
    QTest::addRow("criterion value escaped")
        << MotifQuery::findWithHighlightsAndCriteria(QStringLiteral("value"), QStringLiteral("="),
                                                     awkward, 2)
        << "{motifQueryListWithHighlightsAndCriteria(fieldName: \"value\" operator: \"=\" "
           "value: "
               + escaped + " keyId: 2)" + w + '}';
    QTest::addRow("key name escaped") << SourceMetadataKeyQuery::findByKeyName(awkward)
                                      << "{sourceMetadataKeyQueryList(key:" + escaped
                                             + "){id multipleChoice sortValuesAlphabetically key}}";
    QTest::addRow("motif ids escaped")
        << HighlightQuery::findBySourceQuestionAndMotifs(1, 2, awkward)
        << "{highlightQueryListBySourceQuestionAndMotifs(sourceId:1 questionId:2 motifIds:"
               + escaped + ')' + h + '}';
    QTest::addRow("letters outside ASCII")
        << HighlightQuery::queryWithCriteria(7, QStringLiteral("highlightAuthor"),
                                             QStringLiteral("="),
                                             QString::fromUtf8("Zoë Łukasz 東京"), -1)
        << QString::fromUtf8("{highlightQueryListWithCriteria(motifId:7 fieldName: "
                             "\"highlightAuthor\" operator: \"=\" value: \"Zoë Łukasz 東京\")")
               + h + '}';
}

void QueryTexts::texts()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

TESSARO_TEST_GUILESS_MAIN(QueryTexts)
#include "tst_querytexts.moc"
