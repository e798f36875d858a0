// Merging projects on the real local service: fixture documents are written as projects, merged
// into a new project file, and the result is fetched again and checked against the document
// invariant and against what both inputs held.

#include "documentcheck.h"
#include "projectfixture.h"
#include "projectkey.h"
#include "projectmerger.h"
#include "testprogram.h"
#include "testproject.h"
#include "tpjfile.h"

#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Builds the JSON object under which a project is named to Project and ProjectMerger. The name
// holds the full path in the temporary directory and the uuid stays blank. Two objects made from
// the same path are equal, which the tests use when they compare with resultProject() and when
// they call removeProject() with a freshly built object.
QJsonObject info(const QString &file)
{
    return QJsonObject{{QStringLiteral("name"), file}, {QStringLiteral("project_uuid"), QString()}};
}

} // namespace

// Most tests follow one path: fill ProjectFixture objects, save them with written(), combine the
// files with merged(), then run VERIFY_MERGE before checking details. Qt Test runs every private
// slot as a test, apart from the init, cleanup and _data ones, so the helpers sit in the plain
// private section. Tests share the session opened in initTestCase(), the directory and the result
// counter, so each needs file names of its own.
class TestProjectMerge : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test. When a check in it fails, the tests are
    // skipped, so none of them runs without a connection.
    void initTestCase();
    void cleanupTestCase();
    void masterIdsRunFromOne();
    void sameSourceIsDropped();
    void differentSourceIsRenamed();
    void propertiesAndValues();
    void motifsQuestionsGroupsAndKeys();
    void motifsStayWithinThreeLevels();
    void answersTheMasterLacks();
    void freeFlowQuestions();
    void twoAddedProjects();
    void repeatedNamesInOneProject();
    // Qt Test pairs this with generatedProjects() by the _data suffix and runs that test once for
    // each row added here. Renaming one of the two without the other breaks the link.
    void generatedProjects_data();
    void generatedProjects();
    void passwordsAndRetry();
    void sourceTitlesSharedByAddedProjects();

private:
    // Writes the fixture as a new project file; its path.
    QString written(ProjectFixture &fixture, const QString &name,
                    const QString &password = QString());
    // Merges the files into a new file and loads the result; null when the merge failed.
    std::unique_ptr<Project> merged(const QString &master, const QStringList &added,
                                    const QString &password = QString(),
                                    QStringList *lines = nullptr);
    // The project in the file as loaded, for comparison.
    std::unique_ptr<Project> loaded(const QString &file, const QString &password = QString());
    // The document invariant of the result, and that nothing of the inputs is lost.
    QStringList breaches(const Project &result, const QStringList &inputs);

    // Holds every input and result file, and is deleted with its contents when the test object
    // goes. Fixture files carry a prefix per test, such as ids- or props-, so that tests do not
    // meet each other's files.
    QTemporaryDir m_dir;
    // Number of the last result file. It lives in the object rather than in merged() so that it
    // keeps rising across tests, because a merge into an existing file fails.
    int m_results = 0;
};

// A macro rather than a method, because a failing QVERIFY returns from the function it stands in
// and must end the test itself. The first check stops a null result before it is dereferenced.
// Inputs given as a braced list need parentheses around them, since the preprocessor splits
// arguments at commas inside braces. The local is named breaches_ so that it does not hide the
// method called in its own initialiser.
#define VERIFY_MERGE(result, inputs) \
    do { \
        QVERIFY(result); \
        const QStringList breaches_ = breaches(*result, inputs); \
        QVERIFY2(breaches_.isEmpty(), qPrintable(breaches_.join(QStringLiteral("; ")))); \
    } while (false)

void TestProjectMerge::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The session is initialised before connecting. Writing, loading and merging projects in the
    // tests come after this, as they work against the local service.
    TPJFile *session = TPJFile::instance();
    session->init();
    QVERIFY(session->dataHelper().connectToServer(false));
}

void TestProjectMerge::cleanupTestCase()
{
    TPJFile::instance()->closeAndReset();
}

// Returns the full path, or a null string when the write fails. The password protects the new
// file; left out, the file is written without one. The same fixture may be written more than once,
// as passwordsAndRetry() does to get a protected and a plain copy.
QString TestProjectMerge::written(ProjectFixture &fixture, const QString &name,
                                  const QString &password)
{
    const QString file = m_dir.filePath(name);
    if (!fixture.project->writeProject(info(file), password).status)
        return QString();
    return file;
}

