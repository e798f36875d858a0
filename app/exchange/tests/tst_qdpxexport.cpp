// The REFI-QDA export against the real local service: every exported document passes the
// exchange schema, its references resolve, its positions count code points of the source's text
// file, and the archive holds exactly the document and each source's two files.

#include "datahelper.h"
#include "project.h"
#include "projectkey.h"
#include "qdpxexporter.h"
#include "qdpxfixtures.h"
#include "simplecrypt.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

using namespace qdpxtest;

namespace {

// The password of the "protected" row in validates(). open() encrypts a project's answers when it
// is given a password that is not empty; the other rows pass an empty one.
const QString secret = QStringLiteral("s3cret");

// Searches for the schema among the test's data and gives an empty path if it is not found, which
// initTestCase() turns into a failure before any document is validated.
QString schemaPath()
{
    return QFINDTESTDATA("data/Project.xsd");
}

Document unsetTimesFixture()
{
    Document d;
    // The time is emptied before the source, answer, motif, coding and memo are added, so that
    // none of them can pick up a time from it. validates() then expects no modifiedDateTime
    // anywhere in the document.
    d.when.clear();
    const int s = d.source("untimed", "ann");
    d.answer(s, 1, "no time here");
    const int m = d.motif("M", -1);
    d.coding(m, s, 1, 0, 2, "ann");
    d.memo(s, 1, "memo", 0, 2, "ann");
    return d;
}

// A motif whose parent is missing, a cycle of two, a motif its own parent, and references to a
// motif and a value that do not exist.
Document brokenTreeFixture()
{
    Document d;
    const int s = d.source("S", "ann");
    d.answer(s, 1, "abcdef");
    // 99 is the id of no motif. Ids are taken to run from 1 in the order of adding: Orphan 1,
    // Child of orphan 2, Cycle A 3, Cycle B 4, Self 5. A motif inserted above would shift them and
    // spoil the parents written as plain numbers below.
    const int orphan = d.motif("Orphan", 99);
    d.motif("Child of orphan", orphan);
    // 4 is the id that Cycle B gets on the next line, and Cycle B's parent is this motif, 3. Going
    // up from either one never reaches a top-level motif.
    const int a = d.motif("Cycle A", 4);
    d.motif("Cycle B", a);
    d.motif("Self", 5);
    d.coding(orphan, s, 1, 0, 2, "ann");
    // Appended directly rather than through coding(), so document.passages gets no entry and
    // check() expects the export to leave it out. Start 1 and length 1 lie well inside "abcdef":
    // the missing motif 77 is all that is wrong with it.
    d.codings.append(QJsonObject{{"id", 90},
                                 {"motifId", 77},
                                 {"sourceId", s},
                                 {"questionId", 1},
                                 {"start", 1},
                                 {"length", 1},
                                 {"author", "ann"},
                                 {"timestamp", d.when}});
    // The group's one member is a motif that does not exist. validates() still expects the Sets
    // section, but no MemberCode in it.
    d.member(d.group("G"), 77);
    const int k = d.key("K");
    // The key has no value 55. The Variables and Cases sections are still expected, without any
    // VariableValue.
    d.link(s, k, 55);
    return d;
}

} // namespace

// Qt Test runs the slots in the order of their declaration, and all of them share one session, one
// connection to the service and one folder. The tests that export open a project of their own
// through open(), export it with exportTo() and judge the archive with check(), validate() or
// their own comparisons.
class TestQDPXExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void escapeText_data();
    void escapeText();
    void guidsAreRandomVersion4();

    void validates_data();
    void validates();
    void goldenLayout();
    void casesGroupSourcesWithEqualValues();
    void secondExportMakesNewGuidsButKeepsDocxNames();
    void sourceTheSessionLacksHasNoRichText();
    void failuresWriteNothing();
    // Has to stay last: it closes the connection that initTestCase() made for all tests, so a test
    // run after it would start without one.
    void failedSnapshotKeepsTheExistingArchive();

