// Opening, creating and protecting projects against the real local service on temporary
// project files: the reserved preferences of a new project, the password checks, the file-type
// check, the open lock, the signals of an open, the replaced file of a new project, preference
// defaults and backups.

#include "fakeservicescript.h"
#include "project.h"
#include "projectgenerator.h"
#include "projectkey.h"
#include "testprogram.h"
#include "tpjfile.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Runs one statement on a closed project file with the sqlite3 program; its output, trimmed.
QString sqlite(const QString &file, const QString &statement)
{
    // Needs the sqlite3 program on the search path. The arguments go in as a list, so no shell
    // quoting is involved. A statement without output gives an empty string, and so does a program
    // that does not start.
    QProcess process;
    process.start(QStringLiteral("sqlite3"), {file, statement});
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString storedPreference(const QString &file, const QString &key)
{
    // An absent preference and one with an empty value both read as an empty string. Where the
    // difference counts, ask for count(*) instead, as ignoreLockLeavesTheLockAlone does.
    return sqlite(file, QStringLiteral("select value from tbl_preference where key='%1'").arg(key));
}

QJsonObject info(const QString &file)
{
    return QJsonObject{{QStringLiteral("name"), file}};
}

QByteArray fileBytes(const QString &file)
{
    QFile in(file);
    // A missing or unreadable file gives the same empty array as an empty file, so comparing two
    // results says something only if one is known to have content.
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// A small generated project with that many motifs.
void generateSmall(const QString &file, int motifs)
{
    // Written by the generator, without the session. The motif count tells the projects apart
    // afterwards: 7 or 3 in the generated ones, 0 in a new one.
    tessaro::bench::ProjectSize size;
    size.sources = 4;
    size.codings = 5;
    size.memos = 1;
    size.motifs = motifs;
    tessaro::bench::generateProject(file.toStdString(), size);
}

// The session's signals of the open and close protocol, in order.
class SignalLog : public QObject
{
public:
    explicit SignalLog(TPJFile *session)
    {
        // log(name) returns a slot that appends that name. The captured pointer refers to a string
        // literal, so it stays valid as long as the connection. With this as the context object
        // the connections end with the log, so it records from its construction to the end of its
        // scope.
        const auto log = [this](const char *name) {
            return [this, name] { entries.append(QString::fromLatin1(name)); };
        };
        connect(session, &TPJFile::fileClosed, this, log("fileClosed"));
        connect(session, &TPJFile::isOpenedChanged, this, log("isOpenedChanged"));
        connect(session, &TPJFile::isOwnerChanged, this, log("isOwnerChanged"));
        connect(session, &TPJFile::sourcesChanged, this, log("sourcesChanged"));
        connect(session, &TPJFile::motifsUpdated, this, log("motifsUpdated"));
        connect(session, &TPJFile::metadataUpdated, this, log("metadataUpdated"));
        connect(session, &TPJFile::highlightsUpdated, this, log("highlightsUpdated"));
        connect(session, &TPJFile::singleQuestionModeChanged, this,
                log("singleQuestionModeChanged"));
        connect(session, &TPJFile::awaitingOpenConfirmationChanged, this,
                log("awaitingOpenConfirmationChanged"));
        connect(session, &TPJFile::fileOpened, this, log("fileOpened"));
    }
    QStringList entries;
};

// These six go out together and in this order. Switching between projects sends the group twice,
// and a refused creation still sends it once.
const QStringList announcement{"isOpenedChanged", "isOwnerChanged",  "sourcesChanged",
                               "motifsUpdated",   "metadataUpdated", "highlightsUpdated"};

} // namespace

// One session and one temporary directory serve all tests, so a test needs file names of its own
// unless it means to replace a file. cleanup() closes the project after each test row, also after
// a failed one.
class TestProjectOpen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void createAndReopen_data();
    void createAndReopen();
    void missingFileType();
    void openLock();
    void ignoreLockLeavesTheLockAlone();
    void signalsOfAnOpenAfterAnother();
    void createNewReplacesOnlyProjects();
    void preferenceDefaults_data();
    void preferenceDefaults();
    void backups();
    // Has to stay last: it ends with the session's connection closed, and the tests before it rely
    // on the one made in initTestCase.
    void refusedOpenRestoresTheReplacedFile();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // A closed project made by the session: free flow unless told, without password.
    QString created(const QString &name, const QString &password = QString());

    QTemporaryDir m_dir;
};

