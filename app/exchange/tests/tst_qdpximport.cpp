// The REFI-QDA import against the real local service: archives of our own export come back as
// they left, archives in other tools' forms are read as they mean, and hostile archives store
// nothing and leave nothing behind. Every imported project passes the document invariant and,
// opened in the session, the project invariant.

#include "apphelper.h"
#include "datahelper.h"
#include "documentcheck.h"
#include "project.h"
#include "projectcheck.h"
#include "qdpxexporter.h"
#include "qdpxfixtures.h"
#include "qdpximporter.h"
#include "rawzip.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace qdpxtest;

namespace {

using Files = QList<QPair<QString, QByteArray>>;

// An archive with exactly these entries, written by Python's zip module (which keeps any name).
bool writeArchive(const QString &path, const Files &files)
{
    // Entry contents travel through files, because an argument of a process cannot hold a NUL
    // byte. The folder is removed when the function returns, by which time Python has read them.
    QTemporaryDir parts;
    // After the "-c" at index 0 come the archive's path at 1 and then pairs of entry name and
    // content file, which is why the script counts from 2 in steps of 2.
    QStringList arguments{QStringLiteral("-c"),
                          QStringLiteral(
                              "import sys, zipfile\n"
                              "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n"
                              "for i in range(2, len(sys.argv), 2):\n"
                              "    z.writestr(sys.argv[i], open(sys.argv[i + 1], 'rb').read())\n"
                              "z.close()\n"),
                          path};
    for (int i = 0; i < files.size(); ++i) {
        // Named by number and not after the entry, whose name may contain "../" or begin with a
        // slash. The file is closed at the end of each round, so its bytes are on disk before
        // Python starts.
        QFile part(parts.filePath(QString::number(i)));
        if (!part.open(QIODevice::WriteOnly) || part.write(files.at(i).second) < 0)
            return false;
        arguments << files.at(i).first << part.fileName();
    }
    return runChecker(QStringLiteral("/usr/bin/python3"), arguments).isEmpty();
}

// Runs a script whose arguments begin at sys.argv[1]. A failure is printed here, so that callers
// need no more than the result.
bool runPython(const QString &script, const QStringList &arguments)
{
    const QString failure = runChecker(QStringLiteral("/usr/bin/python3"),
                                       QStringList{QStringLiteral("-c"), script} + arguments);
    if (!failure.isEmpty())
        qWarning() << failure;
    return failure.isEmpty();
}

// Wraps elements in a complete exchange document. The prolog goes between the XML declaration and
// the root element, the one place where a DOCTYPE is allowed.
QByteArray document(const QByteArray &body, const QByteArray &prolog = QByteArray())
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + prolog
           + "<Project xmlns=\"urn:QDA-XML:project:1.0\" name=\"x\">\n" + body + "</Project>\n";
}

// Text the way the exchange document carries it: what the export writes of project text, with
// white space in attributes read back as blanks.
QString carried(QString text, bool attribute)
{
    static const QRegularExpression tags(QStringLiteral("</?[ibu]>"));
    // indexOf() gives -1 if there is no NUL, and left() with a negative length returns the whole
    // text.
    text = text.left(text.indexOf(QChar(0)));
    text.remove(tags);
    text.replace(QChar(0x2019), QLatin1Char('\''));
    text.replace(QChar(0x201C), QLatin1Char('"'));
    text.replace(QChar(0x201D), QLatin1Char('"'));
    // Has to happen before the loop below, which drops control characters other than tab, line
    // feed and carriage return and would take the form feed with them.
    text.replace(QChar(0xC), QLatin1Char('\n'));
    QString kept;
    // Tabs and line breaks survive in element text but turn into blanks in an attribute, as an XML
    // parser normalises them. With "a", a tab, "b" and U+0001, an element keeps the tab and an
    // attribute gives "a b"; U+0001 is lost in both.
    for (const QChar c : qAsConst(text)) {
        if (c.unicode() >= 0x20 || c == '\t' || c == '\n' || c == '\r')
            kept += attribute && c.unicode() < 0x20 ? QChar(' ') : c;
    }
    return kept;
}

// What a project holds, in terms that survive an exchange: titles and texts instead of ids.
struct Contents
{
    // One line of text per item, sorted by contentsOf(). Ids and list orders may change in an
    // exchange, so neither appears in the lines.
    QStringList sources, motifs, codings, memos, properties, groups;

    bool operator==(const Contents &other) const
    {
        return sources == other.sources && motifs == other.motifs && codings == other.codings
               && memos == other.memos && properties == other.properties && groups == other.groups;
    }
};

// With normalise, the project's texts as the exchange carries them (the original's side).
Contents contentsOf(const Project &project, bool normalise)
{
    // For what the exchange document holds in attributes: source, motif and key titles and
    // authors. Without normalise the text passes unchanged, as on the imported side, where the
    // exchange has already had its effect.
    const auto attr = [normalise](const QString &text) {
        return normalise ? carried(text, true) : text;
    };
    // For what stands in element text: descriptions, memo contents, property values and group
    // titles. Line breaks survive there.
    const auto element = [normalise](const QString &text) {
        return normalise ? carried(text, false) : text;
    };
    Contents c;
    QHash<int, QString> sourceTitle, motifTitle;
    // Each source's answers in question order, joined; where each answer starts.
    QHash<int, QString> text;
    // Keyed by source and question. Positions in a project count from the start of one answer, but
    // after an import they count from the start of the joined text, so this is added to them.
    QHash<QPair<int, int>, int> offset;
    // A copy, since the project is const and the answers have to be joined in question order
    // rather than in the order of the list.
    QList<Question> questions = project.questionList;
    std::sort(questions.begin(), questions.end(), [](const Question &a, const Question &b) {
        return a.questionOrder() < b.questionOrder();
    });
    for (const Source &source : project.sourceList) {
        sourceTitle.insert(source.getId(), attr(source.title()));
        for (const Question &question : qAsConst(questions)) {
            for (const QuestionAnswer &answer : project.answerList) {
                if (answer.sourceId() == source.getId() && answer.questionId() == question.getId()) {
                    // Taken before the answer is appended, so it is the length of the text so far.
                    // With the answers "abc" and "de" the offsets are 0 and 3, and a coding at 1
                    // in the second answer is listed at 4.
                    offset.insert(qMakePair(source.getId(), question.getId()),
                                  text[source.getId()].size());
                    text[source.getId()] += answer.textAnswer();
                }
            }
        }
        c.sources << sourceTitle.value(source.getId()) + " = " + text.value(source.getId());
    }
    for (const Motif &motif : project.motifList) {
        const QString title = motif.title().isEmpty() && normalise ? QStringLiteral("Untitled")
                                                                   : attr(motif.title());
        // All titles are gathered in a first pass, because a motif may come before its parent in
        // the list and the second pass needs the parent's title.
        motifTitle.insert(motif.getId(), title);
    }
    // A motif whose parent is not in the project, such as a top-level one with parent -1, shows
    // "-" as its parent.
    for (const Motif &motif : project.motifList)
        c.motifs << QStringList{motifTitle.value(motif.getId()),
                                motifTitle.value(motif.parentMotifId(), "-"), motif.color().name(),
                                element(motif.description())}
                        .join(" | ");
    for (const Highlight &h : project.highlightList)
        c.codings << QStringList{motifTitle.value(h.motifId()), sourceTitle.value(h.sourceId()),
                                 QString::number(
                                     h.start()
                                     + offset.value(qMakePair(h.sourceId(), h.questionId()))),
                                 QString::number(h.length()), attr(h.author())}
                         .join(" | ");
    for (const Memo &m : project.memoList)
        c.memos << QStringList{sourceTitle.value(m.sourceId()), element(m.content()),
                               QString::number(
                                   m.start()
                                   + offset.value(qMakePair(m.sourceId(), m.questionId()))),
                               QString::number(m.length()), attr(m.author())}
                       .join(" | ");
    // The exchange carries one value per source and key: the last link's.
    QMap<QPair<int, int>, const SourceMetadata *> lastLinks;
    // insert() replaces an earlier link of the same source and key, so the last one remains. The
    // map holds pointers into the project's list, which does not change while they are in use.
    for (const SourceMetadata &link : project.sourceMetadataList)
        lastLinks.insert(qMakePair(link.sourceId(), link.keyId()), &link);
    for (const SourceMetadata *linked : qAsConst(lastLinks)) {
        const SourceMetadata &link = *linked;
        const SourceMetadataKey *key = project.sourceMetadataKey(link.keyId());
        const SourceMetadataValue *value = project.sourceMetadataValue(link.valueId());
        // A link whose key or value does not exist shows "?" instead, so that it still differs
        // from a sound one.
        c.properties << sourceTitle.value(link.sourceId()) + " | " + (key ? attr(key->key()) : "?")
                            + " | " + (value ? element(value->value().toString()) : "?");
    }
    for (const Group &group : project.groupList) {
        QStringList members;
        for (const MotifGroup *link : project.motifGroupsByGroup(group.getId()))
            members << motifTitle.value(link->motifId());
        // Sorted within the group too, as the order of the members may change in an exchange.
        members.sort();
        c.groups << element(group.title()) + ": " + members.join(", ");
    }
    for (QStringList *list : {&c.sources, &c.motifs, &c.codings, &c.memos, &c.properties, &c.groups})
        list->sort();
    return c;
}

