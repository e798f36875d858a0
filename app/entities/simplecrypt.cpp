#include "simplecrypt.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QRandomGenerator>

namespace {

constexpr int ChecksumSize = 2;
constexpr int HashSize = 20;

// The plaintext as UTF-8, all of its bytes (also past a zero byte). A failed decryption (a null
// array) gives a null text, a successful one a non-null text, even when it is empty.
QString utf8Text(const QByteArray &bytes)
{
    if (bytes.isNull())
        return QString();
    if (bytes.isEmpty())
        return QString(QLatin1String(""));
    return QString::fromUtf8(bytes.constData(), bytes.size());
}

} // namespace

SimpleCrypt::SimpleCrypt() = default;

SimpleCrypt::SimpleCrypt(quint64 key)
{
    setKey(key);
}

void SimpleCrypt::setKey(quint64 key)
{
    m_key = key;
    splitKey();
}

void SimpleCrypt::splitKey()
{
    m_keyParts.clear();
    m_keyParts.resize(8);
    for (int i = 0; i < 8; ++i)
        m_keyParts[i] = static_cast<char>((m_key >> (8 * i)) & 0xFF);
}

QByteArray SimpleCrypt::encryptToByteArray(const QString &plaintext)
{
    return encryptToByteArray(plaintext.toUtf8());
}

QByteArray SimpleCrypt::encryptToByteArray(const QByteArray &plaintext)
{
    if (!hasKey()) {
        qWarning() << "No key set.";
        m_lastError = ErrorNoKeySet;
        return QByteArray();
    }

    quint8 flags = CryptoFlagNone;
    QByteArray payload;
    if (m_compressionMode == CompressionNever) {
        payload = plaintext;
    } else {
        payload = qCompress(plaintext, 9);
        if (m_compressionMode == CompressionAuto && payload.size() >= plaintext.size())
            payload = plaintext;
        else
            flags |= CryptoFlagCompression;
    }

    QByteArray integrity;
    if (m_protectionMode == ProtectionChecksum) {
        flags |= CryptoFlagChecksum;
        const quint16 sum = qChecksum(payload.constData(), static_cast<uint>(payload.size()));
        integrity.append(static_cast<char>(sum >> 8));
        integrity.append(static_cast<char>(sum & 0xFF));
    } else if (m_protectionMode == ProtectionHash) {
        flags |= CryptoFlagHash;
        integrity = QCryptographicHash::hash(payload, QCryptographicHash::Sha1);
    }

    const int bodySize = 1 + integrity.size() + payload.size();
    QByteArray result(2 + bodySize, Qt::Uninitialized);
    result[0] = Version;
    result[1] = static_cast<char>(flags);

    // The lead byte only randomises the chain; it is discarded on decryption.
    const char lead = static_cast<char>(QRandomGenerator::global()->generate() & 0xFF);
    char *out = result.data() + 2;
    out[0] = lead;
    std::copy(integrity.cbegin(), integrity.cend(), out + 1);
    std::copy(payload.cbegin(), payload.cend(), out + 1 + integrity.size());

    const char *key = m_keyParts.constData();
    char last = 0;
    for (int i = 0; i < bodySize; ++i) {
        out[i] = static_cast<char>(out[i] ^ key[i & 7] ^ last);
        last = out[i];
    }

    m_lastError = ErrorNoError;
    return result;
}

QString SimpleCrypt::encryptToString(const QByteArray &plaintext)
{
    return QString::fromLatin1(encryptToByteArray(plaintext).toBase64());
}

QString SimpleCrypt::encryptToString(const QString &plaintext)
{
    return encryptToString(plaintext.toUtf8());
}

QByteArray SimpleCrypt::decryptToByteArray(const QString &cyphertext)
{
    // Characters outside the Base64 alphabet are skipped.
    return decryptToByteArray(QByteArray::fromBase64(cyphertext.toLatin1()));
}

QByteArray SimpleCrypt::decryptToByteArray(const QByteArray &cyphertext)
{
    if (!hasKey()) {
        qWarning() << "No key set.";
        m_lastError = ErrorNoKeySet;
        return QByteArray();
    }
    if (cyphertext.size() < 3)
        return QByteArray();
    if (cyphertext.at(0) != Version) {
        m_lastError = ErrorUnknownVersion;
        qWarning() << "Invalid version or not a cyphertext.";
        return QByteArray();
    }

    const quint8 flags = static_cast<quint8>(cyphertext.at(1));
    const int bodySize = cyphertext.size() - 2;
    const char *body = cyphertext.constData() + 2;
    const char *key = m_keyParts.constData();

    // Undo the chain; the first byte (the lead byte) is not kept.
    QByteArray plain(bodySize - 1, Qt::Uninitialized);
    char *out = plain.data();
    for (int i = 1; i < bodySize; ++i)
        out[i - 1] = static_cast<char>(body[i] ^ key[i & 7] ^ body[i - 1]);

    if (flags & CryptoFlagChecksum) {
        if (plain.size() < ChecksumSize) {
            m_lastError = ErrorIntegrityFailed;
            return QByteArray();
        }
        const quint16 stored = static_cast<quint16>((static_cast<quint8>(plain.at(0)) << 8)
                                                    | static_cast<quint8>(plain.at(1)));
        plain.remove(0, ChecksumSize);
        if (stored != qChecksum(plain.constData(), static_cast<uint>(plain.size()))) {
            m_lastError = ErrorIntegrityFailed;
            return QByteArray();
        }
    } else if (flags & CryptoFlagHash) {
        if (plain.size() < HashSize) {
            m_lastError = ErrorIntegrityFailed;
            return QByteArray();
        }
        const QByteArray stored = plain.left(HashSize);
        plain.remove(0, HashSize);
        if (stored != QCryptographicHash::hash(plain, QCryptographicHash::Sha1)) {
            m_lastError = ErrorIntegrityFailed;
            return QByteArray();
        }
    }

    if (flags & CryptoFlagCompression)
        plain = qUncompress(plain);

    m_lastError = ErrorNoError;
    return plain;
}

QString SimpleCrypt::decryptToString(const QByteArray &cyphertext)
{
    return utf8Text(decryptToByteArray(cyphertext));
}

QString SimpleCrypt::decryptToString(const QString &cyphertext)
{
    return utf8Text(decryptToByteArray(cyphertext));
}