private:
    // Stores the document as a project file, opens it in the session and sets the author.
    void open(const Document &document, const QString &password = QString(),
              const QString &author = QStringLiteral("ann"));
    // Exports the open project; the archive read back, or an empty one.
    Archive exportTo(const QString &path, bool expectSuccess = true);
    // Every check beyond the schema; the failures, or empty. The sources at the indexes in
    // withoutDocx have no DOCX file.
    QString check(const Archive &archive, const Document &document,
                  const QSet<int> &withoutDocx = {}) const;
    // The document passes the exchange schema; xmllint's complaints, or empty.
    QString validate(const Archive &archive, const QString &name) const;

    // Holds the project files, the archives and the documents written out for the schema check. It
    // is deleted with the test object, after the last test.
    QTemporaryDir m_dir;
    // Shared by every exporter of the run. failuresWriteNothing() sets its fail flag and has to
    // clear it again, or the exports of later tests would fail too.
    StandInExports m_exports;
    // Numbers the project files, so that each open() stores under a new name. goldenLayout() masks
    // names of this form, "p" with a number, because the number depends on which tests ran before.
    int m_files = 0;
};

void TestQDPXExport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A failure here makes Qt Test skip the tests, so none can run without the schema.
    QVERIFY(!schemaPath().isEmpty());
    TPJFile *session = TPJFile::instance();
    session->init();
    QVERIFY(session->dataHelper().connectToServer(false));
}

void TestQDPXExport::cleanupTestCase()
{
    TPJFile::instance()->closeAndReset();
}

void TestQDPXExport::open(const Document &document, const QString &password, const QString &author)
{
    TPJFile *session = TPJFile::instance();
    // The project of the previous test is closed before a new one is stored and opened, since the
    // session is shared.
    session->close();
    QJsonArray protection;
    QJsonObject json = document.json();
    if (!password.isEmpty()) {
        // One cipher, keyed from the password's hash, encrypts both the check text and the
        // answers, so the password given to openProject() below has to lead to the same key for
        // the answers to become readable.
        SimpleCrypt cipher(ProjectKey::cipherKey(ProjectKey::passwordHash(password)));
        QJsonArray preferences = json.value("preferences").toArray();
        preferences.append(QJsonObject{{"key", "___db_encrypted"}, {"value", "1"}});
        preferences.append(QJsonObject{{"key", "___db_hash"},
                                       {"value", cipher.encryptToString(ProjectKey::checkText())}});
        // toArray() returned a copy, so the extended array has to be put back into the project;
        // the same holds for the answers below.
        json.insert("preferences", preferences);
        QJsonArray answers;
        // Replaces the text of each answer by its encrypted form and keeps the row's other fields.
        // Titles, memos and other texts stay as they are.
        for (const QJsonValue &row : json.value("question_answers").toArray()) {
            QJsonObject answer = row.toObject();
            answer.insert("answer", cipher.encryptToString(answer.value("answer").toString()));
            answers.append(answer);
        }
        json.insert("question_answers", answers);
    }
    const QString path = m_dir.filePath(QStringLiteral("p%1.tpj").arg(++m_files));
    const QJsonObject info{{"name", path}};
    const Message stored = session->dataHelper().uploadProjectAsJSON(info, json);
    QVERIFY2(stored.status, qPrintable(stored.message));
    QVERIFY2(session->openProject(info, false, password, document.singleQuestion, true),
             qPrintable(session->getLastOpenError()));
    // Polls while events are processed, so that sources which reach the model after openProject()
    // has returned are waited for. An export started earlier could meet a session that does not
    // list them yet.
    QTRY_COMPARE(session->getSourceModel()->rowCount(), document.sources.size());
    session->setCurrentAuthor(author);
}

Archive TestQDPXExport::exportTo(const QString &path, bool expectSuccess)
{
    // Runs one export and compares its outcome with the expected one. The archive is read only
    // after a successful export; a failed export or an unexpected outcome gives an empty archive,
    // which callers recognise by its empty document.
    QDPXExporter exporter(&m_exports);
    const bool exported = exporter.exportQDPX(path);
    Archive archive;
    if (exported != expectSuccess) {
        qWarning() << "export of" << path << "gave" << exported;
        return archive;
    }
    if (exported && !archive.read(path))
        qWarning() << "unreadable archive" << path;
    return archive;
}

QString TestQDPXExport::validate(const Archive &archive, const QString &name) const
{
    // xmllint reads files, so the document is written out first, under a name from the caller that
    // keeps the documents of different rows apart.
    const QString qde = m_dir.filePath(name + ".qde");
    QFile file(qde);
    if (!file.open(QIODevice::WriteOnly) || file.write(archive.document.toUtf8()) < 0)
        return "cannot write " + qde;
    // Closing flushes the buffered bytes to disk; xmllint could otherwise see a cut document.
    file.close();
    return runChecker("xmllint", {"--noout", "--schema", schemaPath(), qde});
}

