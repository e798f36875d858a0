#include "elfhash.h"
#include "simplecrypt.h"
#include "testprogram.h"

#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

constexpr quint64 TestKey = 0x0102030405060708ull;
// Differs from TestKey in every byte.
constexpr quint64 OtherKey = 0x8877665544332211ull;

QByteArray keyBytes(quint64 key)
{
    QByteArray bytes;
    for (int i = 0; i < 8; ++i)
        bytes.append(static_cast<char>((key >> (8 * i)) & 0xFF));
    return bytes;
}

// Builds a byte form by hand: version 3, the flags and the body chained under the key.
QByteArray chain(quint64 key, quint8 flags, const QByteArray &body)
{
    const QByteArray k = keyBytes(key);
    QByteArray out;
    out.append(char(0x03));
    out.append(static_cast<char>(flags));
    char last = 0;
    for (int i = 0; i < body.size(); ++i) {
        last = static_cast<char>(body.at(i) ^ k.at(i % 8) ^ last);
        out.append(last);
    }
    return out;
}

// Reverses the chain of a byte form by hand and returns the body, lead byte included.
QByteArray unchain(quint64 key, const QByteArray &cyphertext)
{
    const QByteArray k = keyBytes(key);
    QByteArray body;
    char previous = 0;
    for (int i = 2; i < cyphertext.size(); ++i) {
        body.append(static_cast<char>(cyphertext.at(i) ^ k.at((i - 2) % 8) ^ previous));
        previous = cyphertext.at(i);
    }
    return body;
}

QByteArray bigEndianChecksum(const QByteArray &payload)
{
    const quint16 sum = qChecksum(payload.constData(), static_cast<uint>(payload.size()));
    QByteArray bytes;
    bytes.append(static_cast<char>(sum >> 8));
    bytes.append(static_cast<char>(sum & 0xFF));
    return bytes;
}

} // namespace

class TestCipher : public QObject
{
    Q_OBJECT

private slots:
    void elfHash_data();
    void elfHash();

    void roundTripLayout_data();
    void roundTripLayout();
    void successiveCiphertextsDiffer();
    void decryptsTextFormWithForeignCharacters();
    void plaintextPastZeroByteIsKept();

    void handBuiltCiphertext_data();
    void handBuiltCiphertext();

    void wrongKeyFailsIntegrityCheck();
    void missingKey();
    void tooShortKeepsLastError();
    void unknownVersion();
    void corruptCompressedPayload();
};

void TestCipher::elfHash_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<quint32>("expected");

    QTest::addRow("empty") << QByteArray() << 0u;
    QTest::addRow("a") << QByteArray("a") << 97u;
    QTest::addRow("ab") << QByteArray("ab") << 1650u;
    // Bytes from 0x80 count as negative numbers.
    QTest::addRow("signed byte") << QByteArray("\x80") << 268435312u;
    QTest::addRow("two signed bytes") << QByteArray("\xff\xfe") << 268431390u;
    QTest::addRow("long text") << QByteArray("The quick brown fox jumps over the lazy dog")
                               << 69733463u;
    // The two halves of the hexadecimal MD5 digest of "secret".
    QTest::addRow("digest first half") << QByteArray("5ebe2294ecd0e0f0") << 18937760u;
    QTest::addRow("digest second half") << QByteArray("8eab7690d2a6ee69") << 233215385u;
}

void TestCipher::elfHash()
{
    QFETCH(QByteArray, input);
    QFETCH(quint32, expected);
    const quint32 hash = ELFHash(input);
    QCOMPARE(hash, expected);
    QVERIFY(hash < (1u << 28));
}

void TestCipher::roundTripLayout_data()
{
    QTest::addColumn<QString>("plaintext");
    QTest::addColumn<int>("flags");

    QTest::addRow("empty") << QString() << 0x02;
    QTest::addRow("short") << QStringLiteral("hello") << 0x02;
    QTest::addRow("non-latin") << QStringLiteral("Grüße, 東京 \U0001F600") << 0x02;
    QTest::addRow("repetitive") << QStringLiteral("one two three ").repeated(200) << 0x03;
}