// Inputs are opened with no password, so only files written without one can be passed; the
// password given here applies to the result alone. The master is set first, then the added files
// in list order, which decides what a later project finds already merged. A failure at any step
// gives null and leaves lines untouched.
std::unique_ptr<Project> TestProjectMerge::merged(const QString &master, const QStringList &added,
                                                  const QString &password, QStringList *lines)
{
    ProjectMerger merger;
    if (!merger.setMaster(info(master), QString()))
        return nullptr;
    for (const QString &file : added) {
        if (!merger.addProject(info(file), QString()))
            return nullptr;
    }
    // The counter is raised before use, so the first target is result1.tpj and no call meets a
    // file left by an earlier one.
    const QString target = m_dir.filePath(QStringLiteral("result%1.tpj").arg(++m_results));
    // Created after the inputs have been taken in, so that the lines passed back are those of
    // merge() and not those of setMaster() or addProject().
    CapturedLines captured;
    if (!merger.merge(info(target), password))
        return nullptr;
    if (lines)
        *lines = captured.lines();
    // The result is read back from the target file instead of being taken from the merger, so the
    // checks cover what was really written.
    return loaded(target, password);
}

// Gives a fresh Project each time, owned by the caller, or null when the file cannot be parsed
// with this password.
std::unique_ptr<Project> TestProjectMerge::loaded(const QString &file, const QString &password)
{
    auto project = std::make_unique<Project>(info(file));
    if (!project->parseProject(password))
        return nullptr;
    return project;
}

// An empty list means the result passed. Findings are collected rather than stopping at the first,
// so one failure message shows them all. The inputs are loaded without a password, which is why
// passwordsAndRetry() calls documentInvariantBreaches() directly.
QStringList TestProjectMerge::breaches(const Project &result, const QStringList &inputs)
{
    QStringList found = documentInvariantBreaches(result);
    for (const QString &file : inputs) {
        const std::unique_ptr<Project> input = loaded(file);
        // An input that cannot be read counts as a breach; skipping it would let the loss check
        // pass without having compared anything.
        if (!input)
            found.append(file + QStringLiteral(" does not load"));
        else
            found += lostInMerge(result, *input);
    }
    return found;
}

// The master's sources 4, 9, 2 become 1, 2, 3 in list order, their answers, codings, memos and
// links following; the added project's sources continue at 4.
void TestProjectMerge::masterIdsRunFromOne()
{
    // A fixture made without an argument is a free-flow one whose answers belong to question 1.
    // Tests that need questions of their own pass false and add them.
    ProjectFixture master;
    master.source(4, QStringLiteral("Four"))
        .source(9, QStringLiteral("Nine"))
        .source(2, QStringLiteral("Two"));
    master.answer(1, 4, 1, QStringLiteral("four text")).answer(2, 9, 1, QStringLiteral("nine text"));
    master.answer(3, 2, 1, QStringLiteral("two text"));
    // The coding arguments are id, source, question, motif, start and length, so this is coding 5
    // on characters 0 to 4 of source 9 with motif 3. A memo takes id, source, question, text,
    // start and length.
    master.motif(3, QStringLiteral("Theme"))
        .coding(5, 9, 1, 3, 0, 4)
        .memo(8, 2, 1, QStringLiteral("on two"), 0, 3);
    // A link takes its id, then source, key and value: source 2 has the age 30.
    master.key(1, QStringLiteral("Age")).value(1, 1, QStringLiteral("30")).link(1, 2, 1, 1);
    ProjectFixture added;
    added.source(1, QStringLiteral("New")).answer(1, 1, 1, QStringLiteral("new text"));
    const QString masterFile = written(master, QStringLiteral("ids-master.tpj"));
    const QString addedFile = written(added, QStringLiteral("ids-added.tpj"));
    const std::unique_ptr<Project> result = merged(masterFile, {addedFile});
    VERIFY_MERGE(result, (QStringList{masterFile, addedFile}));
    QStringList titles;
    // Pairing id and title checks the numbering and the list order in one comparison.
    for (const Source &source : result->sourceList)
        titles << QStringLiteral("%1 %2").arg(source.getId()).arg(source.title());
    QCOMPARE(titles, (QStringList{QStringLiteral("1 Four"), QStringLiteral("2 Nine"),
                                  QStringLiteral("3 Two"), QStringLiteral("4 New")}));
    // The coding sat on source 9, now 2, while the memo and the link sat on source 2, now 3. As 2
    // is both an old and a new id, changing references in place one source after another could
    // move the coding twice, from 9 to 2 and on to 3.
    QCOMPARE(result->highlightList.first().sourceId(), 2);
    QCOMPARE(result->memoList.first().sourceId(), 3);
    QCOMPARE(result->sourceMetadataList.first().sourceId(), 3);
}