// The names in the temporary folder, hidden ones included, in a fixed order. Two such lists, taken
// before and after an import, are equal if no entry was added or removed.
QStringList tempEntries()
{
    return QDir(QDir::tempPath())
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

} // namespace

// The tests build an archive, bring it in with import() and, where that succeeds, read the stored
// project with load(). All share the session, the connection to the service and one folder. Most
// archives are written by hand, entry by entry, so that a test decides exactly what the importer
// meets.
class TestQDPXImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void guidIds();
    void roundTrip_data();
    void roundTrip();
    void otherToolsForms();
    void codedWordsComeInWhole_data();
    void codedWordsComeInWhole();
    void failures_data();
    void failures();
    void hostile_data();
    void hostile();
    void inflationIsRefusedQuickly();
    void textPathsStayInside();
    void overwrite();
    void foreignArchives_data();
    void foreignArchives();
    void archiveLimits_data();
    void archiveLimits();

private:
    // Stores the document as a project file and opens it in the session.
    QJsonObject store(const Document &document);
    // Imports the archive into a new project file; the result, and what the import told it left
    // out.
    Message import(const QString &archive, QString *target = nullptr, QString *notice = nullptr);
    // Parses an imported project, checks both invariants and returns it, or null if any step
    // fails. It leaves the project open in the session, on which overwrite() relies.
    std::unique_ptr<Project> load(const QString &target);

    QTemporaryDir m_dir;
    StandInExports m_exports;
    // Numbers the files of store(), import() and several tests. One counter for all keeps the
    // names distinct whatever their first letters.
    int m_files = 0;
};

void TestQDPXImport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    TPJFile *session = TPJFile::instance();
    session->init();
    QVERIFY(session->dataHelper().connectToServer(false));
    // A temporary folder of the test's own, to see that imports leave nothing in it.
    QVERIFY(QDir().mkpath(m_dir.filePath("tmp/inner")));
    // The folder lies one level below "tmp", so that a file which climbs out of it still lands
    // inside the test's own folder, where hostile() looks for it.
    qputenv("TMPDIR", QFile::encodeName(m_dir.filePath("tmp/inner")));
}

void TestQDPXImport::cleanupTestCase()
{
    TPJFile::instance()->closeAndReset();
}

QJsonObject TestQDPXImport::store(const Document &document)
{
    TPJFile *session = TPJFile::instance();
    // The previous test may have left a project open in the shared session.
    session->close();
    const QJsonObject info{{"name", m_dir.filePath(QStringLiteral("o%1.tpj").arg(++m_files))}};
    const Message stored = session->dataHelper().uploadProjectAsJSON(info, document.json());
    if (!stored.status)
        qWarning() << stored.message;
    // Left open afterwards, because the exporter takes its project from the session. A failure is
    // only printed here and shows in the test that goes on to export.
    if (!session->openProject(info, false, QString(), document.singleQuestion, true))
        qWarning() << session->getLastOpenError();
    session->setCurrentAuthor(QStringLiteral("ann"));
    return info;
}

Message TestQDPXImport::import(const QString &archive, QString *target, QString *notice)
{
    const QString path = m_dir.filePath(QStringLiteral("i%1.tpj").arg(++m_files));
    // Handed out before the import runs, so that a test of a failing import can check that no file
    // was written there.
    if (target)
        *target = path;
    // The author and the two sizes are fixed: roundTrip() expects "importer" as the author of
    // every motif, and otherToolsForms() expects motifs placed within 700 by 525.
    QDPXImporter importer(QStringLiteral("importer"), 700, 525);
    // A fixed seed, so that whatever the importer draws at random is the same in every run.
    importer.setSeed(7);
    const Message result = importer.importQDPX(archive, QJsonObject{{"name", path}});
    if (notice)
        *notice = importer.notice();
    return result;
}

std::unique_ptr<Project> TestQDPXImport::load(const QString &target)
{
    auto project = std::make_unique<Project>(QJsonObject{{"name", target}});
    if (!project->parseProject())
        return nullptr;
    // The parsed project is checked first, without the session, so that a breach in the stored
    // document is reported as such and not as a failure to open it.
    const QStringList breaches = documentInvariantBreaches(*project);
    if (!breaches.isEmpty()) {
        qWarning() << "document invariant:" << breaches;
        return nullptr;
    }
    // The project invariant, with the project open in the session.
    TPJFile *session = TPJFile::instance();
    session->close();
    // Opened with true where store() passes the document's singleQuestion, since an import gives
    // one question whatever the original had.
    if (!session->openProject(QJsonObject{{"name", target}}, false, QString(), true, true)) {
        qWarning() << "cannot open" << target << session->getLastOpenError();
        return nullptr;
    }
    // Called before the invariant is checked, as opening a project may leave work for the event
    // loop.
    settle();
    const QStringList projectBreaches = projectInvariantBreaches();
    if (!projectBreaches.isEmpty()) {
        qWarning() << "project invariant:" << projectBreaches;
        return nullptr;
    }
    return project;
}

void TestQDPXImport::guidIds()
{
    QList<QUuid> guids;
    QHash<QUuid, int> index;
    const QString a = "0f8fad5b-d9cb-469f-a165-70867728950e";
    // The list and the index are handed from call to call and hold what was seen so far, so the
    // order of these calls decides the numbers: a new GUID gets the next one, counted from 1.
    QCOMPARE(QDPXImporter::getIdForGuid(a, guids, index), 1);
    // Compared as QUuid and not as text, so braces and capitals make no difference.
    QCOMPARE(QDPXImporter::getIdForGuid("{" + a.toUpper() + "}", guids, index), 1);
    // A text that is no GUID becomes the null QUuid. That one gets an id like any other, here 2,
    // and the empty text on the next line shares it.
    QCOMPARE(QDPXImporter::getIdForGuid("not a guid", guids, index), 2);
    QCOMPARE(QDPXImporter::getIdForGuid("", guids, index), 2);
    QCOMPARE(QDPXImporter::getIdForGuid("7c9e6679-7425-40de-944b-e07fc1f90ae7", guids, index), 3);
}

void TestQDPXImport::roundTrip_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("full") << "full";
    QTest::newRow("texts") << "texts";
    QTest::newRow("structured") << "structured";
}

// The export's fixtures, exported and imported anew, come back as they were; a structured
// project comes back free-flow with its answers joined.
void TestQDPXImport::roundTrip()
{
    QFETCH(QString, kind);
    const Document document = kind == "full"    ? fullFixture()
                              : kind == "texts" ? textsFixture()
                                                : structuredFixture();
    // Besides storing the fixture, this opens it in the session, where the exporter finds it.
    const QJsonObject original = store(document);
    const QString archive = m_dir.filePath(kind + ".qdpx");
    QDPXExporter exporter(&m_exports);
    QVERIFY(exporter.exportQDPX(archive));

    QString target;
    const Message imported = import(archive, &target);
    QVERIFY2(imported.status, qPrintable(imported.message));
    const std::unique_ptr<Project> copy = load(target);
    QVERIFY(copy);
    // load() has put the imported project into the session, so the original is read again from its
    // own file.
    Project source(original);
    QVERIFY(source.parseProject());

    // The original is put through carried() and the copy is not: the expected side is what the
    // exchange should have made of the texts.
    const Contents expected = contentsOf(source, true);
    const Contents actual = contentsOf(*copy, false);
    // Compared list by list, so that a failure names the kind of item and shows the first
    // difference.
    QCOMPARE(actual.sources, expected.sources);
    QCOMPARE(actual.motifs, expected.motifs);
    QCOMPARE(actual.codings, expected.codings);
    QCOMPARE(actual.memos, expected.memos);
    QCOMPARE(actual.properties, expected.properties);
    QCOMPARE(actual.groups, expected.groups);
    QCOMPARE(copy->questionList.size(), 1);
    // The exchange does not bring back the author of a motif; the importer gives each one the name
    // it was made with.
    for (const Motif &motif : copy->motifList)
        QCOMPARE(motif.author(), QStringLiteral("importer"));
}