void TestCipher::roundTripLayout()
{
    QFETCH(QString, plaintext);
    QFETCH(int, flags);

    SimpleCrypt crypt(TestKey);
    const QByteArray utf8 = plaintext.toUtf8();
    const QByteArray bytes = crypt.encryptToByteArray(plaintext);
    QCOMPARE(crypt.lastError(), SimpleCrypt::ErrorNoError);
    QCOMPARE(bytes.at(0), char(0x03));
    QCOMPARE(int(quint8(bytes.at(1))), flags);

    // The body: lead byte, big-endian checksum of the stored payload, payload.
    const QByteArray body = unchain(TestKey, bytes);
    const QByteArray payload = body.mid(3);
    QCOMPARE(body.mid(1, 2), bigEndianChecksum(payload));
    if (flags & 0x01) {
        QVERIFY(payload.size() < utf8.size());
        QCOMPARE(payload, qCompress(utf8, 9));
    } else {
        QCOMPARE(payload, utf8);
        QCOMPARE(bytes.size(), 5 + utf8.size());
    }

    QCOMPARE(crypt.decryptToString(bytes), plaintext);
    QCOMPARE(crypt.lastError(), SimpleCrypt::ErrorNoError);
    // Success is told from failure by a non-null result, also for an empty plaintext.
    QVERIFY(!crypt.decryptToString(bytes).isNull());

    const QString text = crypt.encryptToString(plaintext);
    QCOMPARE(QByteArray::fromBase64(text.toLatin1()).size(), bytes.size());
    QCOMPARE(crypt.decryptToString(text), plaintext);
    QCOMPARE(crypt.decryptToByteArray(text), utf8);
    QCOMPARE(crypt.lastError(), SimpleCrypt::ErrorNoError);
}

void TestCipher::successiveCiphertextsDiffer()
{
    SimpleCrypt crypt(TestKey);
    const QString plaintext = QStringLiteral("the same text");
    QSet<QString> ciphertexts;
    for (int i = 0; i < 16; ++i) {
        const QString text = crypt.encryptToString(plaintext);
        ciphertexts.insert(text);
        QCOMPARE(crypt.decryptToString(text), plaintext);
    }
    QVERIFY(ciphertexts.size() > 1);

    // A second cipher with the same key reads what the first one wrote.
    SimpleCrypt other;
    other.setKey(TestKey);
    for (const QString &text : qAsConst(ciphertexts))
        QCOMPARE(other.decryptToString(text), plaintext);
}

void TestCipher::decryptsTextFormWithForeignCharacters()
{
    SimpleCrypt crypt(TestKey);
    QString text = crypt.encryptToString(QStringLiteral("wrapped over lines"));
    text.insert(4, QStringLiteral("\n"));
    text.insert(9, QStringLiteral(" \t"));
    QCOMPARE(crypt.decryptToString(text), QStringLiteral("wrapped over lines"));
}

void TestCipher::plaintextPastZeroByteIsKept()
{
    SimpleCrypt crypt(TestKey);
    const QByteArray plain("before\0after", 12);
    const QByteArray bytes = crypt.encryptToByteArray(plain);
    QCOMPARE(crypt.decryptToByteArray(bytes), plain);
    QCOMPARE(crypt.decryptToString(bytes), QString::fromUtf8(plain.constData(), plain.size()));
    QCOMPARE(crypt.decryptToString(bytes).size(), 12);
}

void TestCipher::handBuiltCiphertext_data()
{
    QTest::addColumn<QByteArray>("cyphertext");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("error");

    const QByteArray digits("123456789");
    const QByteArray lead("\x5a", 1);
    // The ISO 3309 checksum of "123456789" is 0x906e, stored most significant byte first.
    QTest::addRow("checksum") << chain(TestKey, 0x02, lead + QByteArray("\x90\x6e", 2) + digits)
                              << digits << 0;
    QTest::addRow("checksum little-endian refused")
        << chain(TestKey, 0x02, lead + QByteArray("\x6e\x90", 2) + digits) << QByteArray() << 3;
    QTest::addRow("no integrity block") << chain(TestKey, 0x00, lead + digits) << digits << 0;

    const QByteArray sha1 = QCryptographicHash::hash(digits, QCryptographicHash::Sha1);
    QTest::addRow("hash") << chain(TestKey, 0x04, lead + sha1 + digits) << digits << 0;
    QTest::addRow("hash mismatch")
        << chain(TestKey, 0x04, lead + sha1 + QByteArray("123456780")) << QByteArray() << 3;
    QTest::addRow("hash too short")
        << chain(TestKey, 0x04, lead + QByteArray(19, 'x')) << QByteArray() << 3;

    // With both flags only the checksum is checked and only its two bytes are removed.
    const QByteArray tail = sha1.left(4) + digits;
    QTest::addRow("checksum and hash")
        << chain(TestKey, 0x06, lead + bigEndianChecksum(tail) + tail) << tail << 0;

    QTest::addRow("checksum too short")
        << chain(TestKey, 0x02, lead + QByteArray("\x90", 1)) << QByteArray() << 3;
    QTest::addRow("lead byte only") << chain(TestKey, 0x00, lead) << QByteArray() << 0;

    const QByteArray packed = qCompress(digits.repeated(10), 9);
    QTest::addRow("compressed") << chain(TestKey, 0x03, lead + bigEndianChecksum(packed) + packed)
                                << digits.repeated(10) << 0;
    QTest::addRow("compressed without checksum")
        << chain(TestKey, 0x01, lead + packed) << digits.repeated(10) << 0;
}

