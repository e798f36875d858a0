#pragma once

#include "modelcontext.h"

class TPJFile;

// The list models' context of the session: its getters read the session, and the session's open
// (once its models may load), close, coding and motif signals are passed on as the context's own.
class SessionModelContext : public ModelContext
{
    Q_OBJECT

public:
    // A child of the session, which passes its signals on from now on.
    explicit SessionModelContext(TPJFile *session);

    DataHelper *dataHelper() const override;
    QThreadPool *singleWorkerPool() const override;
    BatchOperationManager *operationManager() const override;
    MotifModel *getMotifModel() const override;
    SourceModel *getSourceModel() const override;
    QuestionModel *getQuestionModel() const override;
    MotifGroupModel *getMotifGroupModel() const override;
    MotifShortcutKeyModel *getMotifShortcutKeyModel() const override;
    SourceMetadataKeyModel *getSourceMetadataKeyModel() const override;
    SourceMetadataValueModel *getSourceMetadataValueModel() const override;
    SourceMetadataModel *getSourceMetadataModel() const override;
    IModelListBase *answerListModel() const override;
    QHash<QPair<int, int>, int> answerLengths() const override;

private:
    TPJFile *m_session;
};
