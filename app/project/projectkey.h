#pragma once

#include <QByteArray>
#include <QString>

// The password check shared by the session and the whole-project document: the digest of a
// password, the cipher key made from a digest, and the fixed text whose cipher text a protected
// project stores so that a later open can verify the password.
class ProjectKey
{
public:
    // The 32 lower-case hexadecimal digits of the MD5 digest of the password's UTF-8 bytes.
    static QByteArray passwordHash(const QString &password);
    // The cipher key of a digest: the hashes of its two halves, each cut to 31 bits, are the
    // high and the low word.
    static quint64 cipherKey(const QByteArray &passwordHash);
    // The fixed check text (34 characters), the same wherever projects are written and checked.
    static QString checkText();
};
