// The project session's models and source lookup, and its text encryption: pass-through without
// a password, the cipher with one (or when forced), and the key taken from the password digest.

#include "elfhash.h"
#include "questionmodel.h"
#include "simplecrypt.h"
#include "sourcemodel.h"
#include "testprogram.h"
#include "tpjfile.h"

#include <QCryptographicHash>
#include <QtTest>

namespace {

// Gives the form that setPasswordHash expects here: 32 hexadecimal characters, which the key
// derivation splits into two halves of 16.
QByteArray digest(const QString &password)
{
    return QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5).toHex();
}

} // namespace

// Order matters, since one session serves all the tests: singleInstance needs it before init() has
// made any model, and init() is first called in initCreatesModelsOnce.
class TestSessionCipher : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test, so none inherits a password. It does not remove the
    // cipher's last key, as forcedUsesTheCipher shows.
    void cleanup() { TPJFile::instance()->setPasswordHash(QByteArray()); }

    void singleInstance();
    void initCreatesModelsOnce();
    void withoutPasswordTextsPassThrough();
    void forcedUsesTheCipher();
    void passwordKeysTheCipher();
    void bytesWithPassword();
};

void TestSessionCipher::singleInstance()
{
    TPJFile *session = TPJFile::instance();
    QVERIFY(session);
    QCOMPARE(TPJFile::instance(), session);
    // The application object owns the session and deletes it, so tests must not.
    QCOMPARE(session->parent(), QCoreApplication::instance());
    // Before init() there are no models, and a source lookup has to cope with that by giving an
    // empty source.
    QCOMPARE(session->getQuestionModel(), nullptr);
    QCOMPARE(session->source(-1).title(), QString());
}

void TestSessionCipher::initCreatesModelsOnce()
{
    TPJFile *session = TPJFile::instance();
    QCOMPARE(session->source(5).title(), QString());
    session->init();
    QuestionModel *questions = session->getQuestionModel();
    SourceModel *sources = session->getSourceModel();
    QVERIFY(questions);
    QVERIFY(sources);
    // A second init() must keep the existing models, because pointers handed out earlier are still
    // in use.
    session->init();
    QCOMPARE(session->getQuestionModel(), questions);
    QCOMPARE(session->getSourceModel(), sources);

    // The entry with id -1 is there on purpose: if source(-1) searched the model, it would return
    // the title "listed without id".
    sources->setData(
        {Source(5, QStringLiteral("five"), QString(), QString(), QDateTime()),
         Source(-1, QStringLiteral("listed without id"), QString(), QString(), QDateTime())});
    QCOMPARE(session->source(5).title(), QStringLiteral("five"));
    QCOMPARE(session->source(6).title(), QString());
    QVERIFY(!session->source(6).isValid());
    // -1 is no source at all: no lookup.
    QCOMPARE(session->source(-1).title(), QString());
}

void TestSessionCipher::withoutPasswordTextsPassThrough()
{
    const TPJFile *session = TPJFile::instance();
    QCOMPARE(session->encrypt(QStringLiteral("plain"), false), QStringLiteral("plain"));
    QCOMPARE(session->decrypt(QStringLiteral("plain"), false), QStringLiteral("plain"));
    // Bytes are read as UTF-8 up to the first zero byte; a null array gives a null text.
    QCOMPARE(session->decrypt(QByteArray("gr\xc3\xbc\xc3\x9f"
                                         "e\0tail",
                                         11),
                              false),
             QStringLiteral("grüße"));
    QVERIFY(session->decrypt(QByteArray(), false).isNull());
}

void TestSessionCipher::forcedUsesTheCipher()
{
    TPJFile *session = TPJFile::instance();
    // Setting a password and clearing it again leaves the cipher with a known key while the
    // session counts as unprotected.
    session->setPasswordHash(digest(QStringLiteral("first")));
    session->setPasswordHash(QByteArray());
    // Without a password the cipher keeps its last key; force still uses it.
    const QString ciphertext = session->encrypt(QStringLiteral("text"), true);
    QVERIFY(ciphertext != QLatin1String("text"));
    QCOMPARE(session->decrypt(ciphertext, true), QStringLiteral("text"));
    // Without force and without a password even ciphertext passes through unchanged.
    QCOMPARE(session->decrypt(ciphertext, false), ciphertext);
    // Must be announced before the call that triggers it. The test also fails if the warning does
    // not appear.
    QTest::ignoreMessage(QtWarningMsg, "Invalid version or not a cyphertext.");
    QVERIFY(session->decrypt(QStringLiteral("text"), true).isNull());
}

void TestSessionCipher::passwordKeysTheCipher()
{
    TPJFile *session = TPJFile::instance();
    const QByteArray hash = digest(QStringLiteral("secret"));
    session->setPasswordHash(hash);
    QCOMPARE(session->passwordHash(), hash);

    const QString ciphertext = session->encrypt(QStringLiteral("answer"), false);
    QVERIFY(ciphertext != QLatin1String("answer"));
    QCOMPARE(session->decrypt(ciphertext, false), QStringLiteral("answer"));

    // High word from the first half of the digest, low word from the second, 31 bits each.
    const quint64 key = (quint64(ELFHash(hash.left(16)) & 0x7FFFFFFF) << 32)
                        | (ELFHash(hash.mid(16)) & 0x7FFFFFFF);
    QCOMPARE(key, 0x0120f7a00de69599ull);
    SimpleCrypt cipher(key);
    QCOMPARE(cipher.decryptToString(ciphertext), QStringLiteral("answer"));

    session->setPasswordHash(digest(QStringLiteral("other")));
    // A wrong key yields a null text and not garbled characters, so callers can tell failure from
    // content.
    QVERIFY(session->decrypt(ciphertext, false).isNull());
}

void TestSessionCipher::bytesWithPassword()
{
    TPJFile *session = TPJFile::instance();
    session->setPasswordHash(digest(QStringLiteral("secret")));
    SimpleCrypt cipher;
    const QByteArray hash = digest(QStringLiteral("secret"));
    cipher.setKey((quint64(ELFHash(hash.left(16)) & 0x7FFFFFFF) << 32)
                  | (ELFHash(hash.mid(16)) & 0x7FFFFFFF));
    // With a password the zero byte survives: all three bytes come back, whereas the unencrypted
    // path stops at the first zero.
    const QByteArray bytes = cipher.encryptToByteArray(QByteArray("a\0b", 3));
    QCOMPARE(session->decrypt(bytes, false), QString::fromUtf8("a\0b", 3));
}

TESSARO_TEST_GUILESS_MAIN(TestSessionCipher)
#include "tst_sessioncipher.moc"
