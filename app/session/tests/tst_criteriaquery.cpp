// The criteria query: which criteria are valid, the merge of two criteria's rows, the grouping
// and the fold from the right, and runs against the real local service on a generated project,
// one per property code, checked against the project's own codings.

#include "projectgenerator.h"
#include "querycriterion.h"
#include "sourcemetadatamodel.h"
#include "testprogram.h"
#include "tpjfile.h"

#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

// Builds the map from which a QueryCriterion is read. An invalid QVariant, written {} by the
// callers, leaves its key out, so one helper yields both complete criteria and criteria with a
// missing field.
QVariantMap criterionMap(const QVariant &op, const QVariant &junction, const QVariant &level,
                         const QVariant &property, const QVariant &value)
{
    QVariantMap map{{"propertyName", "Name"}, {"propertyType", property}};
    const std::pair<const char *, QVariant> entries[] = {{"operator", op},
                                                         {"junctionOperator", junction},
                                                         {"level", level},
                                                         {"property", property},
                                                         {"value", value}};
    for (const auto &[key, entry] : entries) {
        // Tests for an absent argument, not an empty one: QVariant("") is valid and is inserted.
        // The rows "no value" and "empty value" of validation_data() depend on that difference.
        if (entry.isValid())
            map.insert(QLatin1String(key), entry);
    }
    return map;
}

// The title is a parameter so that a test can make two maps with one id that still compare
// unequal.
QVariantMap motifMap(int motifId, const QString &title = QStringLiteral("M"))
{
    return {{"motifId", motifId}, {"title", title}, {"parentMotifId", -1}};
}

// Each map depends on the id alone: id 3 always gives start 30 and length 5. The same id in two
// lists therefore gives equal maps, which the merge needs to see them as one coding.
QVariantList codingMaps(const QList<int> &ids)
{
    QVariantList list;
    for (int id : ids)
        list.append(QVariantMap{{"highlightId", id}, {"start", id * 10}, {"length", 5}});
    return list;
}

// Has the shape of one result row: a motif map and the list of its codings, which may be empty.
QVariantMap row(int motifId, const QList<int> &codings)
{
    return {{"motif", motifMap(motifId)}, {"highlights", codingMaps(codings)}};
}

// Keeps order and repeats, since the merge tests check both. A row that is missing or has no
// "highlights" gives an empty list.
QList<int> codingIds(const QVariant &rowValue)
{
    QList<int> ids;
    for (const QVariant &coding : rowValue.toMap().value("highlights").toList())
        ids.append(coding.toMap().value("highlightId").toInt());
    return ids;
}

// The codings of every row, as a set of ids.
QSet<int> allCodingIds(const QVariantList &rows)
{
    // The set drops order and repeats, so propertyCodes() checks separately that each coding
    // stands in the row of its own motif.
    QSet<int> ids;
    for (const QVariant &value : rows) {
        for (int id : codingIds(value))
            ids.insert(id);
    }
    return ids;
}

} // namespace

// The tests climb from parts to whole: one criterion's validity, the merge of two results, the
// fold of a list of criteria, then queries on a stored project. The first three use hand-made rows
// and no project. The later ones call openProject(), which generates the project once and caches
// its codings and motif authors as the reference for the answers. Qt Test runs the slots in
// declared order, and that order matters here, because the tests share one session and one
// project.
class TestCriteriaQuery : public QObject
{
    Q_OBJECT

private slots:
    void validation_data();
    void validation();
    void merge_data();
    void merge();
    void mergeMatchesMotifsByTheirWholeMap();
    void fold_data();
    void fold();
    // Must stand before the slots that call openProject(), because it expects a session in which
    // nothing is open.
    void withoutProject();
    void emptyListGivesEverything();
    void propertyCodes_data();
    void propertyCodes();
    // Must run after propertyCodes(), which compares with authors cached in m_codings; this test
    // changes one of those authors in the project.
    void escapedValue();
    void cleanupTestCase();

private:
    // Kept out of the slots section, because Qt Test would run a private slot as a test of its
    // own.
    void openProject();

    QTemporaryDir m_dir;
    bool m_opened = false;
    QVariantList m_codings; // every coding of the project
    // Motif id to the motif's author. Its size also serves as the number of motifs, and so as the
    // number of rows that a query must return.
    QHash<int, QString> m_motifAuthors;
};