// An archive in the forms other tools write.
void TestQDPXImport::otherToolsForms()
{
    // Written with braces and capitals here and wherever it is referred to, while the second user
    // has neither. Code 6 and source 3 are defined in capitals but referred to in lower case, so
    // matching them as text would fail.
    const QByteArray u1 = "{AAAAAAAA-0000-4000-8000-000000000001}";
    const QByteArray u2 = "aaaaaaaa-0000-4000-8000-000000000002";
    const QByteArray s1 = "bbbbbbbb-0000-4000-8000-000000000001";
    const QByteArray s2 = "bbbbbbbb-0000-4000-8000-000000000002";
    const QByteArray s3 = "bbbbbbbb-0000-4000-8000-000000000003";
    const QByteArray s4 = "bbbbbbbb-0000-4000-8000-000000000004";
    const QByteArray s5 = "bbbbbbbb-0000-4000-8000-000000000005";
    const QByteArray pdf = "bbbbbbbb-0000-4000-8000-0000000000ff";
    // Adds one digit to complete the GUID, so the number has to stay below 10.
    const auto code = [](int i) {
        return QByteArray("cccccccc-0000-4000-8000-00000000000") + QByteArray::number(i);
    };
    const QByteArray v1 = "dddddddd-0000-4000-8000-000000000001";
    const QByteArray n1 = "eeeeeeee-0000-4000-8000-000000000001";
    const QByteArray n2 = "eeeeeeee-0000-4000-8000-000000000002";
    // The file: BOM, CRLF and a character outside the first plane before the coded words.
    // Code points: a 0, the emoji 1, CR LF 2 and 3, "word one" 4 to 11, CR LF 12 and 13, "word
    // two" 14 to 21.
    const QByteArray txt = "\xEF\xBB\xBF"
                           "a\xF0\x9F\x98\x80\r\nword one\r\nword two";
    // Selections of the first source, in code points of its file: 4 to 8 and 14 to 18 each cover
    // "word", 5 to 5 is empty, 9 to 4 is reversed, and 17 to 900 starts at the d of "word two" and
    // runs past the end. The one from 0 to 2 is valid but its code is not defined. The second note
    // has a selection ending at -3 and a valid one, 14 to 18, and is referred to by two sources.
    const QByteArray body
        = "<Users><User guid=\"" + u1 + "\" name=\"Una\"/><User guid=\"" + u2
          + "\" name=\"Ugo\"/></Users>\n"
            "<CodeBook><Codes>"
            "<Code guid=\""
          + code(1) + "\" name=\"L1\" isCodable=\"true\">" + "<NoteRef targetGUID=\"" + n1 + "\"/>"
          + "<Code guid=\"" + code(2) + "\" name=\"L2\" isCodable=\"true\">" + "<Code guid=\""
          + code(3) + "\" name=\"L3\" isCodable=\"true\">" + "<Code guid=\"" + code(4)
          + "\" name=\"L4\" isCodable=\"true\">" + "<Code guid=\"" + code(5)
          + "\" name=\"L5\" isCodable=\"true\"/>"
          + "</Code></Code></Code></Code>"
            "<Code guid=\""
          + code(6).toUpper()
          + "\" name=\"Red\" color=\"#FF0000\"/>"
            "</Codes></CodeBook>\n"
            "<Variables><Variable guid=\""
          + v1
          + "\" name=\"Place\" typeOfVariable=\"Text\"/>"
            "</Variables>\n"
            "<Cases>"
            "<Case guid=\"ffffffff-0000-4000-8000-000000000001\">"
            "<SourceRef targetGUID=\""
          + s2
          + "\"/>"
            "<VariableValue><VariableRef targetGUID=\""
          + v1
          + "\"/><TextValue>Rome</TextValue>"
            "</VariableValue>"
            "<SourceRef targetGUID=\""
          + s1
          + "\"/></Case>"
            "<Case guid=\"ffffffff-0000-4000-8000-000000000002\">"
            "<VariableValue><VariableRef targetGUID=\""
          + v1
          + "\"/><TextValue>Rome</TextValue>"
            "</VariableValue><SourceRef targetGUID=\""
          + s3
          + "\"/></Case>"
            "</Cases>\n"
            "<Sources>"
            "<TextSource guid=\""
          + s1 + "\" name=\"File text\" modifyingUser=\"" + u1
          + "\" plainTextPath=\"internal://one.txt\">"
            "<PlainTextSelection guid=\"ffffffff-0000-4000-8000-0000000000a1\" startPosition=\"4\""
            " endPosition=\"8\" modifyingUser=\""
          + u2
          + "\">"
            "<Coding guid=\"ffffffff-0000-4000-8000-0000000000a2\" creatingUser=\""
          + u1
          + "\">"
            "<CodeRef targetGUID=\""
          + code(5)
          + "\"/></Coding>"
            "<Coding guid=\"ffffffff-0000-4000-8000-0000000000a3\">"
            "<CodeRef targetGUID=\""
          + code(6)
          + "\"/></Coding></PlainTextSelection>"
            "<PlainTextSelection guid=\"ffffffff-0000-4000-8000-0000000000a4\" startPosition=\"14\""
            " endPosition=\"18\"><Coding guid=\"ffffffff-0000-4000-8000-0000000000a5\">"
            "<CodeRef targetGUID=\""
          + code(1)
          + "\"/></Coding></PlainTextSelection>"
            "<PlainTextSelection guid=\"ffffffff-0000-4000-8000-0000000000a6\" startPosition=\"5\""
            " endPosition=\"5\"><Coding guid=\"ffffffff-0000-4000-8000-0000000000a7\">"
            "<CodeRef targetGUID=\""
          + code(1)
          + "\"/></Coding></PlainTextSelection>"
            "<PlainTextSelection guid=\"ffffffff-0000-4000-8000-0000000000a8\" startPosition=\"9\""
            " endPosition=\"4\"><Coding guid=\"ffffffff-0000-4000-8000-0000000000a9\">"
            "<CodeRef targetGUID=\""
          + code(1)
          + "\"/></Coding></PlainTextSelection>"
            "<PlainTextSelection guid=\"ffffffff-0000-4000-8000-0000000000b1\" startPosition=\"17\""
            " endPosition=\"900\"><Coding guid=\"ffffffff-0000-4000-8000-0000000000b2\">"
            "<CodeRef targetGUID=\""
          + code(2)
          + "\"/></Coding></PlainTextSelection>"
            "<PlainTextSelection guid=\"ffffffff-0000-4000-8000-0000000000b3\" startPosition=\"0\""
            " endPosition=\"2\"><Coding guid=\"ffffffff-0000-4000-8000-0000000000b4\">"
            "<CodeRef targetGUID=\"99999999-0000-4000-8000-000000000000\"/></Coding>"
            "</PlainTextSelection>"
            "<NoteRef targetGUID=\""
          + n2
          + "\"/>"
            "</TextSource>"
            "<PDFSource guid=\""
          + pdf
          + "\" name=\"Scan\" path=\"internal://scan.pdf\">"
            "<PlainTextSelection guid=\"ffffffff-0000-4000-8000-0000000000c1\" startPosition=\"0\""
            " endPosition=\"2\"><Coding guid=\"ffffffff-0000-4000-8000-0000000000c2\">"
            "<CodeRef targetGUID=\""
          + code(1)
          + "\"/></Coding></PlainTextSelection></PDFSource>"
            "<TextSource guid=\""
          + s2 + "\" name=\"Inline\" modifyingUser=\"" + u2
          + "\">"
            "<PlainTextContent>inline text</PlainTextContent>"
            "<PlainTextSelection guid=\"ffffffff-0000-4000-8000-0000000000d1\" startPosition=\"0\""
            " endPosition=\"6\"><Coding guid=\"ffffffff-0000-4000-8000-0000000000d2\">"
            "<CodeRef targetGUID=\""
          + code(3)
          + "\"/></Coding></PlainTextSelection>"
            "<NoteRef targetGUID=\""
          + n2
          + "\"/></TextSource>"
            "<TextSource guid=\""
          + s3.toUpper()
          + "\" name=\"Word\""
            " plainTextPath=\"internal://doc.docx\"/>"
            "<TextSource guid=\""
          + s4
          + "\" name=\"Rich\" plainTextPath=\"internal://doc.rtf\"/>"
            "<TextSource guid=\""
          + s5
          + "\" name=\"Both\" plainTextPath=\"internal://both.txt\">"
            "<PlainTextContent>ignored</PlainTextContent></TextSource>"
            "</Sources>\n"
            "<Notes>"
            "<Note guid=\""
          + n1
          + "\"><PlainTextContent>by none</PlainTextContent>"
            "<PlainTextSelection guid=\"ffffffff-0000-4000-8000-0000000000e1\" startPosition=\"0\""
            " endPosition=\"1\"/></Note>"
            "<Note guid=\""
          + n2
          + "\"><PlainTextContent>by two</PlainTextContent>"
            "<PlainTextSelection guid=\"ffffffff-0000-4000-8000-0000000000e2\" startPosition=\"4\""
            " endPosition=\"-3\" modifyingUser=\""
          + u2
          + "\"/>"
            "<PlainTextSelection guid=\"ffffffff-0000-4000-8000-0000000000e3\" startPosition=\"14\""
            " endPosition=\"18\" modifyingUser=\""
          + u2
          + "\"/></Note>"
            "</Notes>\n"
            "<Sets><Set guid=\"ffffffff-0000-4000-8000-0000000000f1\">"
            "<MemberCode targetGUID=\""
          + code(6)
          + "\"/>"
            "<MemberCode targetGUID=\"99999999-0000-4000-8000-000000000000\"/></Set>"
            "<Set guid=\"ffffffff-0000-4000-8000-0000000000f2\" name=\"Named\"/></Sets>\n";

    // A DOCX file with no more than its content types and one paragraph, made in memory.
    QByteArray docx;
    {
        QBuffer buffer(&docx);
        buffer.open(QIODevice::WriteOnly);
        QZipWriter zip(&buffer);
        zip.addFile("[Content_Types].xml",
                    "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/"
                    "package/2006/content-types\"><Override PartName=\"/word/document.xml\" "
                    "ContentType=\"application/vnd.openxmlformats-officedocument."
                    "wordprocessingml.document.main+xml\"/></Types>");
        zip.addFile("word/document.xml",
                    "<?xml version=\"1.0\"?><w:document xmlns:w=\"http://schemas.openxmlformats"
                    ".org/wordprocessingml/2006/main\"><w:body><w:p><w:r><w:t>Docx words</w:t>"
                    "</w:r></w:p></w:body></w:document>");
        // Closing writes the archive's directory at its end; the bytes taken before that would not
        // be a complete ZIP file.
        zip.close();
    }
    const QString archive = m_dir.filePath("other.qdpx");
    // The document is not called project.qde and the folder is spelled "Sources", so the importer
    // may not depend on the names that our own export uses.
    QVERIFY(writeArchive(archive, {{"Trial.qde", document(body)},
                                   {"Sources/one.txt", txt},
                                   {"Sources/doc.docx", docx},
                                   {"Sources/doc.rtf", "{\\rtf1\\ansi Rtf words}"},
                                   {"Sources/both.txt", "from file"},
                                   {"Sources/scan.pdf", "%PDF-1.4 not really"}}));
    QString target;
    // Two selections are expected in it, 9 to 4 and 4 to -3. The empty one and the one running
    // past the end are not counted there: the first is dropped without a word and the second is
    // clipped.
    QString notice;
    const Message imported = import(archive, &target, &notice);
    QVERIFY2(imported.status, qPrintable(imported.message));
    const std::unique_ptr<Project> p = load(target);
    QVERIFY(p);
    // The note on a code, and the reversed and the negative selection, are told.
    QCOMPARE(notice, QStringLiteral("1 note(s) not attached to a source were left out.\n"
                                    "2 selection(s) with invalid positions were skipped."));

    // Sources: the PDF source is skipped; one answer per source.
    QHash<QString, int> sourceId;
    QHash<int, QString> text;
    for (const Source &source : p->sourceList)
        sourceId.insert(source.title(), source.getId());
    // Six sources are declared, five text sources and the PDF one.
    QCOMPARE(sourceId.size(), 5);
    QVERIFY(!sourceId.contains("Scan"));
    for (const QuestionAnswer &answer : p->answerList)
        text.insert(answer.sourceId(), answer.textAnswer());
    QCOMPARE(p->answerList.size(), 5);
    // The byte-order mark is gone and each CR LF has become one line feed, so positions move. The
    // second "word" is at 14 in the file's code points, but at 13 here: the emoji takes two places
    // in a QString instead of one, and two carriage returns are gone.
    const QString fileText = QStringLiteral("a😀\nword one\nword two");
    QCOMPARE(text.value(sourceId.value("File text")), fileText);
    QCOMPARE(text.value(sourceId.value("Inline")), QStringLiteral("inline text"));
    QVERIFY2(text.value(sourceId.value("Word")).contains("Docx words"),
             qPrintable(text.value(sourceId.value("Word"))));
    QVERIFY2(text.value(sourceId.value("Rich")).contains("Rtf words"),
             qPrintable(text.value(sourceId.value("Rich"))));
    // The source has both a file and inline content; the file wins.
    QCOMPARE(text.value(sourceId.value("Both")), QStringLiteral("from file"));
    QCOMPARE(p->source(sourceId.value("File text"))->author(), QStringLiteral("Una"));

    // Motifs: five deep hang at most three levels; the default colour; braces and capitals.
    QHash<QString, const Motif *> motif;
    // Pointers into the project's list, valid as long as the project lives and the list is
    // unchanged.
    for (const Motif &m : p->motifList)
        motif.insert(m.title(), &m);
    QCOMPARE(motif.size(), 6);
    QCOMPARE(motif.value("L1")->parentMotifId(), -1);
    QCOMPARE(motif.value("L2")->parentMotifId(), motif.value("L1")->getId());
    QCOMPARE(motif.value("L3")->parentMotifId(), motif.value("L2")->getId());
    // L4 lay below L3 in the document, which is already the third level. It moves up to hang below
    // L2, beside L3, and so does L5 from the fifth level.
    QCOMPARE(motif.value("L4")->parentMotifId(), motif.value("L2")->getId());
    QCOMPARE(motif.value("L5")->parentMotifId(), motif.value("L2")->getId());
    QCOMPARE(motif.value("L1")->color().name(), QStringLiteral("#ffff00"));
    QCOMPARE(motif.value("Red")->color().name(), QStringLiteral("#ff0000"));
    for (const char *top : {"L1", "Red"}) {
        // 50 less than the sizes given to the importer, 700 and 525, so a top-level motif does not
        // start at the right or lower edge.
        QVERIFY(motif.value(top)->x() >= 0 && motif.value(top)->x() < 650);
        QVERIFY(motif.value(top)->y() >= 0 && motif.value(top)->y() < 475);
    }

    // Codings: exact words, both codings of one selection by the creating user, the overlong
    // one clipped; empty, reversed, undefined and PDF ones dropped.
    QStringList codings;
    // Each coding is turned into the words it covers in the imported text, which proves the
    // shifted positions without writing them down.
    for (const Highlight &h : p->highlightList) {
        const QString words = text.value(h.sourceId()).mid(h.start(), h.length());
        codings << p->motif(h.motifId())->title() + ":" + words + ":" + h.author();
    }
    codings.sort();
    // The selection from 4 to 8 has two codings, and one of them names Una as its creating user.
    // Both are expected under Una, although the selection itself names Ugo. Where neither a
    // selection nor its coding names a user, the author is empty, even though the source names
    // one.
    QCOMPARE(codings,
             QStringList({"L1:word:", "L2:d two:", "L3:inline:", "L5:word:Una", "Red:word:Una"}));

    // Notes: the one no source refers to is left out; the one of two sources belongs to the
    // first, with its last valid selection.
    QCOMPARE(p->memoList.size(), 1);
    const Memo &memo = p->memoList.first();
    QCOMPARE(memo.sourceId(), sourceId.value("File text"));
    // "word" comes from the selection 14 to 18, as the one ending at -3 is invalid. Both sources
    // refer to the note, and the first in document order gets it.
    QCOMPARE(text.value(memo.sourceId()).mid(memo.start(), memo.length()), QStringLiteral("word"));
    QCOMPARE(memo.content(), QStringLiteral("by two"));
    QCOMPARE(memo.author(), QStringLiteral("Ugo"));

    // Properties: a value after the reference only; two cases share one value.
    QCOMPARE(p->sourceMetadataValueList.size(), 1);
    QStringList linked;
    // In the first case the reference to "Inline" comes before the value and gets no link, while
    // "File text" comes after it and does. "Word" gets its link from the second case.
    for (const SourceMetadata &link : p->sourceMetadataList) {
        linked << p->source(link.sourceId())->title();
        // The first user of the table, ordered by GUID text.
        QCOMPARE(link.author(), QStringLiteral("Ugo"));
    }
    linked.sort();
    QCOMPARE(linked, QStringList({"File text", "Word"}));

    // Sets: without name or description; an undefined member dropped.
    QCOMPARE(p->groupList.size(), 2);
    // A set with neither name nor description gets this title.
    QCOMPARE(p->groupList.at(0).title(), QStringLiteral("no description"));
    QCOMPARE(p->groupList.at(1).title(), QStringLiteral("Named"));
    // The first set names two codes, one of which is not defined, and the second set names none.
    QCOMPARE(p->motifGroupList.size(), 1);
}