void TestProjectOpen::initTestCase()
{
    QVERIFY(m_dir.isValid());
    TPJFile *session = TPJFile::instance();
    session->init();
    QVERIFY(session->dataHelper().connectToServer(false));
}

void TestProjectOpen::cleanup()
{
    TPJFile::instance()->close();
}

void TestProjectOpen::cleanupTestCase()
{
    TPJFile::instance()->closeAndReset();
}

QString TestProjectOpen::created(const QString &name, const QString &password)
{
    TPJFile *session = TPJFile::instance();
    const QString file = path(name);
    // The arguments are the project, whether to create it, the password, the single-question mode
    // and whether to ignore the open lock. Ignoring the lock leaves the file without a lock row,
    // so tests can insert one themselves. An empty name tells the caller that the creation failed.
    if (!session->openProject(info(file), true, password, true, true))
        return QString();
    session->close();
    return file;
}

void TestProjectOpen::createAndReopen_data()
{
    QTest::addColumn<bool>("singleQuestion");
    QTest::addColumn<QString>("password");

    QTest::addRow("free flow") << true << QString();
    QTest::addRow("structured") << false << QString();
    // The space and the non-ASCII letter put the text encoding of the password to the test, on
    // creating and on reopening.
    QTest::addRow("free flow with password") << true << QStringLiteral("s3cret ü");
    QTest::addRow("structured with password") << false << QStringLiteral("x");
}

void TestProjectOpen::createAndReopen()
{
    QFETCH(bool, singleQuestion);
    QFETCH(QString, password);
    TPJFile *session = TPJFile::instance();
    const QString file = path(QStringLiteral("%1.tpj").arg(QTest::currentDataTag()));

    QVERIFY(session->openProject(info(file), true, password, singleQuestion, true));
    QCOMPARE(session->singleQuestionMode(), singleQuestion);
    // A new project starts with one question of order 1 in both modes, checked in the model here
    // and in the file after the close.
    QCOMPARE(session->getQuestionModel()->rowCount(), 1);
    QCOMPARE(session->getQuestionModel()->get(0).questionOrder(), 1);
    QCOMPARE(session->passwordHash(),
             password.isEmpty() ? QByteArray() : ProjectKey::passwordHash(password));
    session->close();

    QCOMPARE(storedPreference(file, "___db_version"), QStringLiteral("5"));
    QCOMPARE(storedPreference(file, "___cloud_version"), QStringLiteral("1"));
    QCOMPARE(storedPreference(file, "___single_question"), QString::number(singleQuestion ? 1 : 0));
    QCOMPARE(storedPreference(file, "___db_encrypted"), password.isEmpty() ? "0" : "1");
    const QString hash = storedPreference(file, "___db_hash");
    QCOMPARE(hash.isEmpty(), password.isEmpty());
    QVERIFY(!hash.contains(ProjectKey::checkText()));
    QCOMPARE(sqlite(file, "select count(*), min(questionOrder) from tbl_question"),
             QStringLiteral("1|1"));

    // Right, wrong and no password.
    QVERIFY(session->openProject(info(file), false, password, false, true));
    QCOMPARE(session->singleQuestionMode(), singleQuestion);
    if (!password.isEmpty()) {
        // The document of the open project agrees with the session on the right digest only.
        QVERIFY(session->getAsProject()->setPasswordHash(session->passwordHash()));
        QVERIFY(!session->getAsProject()->setPasswordHash(ProjectKey::passwordHash("other")));
    }
    session->close();
    // With an empty password this tries "!", so the unprotected rows are refused as well. After
    // the refusal neither an open project nor a password hash may remain.
    QVERIFY(!session->openProject(info(file), false, password + QStringLiteral("!"), false, true));
    QCOMPARE(session->getLastOpenError(), QStringLiteral("Invalid password supplied!"));
    QVERIFY(!session->isOpened());
    QVERIFY(session->passwordHash().isEmpty());
    // One call covers both cases: without a password the open succeeds exactly when the project
    // has none. A success also has to clear the error text that the refusal above left.
    QCOMPARE(session->openProject(info(file), false, QString(), false, true), password.isEmpty());
    QCOMPARE(session->getLastOpenError(),
             password.isEmpty() ? QString()
                                : QStringLiteral("Project is encrypted but no password provided!"));
    session->close();
    if (password.isEmpty()) {
        // An unprotected project refuses a password; without "___db_encrypted" it opens.
        QVERIFY(!session->openProject(info(file), false, QStringLiteral("p"), false, true));
        QCOMPARE(session->getLastOpenError(), QStringLiteral("Invalid password supplied!"));
        sqlite(file, "delete from tbl_preference where key='___db_encrypted'");
        QVERIFY(session->openProject(info(file), false, QString(), false, true));
    }
}

