/*
 * Stands between the list models and the session, with traffic in both directions. The getters ask
 * the session again on each call and keep no copy, so a caller gets whatever object the session
 * holds at that moment. The session's signals come out as the context's own, unchanged except for
 * the open signal, which is held back while models are still waiting to load.
 */
#include "sessionmodelcontext.h"

#include "tpjfile.h"

// The session becomes the QObject parent, so it deletes the context and m_session stays valid for
// the context's whole life.
SessionModelContext::SessionModelContext(TPJFile *session)
    : ModelContext(session)
    , m_session(session)
{
    // Models that wait for the session's loadModels() are told there.
    connect(session, &TPJFile::fileOpened, this, [this] {
        // Asked when the signal arrives, not when connecting, so each opening of a project is
        // decided by the session's state at that time.
        if (!m_session->modelsWaiting())
            emit fileOpened();
    });
    connect(session, &TPJFile::fileClosed, this, &ModelContext::fileClosed);
    connect(session, &TPJFile::highlightSaved, this, &ModelContext::highlightSaved);
    connect(session, &TPJFile::highlightDeleted, this, &ModelContext::highlightDeleted);
    connect(session, &TPJFile::batchHighlightSaved, this, &ModelContext::batchHighlightSaved);
    connect(session, &TPJFile::batchHighlightDeleted, this, &ModelContext::batchHighlightDeleted);
    connect(session, &TPJFile::motifUpdated, this, &ModelContext::motifUpdated);
}

DataHelper *SessionModelContext::dataHelper() const
{
    return &m_session->dataHelper();
}

QThreadPool *SessionModelContext::singleWorkerPool() const
{
    return m_session->singleWorkerPool();
}

BatchOperationManager *SessionModelContext::operationManager() const
{
    return m_session->operationManager();
}

MotifModel *SessionModelContext::getMotifModel() const
{
    return m_session->getMotifModel();
}

SourceModel *SessionModelContext::getSourceModel() const
{
    return m_session->getSourceModel();
}

QuestionModel *SessionModelContext::getQuestionModel() const
{
    return m_session->getQuestionModel();
}

MotifGroupModel *SessionModelContext::getMotifGroupModel() const
{
    return m_session->getMotifGroupModel();
}

MotifShortcutKeyModel *SessionModelContext::getMotifShortcutKeyModel() const
{
    return m_session->getMotifShortcutKeyModel();
}

SourceMetadataKeyModel *SessionModelContext::getSourceMetadataKeyModel() const
{
    return m_session->getSourceMetadataKeyModel();
}

SourceMetadataValueModel *SessionModelContext::getSourceMetadataValueModel() const
{
    return m_session->getSourceMetadataValueModel();
}

SourceMetadataModel *SessionModelContext::getSourceMetadataModel() const
{
    return m_session->getSourceMetadataModel();
}

IModelListBase *SessionModelContext::answerListModel() const
{
    return m_session->getQuestionAnswerModel();
}

QHash<QPair<int, int>, int> SessionModelContext::answerLengths() const
{
    const QuestionAnswerMainModel *answers = m_session->getQuestionAnswerModel();
    // Without an answer model there are no lengths, so the caller gets an empty hash.
    return answers ? answers->getAnswerLengths() : QHash<QPair<int, int>, int>();
}