void TestQDPXImport::codedWordsComeInWhole_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("words");

    // Positions count the code points of the file as it stands.
    QTest::addRow("one line break first")
        << QByteArray("\nInterview transcript. Final word") << 23 << 33 << "Final word";
    // CR LF counts as two code points, so "last word" starts at 2 + 14 = 16. In the imported text
    // the break is one character and the coding has to move to 15.
    QTest::addRow("Windows line break first")
        << QByteArray("\r\nWindows file, last word") << 16 << 25 << "last word";
    QTest::addRow("three line breaks first")
        << QByteArray("\n\n\nThree leading breaks, end") << 25 << 28 << "end";
    // The last code point of the coding, 17, is the line break itself. It has to stay part of both
    // the text and the coding.
    QTest::addRow("coding ends with the final line break")
        << QByteArray("Ends with a break\n") << 12 << 18 << "break\n";
    // A text file is no markup: "<laughter>" and "&amp;" are ten and five characters of text and
    // are neither dropped nor decoded.
    QTest::addRow("angle brackets and ampersand")
        << QByteArray("Yes <laughter> &amp; no") << 4 << 20 << "<laughter> &amp;";
    // These bytes are not valid UTF-8 and are read as Latin-1, one character per byte. The literal
    // is split because a hexadecimal escape would otherwise take the following "e" as another
    // digit.
    QTest::addRow("Latin-1 bytes") << QByteArray("Gr\xfc\xdf"
                                                 "e, caf\xe9!")
                                   << 7 << 11 << QString::fromUtf8("café");
}