// An added "Interview A" with the master's texts is dropped with its answers; its codings widen
// the master's and an equal memo is left out.
void TestProjectMerge::sameSourceIsDropped()
{
    // Both projects come from one lambda so that title, text, motif and first memo are sure to be
    // equal. Only the source id and the start of the coding differ, and neither may keep the
    // sources from being matched.
    const auto fixture = [](int sourceId, int codingStart) {
        ProjectFixture f;
        f.source(sourceId, QStringLiteral("Interview A"));
        f.answer(1, sourceId, 1, QStringLiteral("the same words in both"));
        f.motif(1, QStringLiteral("Theme")).coding(1, sourceId, 1, 1, codingStart, 5);
        f.memo(1, sourceId, 1, QStringLiteral("a note"), 0, 3);
        return f;
    };
    ProjectFixture master = fixture(1, 0);
    ProjectFixture added = fixture(6, 4);
    // Differs from the shared memo in text and position, so it has to survive although its source
    // is dropped.
    added.memo(2, 6, 1, QStringLiteral("another note"), 4, 3);
    const QString masterFile = written(master, QStringLiteral("same-master.tpj"));
    const QString addedFile = written(added, QStringLiteral("same-added.tpj"));
    const std::unique_ptr<Project> result = merged(masterFile, {addedFile});
    VERIFY_MERGE(result, (QStringList{masterFile, addedFile}));
    QCOMPARE(result->sourceList.size(), 1);
    QCOMPARE(result->answerList.size(), 1);
    // The codings cover 0 to 5 and 4 to 9, with the end exclusive. They overlap under the same
    // motif, so one coding from 0 to 9 is left.
    QCOMPARE(result->highlightList.size(), 1);
    QCOMPARE(result->highlightList.first().start(), 0);
    QCOMPARE(result->highlightList.first().end(), 9);
    // Three memos go in: "a note" from each side, which counts once, and "another note".
    QCOMPARE(result->memoList.size(), 2);
}

// Texts that differ greatly: the added source comes in as "Interview A (1)"; the master already
// holding "Interview A (1)" makes it "Interview A (2)".
void TestProjectMerge::differentSourceIsRenamed()
{
    ProjectFixture master;
    master.source(1, QStringLiteral("Interview A")).source(2, QStringLiteral("Interview A (1)"));
    master.answer(1, 1, 1, QStringLiteral("one text")).answer(2, 2, 1, QStringLiteral("other"));
    ProjectFixture added;
    added.source(1, QStringLiteral("Interview A")).answer(1, 1, 1, QStringLiteral("wholly unlike"));
    added.motif(1, QStringLiteral("Theme")).coding(1, 1, 1, 1, 2, 4);
    const QString masterFile = written(master, QStringLiteral("diff-master.tpj"));
    const QString addedFile = written(added, QStringLiteral("diff-added.tpj"));
    QStringList lines;
    const std::unique_ptr<Project> result = merged(masterFile, {addedFile}, QString(), &lines);
    VERIFY_MERGE(result, (QStringList{masterFile, addedFile}));
    QVERIFY(result->source(QStringLiteral("Interview A (2)")));
    // The log expected for this one source, in order: file, title, similarity and advice, the
    // decision, then each name tried with its counter until "Interview A (2)" is free, and at last
    // the new id. The id is 3 because the master already uses 1 and 2. The ratio is compared digit
    // by digit, so editing the fixture texts can change it.
    const QStringList sourceStep{QStringLiteral("diff-added.tpj"),
                                 QStringLiteral("Interview A"),
                                 QStringLiteral(
                                     "0.124844 huge difference, please rename one of the files"),
                                 QStringLiteral("rename and add"),
                                 QStringLiteral("Interview A"),
                                 QStringLiteral("0"),
                                 QStringLiteral("Interview A (1)"),
                                 QStringLiteral("1"),
                                 QStringLiteral("Interview A (2)"),
                                 QStringLiteral("2"),
                                 QStringLiteral("Interview A Interview A (2)"),
                                 QStringLiteral("source id changed from 1 to 3"),
                                 QStringLiteral("sources merged")};
    const int at = lines.indexOf(QStringLiteral("master prepared")) + 1;
    QCOMPARE(lines.mid(at, sourceStep.size()).join(QLatin1Char('|')),
             sourceStep.join(QLatin1Char('|')));
    // The added coding named source 1, which is also the id of the master's own "Interview A". It
    // must point to the renamed source, not to the master's.
    QCOMPARE(result->highlightList.first().sourceId(),
             result->source(QStringLiteral("Interview A (2)"))->getId());
}