QString TestQDPXExport::check(const Archive &archive, const Document &document,
                              const QSet<int> &withoutDocx) const
{
    QDomDocument dom;
    if (!dom.setContent(archive.document, true))
        return "project.qde does not parse";
    // GUIDs and references are collected in one walk over the whole tree and matched afterwards,
    // because an element may refer to one that is defined further down.
    QSet<QString> defined;
    QStringList references;
    QStringList failures;
    // Held as a std::function because the lambda calls itself for the children of each element,
    // which a plain auto lambda cannot do by its own name.
    const std::function<void(const QDomElement &)> walk = [&](const QDomElement &element) {
        if (element.hasAttribute("guid")) {
            const QString guid = element.attribute("guid");
            if (defined.contains(guid))
                failures << "GUID defined twice: " + guid;
            defined.insert(guid);
        }
        for (const char *name : {"targetGUID", "modifyingUser", "modifyingUserGUID"}) {
            if (element.hasAttribute(name))
                references << element.attribute(name);
        }
        for (QDomElement child = element.firstChildElement(); !child.isNull();
             child = child.nextSiblingElement())
            walk(child);
    };
    walk(dom.documentElement());
    for (const QString &reference : qAsConst(references)) {
        if (!defined.contains(reference))
            failures << "unresolved reference " + reference;
    }

    // The folder entry "sources/" is expected beside the files in it. The loop below adds the
    // names of each source's files.
    QSet<QString> expectedEntries{"project.qde", "sources/"};
    const QDomNodeList textSources = dom.elementsByTagName("TextSource");
    if (textSources.size() != document.sources.size())
        failures << QStringLiteral("%1 text sources").arg(textSources.size());
    // The text sources are taken in document order and matched by position: index 0 is the source
    // with id 1. Hence the i + 1 below, while withoutDocx holds the indexes themselves.
    for (int i = 0; i < textSources.size(); ++i) {
        const QDomElement source = textSources.at(i).toElement();
        const QString guid = source.attribute("guid");
        if (!source.firstChildElement("PlainTextContent").isNull())
            failures << "PlainTextContent in " + guid;
        if (source.attribute("plainTextPath") != "internal://" + guid + ".txt")
            failures << "plainTextPath of " + guid;
        // Without the attribute this is empty and so fails the ".docx" test below, unless the
        // source is one expected to have no DOCX file.
        const QString docx = source.attribute("richTextPath").remove("internal://");
        const QString txtName = "sources/" + guid + ".txt";
        expectedEntries << txtName;
        if (withoutDocx.contains(i)) {
            if (source.hasAttribute("richTextPath"))
                failures << "richTextPath of " + guid + " without a DOCX file";
        } else if (!docx.endsWith(".docx")) {
            failures << "richTextPath of " + guid;
        } else {
            expectedEntries << "sources/" + docx;
        }
        // A missing entry gives empty bytes here; the comparison of the entries at the end reports
        // it by name.
        const QByteArray bytes = archive.files.value(txtName);
        // Looked for in the raw bytes, because fromUtf8() drops a leading byte-order mark and the
        // decoded text would not show it.
        if (bytes.startsWith("\xEF\xBB\xBF"))
            failures << txtName + " has a byte-order mark";
        // One element per code point, as the positions count them. In "a😀b" the b is element 2,
        // while in the QString it is at index 3, behind the emoji's two surrogates.
        const QVector<uint> text = QString::fromUtf8(bytes).toUcs4();
        const QStringList expected = document.passages.value(i + 1);
        QStringList passages;
        for (QDomElement selection = source.firstChildElement("PlainTextSelection");
             !selection.isNull(); selection = selection.nextSiblingElement("PlainTextSelection")) {
            const int start = selection.attribute("startPosition").toInt();
            const int end = selection.attribute("endPosition").toInt();
            // The range is half open and may be empty or end exactly at the end of the text. A
            // range outside the text is reported and adds no passage, so that mid() is never asked
            // for one.
            if (start < 0 || start > end || end > text.size())
                failures << QStringLiteral("range [%1, %2) of %3").arg(start).arg(end).arg(guid);
            else
                passages << QString::fromUcs4(text.mid(start, end - start).constData(), end - start);
        }
        if (passages != expected)
            failures << QStringLiteral("passages of %1: %2 instead of %3")
                            .arg(guid, passages.join('|'), expected.join('|'));
    }
    QStringList entries = archive.entries;
    // A set hides an entry that was written twice, so the number of entries is compared as well: a
    // name stored twice gives equal sets but one entry too many.
    const QSet<QString> entrySet(entries.begin(), entries.end());
    if (entrySet != expectedEntries || entries.size() != expectedEntries.size())
        failures << "entries " + entries.join(' ');
    return failures.join('\n');
}

