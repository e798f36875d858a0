#pragma once

#include "datahelper.h"
#include "projectcontext.h"
#include "source.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class BatchOperationManager;
class QThreadPool;
class QuestionModel;
class SimpleCrypt;
class SourceModel;

// The one open project of the application: a process-wide session that every part of the
// application reaches through instance(). It owns the project cipher and the project's list
// models. It is the entity values' project context from its creation on.
class TPJFile : public QObject, public ProjectContext
{
    Q_OBJECT

public:
    // The process-wide session, created on first use with the application object as its parent.
    static TPJFile *instance();
    ~TPJFile() override;

    // Creates the project's list models, once per process; later calls do nothing.
    void init();

    // Keys the project cipher from the password digest (32 lower-case hexadecimal digits of the
    // MD5 digest of the password); an empty digest means the project has no password, and the
    // cipher then keeps its key but texts pass through encrypt() and decrypt() unchanged.
    void setPasswordHash(const QByteArray &passwordHash);
    QByteArray passwordHash() const { return m_passwordHash; }

    // With a password (or force) the Base64 ciphertext of the text; otherwise the text.
    QString encrypt(const QString &text, bool force) const override;
    // With a password (or force) the plaintext of a Base64 ciphertext, a null text when it is
    // not a ciphertext of the project's key; otherwise the text.
    QString decrypt(const QString &text, bool force) const override;
    // With a password (or force) the plaintext of a ciphertext in byte form; otherwise the bytes
    // read as UTF-8 up to the first zero byte (a null array gives a null text).
    QString decrypt(const QByteArray &data, bool force) const override;
    // The text of the question with that id in the question list; empty when there is none.
    QString questionText(int questionId) const override;
    // The title of the source with that id in the source list; empty when there is none.
    QString sourceTitle(int sourceId) const override;

    // The service client of the session.
    DataHelper &dataHelper() { return m_dataHelper; }
    // The one-thread pool offered to the list models; nothing runs work on it.
    QThreadPool *singleWorkerPool() const { return m_singleWorkerPool; }
    // The registry of the compound edits in flight.
    BatchOperationManager *operationManager() const { return m_operationManager; }

    // The question list model; null before the session has created its models.
    QuestionModel *getQuestionModel() const { return m_questionModel; }
    // The source list model; null before the session has created its models.
    SourceModel *getSourceModel() const { return m_sourceModel; }
    // A copy of the source with that id; -1 gives an empty source, an unknown id (or no source
    // list yet) the list's invalid source.
    Source source(int sourceId) const;

signals:
    // A project has been opened; the list models load themselves from it.
    void fileOpened();
    // The project has been closed; the list models run their close hooks.
    void fileClosed();

private:
    explicit TPJFile(QObject *parent);

    QThreadPool *m_singleWorkerPool;
    DataHelper m_dataHelper;
    QByteArray m_passwordHash;
    SimpleCrypt *m_cipher;
    BatchOperationManager *m_operationManager;
    QuestionModel *m_questionModel = nullptr;
    SourceModel *m_sourceModel = nullptr;
};