void TestCipher::handBuiltCiphertext()
{
    QFETCH(QByteArray, cyphertext);
    QFETCH(QByteArray, expected);
    QFETCH(int, error);

    SimpleCrypt crypt(TestKey);
    QCOMPARE(crypt.decryptToByteArray(cyphertext), expected);
    QCOMPARE(int(crypt.lastError()), error);
    QCOMPARE(crypt.decryptToString(QString::fromLatin1(cyphertext.toBase64())),
             QString::fromUtf8(expected));
    QCOMPARE(int(crypt.lastError()), error);
}

void TestCipher::wrongKeyFailsIntegrityCheck()
{
    SimpleCrypt writer(TestKey);
    SimpleCrypt reader(OtherKey);
    const QString texts[] = {QString(), QStringLiteral("hello"),
                             QStringLiteral("one two three ").repeated(200)};
    for (const QString &plaintext : texts) {
        const QString text = writer.encryptToString(plaintext);
        QVERIFY(reader.decryptToString(text).isNull());
        QCOMPARE(reader.lastError(), SimpleCrypt::ErrorIntegrityFailed);
    }
}

void TestCipher::missingKey()
{
    SimpleCrypt crypt;
    QVERIFY(!crypt.hasKey());
    QCOMPARE(crypt.key(), quint64(0));

    QTest::ignoreMessage(QtWarningMsg, "No key set.");
    QCOMPARE(crypt.encryptToString(QStringLiteral("hello")), QString());
    QCOMPARE(crypt.lastError(), SimpleCrypt::ErrorNoKeySet);

    SimpleCrypt keyed(TestKey);
    const QByteArray bytes = keyed.encryptToByteArray(QStringLiteral("hello"));
    QTest::ignoreMessage(QtWarningMsg, "No key set.");
    QCOMPARE(crypt.decryptToByteArray(bytes), QByteArray());
    QCOMPARE(crypt.lastError(), SimpleCrypt::ErrorNoKeySet);

    // Key 0 set on purpose is a key: eight zero key bytes.
    crypt.setKey(0);
    QVERIFY(crypt.hasKey());
    const QByteArray zeroKeyed = crypt.encryptToByteArray(QStringLiteral("hello"));
    QCOMPARE(crypt.lastError(), SimpleCrypt::ErrorNoError);
    QCOMPARE(unchain(0, zeroKeyed).mid(3), QByteArray("hello"));
    QCOMPARE(crypt.decryptToString(zeroKeyed), QStringLiteral("hello"));

    // Setting another key replaces all eight key bytes.
    crypt.setKey(TestKey);
    QCOMPARE(crypt.decryptToString(bytes), QStringLiteral("hello"));
}

void TestCipher::tooShortKeepsLastError()
{
    SimpleCrypt crypt(TestKey);
    SimpleCrypt other(OtherKey);
    QCOMPARE(crypt.decryptToString(other.encryptToString(QStringLiteral("x"))), QString());
    QCOMPARE(crypt.lastError(), SimpleCrypt::ErrorIntegrityFailed);

    QCOMPARE(crypt.decryptToString(QByteArray("\x03\x02", 2)), QString());
    QCOMPARE(crypt.lastError(), SimpleCrypt::ErrorIntegrityFailed);
    QCOMPARE(crypt.decryptToString(QStringLiteral("AwI=")), QString());
    QCOMPARE(crypt.lastError(), SimpleCrypt::ErrorIntegrityFailed);
    QCOMPARE(crypt.decryptToString(QString()), QString());
    QCOMPARE(crypt.lastError(), SimpleCrypt::ErrorIntegrityFailed);
}

void TestCipher::unknownVersion()
{
    SimpleCrypt crypt(TestKey);
    QByteArray bytes = crypt.encryptToByteArray(QStringLiteral("hello"));
    bytes[0] = 0x02;
    QTest::ignoreMessage(QtWarningMsg, "Invalid version or not a cyphertext.");
    QCOMPARE(crypt.decryptToByteArray(bytes), QByteArray());
    QCOMPARE(crypt.lastError(), SimpleCrypt::ErrorUnknownVersion);

    // Plain text handed to the text form is not a ciphertext either.
    QTest::ignoreMessage(QtWarningMsg, "Invalid version or not a cyphertext.");
    QCOMPARE(crypt.decryptToString(QStringLiteral("hello world")), QString());
    QCOMPARE(crypt.lastError(), SimpleCrypt::ErrorUnknownVersion);
}

void TestCipher::corruptCompressedPayload()
{
    const QByteArray garbage("\x00\x00\x00\x10not a zlib stream", 21);
    SimpleCrypt crypt(TestKey);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("qUncompress"));
    const QByteArray cyphertext
        = chain(TestKey, 0x03, QByteArray("\x11", 1) + bigEndianChecksum(garbage) + garbage);
    QCOMPARE(crypt.decryptToByteArray(cyphertext), QByteArray());
    QCOMPARE(crypt.lastError(), SimpleCrypt::ErrorNoError);
}

TESSARO_TEST_GUILESS_MAIN(TestCipher)
#include "tst_cipher.moc"