// Values match on their key and text: "Yes" of "Married" is not "Yes" of "Smoker". A source that
// the master has keeps the master's value of a single-choice key; a multiple-choice key gains
// the added value.
void TestProjectMerge::propertiesAndValues()
{
    ProjectFixture master;
    master.source(1, QStringLiteral("Anna")).answer(1, 1, 1, QStringLiteral("Anna's text"));
    master.key(1, QStringLiteral("Smoker")).value(1, 1, QStringLiteral("Yes"));
    // The third argument of key() makes it a multiple-choice key; without it the key is
    // single-choice.
    master.key(2, QStringLiteral("Sports"), true).value(2, 2, QStringLiteral("Tennis"));
    master.key(3, QStringLiteral("City")).value(3, 3, QStringLiteral("Rome"));
    master.link(1, 1, 1, 1).link(2, 1, 2, 2).link(3, 1, 3, 3);
    ProjectFixture added;
    added.source(1, QStringLiteral("Anna")).answer(1, 1, 1, QStringLiteral("Anna's text"));
    added.source(2, QStringLiteral("Ben")).answer(2, 2, 1, QStringLiteral("Ben's text"));
    added.key(1, QStringLiteral("Married")).value(1, 1, QStringLiteral("Yes"));
    added.key(2, QStringLiteral("Sports"), true).value(2, 2, QStringLiteral("Chess"));
    added.key(3, QStringLiteral("City")).value(3, 3, QStringLiteral("Oslo"));
    // In order: Ben is married, Anna plays chess, Anna lives in Oslo, Ben lives in Oslo. Anna is
    // in both projects, so her two links meet links of the master, while Ben's arrive with a new
    // source.
    added.link(1, 2, 1, 1).link(2, 1, 2, 2).link(3, 1, 3, 3).link(4, 2, 3, 3);
    const QString masterFile = written(master, QStringLiteral("props-master.tpj"));
    const QString addedFile = written(added, QStringLiteral("props-added.tpj"));
    const std::unique_ptr<Project> result = merged(masterFile, {addedFile});
    VERIFY_MERGE(result, (QStringList{masterFile, addedFile}));
    // Lists the texts of a source's values for one key, in the order of its links. Title and key
    // must exist in the result, because the lookups are dereferenced without a check.
    const auto valuesOf = [&](const QString &title, const QString &key) {
        QStringList values;
        const int keyId = result->sourceMetadataKey(key)->getId();
        for (const SourceMetadata *link :
             result->sourceMetadatasBySource(result->source(title)->getId())) {
            if (link->keyId() == keyId)
                values << result->sourceMetadataValue(link->valueId())->value().toString();
        }
        return values;
    };
    // Three values from each side. "Yes" counts twice as it stands under two keys, and "Oslo" is
    // there because Ben uses it even though Anna keeps "Rome".
    QCOMPARE(result->sourceMetadataValueList.size(), 6);
    QCOMPARE(valuesOf(QStringLiteral("Ben"), QStringLiteral("Married")),
             QStringList{QStringLiteral("Yes")});
    QCOMPARE(valuesOf(QStringLiteral("Anna"), QStringLiteral("Sports")),
             (QStringList{QStringLiteral("Tennis"), QStringLiteral("Chess")}));
    QCOMPARE(valuesOf(QStringLiteral("Anna"), QStringLiteral("City")),
             QStringList{QStringLiteral("Rome")});
    QCOMPARE(valuesOf(QStringLiteral("Ben"), QStringLiteral("City")),
             QStringList{QStringLiteral("Oslo")});
}

// Two motifs "Theme" of the added project become one carrying the codings of both; a question
// that the master lacks keeps its order; the master's shortcut key "A" stays; groups match by
// title, the master's listed 2, 1, and memberships are never doubled.
void TestProjectMerge::motifsQuestionsGroupsAndKeys()
{
    ProjectFixture master(false);
    master.question(1, QStringLiteral("Why?"), 1).question(2, QStringLiteral("How?"), 2);
    master.source(1, QStringLiteral("Anna"));
    master.answer(1, 1, 1, QStringLiteral("because")).answer(2, 1, 2, QStringLiteral("somehow"));
    master.motif(1, QStringLiteral("Theme")).motif(2, QStringLiteral("Other"));
    master.shortcut(QStringLiteral("A"), 1);
    master.group(2, QStringLiteral("Second")).group(1, QStringLiteral("First"));
    // The arguments of member() are id, group and motif, so "Second" holds "Other" and "First"
    // holds "Theme".
    master.member(1, 2, 2).member(2, 1, 1);
    // The added project's "How?" takes the id of its "Why?", which moves out of the way.
    ProjectFixture added(false);
    // The ids of "How?" and "Why?" are swapped against the master's. Matching by id instead of
    // text would put the answers under the wrong question.
    added.question(1, QStringLiteral("How?"), 2).question(2, QStringLiteral("Why?"), 1);
    added.question(3, QStringLiteral("When?"), 2).source(1, QStringLiteral("Ben"));
    added.answer(1, 1, 1, QStringLiteral("by bus")).answer(2, 1, 2, QStringLiteral("no idea"));
    added.answer(3, 1, 3, QStringLiteral("yesterday"));
    added.motif(1, QStringLiteral("Theme"))
        .motif(2, QStringLiteral("Theme"))
        .motif(3, QStringLiteral("New"));
    // The first two codings belong to the two motifs called "Theme" but lie on different
    // questions, so they cannot merge into one and both must be found under the surviving motif.
    added.coding(1, 1, 3, 1, 0, 3).coding(2, 1, 2, 2, 0, 2).coding(3, 1, 1, 3, 3, 3);
    // "A" collides with the master's key and would point to "New" if the added project won. "B" is
    // free and names the second "Theme", so it has to follow that motif into the master's.
    added.shortcut(QStringLiteral("A"), 3).shortcut(QStringLiteral("B"), 2);
    added.group(1, QStringLiteral("First")).group(2, QStringLiteral("Third"));
    added.member(1, 1, 1).member(2, 1, 2).member(3, 2, 3);
    const QString masterFile = written(master, QStringLiteral("motifs-master.tpj"));
    const QString addedFile = written(added, QStringLiteral("motifs-added.tpj"));
    const std::unique_ptr<Project> result = merged(masterFile, {addedFile});
    VERIFY_MERGE(result, (QStringList{masterFile, addedFile}));
    QStringList motifs;
    for (const Motif &motif : result->motifList)
        motifs << motif.title();
    QCOMPARE(motifs, (QStringList{QStringLiteral("Theme"), QStringLiteral("Other"),
                                  QStringLiteral("New")}));
    const int theme = result->motif(QStringLiteral("Theme"))->getId();
    QCOMPARE(result->highlightsByMotif(theme).size(), 2);
    const Question *when = result->question(QStringLiteral("When?"));
    QVERIFY(when);
    // The order 2 is kept although the master's "How?" has it as well; the new question is not
    // moved to the end.
    QCOMPARE(when->questionOrder(), 2);
    QCOMPARE(result->questionList.size(), 3);
    QCOMPARE(result->motifShortcutKey(QStringLiteral("A"))->motifId(), theme);
    QCOMPARE(result->motifShortcutKey(QStringLiteral("B"))->motifId(), theme);
    QStringList groups;
    for (const Group &group : result->groupList)
        groups << QStringLiteral("%1 %2").arg(group.getId()).arg(group.title());
    // Ids are given by list position, so the master's group 2, listed first, becomes 1 and its
    // group 1 becomes 2. The added "Third" goes on at 3.
    QCOMPARE(groups, (QStringList{QStringLiteral("1 Second"), QStringLiteral("2 First"),
                                  QStringLiteral("3 Third")}));
    // Group 2 is now "First". The master has "Theme" in it, and the added project puts both of its
    // "Theme" motifs there, so three memberships shrink to one. With "Other" in "Second" and "New"
    // in "Third" the total is 3.
    QCOMPARE(result->motifGroupsByGroup(2).size(), 1);
    QCOMPARE(result->motifGroupList.size(), 3);
}

