// Save as, the structure and sources copies and the time of the latest change, against the real
// local service on temporary project files; the copies are read back through the service's
// whole-project document and with the sqlite3 program.

#include "dataaccess.h"
#include "message.h"
#include "motifshortcutkey.h"
#include "project.h"
#include "projectkey.h"
#include "testprogram.h"
#include "tpjfile.h"

#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Contains a blank and a letter outside ASCII, so that every step from the password to its hash
// has to treat the text encoding alike.
const QString password = QStringLiteral("pw ü");
// Plain ASCII without characters that JSON escapes, so a search for its bytes in a written
// document would find it if it stood there unencrypted.
const QString secretText = QStringLiteral("What the interview said in confidence.");
// Shared by all sample rows that carry a time, which makes it the latest change of a fresh sample.
// It is in UTC, so the result does not depend on the machine's time zone.
const QDateTime when(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC);

// The fourteen members of the whole-project document.
const QStringList allTables{"preferences",
                            "sources",
                            "source_metadatas",
                            "source_metadata_keys",
                            "source_metadata_values",
                            "questions",
                            "question_answers",
                            "highlights",
                            "memos",
                            "motifs",
                            "group_motifs",
                            "groups",
                            "motif_shortcut_keys",
                            "chat_messages"};

// Session, service and Project all take a project as an object that names its file; this wraps a
// path in that form.
QJsonObject info(const QString &file)
{
    return QJsonObject{{QStringLiteral("name"), file}};
}