void TestCriteriaQuery::validation_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("andJunction");

    const QVariant value = QStringLiteral("ann");
    // The six accepted operators. Expected junctions are given in every row but compared only
    // where the criterion is valid.
    for (const char *op : {"=", "!=", "<", "<=", ">", ">="})
        QTest::addRow("operator %s", op)
            << criterionMap(op, " AND", 0, "HA", value) << true << true;
    // Operators are matched exactly: the empty text and " =" with a leading blank are refused just
    // like unknown ones.
    for (const char *op : {"==", "<>", "like", "", " ="})
        QTest::addRow("operator '%s'", op)
            << criterionMap(op, " AND", 0, "HA", value) << false << true;
    QTest::addRow("no operator") << criterionMap({}, " AND", 0, "HA", value) << false << true;
    QTest::addRow("junction OR") << criterionMap("=", " OR", 0, "HA", value) << true << false;
    // Letter case does not matter in a junction, but the leading blank does: " and" counts as AND,
    // while "AND" in the next row makes the criterion invalid.
    QTest::addRow("junction lower case")
        << criterionMap("=", " and", 0, "HA", value) << true << true;
    QTest::addRow("junction without blank")
        << criterionMap("=", "AND", 0, "HA", value) << false << true;
    QTest::addRow("junction XOR") << criterionMap("=", " XOR", 0, "HA", value) << false << false;
    QTest::addRow("level 1") << criterionMap("=", " OR", 1, "HA", value) << true << false;
    // Only levels 0 and 1 are accepted, so 2 and -1 are refused; a criterion without any level is
    // still valid.
    QTest::addRow("level 2") << criterionMap("=", " OR", 2, "HA", value) << false << false;
    QTest::addRow("level -1") << criterionMap("=", " OR", -1, "HA", value) << false << false;
    QTest::addRow("no level") << criterionMap("=", " OR", {}, "HA", value) << true << false;
    QTest::addRow("empty property") << criterionMap("=", " OR", 0, "", value) << false << false;
    QTest::addRow("no value") << criterionMap("=", " OR", 0, "HA", {}) << false << false;
    // An empty value is valid while a missing one is not; propertyCodes() shows what a query makes
    // of an empty value.
    QTest::addRow("empty value") << criterionMap("=", " OR", 0, "HA", "") << true << false;
    // A property may also come as a number. The criterion hands it out as text, so 3 is expected
    // back as "3".
    QTest::addRow("key id property") << criterionMap("=", " OR", 0, 3, 7) << true << false;
}

void TestCriteriaQuery::validation()
{
    QFETCH(QVariantMap, map);
    QFETCH(bool, valid);
    QFETCH(bool, andJunction);
    const QueryCriterion criterion(map);
    QCOMPARE(criterion.isValid(), valid);
    // The getters are checked for valid criteria only; for the others the junction column has no
    // meaning.
    if (valid) {
        QCOMPARE(criterion.isAndJunction(), andJunction);
        QCOMPARE(criterion.property(), map.value("property").toString());
    }
}

// The expected lists fix order as well as content. OR takes the longer list and appends what it
// lacks from the shorter; AND filters the shorter list by the longer. With equal lengths OR starts
// from the left one: {1, 2} and {2, 3} give {1, 2, 3}.
void TestCriteriaQuery::merge_data()
{
    QTest::addColumn<QList<int>>("left");
    QTest::addColumn<QList<int>>("right");
    QTest::addColumn<bool>("andJunction");
    QTest::addColumn<QList<int>>("expected");

    QTest::addRow("OR") << QList<int>{1, 2} << QList<int>{2, 3} << false << QList<int>{1, 2, 3};
    QTest::addRow("AND") << QList<int>{1, 2} << QList<int>{2, 3} << true << QList<int>{2};
    QTest::addRow("AND in the shorter list's order")
        << QList<int>{1, 2, 3} << QList<int>{3, 1} << true << QList<int>{3, 1};
    QTest::addRow("AND shorter on the left")
        << QList<int>{3, 1} << QList<int>{1, 2, 3} << true << QList<int>{3, 1};
    // The right list is longer, so it leads although it is the second argument: {2, 3} first, then
    // the missing 1.
    QTest::addRow("OR longer list first")
        << QList<int>{1} << QList<int>{2, 3} << false << QList<int>{2, 3, 1};
    // Filtering does not remove duplicates: both 2s of the shorter list are found in {2, 3, 4},
    // and both stay.
    QTest::addRow("AND repeats of the shorter list")
        << QList<int>{2, 2} << QList<int>{2, 3, 4} << true << QList<int>{2, 2};
    QTest::addRow("OR keeps the longer list's repeats")
        << QList<int>{4, 4, 5} << QList<int>{4} << false << QList<int>{4, 4, 5};
    QTest::addRow("AND of disjoint lists")
        << QList<int>{1} << QList<int>{2} << true << QList<int>{};
    QTest::addRow("no codings") << QList<int>{} << QList<int>{} << false << QList<int>{};
}