// An appended motif that would sit on a fourth level hangs from its second-level ancestor.
void TestProjectMerge::motifsStayWithinThreeLevels()
{
    ProjectFixture master;
    master.motif(1, QStringLiteral("Top")).motif(2, QStringLiteral("Middle"), 1);
    ProjectFixture added;
    // In the added project "Middle" is a root with a chain of three below it. In the master it
    // already sits under "Top", so "Low" takes the third level, while "Deeper" and "Deepest" would
    // land on the fourth and fifth.
    added.motif(1, QStringLiteral("Middle")).motif(2, QStringLiteral("Low"), 1);
    added.motif(3, QStringLiteral("Deeper"), 2).motif(4, QStringLiteral("Deepest"), 3);
    const QString masterFile = written(master, QStringLiteral("levels-master.tpj"));
    const QString addedFile = written(added, QStringLiteral("levels-added.tpj"));
    const std::unique_ptr<Project> result = merged(masterFile, {addedFile});
    VERIFY_MERGE(result, (QStringList{masterFile, addedFile}));
    // Gives the title of the parent, or a null string when there is none. The motif itself must
    // exist, as it is dereferenced without a check.
    const auto parentOf = [&](const QString &title) {
        const Motif *parent = result->motif(result->motif(title)->parentMotifId());
        return parent ? parent->title() : QString();
    };
    QCOMPARE(parentOf(QStringLiteral("Low")), QStringLiteral("Middle"));
    QCOMPARE(parentOf(QStringLiteral("Deeper")), QStringLiteral("Middle"));
    QCOMPARE(parentOf(QStringLiteral("Deepest")), QStringLiteral("Middle"));
}

// The added source's texts equal the master's when joined, but one answer is to a question
// that the master lacks and holds a coding: the source is renamed and added, not dropped, and
// every source gets an answer to every question.
void TestProjectMerge::answersTheMasterLacks()
{
    ProjectFixture master(false);
    master.question(1, QStringLiteral("Q1"), 1).source(1, QStringLiteral("Anna"));
    master.answer(1, 1, 1, QStringLiteral("abcdef"));
    ProjectFixture added(false);
    added.question(1, QStringLiteral("Q1"), 1).question(2, QStringLiteral("Q2"), 2);
    added.source(1, QStringLiteral("Anna"));
    // "abc" and "def" join to the master's "abcdef", so a comparison of the joined text alone
    // would find the sources equal. The coding on "def" would then have no answer to lie on.
    added.answer(1, 1, 1, QStringLiteral("abc")).answer(2, 1, 2, QStringLiteral("def"));
    added.motif(1, QStringLiteral("Theme")).coding(1, 1, 2, 1, 0, 3);
    const QString masterFile = written(master, QStringLiteral("lacks-master.tpj"));
    const QString addedFile = written(added, QStringLiteral("lacks-added.tpj"));
    const std::unique_ptr<Project> result = merged(masterFile, {addedFile});
    VERIFY_MERGE(result, (QStringList{masterFile, addedFile}));
    QVERIFY(result->source(QStringLiteral("Anna (1)")));
    // Two sources times two questions. The inputs hold three answers; the fourth is the one the
    // master's "Anna" gains for "Q2".
    QCOMPARE(result->answerList.size(), 4);
}