// A coding of an archive's text file reads the same words once imported, in the stored plain
// text and in the text that a text item shows of the answer's document.
void TestQDPXImport::codedWordsComeInWhole()
{
    QFETCH(QByteArray, file);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, words);
    // The smallest document with one code and one coding on a text file; the positions are those
    // of the row.
    const QByteArray body = "<CodeBook><Codes><Code guid=\"cccccccc-0000-4000-8000-000000000001\""
                            " name=\"Theme\" isCodable=\"true\"/></Codes></CodeBook>\n"
                            "<Sources><TextSource guid=\"bbbbbbbb-0000-4000-8000-000000000001\""
                            " name=\"Text\" plainTextPath=\"internal://t.txt\">"
                            "<PlainTextSelection guid=\"ffffffff-0000-4000-8000-000000000001\""
                            " startPosition=\""
                            + QByteArray::number(start) + "\" endPosition=\""
                            + QByteArray::number(end)
                            + "\"><Coding guid=\"ffffffff-0000-4000-8000-000000000002\">"
                              "<CodeRef targetGUID=\"cccccccc-0000-4000-8000-000000000001\"/>"
                              "</Coding></PlainTextSelection></TextSource></Sources>\n";
    const QString archive = m_dir.filePath(QStringLiteral("w%1.qdpx").arg(++m_files));
    QVERIFY(writeArchive(archive, {{"project.qde", document(body)}, {"sources/t.txt", file}}));
    QString target;
    const Message imported = import(archive, &target);
    QVERIFY2(imported.status, qPrintable(imported.message));
    const std::unique_ptr<Project> project = load(target);
    QVERIFY(project);
    // Checked before first() is called on each list, which needs at least one element.
    QCOMPARE(project->highlightList.size(), 1);
    QCOMPARE(project->answerList.size(), 1);
    const Highlight &coding = project->highlightList.first();
    const QuestionAnswer &answer = project->answerList.first();
    QCOMPARE(answer.textAnswer().mid(coding.start(), coding.length()), words);
    // Made from the stored HTML with an empty plain text, so that the text it gives comes from the
    // HTML. A coding's positions count characters of the plain text, so any difference between the
    // two would mark the wrong words when the answer is shown.
    const QuestionAnswer shown(1, 1, 1, QString(), answer.htmlAnswer(), QDateTime());
    QCOMPARE(shown.textAnswer(), answer.textAnswer());
}

void TestQDPXImport::failures_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    // One message for three rows: a missing document, a missing folder and a folder without files
    // are not told apart.
    const QString corrupted
        = "Corrupted file: Extracted directory does not contain qde file or sources folder.";
    // A valid document, so that the sources folder is the one thing wrong in the two rows that use
    // it.
    const QByteArray good = document("<Sources/>");
    QTest::newRow("no sources folder") << Files{{"project.qde", good}} << 200 << corrupted;
    QTest::newRow("empty sources folder")
        << Files{{"project.qde", good}, {"sources/", ""}} << 200 << corrupted;
    QTest::newRow("no document") << Files{{"sources/a.txt", "x"}} << 200 << corrupted;
    // Well-formed XML with another root element. Errors in the document give the code -1, while
    // those of the archive above give 200.
    QTest::newRow("not a project")
        << Files{{"project.qde", "<?xml version=\"1.0\"?><Codebook/>"}, {"sources/a.txt", "x"}}
        << -1 << "Invalid QDPX format.";
    // 120 bytes end inside the TextSource start tag, just after its guid attribute, so the parser
    // meets the end of the file in the middle of a tag.
    QTest::newRow("cut document")
        << Files{{"project.qde", document("<Sources><TextSource guid=\"x\" name=\"a\">").left(120)},
                 {"sources/a.txt", "x"}}
        << -1 << "Error in QDPX parsing.";
    // Well-formed, but the content of a text has to be text alone; the element b inside it is an
    // error.
    QTest::newRow("element in text")
        << Files{{"project.qde", document("<Sources><TextSource name=\"a\"><PlainTextContent>a<b/>"
                                          "</PlainTextContent></TextSource></Sources>")},
                 {"sources/a.txt", "x"}}
        << -1 << "Error in QDPX parsing.";
}

void TestQDPXImport::failures()
{
    QFETCH(Files, files);
    QFETCH(int, code);
    QFETCH(QString, message);
    const QString archive = m_dir.filePath(QStringLiteral("f%1.qdpx").arg(++m_files));
    QVERIFY(writeArchive(archive, files));
    QString target;
    const Message result = import(archive, &target);
    QVERIFY(!result.status);
    QCOMPARE(result.code, code);
    QCOMPARE(result.message, message);
    // The import got a path where no file existed, and a failed one must not create it.
    QVERIFY(!QFileInfo::exists(target));
}