void TestProjectOpen::missingFileType()
{
    TPJFile *session = TPJFile::instance();
    const QString file = created(QStringLiteral("notype.tpj"));
    QVERIFY(!file.isEmpty());
    // The open puts "___cloud_version" back before it stops at the missing file type, which is why
    // the last check of this test finds it again.
    sqlite(file, "delete from tbl_preference where key in ('___single_question', "
                 "'___cloud_version')");
    QVERIFY(!session->openProject(info(file), false, QString(), false, true));
    QCOMPARE(session->getLastOpenError(),
             QStringLiteral("Failed to read file type (free flow/multiple question)."));
    QVERIFY(!session->isOpened());
    QCOMPARE(storedPreference(file, "___cloud_version"), QStringLiteral("1"));
}

void TestProjectOpen::openLock()
{
    TPJFile *session = TPJFile::instance();
    const QString file = created(QStringLiteral("locked.tpj"));
    // Stands for another session that holds the project. The plain insert meets no existing row,
    // since created() opened the file with the lock ignored.
    sqlite(file, "insert into tbl_preference values ('___db_open_lock', '1')");
    // openProject does not return until the question is answered, so the answer must be scheduled
    // before the call. The timer fires inside that wait, and the lambda takes open by value
    // because answerLater has returned by then.
    const auto answerLater = [session](bool open) {
        QTimer::singleShot(50, session, [session, open] {
            QVERIFY(session->awaitingOpenConfirmation());
            // A second open from inside the wait is refused and changes nothing.
            QVERIFY(!session->openProject(info("/elsewhere.tpj"), true, QString(), true));
            QVERIFY(session->getLastOpenError().isEmpty());
            session->confirmOpenAlreadyOpenedFile(open);
        });
    };

    // Declining is not an error: the call returns false with an empty error text, and the lock
    // stays with its holder.
    answerLater(false);
    QVERIFY(!session->openProject(info(file), false, QString(), false));
    QCOMPARE(session->getLastOpenError(), QString());
    QVERIFY(!session->isOpened());
    QVERIFY(!session->awaitingOpenConfirmation());
    QCOMPARE(storedPreference(file, "___db_open_lock"), QStringLiteral("1"));

    // Confirming takes the lock over, so the close that follows releases it by writing "0".
    answerLater(true);
    QVERIFY(session->openProject(info(file), false, QString(), false));
    session->close();
    QCOMPARE(storedPreference(file, "___db_open_lock"), QStringLiteral("0"));

    // Nothing pending: the answer changes nothing. An unlocked project takes the lock.
    session->confirmOpenAlreadyOpenedFile(true);
    // No answer is scheduled here, so the open must not ask. It finds the "0" that the close above
    // wrote.
    QVERIFY(session->openProject(info(file), false, QString(), false));
    QVERIFY(!session->awaitingOpenConfirmation());
    QCOMPARE(session->getPreference("___db_open_lock", QVariant()), QVariant("1"));
}

void TestProjectOpen::ignoreLockLeavesTheLockAlone()
{
    TPJFile *session = TPJFile::instance();
    const QString file = created(QStringLiteral("ignored.tpj"));
    QCOMPARE(storedPreference(file, "___db_open_lock"), QString());
    QVERIFY(session->openProject(info(file), false, QString(), false, true));
    session->close();
    // count(*) tells an absent row from an empty value: opening with the lock ignored must not
    // create the row.
    QCOMPARE(sqlite(file, "select count(*) from tbl_preference where key='___db_open_lock'"),
             QStringLiteral("0"));
    sqlite(file, "insert into tbl_preference values ('___db_open_lock', '1')");
    // The lock is set now, and still the open must not ask. Its close leaves the "1" in place,
    // since it did not take the lock.
    QSignalSpy asked(session, &TPJFile::awaitingOpenConfirmationChanged);
    QVERIFY(session->openProject(info(file), false, QString(), false, true));
    session->close();
    QCOMPARE(asked.count(), 0);
    QCOMPARE(storedPreference(file, "___db_open_lock"), QStringLiteral("1"));
}