// Free-flow projects: the one question matches whatever its text.
void TestProjectMerge::freeFlowQuestions()
{
    ProjectFixture master;
    master.source(1, QStringLiteral("Anna")).answer(1, 1, 1, QStringLiteral("Anna's text"));
    ProjectFixture added;
    added.question(1, QStringLiteral("Text"), 1);
    added.source(1, QStringLiteral("Ben")).answer(1, 1, 1, QStringLiteral("Ben's text"));
    added.motif(1, QStringLiteral("Theme")).coding(1, 1, 1, 1, 0, 3);
    const QString masterFile = written(master, QStringLiteral("free-master.tpj"));
    const QString addedFile = written(added, QStringLiteral("free-added.tpj"));
    const std::unique_ptr<Project> result = merged(masterFile, {addedFile});
    VERIFY_MERGE(result, (QStringList{masterFile, addedFile}));
    QCOMPARE(result->questionList.size(), 1);
    // The master's question is kept as it was; the added project's "Text" must not replace its
    // wording.
    QCOMPARE(result->questionList.first().question(), QString());
    QCOMPARE(result->answerList.size(), 2);
}

// The second added project meets the master as the first merge left it.
void TestProjectMerge::twoAddedProjects()
{
    ProjectFixture master;
    master.source(1, QStringLiteral("Anna")).answer(1, 1, 1, QStringLiteral("Anna's text"));
    ProjectFixture first;
    first.source(1, QStringLiteral("Ben")).answer(1, 1, 1, QStringLiteral("Ben's text"));
    first.motif(1, QStringLiteral("Theme")).coding(1, 1, 1, 1, 0, 3);
    first.message(1, QStringLiteral("hello"));
    ProjectFixture second;
    // The same Ben as in the first project but under other ids for source, answer and motif, so a
    // match can only come from titles and texts.
    second.source(3, QStringLiteral("Ben")).answer(4, 3, 1, QStringLiteral("Ben's text"));
    second.motif(7, QStringLiteral("Theme")).coding(1, 3, 1, 7, 2, 4);
    second.message(1, QStringLiteral("hi"));
    const QString masterFile = written(master, QStringLiteral("two-master.tpj"));
    const QString firstFile = written(first, QStringLiteral("two-first.tpj"));
    const QString secondFile = written(second, QStringLiteral("two-second.tpj"));
    const std::unique_ptr<Project> result = merged(masterFile, {firstFile, secondFile});
    VERIFY_MERGE(result, (QStringList{masterFile, firstFile, secondFile}));
    // Anna and one Ben: the second project's Ben is recognised as the one the first project
    // brought in.
    QCOMPARE(result->sourceList.size(), 2);
    QCOMPARE(result->highlightList.size(), 1);
    // The codings of the two added projects cover 0 to 3 and 2 to 6, which gives one from 0 to 6.
    // Both chat messages have id 1 in their own project and both are kept.
    QCOMPARE(result->highlightList.first().end(), 6);
    QCOMPARE(result->chatMessageList.size(), 2);
}

// Two sources "Notes" and two keys "Age" in one added project: each source is compared by its
// own text (the first is dropped, the second renamed), and what the first brought to the master
// stays where it went when the second follows.
void TestProjectMerge::repeatedNamesInOneProject()
{
    ProjectFixture master;
    master.source(1, QStringLiteral("Notes")).answer(1, 1, 1, QStringLiteral("alpha text"));
    master.key(1, QStringLiteral("Age")).value(1, 1, QStringLiteral("30"));
    ProjectFixture added;
    added.source(1, QStringLiteral("Notes")).answer(1, 1, 1, QStringLiteral("alpha text"));
    added.source(2, QStringLiteral("Notes")).answer(2, 2, 1, QStringLiteral("quite other words"));
    added.motif(1, QStringLiteral("Theme")).coding(1, 1, 1, 1, 0, 5).coding(2, 2, 1, 1, 6, 5);
    added.key(1, QStringLiteral("Age")).key(2, QStringLiteral("Age"));
    added.value(1, 1, QStringLiteral("40")).value(2, 2, QStringLiteral("50"));
    // The links cross over: the first source uses the second "Age" key with 50, the second source
    // uses the first key with 40. Both keys must end in the master's "Age" without mixing up the
    // values.
    added.link(1, 1, 2, 2).link(2, 2, 1, 1);
    const QString masterFile = written(master, QStringLiteral("repeat-master.tpj"));
    const QString addedFile = written(added, QStringLiteral("repeat-added.tpj"));
    const std::unique_ptr<Project> result = merged(masterFile, {addedFile});
    VERIFY_MERGE(result, (QStringList{masterFile, addedFile}));
    QStringList titles;
    for (const Source &source : result->sourceList)
        titles << source.title();
    QCOMPARE(titles, (QStringList{QStringLiteral("Notes"), QStringLiteral("Notes (1)")}));
    QCOMPARE(result->sourceMetadataKeyList.size(), 1);
    // The master's 30 and the added 40 and 50, all under the one key that is left.
    QCOMPARE(result->sourceMetadataValueList.size(), 3);
    // The first added source went into the master's source 1 and the second became source 2. One
    // coding on each shows that the first coding was not carried along when the second source was
    // given its id.
    QCOMPARE(result->highlightsBySource(1).size(), 1);
    QCOMPARE(result->highlightsBySource(2).size(), 1);
}

