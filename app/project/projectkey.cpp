/*
 * Derives the password digest and, from its two halves, the cipher key.
 */
#include "projectkey.h"

#include "elfhash.h"

#include <QCryptographicHash>

QByteArray ProjectKey::passwordHash(const QString &password)
{
    return QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5).toHex();
}

quint64 ProjectKey::cipherKey(const QByteArray &passwordHash)
{
    // A 32-digit digest splits into 16 and 16; with an odd size the second half is one byte
    // longer.
    const int half = passwordHash.size() / 2;
    const quint64 high = ELFHash(passwordHash.left(half)) & 0x7FFFFFFFu;
    const quint64 low = ELFHash(passwordHash.mid(half)) & 0x7FFFFFFFu;
    return (high << 32) | low;
}

QString ProjectKey::checkText()
{
    static const QString text = QStringLiteral("Tessaro project password check v01");
    return text;
}
