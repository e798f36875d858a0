// The project merger's password probe against the real local service: the probe fetches the
// whole-project document once per project description and checks passwords against it.

#include "projectmerger.h"
#include "testprogram.h"
#include "tpjfile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QJsonObject info(const QString &file)
{
    return QJsonObject{{QStringLiteral("name"), file}, {QStringLiteral("project_uuid"), QString()}};
}

} // namespace

class TestProjectMerger : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void passwords_data();
    void passwords();
    void secondTryFetchesNothing();
    void unreadableFilesSayWhy();

private:
    // A closed project made by the session, protected when a password is given.
    QString created(const QString &name, const QString &password);

    QTemporaryDir m_dir;
    QString m_plain;
    QString m_protected;
};

QString TestProjectMerger::created(const QString &name, const QString &password)
{
    const QString file = m_dir.filePath(name);
    TPJFile *session = TPJFile::instance();
    if (!session->openProject(info(file), true, password, true, true))
        return QString();
    session->close();
    return file;
}

void TestProjectMerger::initTestCase()
{
    QVERIFY(m_dir.isValid());
    TPJFile *session = TPJFile::instance();
    session->init();
    QVERIFY(session->dataHelper().connectToServer(false));
    m_plain = created(QStringLiteral("plain.tpj"), QString());
    m_protected = created(QStringLiteral("protected.tpj"), QStringLiteral("s3cret"));
    QVERIFY(!m_plain.isEmpty());
    QVERIFY(!m_protected.isEmpty());
}

void TestProjectMerger::cleanupTestCase()
{
    TPJFile::instance()->closeAndReset();
}

void TestProjectMerger::passwords_data()
{
    QTest::addColumn<bool>("protectedProject");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("opens");
    QTest::addRow("unprotected, empty") << false << QString() << true;
    QTest::addRow("protected, empty") << true << QString() << false;
    QTest::addRow("protected, right") << true << QStringLiteral("s3cret") << true;
    QTest::addRow("protected, wrong") << true << QStringLiteral("s3creT") << false;
}

void TestProjectMerger::passwords()
{
    QFETCH(bool, protectedProject);
    QFETCH(QString, password);
    QFETCH(bool, opens);
    ProjectMerger merger;
    QCOMPARE(merger.tryProjectPassword(info(protectedProject ? m_protected : m_plain), password),
             opens);
}

// After the first try the probe answers from what it holds: with the file moved away, the right
// password still passes for the same description, and a new description fetches afresh.
void TestProjectMerger::secondTryFetchesNothing()
{
    ProjectMerger merger;
    QVERIFY(!merger.tryProjectPassword(info(m_protected), QString()));
    const QString aside = m_protected + QStringLiteral(".aside");
    QVERIFY(QFile::rename(m_protected, aside));
    QVERIFY(merger.tryProjectPassword(info(m_protected), QStringLiteral("s3cret")));
    QVERIFY(!merger.tryProjectPassword(info(m_protected), QStringLiteral("other")));
    QVERIFY(merger.tryProjectPassword(info(m_plain), QString()));
    // The probe now holds the other project; the moved one is fetched again and is not there.
    QVERIFY(!merger.tryProjectPassword(info(m_protected), QStringLiteral("s3cret")));
}

// A file that is no project (another program's database, an empty file) passes no password and
// asks for none: the probe says why, and the file is left as it was.
void TestProjectMerger::unreadableFilesSayWhy()
{
    ProjectMerger merger;
    QVERIFY(merger.tryProjectPassword(info(m_plain), QString()));
    QCOMPARE(merger.probeError(), QString());

    const QString empty = m_dir.filePath(QStringLiteral("empty.tpj"));
    QFile emptyFile(empty);
    QVERIFY(emptyFile.open(QIODevice::WriteOnly));
    emptyFile.close();
    const QString text = m_dir.filePath(QStringLiteral("notes.tpj"));
    QFile textFile(text);
    QVERIFY(textFile.open(QIODevice::WriteOnly));
    textFile.write("just some notes\n");
    textFile.close();
    for (const QString &file : {empty, text}) {
        QVERIFY(!merger.tryProjectPassword(info(file), QString()));
        QCOMPARE(merger.probeError(), QStringLiteral("The file is not a project."));
    }
    QCOMPARE(QFileInfo(empty).size(), 0);
    QCOMPARE(QFileInfo(text).size(), 16);
    // Once readable, the same description is fetched again.
    QVERIFY(QFile::remove(empty));
    QVERIFY(QFile::copy(m_plain, empty));
    QVERIFY(merger.tryProjectPassword(info(empty), QString()));
    QCOMPARE(merger.probeError(), QString());
}

TESSARO_TEST_MAIN(TestProjectMerger)
#include "tst_projectmerger.moc"