void TestProjectOpen::signalsOfAnOpenAfterAnother()
{
    TPJFile *session = TPJFile::instance();
    const QString first = created(QStringLiteral("first.tpj"));
    const QString second = path(QStringLiteral("second.tpj"));
    generateSmall(second, 7);
    QVERIFY(session->openProject(info(first), false, QString(), false, true));

    // Created after the first open, so it records just the second one, including the close of the
    // first project.
    SignalLog log(session);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(session->openProject(info(second), false, QString(), false, true));
    QVERIFY(timer.elapsed() >= 600);
    // fileClosed comes first and fileOpened last, so a listener to fileOpened can count on the
    // rest being announced. The mode change falls between the two groups.
    QCOMPARE(log.entries, QStringList{"fileClosed"} + announcement
                              + QStringList{"singleQuestionModeChanged"} + announcement
                              + QStringList{"fileOpened"});
    QCOMPARE(session->getMotifModel()->rowCount(), 7);
    QCOMPARE(session->currentProject(), info(second));
}

void TestProjectOpen::createNewReplacesOnlyProjects()
{
    TPJFile *session = TPJFile::instance();
    const QString project = path(QStringLiteral("replaced.tpj"));
    generateSmall(project, 3);
    // Creating over a project replaces it: 3 motifs and 4 sources before, none after. The file
    // moved aside meanwhile must be gone too, which the search for "replaced.tpj.*" checks.
    QVERIFY(session->openProject(info(project), true, QString(), false, true));
    QCOMPARE(session->getMotifModel()->rowCount(), 0);
    session->close();
    QCOMPARE(sqlite(project, "select count(*) from tbl_source"), QStringLiteral("0"));
    QCOMPARE(QDir(m_dir.path()).entryList({"replaced.tpj.*"}), QStringList());

    const QString notes = path(QStringLiteral("notes.txt"));
    {
        // The inner block closes the file, so its bytes are written out before the session looks
        // at it.
        QFile out(notes);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("keep me");
    }
    SignalLog log(session);
    QVERIFY(!session->openProject(info(notes), true, QString(), true, true));
    QCOMPARE(session->getLastOpenError(), QStringLiteral("Failed to overwrite existing file!"));
    QCOMPARE(fileBytes(notes), QByteArray("keep me"));
    // No project was open and none was opened, so fileClosed and fileOpened are absent.
    QCOMPARE(log.entries, announcement);
}

void TestProjectOpen::preferenceDefaults_data()
{
    QTest::addColumn<QVariant>("defaultValue");
    QTest::addRow("int") << QVariant(42);
    QTest::addRow("bool") << QVariant(false);
    QTest::addRow("invalid") << QVariant();
    QTest::addRow("list") << QVariant(QStringList{"a", "b"});
}

void TestProjectOpen::preferenceDefaults()
{
    QFETCH(QVariant, defaultValue);
    TPJFile *session = TPJFile::instance();
    // Creates prefs.tpj again over the one of the row before, which also removes that row's
    // "Present.Key".
    QVERIFY(session->openProject(info(path("prefs.tpj")), true, QString(), true, true));
    const QVariant read = session->getPreference(QStringLiteral("Absent.Key"), defaultValue);
    // QVariants of different numeric types can compare equal, such as false and 0, so the type is
    // checked separately.
    QCOMPARE(read.userType(), defaultValue.userType());
    QCOMPARE(read, defaultValue);
    QVERIFY(session->savePreference(QStringLiteral("Present.Key"), true));
    // The saved true reads back as the text "1", and the default no longer has any influence on
    // value or type.
    QCOMPARE(session->getPreference(QStringLiteral("Present.Key"), defaultValue), QVariant("1"));
}