void TestCriteriaQuery::merge()
{
    QFETCH(QList<int>, left);
    QFETCH(QList<int>, right);
    QFETCH(bool, andJunction);
    QFETCH(QList<int>, expected);

    // The right rows stand in reverse order, so pairing by position would merge motif 1 with motif
    // 2. Motif 1 has {9} on both sides and must give {9} under either junction, which shows that
    // the lists under test do not leak into it.
    const QVariantList merged = TPJFile::mergeCriterionResults({row(1, {9}), row(2, left)},
                                                               {row(2, right), row(1, {9})},
                                                               andJunction);
    QCOMPARE(merged.size(), 2);
    // Left order, each motif with its own merge; a row without codings stays.
    QCOMPARE(merged.at(0).toMap().value("motif").toMap(), motifMap(1));
    QCOMPARE(codingIds(merged.at(0)), QList<int>{9});
    QCOMPARE(merged.at(1).toMap().value("motif").toMap(), motifMap(2));
    QCOMPARE(codingIds(merged.at(1)), expected);
}

void TestCriteriaQuery::mergeMatchesMotifsByTheirWholeMap()
{
    // A motif whose map differs (same id, other title) finds no partner and is left out.
    QVariantMap renamed = row(2, {1});
    renamed.insert("motif", motifMap(2, QStringLiteral("other")));
    // Both sides have two rows, so the length check passes and only the comparison of the motif
    // maps can drop the second row.
    QVariantList merged = TPJFile::mergeCriterionResults({row(1, {1}), row(2, {1})},
                                                         {row(1, {1}), renamed}, false);
    QCOMPARE(merged.size(), 1);
    QCOMPARE(merged.at(0).toMap().value("motif").toMap(), motifMap(1));

    // A coding that differs in any field is another coding.
    QVariantMap shifted = row(1, {1});
    QVariantMap coding = codingMaps({1}).at(0).toMap();
    // The start changes from 10 to 99 while the id stays 1, so only a comparison of whole maps can
    // tell the two codings apart.
    coding.insert("start", 99);
    shifted.insert("highlights", QVariantList{coding});
    merged = TPJFile::mergeCriterionResults({row(1, {1})}, {shifted}, true);
    // value(0) gives an empty QVariant when there is no such row, so this line checks only that no
    // coding survived the AND.
    QCOMPARE(codingIds(merged.value(0)), QList<int>{});
    merged = TPJFile::mergeCriterionResults({row(1, {1})}, {shifted}, false);
    // OR keeps both maps, although they carry the same highlightId.
    QCOMPARE(merged.at(0).toMap().value("highlights").toList().size(), 2);

    // Rows of two lengths come from a failed request: nothing at all.
    QTest::ignoreMessage(QtDebugMsg, "Criterion results mismatch. Invalid data from server.");
    // One row against two. The message announced above must really be written: Qt Test records a
    // failure for an expected message that never arrives.
    QVERIFY(
        TPJFile::mergeCriterionResults({row(1, {1})}, {row(1, {1}), row(2, {})}, false).isEmpty());
}