void TestQDPXExport::escapeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    // The double quote is escaped, since it would end an attribute value; the apostrophe stays.
    QTest::addRow("markup") << "a & b < c > \"d\" 'e'"
                            << "a &amp; b &lt; c &gt; &quot;d&quot; 'e'";
    QTest::addRow("tags") << "<b>bold</b> <I>kept</I> <i>x</i><u>y</u>"
                          << "bold &lt;I&gt;kept&lt;/I&gt; xy";
    // Curly marks become straight ones before the escaping, so that the double ones end up as
    // &quot;.
    QTest::addRow("curly marks") << "’“”"
                                 << "'&quot;&quot;";
    QTest::addRow("cut at NUL") << QString("before") + QChar(0) + "after"
                                << "before";
    QTest::addRow("form feed") << "a\fb"
                               << "a\nb";
    // XML 1.0 forbids the two control characters and U+FFFE, so they are dropped; tab, carriage
    // return and line feed are allowed and stay.
    QTest::addRow("forbidden") << QStringLiteral("a\x01\x1F\tb\r\n") + QChar(0xFFFE) + "c"
                               << "a\tb\r\nc";
    // A surrogate without its partner is dropped, while the emoji, a proper pair of surrogates,
    // stays whole.
    QTest::addRow("surrogates") << QStringLiteral("x") + QChar(0xD800) + "y" + QChar(0xDC00) + "😀"
                                << "xy😀";
}

void TestQDPXExport::escapeText()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    QCOMPARE(QDPXExporter::escapeText(text), escaped);
}

void TestQDPXExport::guidsAreRandomVersion4()
{
    // The third group has to begin with the version, 4, and the fourth with 8, 9, a or b, the
    // variant of random GUIDs. Capitals and braces do not match.
    static const QRegularExpression form(
        "^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    QSet<QString> made;
    for (int i = 0; i < 1000; ++i) {
        const QString guid = QDPXExporter::getGuid();
        QVERIFY2(form.match(guid).hasMatch(), qPrintable(guid));
        made.insert(guid);
    }
    QCOMPARE(made.size(), 1000);
}

void TestQDPXExport::validates_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("author");
    QTest::addColumn<QStringList>("sections");
    // In the order of the document: validates() compares the sections with the children of the
    // root as a list, so a section in the wrong place fails too.
    const QStringList all{"Users", "CodeBook", "Variables", "Cases", "Sources", "Notes", "Sets"};
    // A project without any content still lists the current author as a user.
    QTest::addRow("empty project") << "empty"
                                   << "ann" << QStringList{"Users"};
    QTest::addRow("one source") << "one"
                                << "ann" << QStringList{"Users", "Sources"};
    QTest::addRow("full") << "full"
                          << "carl" << all;
    QTest::addRow("structured") << "structured"
                                << "ann" << QStringList{"Users", "CodeBook", "Sources", "Notes"};
    QTest::addRow("protected") << "protected"
                               << "ann" << all;
    QTest::addRow("texts") << "texts"
                           << "ann" << all;
    QTest::addRow("unset times") << "untimed"
                                 << "ann" << QStringList{"Users", "CodeBook", "Sources", "Notes"};
    QTest::addRow("broken tree") << "broken"
                                 << "ann" << QStringList{"Users", "CodeBook", "Variables",
                                                         "Cases", "Sources",  "Sets"};
    QTest::addRow("empty author") << "one"
                                  << "" << QStringList{"Users", "Sources"};
    QTest::addRow("long text") << "long"
                               << "ann" << QStringList{"Users", "Sources"};
}