void TestQDPXImport::hostile_data()
{
    QTest::addColumn<QString>("kind");
    // An empty message marks the rows in which the import succeeds and passes over the bad
    // entries.
    QTest::addColumn<QString>("message");
    const QString invalid = "Invalid QDPX format.";
    const QString parsing = "Error in QDPX parsing.";
    QTest::newRow("names outside") << "outside" << QString();
    QTest::newRow("link entry") << "link" << QString();
    QTest::newRow("200,000 entries") << "entries"
                                     << "Refused: The archive holds more than 100000 entries.";
    QTest::newRow("text file named .qdpx") << "text"
                                           << "Corrupted file: The file is not a ZIP archive.";
    QTest::newRow("external entity") << "external" << invalid;
    QTest::newRow("nested entities") << "nested" << invalid;
    QTest::newRow("10,000 nested codes") << "deep" << parsing;
}

// Hostile archives: nothing escapes the private folder, no entity is read, nothing is stored
// (or, where the archive is otherwise sound, only what lies inside it), and the temporary
// folder is as before.
void TestQDPXImport::hostile()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    // Taken before the import, to be compared with the folder's entries afterwards. The helper
    // folder of writeArchive() comes and goes in between.
    const QStringList before = tempEntries();
    const QString archive = m_dir.filePath(kind + ".qdpx");
    // A sound document with one text source. What its a.txt turns out to be depends on the kind of
    // archive.
    const QByteArray source = "<Sources><TextSource guid=\"bbbbbbbb-0000-4000-8000-000000000001\""
                              " name=\"S\" plainTextPath=\"internal://a.txt\"/></Sources>";
    const QString secretFile = m_dir.filePath("secret.txt");
    {
        // The inner scope closes the file, so that its bytes are on disk before the import could
        // reach them.
        QFile secret(secretFile);
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.write("SECRET");
    }
    if (kind == "outside") {
        // Three names that lead out of the folder an archive is unpacked into: one through its
        // parent, one absolute, and one that climbs out by way of the sources folder.
        QVERIFY(writeArchive(archive, {{"project.qde", document(source)},
                                       {"sources/a.txt", "inside"},
                                       {"../x_refimport", "out"},
                                       {"/tmp/x_refimport_abs", "out"},
                                       {"sources/../../x_refimport2", "out"}}));
    } else if (kind == "link") {
        // The upper 16 bits of external_attr are the Unix mode, and 0o120777 marks a symbolic link
        // whose content is its target, the secret file. b.txt keeps the sources folder from being
        // empty once the link is skipped; an empty folder would be refused for that reason
        // instead.
        QVERIFY(runPython("import sys, zipfile\n"
                          "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
                          "z.writestr('project.qde', sys.argv[2])\n"
                          "i = zipfile.ZipInfo('sources/a.txt')\n"
                          "i.external_attr = 0o120777 << 16\n"
                          "z.writestr(i, sys.argv[3])\n"
                          "z.writestr('sources/b.txt', 'b')\n"
                          "z.close()\n",
                          {archive, QString::fromUtf8(document(source)), secretFile}));
    } else if (kind == "entries") {
        QVERIFY(runPython("import sys, zipfile\n"
                          "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
                          "z.writestr('project.qde', sys.argv[2])\n"
                          "for i in range(200000): z.writestr('sources/%d' % i, '')\n"
                          "z.close()\n",
                          {archive, QString::fromUtf8(document(source))}));
    } else if (kind == "text") {
        QFile file(archive);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("This is a text file, not an archive.\n");
    } else if (kind == "external" || kind == "nested") {
        // The external entity names a file to be read. The nested ones grow to 5 times 10
        // characters for b and 6 times 50, thus 300, for c. Both are refused with the same
        // message, so it is not the size of the expansion that decides.
        const QByteArray prolog
            = kind == "external"
                  ? "<!DOCTYPE Project [<!ENTITY x SYSTEM \"file://" + secretFile.toUtf8()
                        + "\">]>\n"
                  : "<!DOCTYPE Project [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">"
                    "<!ENTITY c \"&b;&b;&b;&b;&b;&b;\">]>\n";
        // The entity is used in an attribute and in element text; XML allows a reference to an
        // external entity only in the latter.
        const QByteArray use = kind == "external" ? "&x;" : "&c;";
        QVERIFY(
            writeArchive(archive, {{"project.qde",
                                    document("<Sources><TextSource guid=\"bbbbbbbb-0000-4000-8000-"
                                             "000000000001\" name=\""
                                                 + use + "\"><PlainTextContent>" + use
                                                 + "</PlainTextContent></TextSource></Sources>",
                                             prolog)},
                                   {"sources/a.txt", "x"}}));
    } else if (kind == "deep") {
        // Correctly nested and closed, so that nothing but the depth can be the reason for the
        // parsing error.
        QByteArray codes;
        for (int i = 0; i < 10000; ++i)
            codes += "<Code guid=\"" + QUuid::createUuid().toByteArray() + "\" name=\"c\">";
        for (int i = 0; i < 10000; ++i)
            codes += "</Code>";
        QVERIFY(writeArchive(archive, {{"project.qde", document("<CodeBook><Codes>" + codes
                                                                + "</Codes></CodeBook>")},
                                       {"sources/a.txt", "x"}}));
    }

    QString target;
    const Message result = import(archive, &target);
    QVERIFY(!QFileInfo::exists("/tmp/x_refimport_abs"));
    // tempEntries() sees the temporary folder itself; this looks at the folder above it, where a
    // name that climbs one level further would land.
    QVERIFY(QDir(m_dir.filePath("tmp")).entryList({"x_refimport*"}).isEmpty());
    QVERIFY(!QFileInfo::exists(QDir::tempPath() + "/x_refimport_abs"));
    // Holds for accepted and refused archives alike: the private folder has to be gone when
    // import() returns.
    QCOMPARE(tempEntries(), before);
    if (message.isEmpty()) {
        // The archive is sound but for the skipped entries: what lies inside is imported.
        QVERIFY2(result.status, qPrintable(result.message));
        const std::unique_ptr<Project> p = load(target);
        QVERIFY(p);
        QCOMPARE(p->answerList.size(), 1);
        QVERIFY(!p->answerList.first().textAnswer().contains("SECRET"));
        // The link is skipped, so its source is imported with an empty text, neither with the
        // target's content nor with its path.
        QCOMPARE(p->answerList.first().textAnswer(),
                 kind == "outside" ? QStringLiteral("inside") : QString());
    } else {
        QVERIFY(!result.status);
        QCOMPARE(result.message, message);
        QVERIFY(!QFileInfo::exists(target));
    }
}

// 1 GiB inflating from about 1 MB is refused at once, without inflating it.
void TestQDPXImport::inflationIsRefusedQuickly()
{
    const QString archive = m_dir.filePath("bomb.qdpx");
    // The entry is written through a stream, in 1024 blocks of 1 MiB, so Python never holds the
    // whole GiB. Its size is not known when it is opened, which is why ZIP64 is asked for.
    QVERIFY(runPython("import sys, zipfile\n"
                      "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n"
                      "z.writestr('project.qde', sys.argv[2])\n"
                      "with z.open('sources/a.txt', 'w', force_zip64=True) as f:\n"
                      "    block = bytes(1 << 20)\n"
                      "    for i in range(1024): f.write(block)\n"
                      "z.close()\n",
                      {archive, QString::fromUtf8(document("<Sources/>"))}));
    // Makes sure that the archive is small, so that its size on disk cannot be what it is refused
    // for.
    QVERIFY(QFileInfo(archive).size() < 2 * 1024 * 1024);
    const QStringList before = tempEntries();
    QElapsedTimer timer;
    timer.start();
    QString target;
    const Message result = import(archive, &target);
    // The time is the point of this test: the refusal has to come from the declared sizes, not
    // from counting bytes as they are inflated.
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(!result.status);
    QCOMPARE(result.code, 200);
    QCOMPARE(tempEntries(), before);
    QVERIFY(!QFileInfo::exists(target));
}