void TestProjectOpen::backups()
{
    TPJFile *session = TPJFile::instance();
    const QString file = created(QStringLiteral("backed.tpj"));
    const QString backup = file + QStringLiteral(".bak");
    const QUrl url = QUrl::fromLocalFile(file);
    QVERIFY(session->openProject(info(file), false, QString(), false, true));

    QVERIFY(session->makeBackup(url));
    QCOMPARE(fileBytes(backup), fileBytes(file));
    QVERIFY(!QFile::exists(backup + QStringLiteral(".tmp")));

    // A rotation: a change saved just before the backup is in the new copy.
    QVERIFY(session->savePreference(QStringLiteral("Changed.Before.Backup"), 7));
    QVERIFY(session->makeBackup(url));
    QCOMPARE(storedPreference(backup, "Changed.Before.Backup"), QStringLiteral("7"));
    QVERIFY(!QFile::exists(backup + QStringLiteral(".tmp")));
    session->close();

    // A failed copy brings the older backup back.
    const QByteArray older = fileBytes(backup);
    // The directory gets a backup but no project file, so the copy must fail. The older backup
    // then has to be back under its own name, with no ".tmp" left.
    const QString missing = path(QStringLiteral("gone/backed.tpj"));
    QVERIFY(QDir().mkpath(path(QStringLiteral("gone"))));
    QVERIFY(QFile::copy(backup, missing + QStringLiteral(".bak")));
    QVERIFY(!session->makeBackup(QUrl::fromLocalFile(missing)));
    QCOMPARE(fileBytes(missing + QStringLiteral(".bak")), older);
    QVERIFY(!QFile::exists(missing + QStringLiteral(".bak.tmp")));

    // A copy taken before the open is the backup: it holds nothing that the open wrote (the
    // open lock), and the older backup stays until it takes its place.
    const QByteArray beforeOpen = fileBytes(file);
    const QByteArray previous = fileBytes(backup);
    // Copies the project aside and leaves the backup as it is; the next makeBackup uses that copy.
    // The order of prepareBackup, openProject and makeBackup is what keeps the open lock out of
    // the backup.
    QVERIFY(session->prepareBackup(url));
    QCOMPARE(fileBytes(backup), previous);
    // The lock is not ignored this time, so the open writes it. No lock was set in the file, so
    // nothing is asked.
    QVERIFY(session->openProject(info(file), false, QString(), false, false));
    QCOMPARE(storedPreference(file, "___db_open_lock"), QStringLiteral("1"));
    QVERIFY(session->makeBackup(url));
    QCOMPARE(fileBytes(backup), beforeOpen);
    QVERIFY(storedPreference(backup, "___db_open_lock") != QStringLiteral("1"));
    // The pattern needs something after ".bak.", so it does not match the backup itself and finds
    // leftover side files.
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("backed.tpj.bak.*")}, QDir::Files),
             QStringList());
    session->close();

    // A copy taken for an open that fails is dropped.
    QVERIFY(session->prepareBackup(url));
    // The directory does not exist, so the open fails. The project file has changed since
    // beforeOpen through the lock written above, so the last check would notice if the new copy
    // had become the backup.
    QVERIFY(!session->openProject(info(path(QStringLiteral("nowhere/none.tpj"))), false, QString(),
                                  false, true));
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("backed.tpj.bak.*")}, QDir::Files),
             QStringList());
    QCOMPARE(fileBytes(backup), beforeOpen);
}

void TestProjectOpen::refusedOpenRestoresTheReplacedFile()
{
    TPJFile *session = TPJFile::instance();
    const QString file = created(QStringLiteral("kept.tpj"), QStringLiteral("pw"));
    const QByteArray before = fileBytes(file);
    // Without this, a failed read would give an empty array, and two failed reads would compare
    // equal below.
    QVERIFY(!before.isEmpty());
    {
        // A service that refuses every open: the new project fails after the file moved aside.
        FakeService fake(FakeService::script(QJsonArray{FakeService::reply(
            QStringLiteral("dbOpen"),
            QStringLiteral("{\"data\":{\"dbOpen\":null},\"errors\":[{\"message\":\"no\"}]}"))}));
        // Connects anew, so that the session talks to the fake service and no longer to the one
        // from initTestCase.
        QVERIFY(session->dataHelper().connectToServer(false));
        QVERIFY(!session->openProject(info(file), true, QString(), true, true));
        QCOMPARE(session->getLastOpenError(), QStringLiteral("Unable to open project."));
        QCOMPARE(fileBytes(file), before);
        QCOMPARE(QDir(m_dir.path()).entryList({"kept.tpj.*"}), QStringList());
        // Closed while the fake service still exists; the checks after the block need a session
        // without a connection.
        session->dataHelper().closeConnection();
    }
    // Without a connection nothing else happens.
    SignalLog log(session);
    // In contrast to the refused creation in createNewReplacesOnlyProjects, this open must not
    // even send the announcement signals.
    QVERIFY(!session->openProject(info(file), false, QStringLiteral("pw"), true, true));
    QCOMPARE(session->getLastOpenError(),
             QStringLiteral("Unable to connect to the server, please try again later!"));
    QCOMPARE(log.entries, QStringList());
    QCOMPARE(fileBytes(file), before);
}

TESSARO_TEST_GUILESS_MAIN(TestProjectOpen)
#include "tst_projectopen.moc"