// Each exported document passes the schema and the checks beyond it, with the sections its
// project calls for.
void TestQDPXExport::validates()
{
    QFETCH(QString, kind);
    QFETCH(QString, author);
    QFETCH(QStringList, sections);
    Document document;
    QString longText;
    if (kind == "one") {
        document.answer(document.source("Only", "ann"), 1, "Just text.");
    } else if (kind == "full" || kind == "protected") {
        document = fullFixture();
    } else if (kind == "structured") {
        document = structuredFixture();
    } else if (kind == "texts") {
        document = textsFixture();
    } else if (kind == "untimed") {
        document = unsetTimesFixture();
    } else if (kind == "long") {
        // Longer than the blocks in which the archive deflates a file on several cores.
        for (int line = 0; longText.size() < 2600000; ++line)
            longText += QStringLiteral("Line %1 of a long interview.\n").arg(line);
        // An ending unlike all the lines before it, without a line break, so that a lost last
        // block would show.
        longText += QStringLiteral("The end.");
        document.answer(document.source("Long", "ann"), 1, longText);
    } else if (kind == "broken") {
        document = brokenTreeFixture();
        // The coding of the missing motif is left out.
    }
    open(document, kind == "protected" ? secret : QString(), author);
    const QString path = m_dir.filePath(kind + ".qdpx");
    const Archive archive = exportTo(path);
    QVERIFY(!archive.document.isEmpty());
    if (kind == "full") {
        // The fixture's archive stays for a look.
        const QString kept = QDir(qEnvironmentVariable("TESSARO_BIN_DIR")).filePath("../exchange");
        QDir().mkpath(kept);
        // QFile::copy() refuses to overwrite, so the copy of an earlier run has to go first; if
        // there is none, the removal merely returns false.
        QFile::remove(kept + "/fixture.qdpx");
        QVERIFY(QFile::copy(path, kept + "/fixture.qdpx"));
    }
    const QString problems = check(archive, document);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    // This project has no codings, so check() compared no passage of it. Here the whole text is
    // compared with what was stored.
    if (kind == "long") {
        QStringList texts;
        for (auto file = archive.files.cbegin(); file != archive.files.cend(); ++file) {
            if (file.key().endsWith(QLatin1String(".txt")))
                texts << QString::fromUtf8(file.value());
        }
        QCOMPARE(texts.size(), 1);
        QCOMPARE(texts.first(), longText);
    }

    const QString schema = validate(archive, kind);
    QVERIFY2(schema.isEmpty(), qPrintable(schema));
    // A second reader, independent of Qt, goes through the archive and tests its entries.
    const QString zip = runChecker("/usr/bin/python3", {"-m", "zipfile", "-t", path});
    QVERIFY2(zip.isEmpty(), qPrintable(zip));

    QDomDocument dom;
    QVERIFY(dom.setContent(archive.document, true));
    QStringList present;
    for (QDomElement child = dom.documentElement().firstChildElement(); !child.isNull();
         child = child.nextSiblingElement())
        present << child.tagName();
    QCOMPARE(present, sections);
    // The current author is among the users and names the writer.
    const QDomElement root = dom.documentElement();
    bool found = false;
    for (QDomElement user = root.firstChildElement("Users").firstChildElement("User");
         !user.isNull(); user = user.nextSiblingElement("User"))
        found = found
                || (user.attribute("name") == author
                    && user.attribute("guid") == root.attribute("modifyingUserGUID"));
    QVERIFY(found);

    if (kind == "texts") {
        // The text file keeps the answer's own characters; the document its escaped forms.
        QVERIFY(archive.document.contains("&amp;&lt;&gt;&quot;'&quot;&quot;\n a"));
        QVERIFY(!archive.document.contains("after"));
    }
    if (kind == "untimed")
        QVERIFY(!archive.document.contains("modifiedDateTime"));
    if (kind == "broken") {
        // Every motif is written once: the orphan at top level, each cycle cut.
        const QDomNodeList codes = dom.elementsByTagName("Code");
        // One Code for each of the fixture's five motifs. Three are at top level, Orphan, Self and
        // one of the cycle; the other two hang below Orphan and below that one.
        QCOMPARE(codes.size(), 5);
        const QDomElement codeBook = root.firstChildElement("CodeBook").firstChildElement("Codes");
        QStringList topLevel;
        for (QDomElement code = codeBook.firstChildElement("Code"); !code.isNull();
             code = code.nextSiblingElement("Code"))
            topLevel << code.attribute("name");
        // The service may repair a motif that is its own parent to a top-level one; the cycle
        // of two stays and is cut at one of its motifs.
        QCOMPARE(topLevel.size(), 3);
        QVERIFY(topLevel.contains("Orphan") && topLevel.contains("Self"));
        QSet<QString> names;
        for (int i = 0; i < codes.size(); ++i)
            names.insert(codes.at(i).toElement().attribute("name"));
        // Five elements with five different names: none is missing and none is written twice.
        QCOMPARE(names.size(), 5);
        QCOMPARE(dom.elementsByTagName("MemberCode").size(), 0);
        QCOMPARE(dom.elementsByTagName("VariableValue").size(), 0);
    }
}

