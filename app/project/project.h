#pragma once

#include "preference.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

class SimpleCrypt;

// A whole project held in memory, detached from the service: its project information, the
// whole-project document as the service delivers it, the password state with a cipher of its
// own, and the project's preferences.
class Project : public QObject
{
    Q_OBJECT

public:
    // Fetches the whole-project document of the project that info names through the session's
    // service client and reads its preferences; a failed fetch leaves the document empty and
    // says why in fetchError. The fetch waits at most a little longer than the service's own
    // bound on a request.
    explicit Project(const QJsonObject &info);
    ~Project() override;

    // Keeps the digest, keys the cipher from it and tells whether the document's "___db_hash"
    // decrypts to the check text. An empty digest gives true and changes nothing.
    bool setPasswordHash(const QByteArray &hash);
    // Checks a password against the loaded preferences. A non-empty one keeps its digest and
    // keys the cipher (as setPasswordHash); the empty one clears the digest and passes unless
    // the preference "___db_encrypted" says the project is protected.
    bool testPassword(const QString &password);
    // The first preference with exactly that key, or null.
    const Preference *preference(const QString &key) const;
    // The document was fetched.
    bool isOpened() const { return !projectDocument.isEmpty(); }
    // The longest wait for the document; 0 restores the normal one.
    static void setFetchTimeoutForTesting(int milliseconds);

    bool cloudMode = false;
    QJsonObject projectInfo;
    QJsonObject projectDocument;
    // Why the local service's document could not be had (its message, or the transfer's
    // failure); empty when it came or nothing was to be fetched.
    QString fetchError;
    QByteArray passwordHash;
    SimpleCrypt *crypt;
    QList<Preference> preferenceList;
};