// A text path is read only as "internal://" naming a regular file inside the sources folder.
void TestQDPXImport::textPathsStayInside()
{
    const QStringList paths{"internal://../../etc/passwd", "absolute:///etc/passwd",
                            "internal:///etc/passwd", "internal://sub/../../project.qde",
                            "internal://sub"};
    QByteArray sources = "<Sources>";
    for (int i = 0; i < paths.size(); ++i)
        sources += "<TextSource guid=\"bbbbbbbb-0000-4000-8000-00000000000" + QByteArray::number(i)
                   + "\" name=\"S" + QByteArray::number(i) + "\" plainTextPath=\""
                   + paths.at(i).toUtf8() + "\"/>";
    sources += "</Sources>";
    const QString archive = m_dir.filePath("paths.qdpx");
    // sub/a.txt makes "sub" a real folder, so the last two paths fail for what they lead to and
    // not because the folder is missing.
    QVERIFY(writeArchive(archive, {{"project.qde", document(sources)}, {"sources/sub/a.txt", "a"}}));
    QString target;
    const Message result = import(archive, &target);
    QVERIFY2(result.status, qPrintable(result.message));
    const std::unique_ptr<Project> p = load(target);
    QVERIFY(p);
    // Each source keeps its place with an empty answer; a path that may not be read does not fail
    // the import.
    QCOMPARE(p->answerList.size(), paths.size());
    for (const QuestionAnswer &answer : p->answerList)
        QCOMPARE(answer.textAnswer(), QString());
}

// The controller replaces an existing project file only once the new project is written; a
// folder and the open project's file are refused, and no partial file is left behind.
void TestQDPXImport::overwrite()
{
    const QString good = m_dir.filePath("overwrite.qdpx");
    QVERIFY(writeArchive(good, {{"project.qde",
                                 document("<Sources><TextSource guid=\"bbbbbbbb-0000-4000-8000-"
                                          "000000000001\" name=\"New\">"
                                          "<PlainTextContent>new text</PlainTextContent>"
                                          "</TextSource></Sources>")},
                                {"sources/a.txt", "x"}}));
    // The start tags are never closed, so the error comes up while the document is being parsed.
    const QString bad = m_dir.filePath("overwrite-bad.qdpx");
    QVERIFY(writeArchive(bad, {{"project.qde", document("<Sources><TextSource>")},
                               {"sources/a.txt", "x"}}));
    // A folder of its own, so that leftovers() sees only what the controller puts beside the
    // target.
    QTemporaryDir folder;
    const QString target = folder.filePath("existing.tpj");
    {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old bytes");
    }
    TPJFile *session = TPJFile::instance();
    session->close();
    AppHelper controller(nullptr, session);
    const auto importTo = [&](const QString &archive, const QString &path) {
        return controller.importQDPX(archive, QJsonObject{{"name", path}}, "ann", 700, 525);
    };
    // Hidden project files beside the target, the form that a partly written project would have
    // there.
    const auto leftovers = [&folder] {
        return QDir(folder.path()).entryList({".*.tpj"}, QDir::Files | QDir::Hidden);
    };

    // A failing import keeps the existing file byte for byte.
    QVariantMap result = importTo(bad, target);
    QCOMPARE(result.value("status").toBool(), false);
    QCOMPARE(result.value("message").toString(), QStringLiteral("Error in QDPX parsing."));
    {
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("old bytes"));
    }
    QVERIFY(leftovers().isEmpty());

    // A successful one replaces it.
    result = importTo(QUrl::fromLocalFile(good).toString(), target);
    QVERIFY2(result.value("status").toBool(), qPrintable(result.value("message").toString()));
    QVERIFY(leftovers().isEmpty());
    {
        // Besides proving the new content, this opens the target in the session, which the refusal
        // below needs. The inner scope frees the parsed copy.
        const std::unique_ptr<Project> p = load(target);
        QVERIFY(p);
        QCOMPARE(p->sourceList.size(), 1);
        QCOMPARE(p->sourceList.first().title(), QStringLiteral("New"));
    }

    // The open project's file (load left it open) and a folder are refused.
    QVERIFY(session->dataHelper().isOpen());
    // The good archive is used for both, so that only the target can be the reason for the
    // refusal.
    for (const QString &refused : {target, folder.path()}) {
        result = importTo(good, refused);
        QCOMPARE(result.value("status_code").toInt(), 400);
        QCOMPARE(result.value("message").toString(), QStringLiteral("Unable to overwrite project."));
    }
    QVERIFY(leftovers().isEmpty());
    // Closed before the end of the function, where the folder with the open project's file is
    // removed.
    session->close();
}

void TestQDPXImport::foreignArchives_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<Files>("files");
    QTest::addColumn<QStringList>("codings");
    QTest::addColumn<QStringList>("memos");
    QTest::addColumn<QString>("notice");

    const QByteArray code = "<CodeBook><Codes><Code guid=\"cccccccc-0000-4000-8000-000000000001\""
                            " name=\"C\" isCodable=\"true\"/></Codes></CodeBook>";
    // The count runs on through all calls, so each source gets its own GUID, filled up to twelve
    // digits with zeros.
    const auto source = [](const QByteArray &name, const QByteArray &attributes,
                           const QByteArray &content) {
        static int count = 0;
        return "<TextSource guid=\"bbbbbbbb-0000-4000-8000-"
               + QByteArray::number(++count).rightJustified(12, '0') + "\" name=\"" + name + "\" "
               + attributes + ">" + content + "</TextSource>";
    };
    // In this text, and in the file of the same content below, alpha covers 0 to 5, beta 6 to 10
    // and gamma 11 to 16.
    const QByteArray inlineText = "<PlainTextContent>alpha beta gamma</PlainTextContent>";
    // The positions are texts and not numbers, so that a row can give ones that are not numbers or
    // do not fit an int.
    const auto selection = [](const QByteArray &start, const QByteArray &end,
                              const QByteArray &content) {
        return "<PlainTextSelection guid=\"" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces)
               + "\" startPosition=\"" + start + "\" endPosition=\"" + end + "\">" + content
               + "</PlainTextSelection>";
    };
    // Made once and used in several places, so its GUID repeats within a document. Each use still
    // has to become a coding of its own.
    const QByteArray coding = "<Coding guid=\""
                              + QUuid::createUuid().toByteArray(QUuid::WithoutBraces)
                              + "\"><CodeRef targetGUID=\"cccccccc-0000-4000-8000-000000000001\"/>"
                                "</Coding>";
    const auto noteRef = [](int note) {
        return "<NoteRef targetGUID=\"eeeeeeee-0000-4000-8000-00000000000"
               + QByteArray::number(note) + "\"/>";
    };
    const auto note = [](int note, const QByteArray &text) {
        return "<Note guid=\"eeeeeeee-0000-4000-8000-00000000000" + QByteArray::number(note)
               + "\"><PlainTextContent>" + text + "</PlainTextContent></Note>";
    };
    // For the rows with inline texts. No source names this file, but an archive whose sources
    // folder holds no file would be refused.
    const Files sources{{"sources/other.txt", "other"}};

    // The note takes the range of the selection that refers to it, and the coding on the same
    // selection is kept beside it.
    QTest::newRow("note referred to by a selection")
        << code + "<Sources>"
               + source("S", "", inlineText + selection("6", "10", coding + noteRef(1)))
               + "</Sources><Notes>" + note(1, "on beta") + "</Notes>"
        << sources << QStringList{"C:beta"} << QStringList{"beta:on beta"} << QString();
    // No selection refers to the note, so it covers the whole text of its source.
    QTest::newRow("note referred to by its source")
        << "<Sources>" + source("S", "", inlineText + noteRef(1)) + "</Sources><Notes>"
               + note(1, "whole") + "</Notes>"
        << sources << QStringList() << QStringList{"alpha beta gamma:whole"} << QString();
    // Note 1 belongs to the code, note 2 to the project itself, and nothing refers to note 3. All
    // three are counted and none is stored.
    QTest::newRow("notes on the project, on a code and on nothing")
        << "<CodeBook><Codes><Code guid=\"cccccccc-0000-4000-8000-000000000001\" name=\"C\""
           " isCodable=\"true\">"
               + noteRef(1) + "</Code></Codes></CodeBook><Sources>" + source("S", "", inlineText)
               + "</Sources><Notes>" + note(1, "a") + note(2, "b") + note(3, "c") + "</Notes>"
               + noteRef(2)
        << sources << QStringList() << QStringList()
        << "3 note(s) not attached to a source were left out.";
    // A coding outside any selection covers the whole text, while the one inside the selection
    // keeps its range from 0 to 5.
    QTest::newRow("coding directly inside the text source")
        << code + "<Sources>" + source("S", "", inlineText + selection("0", "5", coding) + coding)
               + "</Sources>"
        << sources << QStringList{"C:alpha", "C:alpha beta gamma"} << QStringList() << QString();
    // Refused are a start that is no number, an end too large for 32 bits, a negative start and a
    // reversed range. The fifth, 11 to 16, shows that the selections after a bad one are still
    // read.
    QTest::newRow("invalid positions")
        << code + "<Sources>"
               + source("S", "",
                        inlineText + selection("x", "5", coding)
                            + selection("0", "99999999999", coding) + selection("-1", "3", coding)
                            + selection("6", "2", coding) + selection("11", "16", coding))
               + "</Sources>"
        << sources << QStringList{"C:gamma"} << QStringList()
        << "4 selection(s) with invalid positions were skipped.";
    // A relative path is looked up from the sources folder, including the folders below it.
    QTest::newRow("relative path")
        << code + "<Sources>"
               + source("S", "plainTextPath=\"relative://texts/one.txt\"",
                        selection("6", "10", coding))
               + "</Sources>"
        << Files{{"sources/texts/one.txt", "alpha beta gamma"}} << QStringList{"C:beta"}
        << QStringList() << QString();
    // Both sources are kept without text and named with the reason. The coding on the first has no
    // text to cover and is dropped; it is not counted among the selections with invalid positions.
    QTest::newRow("absolute and missing paths")
        << code + "<Sources>"
               + source("Abs", "plainTextPath=\"absolute:///etc/hostname\"",
                        selection("0", "2", coding))
               + source("Gone", "plainTextPath=\"relative://missing.txt\"", QByteArray())
               + "</Sources>"
        << sources << QStringList() << QStringList()
        << "Sources left without text: \"Abs\" (absolute paths are not read), \"Gone\" (its file "
           "could not be read).";
}