// The document's layout, byte for byte, with GUIDs, the time of writing and the project's path
// masked.
void TestQDPXExport::goldenLayout()
{
    open(fullFixture(), QString(), "carl");
    const Archive archive = exportTo(m_dir.filePath("golden.qdpx"));
    QString masked = archive.document;
    static const QRegularExpression guid(
        "[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
    // Each distinct GUID gets a number at its first occurrence and keeps it, so the masked
    // document still shows which element a reference points to.
    QHash<QString, QString> names;
    QString result;
    int last = 0;
    for (auto it = guid.globalMatch(masked); it.hasNext();) {
        const auto match = it.next();
        // operator[] inserts the new entry before its size is read below, so the first GUID
        // becomes GUID-1 and not GUID-0.
        QString &name = names[match.captured()];
        if (name.isEmpty())
            name = QStringLiteral("GUID-%1").arg(names.size());
        // Copies the text between the previous GUID and this one, then the mask. The text behind
        // the last GUID follows after the loop.
        result += masked.midRef(last, match.capturedStart() - last) + name;
        last = match.capturedEnd();
    }
    result += masked.midRef(last);
    result.replace(QRegularExpression("creationDateTime=\"[^\"]*\""), "creationDateTime=\"TIME\"");
    // Only a name attribute that ends in a numbered project file is masked; the names of users,
    // codes and sources stay in the comparison.
    result.replace(QRegularExpression(" name=\"[^\"]*p\\d+\\.tpj\""), " name=\"PATH\"");
    QFile golden(QFINDTESTDATA("data/fixture.qde"));
    QVERIFY(golden.open(QIODevice::ReadOnly));
    const QString expected = QString::fromUtf8(golden.readAll());
    // The masked document is written out when it differs, so that it can be compared with the
    // stored one by a diff tool.
    if (result != expected) {
        QFile actual(QDir(qEnvironmentVariable("TESSARO_BIN_DIR"))
                         .filePath("../exchange/fixture-actual.qde"));
        actual.open(QIODevice::WriteOnly);
        actual.write(result.toUtf8());
        qWarning() << "written" << actual.fileName();
    }
    QCOMPARE(result, expected);
}

// Sources with equal property values share a case; the later link of a multiple-choice key wins.
void TestQDPXExport::casesGroupSourcesWithEqualValues()
{
    Document document = fullFixture();
    const int four = document.source("Interview four", "ann");
    // These links give the new source the values "f" and "food", which the first interview has as
    // well, so both are expected in one case.
    document.link(four, 1, 1);
    document.link(four, 2, 3);
    // A source without any link gets a case of its own, without values.
    document.source("Without values", "ann");
    open(document);
    const Archive archive = exportTo(m_dir.filePath("cases.qdpx"));
    QDomDocument dom;
    QVERIFY(dom.setContent(archive.document, true));
    QHash<QString, QString> titles;
    const QDomNodeList textSources = dom.elementsByTagName("TextSource");
    for (int i = 0; i < textSources.size(); ++i)
        titles.insert(textSources.at(i).toElement().attribute("guid"),
                      textSources.at(i).toElement().attribute("name"));
    QStringList cases;
    const QDomNodeList elements = dom.elementsByTagName("Case");
    for (int i = 0; i < elements.size(); ++i) {
        // Flattens a case to its children in document order: the text of each value, then the name
        // of each source it refers to. This makes the order of cases, values and sources part of
        // the comparison.
        QStringList parts;
        for (QDomElement child = elements.at(i).firstChildElement(); !child.isNull();
             child = child.nextSiblingElement())
            parts << (child.tagName() == "VariableValue"
                          ? child.firstChildElement("TextValue").text()
                          : titles.value(child.attribute("targetGUID")));
        cases << parts.join(',');
    }
    QCOMPARE(cases,
             (QStringList{"f,food,Interview & \"one\",Interview four", "f,sport,Interview two",
                          "m,food,Interview three", "Without values"}));
}

void TestQDPXExport::secondExportMakesNewGuidsButKeepsDocxNames()
{
    open(fullFixture());
    const auto guidsAndDocx = [](const Archive &archive) {
        QDomDocument dom;
        dom.setContent(archive.document, true);
        QStringList guids, docx;
        const QDomNodeList sources = dom.elementsByTagName("TextSource");
        for (int i = 0; i < sources.size(); ++i) {
            guids << sources.at(i).toElement().attribute("guid");
            docx << sources.at(i).toElement().attribute("richTextPath");
        }
        // One code stands for the elements other than sources, whose GUIDs have to be new as well.
        guids << dom.elementsByTagName("Code").at(0).toElement().attribute("guid");
        return qMakePair(guids, docx);
    };
    const auto first = guidsAndDocx(exportTo(m_dir.filePath("first.qdpx")));
    const auto second = guidsAndDocx(exportTo(m_dir.filePath("second.qdpx")));
    // Three sources and one code. The count also keeps the loop below from passing over an empty
    // list.
    QCOMPARE(first.first.size(), 4);
    for (int i = 0; i < first.first.size(); ++i)
        QVERIFY(first.first.at(i) != second.first.at(i));
    QCOMPARE(second.second, first.second);
}

// A source that the session does not list (stored by another party meanwhile) has no DOCX file
// and no rich-text path; the session's shared invalid source gets no GUID.
void TestQDPXExport::sourceTheSessionLacksHasNoRichText()
{
    Document document = fullFixture();
    open(document);
    TPJFile *session = TPJFile::instance();
    // Removes source 2 from the session's list only. The stored project keeps it, so the export
    // meets a source that the session does not know.
    QVERIFY(session->getSourceModel()->removeModel(2));
    const Archive archive = exportTo(m_dir.filePath("lacking.qdpx"));
    QVERIFY(!archive.document.isEmpty());
    const QString problems = check(archive, document, {1});
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    const QString schema = validate(archive, "lacking");
    QVERIFY2(schema.isEmpty(), qPrintable(schema));
    // For an id it does not list, sourceRef() gives the shared invalid source. A GUID set on it
    // during the export would then appear for every unknown source.
    QVERIFY(session->sourceRef(2).exportGuid().isNull());
}

// A failed DOCX export or a target that cannot be written: false, no archive, an existing one
// kept, and no work folder left behind once the export is over.
void TestQDPXExport::failuresWriteNothing()
{
    open(fullFixture());
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QByteArray oldTemp = qgetenv("TMPDIR");
    // The work folders now go into a folder of this test, where anything left over can be seen.
    qputenv("TMPDIR", temp.path().toLocal8Bit());

    const QString existing = m_dir.filePath("existing.qdpx");
    QFile file(existing);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("old bytes");
    file.close();
    m_exports.fail = true;
    exportTo(existing, false);
    m_exports.fail = false;

    // A path below a regular file cannot be created, whatever the rights of the user running the
    // test.
    QFile regular(m_dir.filePath("regular"));
    QVERIFY(regular.open(QIODevice::WriteOnly));
    regular.close();
    exportTo(regular.fileName() + "/below.qdpx", false);

    qputenv("TMPDIR", oldTemp);
    // The work folders are removed by the machine's cores once each export is over.
    QThreadPool::globalInstance()->waitForDone();
    QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("old bytes"));
    // Looks for hidden files with the archive's name inside them, which would be partly written
    // archives beside the target.
    QCOMPARE(QDir(m_dir.path()).entryList({".*.qdpx.*"}, QDir::Files | QDir::Hidden), QStringList());
}

// The service is gone: the snapshot cannot be had and the existing archive stays as it was.
void TestQDPXExport::failedSnapshotKeepsTheExistingArchive()
{
    open(fullFixture());
    const QString path = m_dir.filePath("kept.qdpx");
    exportTo(path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // Two empty files would be equal as well, so the first export has to have written something
    // before the comparison below means anything.
    QVERIFY(!before.isEmpty());

    TPJFile::instance()->dataHelper().closeConnection();
    exportTo(path, false);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

QTEST_MAIN(TestQDPXExport)
#include "tst_qdpxexport.moc"