void TestCriteriaQuery::fold_data()
{
    // Each criterion: level, junction and the codings of motif 1 that satisfy it.
    QTest::addColumn<QList<int>>("levels");
    QTest::addColumn<QStringList>("junctions");
    QTest::addColumn<QList<QList<int>>>("codings");
    QTest::addColumn<QList<int>>("expected");

    // A is {1}, B is {2, 3} and C is {3}; the rows below that use abc differ only in levels and
    // junctions.
    const QList<QList<int>> abc{{1}, {2, 3}, {3}};
    // B AND C gives {3}, and A OR {3} gives {1, 3}. A fold from the left would give {1, 2, 3} AND
    // {3}, which is {3}. A criterion's junction joins it to what follows, so the last one has no
    // effect.
    QTest::addRow("A OR B AND C is A OR (B AND C)")
        << QList<int>{0, 0, 0} << QStringList{" OR", " AND", " AND"} << abc << QList<int>{1, 3};
    // B OR C gives {1, 3}, and A AND that gives {1}. Folded from the left, {1} OR {3} would leave
    // {1, 3}, so this row too tells the two directions apart.
    QTest::addRow("A AND B OR C is A AND (B OR C)")
        << QList<int>{0, 0, 0} << QStringList{" AND", " OR", " AND"}
        << QList<QList<int>>{{1}, {1}, {3}} << QList<int>{1};
    // A group needs at least two neighbours of level 1. Alone, the criterion folds like one of
    // level 0, so the result equals that of the first row.
    QTest::addRow("a lone level-1 criterion counts as 0")
        << QList<int>{1, 0, 0} << QStringList{" OR", " AND", " AND"} << abc << QList<int>{1, 3};
    QTest::addRow("a lone level-1 criterion at the end")
        << QList<int>{0, 0, 1} << QStringList{" OR", " AND", " AND"} << abc << QList<int>{1, 3};
    // A OR B gives {2, 3, 1}, longer list first. The group then joins C by its first junction, OR,
    // which adds nothing. Without the grouping the result would be {1, 3}.
    QTest::addRow("a group is merged first")
        << QList<int>{1, 1, 0} << QStringList{" OR", " AND", " AND"} << abc << QList<int>{2, 3, 1};
    // The group joins C by its first row's junction (AND); its last row's (OR) is not read.
    QTest::addRow("a group joins by its first row's junction")
        << QList<int>{1, 1, 0} << QStringList{" AND", " OR", " AND"}
        << QList<QList<int>>{{1, 2}, {2, 3}, {4}} << QList<int>{};
    // Inside a group the direction is the same as outside: B AND C gives {3}, then A OR {3} gives
    // {1, 3}. Merging from the left end would leave {3}.
    QTest::addRow("a group of three merges from its right end")
        << QList<int>{1, 1, 1} << QStringList{" OR", " AND", " OR"} << abc << QList<int>{1, 3};
    // The level-0 criterion in the middle separates the groups. They give {1, 2} and {5, 6}; the
    // middle {5} AND {5, 6} gives {5}, and the first group joins that by OR to {1, 2, 5}.
    QTest::addRow("two groups") << QList<int>{1, 1, 0, 1, 1}
                                << QStringList{" OR", " AND", " AND", " OR", " OR"}
                                << QList<QList<int>>{{1, 2}, {2}, {5}, {5}, {6}}
                                << QList<int>{1, 2, 5};
    // With nothing to merge, the codings come back unchanged and in their own order, 4 before 2.
    QTest::addRow("one criterion")
        << QList<int>{1} << QStringList{" AND"} << QList<QList<int>>{{4, 2}} << QList<int>{4, 2};
}

void TestCriteriaQuery::fold()
{
    QFETCH(QList<int>, levels);
    QFETCH(QStringList, junctions);
    QFETCH(QList<QList<int>>, codings);
    QFETCH(QList<int>, expected);

    QList<QueryCriterion> criteria;
    for (int i = 0; i < levels.size(); ++i) {
        // Operator, property and value only make the criterion valid. The rows are set by hand
        // below, so the fold runs without a query.
        QueryCriterion criterion(criterionMap("=", junctions.at(i), levels.at(i), "HA", "x"));
        QVERIFY(criterion.isValid());
        // Motif 2 has no codings under any criterion and must still come out as a row, which the
        // size check and the last comparison confirm.
        criterion.setResults({row(1, codings.at(i)), row(2, {})});
        criteria.append(criterion);
    }
    const QVariantList result = TPJFile::combineCriterionResults(criteria);
    QCOMPARE(result.size(), 2);
    QCOMPARE(codingIds(result.at(0)), expected);
    QCOMPARE(codingIds(result.at(1)), QList<int>{});
}

void TestCriteriaQuery::withoutProject()
{
    TPJFile *session = TPJFile::instance();
    session->init();
    QVERIFY(!session->isOpened());
    // With a project open, an empty list returns every motif; without one, it returns nothing,
    // just like a valid criterion.
    QVERIFY(session->motifsWithHighlightsAndCriteria({}).isEmpty());
    QVERIFY(session
                ->motifsWithHighlightsAndCriteria(
                    {criterionMap("=", " AND", 0, "HA", "user1@example.org")})
                .isEmpty());
}

