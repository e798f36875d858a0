#pragma once

#include <QByteArray>
#include <QString>

// The cipher of password-protected projects. Its ciphertext is a stored format: a version
// byte (3), a flags byte and a body XOR-chained under a 64-bit key. The body holds a random
// lead byte, an integrity block (CRC-16 checksum or SHA-1 digest) and the payload, optionally
// compressed. This is light obfuscation, not strong encryption: the key is derived from a
// password digest and the chain is a plain XOR.
class SimpleCrypt
{
public:
    enum CompressionMode { CompressionAuto = 0, CompressionAlways = 1, CompressionNever = 2 };
    enum IntegrityProtectionMode { ProtectionNone = 0, ProtectionChecksum = 1, ProtectionHash = 2 };
    enum Error {
        ErrorNoError = 0,
        ErrorNoKeySet = 1,
        ErrorUnknownVersion = 2,
        ErrorIntegrityFailed = 3
    };
    enum CryptoFlag : quint8 {
        CryptoFlagNone = 0,
        CryptoFlagCompression = 0x01,
        CryptoFlagChecksum = 0x02,
        CryptoFlagHash = 0x04
    };

    static constexpr char Version = 0x03;

    SimpleCrypt();
    explicit SimpleCrypt(quint64 key);

    void setKey(quint64 key);
    quint64 key() const { return m_key; }
    bool hasKey() const { return !m_keyParts.isEmpty(); }

    CompressionMode compressionMode() const { return m_compressionMode; }
    IntegrityProtectionMode integrityProtectionMode() const { return m_protectionMode; }
    Error lastError() const { return m_lastError; }

    QByteArray encryptToByteArray(const QByteArray &plaintext);
    QByteArray encryptToByteArray(const QString &plaintext);
    QString encryptToString(const QByteArray &plaintext);
    QString encryptToString(const QString &plaintext);

    // A failed operation returns a null array or text (lastError() tells why); a successful
    // decryption never does, even when the plaintext is empty.
    QByteArray decryptToByteArray(const QByteArray &cyphertext);
    QByteArray decryptToByteArray(const QString &cyphertext);
    QString decryptToString(const QByteArray &cyphertext);
    QString decryptToString(const QString &cyphertext);

private:
    void splitKey();

    quint64 m_key = 0;
    QByteArray m_keyParts;
    CompressionMode m_compressionMode = CompressionAuto;
    IntegrityProtectionMode m_protectionMode = ProtectionChecksum;
    Error m_lastError = ErrorNoError;
};