// What other tools write: notes wherever the standard lets them be referred to, codings of a
// whole text, positions that are no positions, and text files named in the other path forms.
// Each imports as it means, and what cannot be kept is told.
void TestQDPXImport::foreignArchives()
{
    QFETCH(QByteArray, body);
    QFETCH(Files, files);
    QFETCH(QStringList, codings);
    QFETCH(QStringList, memos);
    QFETCH(QString, notice);
    const QString archive = m_dir.filePath(QStringLiteral("foreign%1.qdpx").arg(++m_files));
    // The document is the first entry and the row's files follow, so every row needs files of its
    // own in the sources folder.
    QVERIFY(writeArchive(archive, Files{{"project.qde", document(body)}} + files));
    QString target;
    QString told;
    const Message imported = import(archive, &target, &told);
    QVERIFY2(imported.status, qPrintable(imported.message));
    const std::unique_ptr<Project> p = load(target);
    QVERIFY(p);
    QHash<int, QString> text;
    for (const QuestionAnswer &answer : p->answerList)
        text.insert(answer.sourceId(), answer.textAnswer());
    QStringList coded;
    // Compared as words rather than positions, which also proves that each coding belongs to the
    // right source.
    for (const Highlight &h : p->highlightList)
        coded << p->motif(h.motifId())->title() + ":"
                     + text.value(h.sourceId()).mid(h.start(), h.length());
    coded.sort();
    QCOMPARE(coded, codings);
    QStringList kept;
    for (const Memo &m : p->memoList)
        kept << text.value(m.sourceId()).mid(m.start(), m.length()) + ":" + m.content();
    kept.sort();
    QCOMPARE(kept, memos);
    // A row in which nothing is lost expects an empty notice, so an import may not report more
    // than it left out.
    QCOMPARE(told, notice);
}

void TestQDPXImport::archiveLimits_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty archive") << "empty"
                                   << "Corrupted file: The archive is empty.";
    // About 500 times its size, far beyond the factor 100, but 1 MiB in all. The factor does not
    // apply to so small a total.
    QTest::newRow("1 MiB from 2 KiB opens") << "repetitive" << QString();
    // Beyond both bounds, 256 MiB and 100 times the archive's size. The size in KiB depends on the
    // compression, so archiveLimits() fills it in.
    QTest::newRow("300 MiB from 300 KiB") << "bomb"
                                          << "Refused: The archive would inflate to 300 MiB, more "
                                             "than 100 times its own size of %1 KiB.";
    QTest::newRow("declaring 5 GiB") << "huge"
                                     << "Refused: The archive would inflate to more than 4096 MiB.";
    QTest::newRow("entry inflating to more than it declares")
        << "damaged"
        << "Corrupted file: The archive entry \"sources/a.txt\" is damaged.";
    // 250 MiB of filler stay below the limit on their own. With the 10 MiB inside the DOCX file it
    // is 260 MiB, over the 256.
    QTest::newRow("documents inflating past the archive's budget")
        << "documents"
        << "Refused: The archive and the documents in it would inflate to more "
           "than 256 MiB.";
}

// An archive is refused for what it holds, and says what it found; a repetitive archive opens
// while it stays below 256 MiB, and the DOCX files of its sources count against its budget.
void TestQDPXImport::archiveLimits()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    const QString archive = m_dir.filePath(kind + QStringLiteral(".qdpx"));
    const QByteArray plain = document(
        "<Sources><TextSource guid=\"bbbbbbbb-0000-4000-8000-000000000001\" name=\"S\""
        " plainTextPath=\"internal://a.txt\"/></Sources>");
    QVector<rawzip::Entry> entries{rawzip::deflatedEntry("project.qde", plain)};
    // The kinds differ in what follows the document. "repetitive" repeats 64 KiB 16 times for 1
    // MiB and "bomb" repeats 1 MiB 300 times. "huge" holds one byte but declares 5 GiB, a number
    // that needs the 64-bit cast, as 5 << 30 does not fit an int. "damaged" holds 13 bytes and
    // declares 10. "documents" replaces the document by one whose source is a DOCX file, and
    // "empty" drops it.
    if (kind == "repetitive")
        entries << rawzip::repeatedEntry("sources/a.txt", QByteArray(1 << 16, 'a'), 16);
    else if (kind == "bomb")
        entries << rawzip::repeatedEntry("sources/a.txt", QByteArray(1 << 20, 'a'), 300);
    else if (kind == "huge")
        entries << rawzip::repeatedEntry("sources/a.txt", "a", 1, qint64(5) << 30);
    else if (kind == "damaged")
        entries << rawzip::deflatedEntry("sources/a.txt", "0123456789ABC", 10);
    else if (kind == "documents")
        entries = {rawzip::deflatedEntry(
                       "project.qde",
                       document("<Sources><TextSource guid=\"bbbbbbbb-0000-4000-8000-000000000001\""
                                " name=\"S\" plainTextPath=\"internal://a.docx\"/></Sources>")),
                   rawzip::repeatedEntry("sources/filler.bin", QByteArray(1 << 20, '\0'), 250),
                   rawzip::deflatedEntry("sources/a.docx",
                                         rawzip::docxPackage(
                                             rawzip::repeatedEntry(QString(),
                                                                   QByteArray(1 << 20, ' '), 10)))};
    else if (kind == "empty")
        entries.clear();
    QVERIFY(rawzip::write(archive, entries));
    // The shift gives whole KiB, rounded down, the way the message counts them. Only the text of
    // the "bomb" row has a place for the number.
    message = message.arg(QFileInfo(archive).size() >> 10);

    const QStringList before = tempEntries();
    QString target;
    const Message result = import(archive, &target);
    // Compared before the outcome is looked at, as neither a successful nor a refused import may
    // leave anything in the temporary folder.
    QCOMPARE(tempEntries(), before);
    if (message.isEmpty()) {
        QVERIFY2(result.status, qPrintable(result.message));
        const std::unique_ptr<Project> p = load(target);
        QVERIFY(p);
        QCOMPARE(p->answerList.size(), 1);
        // 16 blocks of 65536 characters make 1048576, so the text came in whole.
        QCOMPARE(p->answerList.first().length(), 1 << 20);
    } else {
        QVERIFY(!result.status);
        // The code for a refused archive, as in failures(); an error in the document itself would
        // give -1.
        QCOMPARE(result.code, 200);
        QCOMPARE(result.message, message);
        QVERIFY(!QFileInfo::exists(target));
    }
}

QTEST_MAIN(TestQDPXImport)
#include "tst_qdpximport.moc"