void TestCriteriaQuery::openProject()
{
    // The project is generated on the first call and shared by the later tests, so each of them
    // works on its own and in any selection.
    if (m_opened)
        return;
    QVERIFY(m_dir.isValid());
    TPJFile *session = TPJFile::instance();
    QVERIFY(session->dataHelper().connectToServer(false));
    const QString path = m_dir.filePath(QStringLiteral("criteria.tpj"));
    // propertyCodes_data() relies on these sizes: it asks for group 2, source 3 and metadata key
    // 1, which must exist.
    tessaro::bench::ProjectSize size;
    size.sources = 6;
    size.motifs = 12;
    size.codings = 150;
    size.memos = 0;
    size.answerLength = 300;
    size.metadataKeys = 2;
    size.groups = 2;
    size.chatMessages = 0;
    tessaro::bench::generateProject(path.toStdString(), size);
    QVERIFY(session->openProject(QJsonObject{{QStringLiteral("name"), path}}, false, QString(),
                                 false, true));
    // The models may fill after openProject() has returned, so both checks poll. The first expects
    // one row per source and key, 6 * 2 = 12; the number of group links is not known here, so any
    // row will do.
    QTRY_COMPARE(session->getSourceMetadataModel()->rowCount(), size.sources * size.metadataKeys);
    QTRY_COMPARE(session->getMotifGroupModel()->rowCount() > 0, true);
    // Read once, after loading. Later changes to the project do not reach this copy.
    m_codings = session->highlights();
    QCOMPARE(m_codings.size(), size.codings);
    for (const QVariant &motif : session->motifs()) {
        const QVariantMap map = motif.toMap();
        m_motifAuthors.insert(map.value("motifId").toInt(), map.value("author").toString());
    }
    // Set last, so that a run which stopped at a failed check above does not count as open.
    m_opened = true;
}

void TestCriteriaQuery::emptyListGivesEverything()
{
    openProject();
    TPJFile *session = TPJFile::instance();
    // One criterion has a bad operator, the other a junction without its blank. Both are dropped,
    // and a list with nothing valid left acts like an empty one.
    const QVariantList invalid{criterionMap("==", " AND", 0, "HA", "x"),
                               criterionMap("=", "AND", 0, "HA", "x")};
    for (const QVariantList &criteria : {QVariantList(), invalid}) {
        if (!criteria.isEmpty()) {
            // Each call covers a single message, so the two invalid criteria need two calls.
            QTest::ignoreMessage(QtDebugMsg,
                                 QRegularExpression(QStringLiteral("^Invalid criterion: ")));
            QTest::ignoreMessage(QtDebugMsg,
                                 QRegularExpression(QStringLiteral("^Invalid criterion: ")));
        }
        const QVariantList rows = session->motifsWithHighlightsAndCriteria(criteria);
        QCOMPARE(rows.size(), m_motifAuthors.size());
        int codings = 0;
        for (const QVariant &value : rows) {
            const QVariantMap row = value.toMap();
            QVERIFY(row.value("motif").toMap().contains("title"));
            codings += row.value("highlights").toList().size();
        }
        // Summing over the rows also notices a coding that is listed twice, which a set of ids
        // would hide.
        QCOMPARE(codings, m_codings.size());
    }
}

void TestCriteriaQuery::propertyCodes_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QVariant>("value");

    QTest::addRow("HA") << "HA"
                        << "=" << QVariant("user1@example.org");
    QTest::addRow("HA !=") << "HA"
                           << "!=" << QVariant("user1@example.org");
    QTest::addRow("OA") << "OA"
                        << "=" << QVariant("user2@example.org");
    QTest::addRow("HD after") << "HD"
                              << ">" << QVariant("1999-12-31");
    // No generated coding is expected to be older than this date, so the result is every motif
    // with an empty coding list.
    QTest::addRow("HD before") << "HD"
                               << "<" << QVariant("1999-12-31");
    QTest::addRow("OD") << "OD"
                        << "<=" << QVariant("2999-01-01");
    QTest::addRow("GR") << "GR"
                        << "=" << QVariant(2);
    QTest::addRow("ST") << "ST"
                        << "=" << QVariant(3);
    QTest::addRow("ST !=") << "ST"
                           << "!=" << QVariant(3);
    // A property written as a number names a metadata key. The condition gives the value's text,
    // while the expected codings are found through value id 2.
    QTest::addRow("property") << "1"
                              << "=" << QVariant("Value 2");
    // An empty value switches the condition off: even with "=" every coding is expected.
    QTest::addRow("empty value matches all") << "HD"
                                             << "=" << QVariant("");
}