// The column value is the seed of the added project. Seed 1 repeats the master's content and seed
// 2 gives other texts.
void TestProjectMerge::generatedProjects_data()
{
    QTest::addColumn<int>("addedSeed");
    QTest::addRow("other texts") << 2;
    QTest::addRow("equal copies") << 1;
}

// Generated projects with every kind of entity: other texts rename every source, equal copies
// drop every source and merge every coding into the master's.
void TestProjectMerge::generatedProjects()
{
    QFETCH(int, addedSeed);
    tessaro::bench::ProjectSize size;
    size.sources = 30;
    size.codings = 600;
    size.memos = 60;
    size.motifs = 40;
    size.questions = 2;
    size.answerLength = 300;
    size.metadataKeys = 3;
    size.groups = 4;
    size.chatMessages = 5;
    const QString masterFile = m_dir.filePath(QStringLiteral("generated-1.tpj"));
    // The letter b keeps the added file apart from the master's when the seed is 1:
    // generated-1b.tpj beside generated-1.tpj.
    const QString addedFile = m_dir.filePath(QStringLiteral("generated-%1b.tpj").arg(addedSeed));
    generateTestProject(masterFile, size);
    // The seed is set only after the master has been generated, so the master uses the default one
    // and all other sizes stay equal. The row of equal copies relies on that default being 1.
    size.seed = static_cast<std::uint32_t>(addedSeed);
    generateTestProject(addedFile, size);
    const std::unique_ptr<Project> result = merged(masterFile, {addedFile});
    VERIFY_MERGE(result, (QStringList{masterFile, addedFile}));
    // Equal copies leave the master's 30 sources; otherwise 30 more are added under new names,
    // making 60.
    QCOMPARE(result->sourceList.size(), addedSeed == 1 ? 30 : 60);
    // The counts are compared with the master as loaded again, not with the sizes asked for, so
    // the check does not depend on how the generator meets them.
    if (addedSeed == 1) {
        const std::unique_ptr<Project> master = loaded(masterFile);
        QCOMPARE(result->highlightList.size(), master->highlightList.size());
        QCOMPARE(result->memoList.size(), master->memoList.size());
    }
}

// Master and added project under two passwords, the result under a third opens with that one
// only; without a password it is plain. An existing target fails and leaves the merger ready
// to merge into a new name. No line names a password or its digest.
void TestProjectMerge::passwordsAndRetry()
{
    // Three different passwords, so that opening a file with the wrong one fails and a search of
    // the log can tell which of them leaked.
    const QString masterPassword = QStringLiteral("pw-master-7");
    const QString addedPassword = QStringLiteral("pw-added-8");
    const QString resultPassword = QStringLiteral("pw-result-9");
    ProjectFixture master;
    master.source(1, QStringLiteral("Anna")).answer(1, 1, 1, QStringLiteral("Anna's secret"));
    ProjectFixture added;
    added.source(1, QStringLiteral("Ben")).answer(1, 1, 1, QStringLiteral("Ben's secret"));
    const QString masterFile = written(master, QStringLiteral("pw-master.tpj"), masterPassword);
    const QString addedFile = written(added, QStringLiteral("pw-added.tpj"), addedPassword);
    const QString existing = written(master, QStringLiteral("pw-existing.tpj"));

    // One pass writes a protected result and one a plain result. Each has its own merger, because
    // a successful merge gives up its projects.
    for (const QString &password : {resultPassword, QString()}) {
        ProjectMerger merger;
        // A refused password must leave the merger usable: the next call sets the same master with
        // the right one.
        QVERIFY(!merger.setMaster(info(masterFile), addedPassword));
        QVERIFY(merger.setMaster(info(masterFile), masterPassword));
        QVERIFY(merger.addProject(info(addedFile), addedPassword));
        CapturedLines captured;
        // A call made while the merge waits for the service is refused (once the merge is over
        // the same call would pass).
        bool reentered = true;
        // A zero timer fires once events are processed. The test does not return to the event loop
        // before the check, so the call can only run while one of the two merges below is waiting.
        QTimer::singleShot(0,
                           [&] { reentered = merger.addProject(info(addedFile), addedPassword); });
        QVERIFY(!merger.merge(info(existing), password));
        // After the failed merge the master and the single added project are still held, so the
        // second merge needs no setup.
        QVERIFY(merger.masterProject());
        QCOMPARE(merger.addedProjects().size(), 1);
        // The password length tells the two passes apart: 11 characters give pw-result11.tpj and
        // no password gives pw-result0.tpj. The same name for both would make the second pass fail
        // on an existing target.
        const QString target = m_dir.filePath(
            QStringLiteral("pw-result%1.tpj").arg(password.size()));
        QVERIFY(merger.merge(info(target), password));
        QVERIFY(!reentered);
        // Success empties the merger of its master and leaves the target as its result project.
        QVERIFY(!merger.masterProject());
        QCOMPARE(merger.resultProject(), info(target));
        const QStringList lines = captured.lines();
        // Guards the accesses below, which count back from the end and need at least three lines.
        QCOMPARE(lines.size() >= 3, true);
        QVERIFY(lines.at(lines.size() - 3).startsWith(QLatin1String("merging ")));
        QVERIFY(lines.at(lines.size() - 2).startsWith(QLatin1String("writing ")));
        QVERIFY(lines.last().startsWith(QLatin1String("ratio ")));
        // All three are searched for in both passes, over the log of the failed and of the
        // successful merge, first as plain text and then as the digest.
        for (const QString &secret : {masterPassword, addedPassword, resultPassword}) {
            QVERIFY(!captured.text().contains(secret));
            QVERIFY(
                !captured.text().contains(QString::fromLatin1(ProjectKey::passwordHash(secret))));
        }

        const std::unique_ptr<Project> result = loaded(target, password);
        QVERIFY(result);
        QVERIFY(documentInvariantBreaches(*result).isEmpty());
        QCOMPARE(result->answerList.size(), 2);
        // The master's answer comes first and the added one second. Finding its text readable
        // shows that it came out from under the added project's password and into the result's.
        QCOMPARE(result->answerList.at(1).textAnswer(), QStringLiteral("Ben's secret"));
        TPJFile *session = TPJFile::instance();
        // Exactly one attempt may succeed: the result password in the first pass, no password in
        // the second. An opened project is closed again before the next attempt.
        for (const QString &tried : {QString(), masterPassword, resultPassword}) {
            const bool opens = session->openProject(info(target), false, tried, true, true);
            QCOMPARE(opens, tried == password);
            if (opens)
                session->close();
        }
    }
}