// Reads the file without the service, and so sees what was really written. If the program is
// missing, fails or takes longer than ten seconds, the result is empty and the caller's comparison
// fails.
QString sqlite(const QString &file, const QString &statement)
{
    QProcess process;
    process.start(QStringLiteral("sqlite3"), {file, statement});
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString openLock(const QString &file)
{
    return sqlite(file, QStringLiteral("select value from tbl_preference where "
                                       "key='___db_open_lock'"));
}

// A file that cannot be opened gives the same empty result as an empty one; the callers compare
// with content they know.
QByteArray fileBytes(const QString &file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// The project file's whole-project document as the service hands it out.
QJsonObject document(const QString &file)
{
    // If the service delivers no document, the result is an empty object, in which each table
    // looks empty.
    const Message message = TPJFile::instance()->dataHelper().getProjectAsJSON(info(file));
    return message.data.value(QLatin1String("project_json")).toObject();
}

// Gives the value of the first row with this key, or a null string if there is none.
QString preference(const QJsonObject &document, const QString &key)
{
    for (const QJsonValue &row : document.value(QLatin1String("preferences")).toArray()) {
        if (row[QLatin1String("key")].toString() == key)
            return row[QLatin1String("value")].toString();
    }
    return QString();
}

// A project with one row in each of the fourteen tables, protected by the password, written as
// a new file.
bool writeSample(const QString &file, bool singleQuestion)
{
    // The rows all have the id 1 and refer to each other by it. Questions and preferences are not
    // filled here, yet exports() expects rows in both, so they have to come from Project itself.
    Project sample(singleQuestion);
    sample.sourceList.append(Source(1, QStringLiteral("Interview"), QString(), "ann", when));
    sample.answerList.append(QuestionAnswer(1, 1, 1, "ann", secretText, when));
    sample.motifList.append(
        Motif(1, -1, QColor("#112233"), QStringLiteral("Trust"), QString(), when, "ann", 10, 20));
    sample.highlightList.append(
        Highlight(1, 1, 1, 1, QColor(), 0, 4, 4, "ann", when, 0, 0, 0, false));
    sample.memoList.append(Memo(1, 1, 1, QStringLiteral("note"), 0, 4, 4, "ann", when, 0, 0));
    sample.groupList.append(Group(1, QStringLiteral("Themes")));
    sample.motifGroupList.append(MotifGroup(1, 1, 1));
    sample.sourceMetadataKeyList.append(SourceMetadataKey(1, false, false, "Age"));
    sample.sourceMetadataValueList.append(SourceMetadataValue(1, 1, QStringLiteral("30")));
    sample.sourceMetadataList.append(SourceMetadata(1, 1, 1, 1, "ann", when));
    sample.motifShortcutKeyList.append(MotifShortcutKey(QStringLiteral("1"), 1, "ann"));
    sample.chatMessageList.append(ChatMessage(1, QStringLiteral("hello"), "ann", when));
    return sample.writeProject(info(file), password).status;
}

} // namespace

// All tests work on the one session object, opened once for the whole run, and leave it without a
// project through cleanup(). The temporary folder lasts as long as the test object, so each test
// and each row uses file names or a subfolder of its own.
class TestSaveAs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void saveAs_data();
    void saveAs();
    void protectedCopyTakesEveryChange();
    void exports_data();
    void exports();
    void exportsOfAProjectThatCannotBeRead();
    void lastModification();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

void TestSaveAs::initTestCase()
{
    QVERIFY(m_dir.isValid());
    TPJFile *session = TPJFile::instance();
    session->init();
    QVERIFY(session->dataHelper().connectToServer(false));
}

// Runs after every row, also when a check failed halfway, so the next row starts with no project
// open; lastModification() depends on that for its first check. In rows that have closed the
// project already, close() is called a second time.
void TestSaveAs::cleanup()
{
    TPJFile::instance()->close();
}

// Ends the session while the temporary folder still exists, as the folder goes only with the test
// object.
void TestSaveAs::cleanupTestCase()
{
    TPJFile::instance()->closeAndReset();
}

void TestSaveAs::saveAs_data()
{
    // Relative to the folder of the row, as is the next column.
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("opened"); // the copy that is open afterwards; empty: refused
    QTest::addColumn<bool>("projectOpen");

    // "a" becomes "a.tpj", while the ending in the next row counts as present although it is in
    // capitals and is not added again.
    QTest::addRow("extension added") << "a"
                                     << "a.tpj" << true;
    QTest::addRow("capital extension kept") << "B.TPJ"
                                            << "B.TPJ" << true;
    // Another spelling of the open file's own path: it leads through the folder d, which saveAs()
    // creates for this purpose, and back. The next row reaches the same file through the added
    // extension.
    QTest::addRow("open file spelt otherwise") << "d/../original.tpj" << QString() << true;
    QTest::addRow("open file without extension") << "original" << QString() << true;
    QTest::addRow("existing other file") << "other.tpj" << QString() << true;
    // The folder is not created on the way; the save is refused.
    QTest::addRow("missing folder") << "missing/x.tpj" << QString() << true;
    QTest::addRow("no project open") << "n.tpj" << QString() << false;
}

void TestSaveAs::saveAs()
{
    QFETCH(QString, target);
    QFETCH(QString, opened);
    QFETCH(bool, projectOpen);
    TPJFile *session = TPJFile::instance();
    // A folder named after the row, so that files left by one row cannot change the listing or the
    // outcome of another.
    const QDir row(path(QString::fromLatin1(QTest::currentDataTag())));
    QVERIFY(row.mkpath(QStringLiteral("d")));
    const QString original = row.filePath(QStringLiteral("original.tpj"));
    QVERIFY(session->openProject(info(original), true, QString(), true, true));
    const QString other = row.filePath(QStringLiteral("other.tpj"));
    {
        // Not a project at all: its bytes must be the same after a refused save.
        QFile out(other);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("someone else's file");
    }
    if (!projectOpen)
        session->close();
    // Taken after the project may have been closed and just before the save, so any difference
    // later comes from saveAs() alone. Only files are listed, which leaves out the folder d.
    const QStringList before = row.entryList(QDir::Files);

    QCOMPARE(session->saveAs(row.filePath(target)), !opened.isEmpty());
    // A refusal must leave no trace: the same project open or closed as before, no new file, and
    // the other file untouched.
    if (opened.isEmpty()) {
        QCOMPARE(session->isOpened(), projectOpen);
        if (projectOpen)
            QCOMPARE(session->fileName(), original);
        QCOMPARE(row.entryList(QDir::Files), before);
        QCOMPARE(fileBytes(other), QByteArray("someone else's file"));
        return;
    }
    QVERIFY(session->isOpened());
    QCOMPARE(session->fileName(), row.filePath(opened));
    QCOMPARE(session->currentProject().value(QLatin1String("project_uuid")), QJsonValue(""));
    QStringList expected = before + QStringList{opened};
    // QDir sorts names without regard to case by default, so the expected list has to be sorted
    // the same way.
    expected.sort(Qt::CaseInsensitive);
    QCOMPARE(row.entryList(QDir::Files), expected);
    // The original was opened in this mode, and the copy has to keep it.
    QVERIFY(session->singleQuestionMode());
}

// A protected project: the copy opens under the same password with its texts readable, holds the
// codings sent just before, and takes the open lock, which close clears in both files.
void TestSaveAs::protectedCopyTakesEveryChange()
{
    TPJFile *session = TPJFile::instance();
    const QString original = path(QStringLiteral("protected.tpj"));
    const QString copy = path(QStringLiteral("protected copy.tpj"));
    QVERIFY(writeSample(original, false));
    QVERIFY(session->openProject(info(original), false, password, false, false));
    const QByteArray digest = session->passwordHash();
    QCOMPARE(digest, ProjectKey::passwordHash(password));
    // Adds 200 codings to the one of the sample, 201 in all. Start and end stay in a small range,
    // for example 1 and 4 for id 31. Nothing waits between the last of them and saveAs(), so the
    // copy must include changes only just sent.
    for (int id = 2; id <= 201; ++id)
        session->saveHighlight(
            Highlight(id, 1, 1, 1, QColor(), id % 30, 3, id % 30 + 3, "ann", when, 0, 0, 0, false));

    QVERIFY(session->saveAs(copy));
    QCOMPARE(session->fileName(), copy);
    QCOMPARE(session->passwordHash(), digest);
    QCOMPARE(session->answer(1).textAnswer(), secretText);
    QCOMPARE(session->highlightIds().size(), 201);
    // Asked of the session, which now works on the copy: the lock is taken there as long as the
    // copy is open.
    QCOMPARE(session->getPreference(QStringLiteral("___db_open_lock"), QVariant()), QVariant("1"));
    session->close();

    // Read after close() and directly from the files. The original counts too, since it was left
    // by saveAs() and not by a close of its own.
    QCOMPARE(openLock(original), QStringLiteral("0"));
    QCOMPARE(openLock(copy), QStringLiteral("0"));
    QCOMPARE(sqlite(copy, QStringLiteral("select count(*) from tbl_highlight")),
             QStringLiteral("201"));
    // Opened as usual, the copy asks nothing.
    QSignalSpy asked(session, &TPJFile::awaitingOpenConfirmationChanged);
    QVERIFY(session->openProject(info(copy), false, password, false, false));
    QCOMPARE(asked.count(), 0);
}

void TestSaveAs::exports_data()
{
    QTest::addColumn<bool>("singleQuestion");
    QTest::addColumn<bool>("structure");
    // The tables that must have rows in the copy; the others out of allTables must be empty.
    QTest::addColumn<QStringList>("kept");

    const QStringList structure{"preferences",          "groups",
                                "group_motifs",         "motifs",
                                "source_metadata_keys", "source_metadata_values"};
    const QStringList sources{"preferences",
                              "sources",
                              "source_metadatas",
                              "source_metadata_keys",
                              "source_metadata_values",
                              "questions",
                              "question_answers"};
    QTest::addRow("structure, structured") << false << true << structure;
    // In free flow the structure copy takes the questions along as well, whereas the sources copy
    // keeps the same tables in both modes.
    QTest::addRow("structure, free flow") << true << true << structure + QStringList{"questions"};
    QTest::addRow("sources, structured") << false << false << sources;
    QTest::addRow("sources, free flow") << true << false << sources;
}

// Each copy holds exactly its tables, under the original's password; the original stays open.
void TestSaveAs::exports()
{
    QFETCH(bool, singleQuestion);
    QFETCH(bool, structure);
    QFETCH(QStringList, kept);
    TPJFile *session = TPJFile::instance();
    const QDir row(path(QString::fromLatin1(QTest::currentDataTag())));
    QVERIFY(row.mkpath(QStringLiteral(".")));
    const QString original = row.filePath(QStringLiteral("original.tpj"));
    const QString copy = row.filePath(QStringLiteral("copy")); // no extension is added
    QVERIFY(writeSample(original, singleQuestion));
    QVERIFY(session->openProject(info(original), false, password, false, true));
    // Lets the same checks run for both exports, the first call and the refused repeat alike.
    const auto exportTo = [&](const QString &file) {
        return structure ? session->exportTPJStructure(file) : session->exportTPJSources(file);
    };

    // The exports answer with a list of success and message. Unlike saveAs(), they leave the
    // session on the original, as the next checks show.
    QCOMPARE(exportTo(copy), (QVariantList{true, QString()}));
    QVERIFY(session->isOpened());
    QCOMPARE(session->fileName(), original);
    QCOMPARE(session->passwordHash(), ProjectKey::passwordHash(password));

    const QJsonObject written = document(copy);
    // One comparison covers both directions: a kept table must have rows and any other must have
    // none. For the structure copy, empty motifs would fail just as filled highlights would.
    for (const QString &table : allTables)
        QVERIFY2(written.value(table).toArray().isEmpty() != kept.contains(table),
                 qPrintable(table));
    QCOMPARE(preference(written, "___db_encrypted"), QStringLiteral("1"));
    // The original is open and locked at this moment, but the copy must not inherit the lock.
    QCOMPARE(preference(written, "___db_open_lock"), QStringLiteral("0"));
    QCOMPARE(preference(written, "___single_question"), QString::number(singleQuestion));
    // The same object is tried first without and then with the password, so a failed attempt must
    // not spoil the next one.
    Project reread(info(copy));
    QVERIFY(!reread.parseProject(QString()));
    QVERIFY(reread.parseProject(password));
    // Only the sources copy holds answers. The text must not be readable in the document, and has
    // to come back whole once the password is given.
    if (!structure) {
        QVERIFY(!QJsonDocument(written).toJson().contains(secretText.toUtf8()));
        QCOMPARE(reread.answerList.size(), 1);
        QCOMPARE(reread.answerList.first().textAnswer(), secretText);
    }

    // An existing target is refused with an empty message and left alone.
    const QByteArray bytes = fileBytes(copy);
    QCOMPARE(exportTo(copy), (QVariantList{false, QString()}));
    QCOMPARE(fileBytes(copy), bytes);
}

// The document of the open project cannot be had (its folder went away while it is open): each
// export says so, writes nothing, and the project stays open.
void TestSaveAs::exportsOfAProjectThatCannotBeRead()
{
    TPJFile *session = TPJFile::instance();
    const QDir folder(path(QStringLiteral("unreadable")));
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    const QString original = folder.filePath(QStringLiteral("original.tpj"));
    QVERIFY(writeSample(original, false));
    QVERIFY(session->openProject(info(original), false, password, false, true));
    const QString moved = path(QStringLiteral("moved away"));
    // Takes the file from under the open project. The targets below lie outside this folder, so a
    // refusal can only come from reading the original, not from writing.
    QVERIFY(QDir().rename(folder.path(), moved));

    QCOMPARE(session->exportTPJStructure(path(QStringLiteral("structure.tpj"))),
             (QVariantList{false, QStringLiteral("Unable to collect structure to export.")}));
    QCOMPARE(session->exportTPJSources(path(QStringLiteral("sources.tpj"))),
             (QVariantList{false, QStringLiteral("Unable to collect sources to export.")}));
    QVERIFY(!QFile::exists(path(QStringLiteral("structure.tpj"))));
    QVERIFY(!QFile::exists(path(QStringLiteral("sources.tpj"))));
    // Puts the folder back before cleanup() closes the project, so the file is in its place again
    // by then.
    QVERIFY(QDir().rename(moved, folder.path()));
    QVERIFY(session->isOpened());
    QCOMPARE(session->fileName(), original);
    QCOMPARE(session->motifIds().size(), 1);
}

void TestSaveAs::lastModification()
{
    TPJFile *session = TPJFile::instance();
    // With no project open there is no change to report, which is expressed as -1.
    QCOMPARE(session->getLastModification(), qlonglong(-1));
    const QString file = path(QStringLiteral("modified.tpj"));
    QVERIFY(writeSample(file, true));
    QVERIFY(session->openProject(info(file), false, password, false, true));
    // The sample's rows with a time all carry the same one, so the maximum over the tables is
    // exactly this value.
    QCOMPARE(session->getLastModification(), when.toMSecsSinceEpoch());

    // The service stamps the new coding with its own time.
    session->saveHighlight(Highlight(2, 1, 1, 1, QColor(), 0, 2, 2, "ann", when, 0, 0, 0, false));
    // Asked right after saving, without a wait in the test. The coding was passed in with the old
    // time, so a later result means that the service's stamp has already arrived.
    const qlonglong latest = session->getLastModification();
    QVERIFY(latest > when.toMSecsSinceEpoch());
    // The session's own coding must carry the stamp too, and not the time it was saved with.
    QCOMPARE(latest, session->highlight(2).timestamp().toMSecsSinceEpoch());
}

TESSARO_TEST_GUILESS_MAIN(TestSaveAs)
#include "tst_saveas.moc"