void TestCriteriaQuery::propertyCodes()
{
    QFETCH(QString, property);
    QFETCH(QString, op);
    QFETCH(QVariant, value);
    openProject();
    TPJFile *session = TPJFile::instance();

    // Which codings the condition admits, from the project's own rows.
    QSet<int> groupMotifs;
    for (const MotifGroup &link : session->getMotifGroupModel()->findWithGroup(2))
        groupMotifs.insert(link.motifId());
    // A source can have several links for one key; a single link with value 2 is enough.
    const auto holdsValue = [&](int sourceId) {
        for (const SourceMetadata &link :
             session->getSourceMetadataModel()->findWithKeyAndSource(1, sourceId)) {
            if (link.valueId() == 2)
                return true;
        }
        return false;
    };
    // One predicate per property code. Comparing the match with (op == "=") covers both operators:
    // for "!=" the right side is false, so a coding is admitted when its author differs. The
    // predicates that ignore the operator fit only the operators used in the data rows.
    const QMap<QString, std::function<bool(const QVariantMap &)>> admits = {
        {"HA", [&](const QVariantMap &c) { return (c.value("author") == value) == (op == "="); }},
        {"OA",
         [&](const QVariantMap &c) {
             return m_motifAuthors.value(c.value("motifId").toInt()) == value.toString();
         }},
        {"HD", [&](const QVariantMap &) { return op != "<"; }},
        {"OD", [&](const QVariantMap &) { return true; }},
        {"GR",
         [&](const QVariantMap &c) { return groupMotifs.contains(c.value("motifId").toInt()); }},
        {"ST",
         [&](const QVariantMap &c) { return (c.value("sourceId").toInt() == 3) == (op == "="); }},
        {"1", [&](const QVariantMap &c) { return holdsValue(c.value("sourceId").toInt()); }},
    };
    QSet<int> expected;
    for (const QVariant &coding : m_codings) {
        const QVariantMap map = coding.toMap();
        // A property without an entry gives an empty std::function, and calling that throws. A new
        // code in the data rows therefore needs its predicate above.
        if (admits.value(property)(map))
            expected.insert(map.value("highlightId").toInt());
    }
    // The predicate admits every coding here, so equal sizes also prove that no two codings share
    // an id.
    if (property == "HD" && op == ">")
        QCOMPARE(expected.size(), m_codings.size());

    const QVariantList rows = session->motifsWithHighlightsAndCriteria(
        {criterionMap(op, " AND", 0, property, value)});
    // Motifs without a matching coding keep their row; the condition filters codings, not motifs.
    QCOMPARE(rows.size(), m_motifAuthors.size());
    for (const QVariant &value : rows) {
        const QVariantMap row = value.toMap();
        for (const QVariant &coding : row.value("highlights").toList())
            QCOMPARE(coding.toMap().value("motifId"), row.value("motif").toMap().value("motifId"));
    }
    QCOMPARE(allCodingIds(rows), expected);
}

void TestCriteriaQuery::escapedValue()
{
    openProject();
    TPJFile *session = TPJFile::instance();
    // A coding whose author holds quotes, a backslash and a line feed: found by that exact text.
    const QString author = QStringLiteral("say \"hi\" \\ back\nslash");
    const QVariantMap first = m_codings.first().toMap();
    Highlight coding = session->highlight(first.value("highlightId").toInt());
    QVERIFY(coding.isValid());
    coding.setAuthor(author);
    // The spy must exist before the save, or it could miss the signal.
    QSignalSpy saved(session, &TPJFile::highlightSaved);
    session->saveHighlight(coding);
    QVERIFY(saved.wait(10000));

    // The second author differs by one letter and must match nothing. Joined by OR, any wrong
    // match would add codings to the result, while AND would hide it.
    const QVariantList criteria{criterionMap("=", " OR", 0, "HA", author),
                                criterionMap("=", " AND", 0, "HA", author + "x")};
    const QVariantList rows = session->motifsWithHighlightsAndCriteria(criteria);
    QCOMPARE(rows.size(), m_motifAuthors.size());
    QCOMPARE(allCodingIds(rows), QSet<int>{coding.highlightId()});
}

void TestCriteriaQuery::cleanupTestCase()
{
    // The session is shared by the whole process, so it is closed here, before m_dir removes the
    // project's folder.
    TPJFile::instance()->closeAndReset();
}

// The class with Q_OBJECT is defined in a .cpp, so the generated moc code has to be included after
// it.
TESSARO_TEST_GUILESS_MAIN(TestCriteriaQuery)
#include "tst_criteriaquery.moc"