// Three added projects where the first and the third share "Notes": one pair.
void TestProjectMerge::sourceTitlesSharedByAddedProjects()
{
    ProjectFixture master;
    ProjectFixture first;
    first.source(1, QStringLiteral("Notes")).answer(1, 1, 1, QStringLiteral("a"));
    ProjectFixture second;
    second.source(1, QStringLiteral("Diary")).answer(1, 1, 1, QStringLiteral("b"));
    ProjectFixture third;
    third.source(1, QStringLiteral("Notes")).answer(1, 1, 1, QStringLiteral("c"));
    // "Diary (2)" must not count as the second project's "Diary"; titles are shared only when they
    // are equal as a whole.
    third.source(2, QStringLiteral("Diary (2)")).answer(2, 2, 1, QStringLiteral("d"));
    ProjectMerger merger;
    QVERIFY(merger.setMaster(info(written(master, QStringLiteral("shared-master.tpj"))), QString()));
    // The pairs hold pointers because written() takes the fixture by reference, and so no fixture
    // is copied into the list.
    for (const auto &[fixture, name] :
         {std::make_pair(&first, "shared-1.tpj"), std::make_pair(&second, "shared-2.tpj"),
          std::make_pair(&third, "shared-3.tpj")})
        QVERIFY(merger.addProject(info(written(*fixture, QString::fromLatin1(name))), QString()));
    CapturedLines captured;
    const auto shared = merger.sourceCollision();
    QCOMPARE(shared.size(), 1);
    // The key of the map is a pair of projects in the order in which they were added, here the
    // first and the third. The value is the set of titles they share.
    QCOMPARE(shared.firstKey().first, merger.addedProjects().at(0));
    QCOMPARE(shared.firstKey().second, merger.addedProjects().at(2));
    QCOMPARE(shared.first(), QSet<QString>{QStringLiteral("Notes")});
    // The master was written without a source, so the "Notes" shared among the added projects must
    // not turn up here.
    QVERIFY(merger.compareAllSourceByName().isEmpty());
    // The line names the files without their directory, and the blank after the last title is part
    // of the expected text.
    QVERIFY(captured.lines().contains(QStringLiteral("shared-1.tpj shared-3.tpj Notes ")));
    QVERIFY(merger.removeProject(info(m_dir.filePath(QStringLiteral("shared-2.tpj")))));
    QVERIFY(captured.text().endsWith(QStringLiteral("\n1")));
    // The second removal fails as the project is gone from the list. The object passed is built
    // anew each time, so a project is found by its content.
    QVERIFY(!merger.removeProject(info(m_dir.filePath(QStringLiteral("shared-2.tpj")))));
}

// The moc file is included below because a class with Q_OBJECT is defined in this source file and
// not in a header; without it the slots would have no meta-object code to link with.
TESSARO_TEST_MAIN(TestProjectMerge)
#include "tst_projectmerge.moc"
