#pragma once

#include "highlight.h"

#include <QHash>
#include <QObject>
#include <QPair>
#include <QSet>

class BatchOperationManager;
class DataHelper;
class IModelListBase;
class MotifGroupModel;
class MotifModel;
class MotifShortcutKeyModel;
class QThreadPool;
class QuestionModel;
class SourceMetadataKeyModel;
class SourceMetadataModel;
class SourceMetadataValueModel;
class SourceModel;

// What the list models (and the structure models built on them) need of the open project's
// session: its open and close, the coding and motif changes that move counts, the batch registry,
// the worker pool, and the models that other models follow. The project session installs one
// when it is created; until then an empty context answers: no models, no pool, a batch registry
// of its own with nothing in flight, and no signals.
class ModelContext : public QObject
{
    Q_OBJECT

public:
    explicit ModelContext(QObject *parent = nullptr);
    // Uninstalls the context when it is the installed one.
    ~ModelContext() override;

    // The connection to the project service; null without a session.
    virtual DataHelper *dataHelper() const = 0;
    // The one-thread pool offered to the list models.
    virtual QThreadPool *singleWorkerPool() const = 0;
    // The registry of the compound edits in flight.
    virtual BatchOperationManager *operationManager() const = 0;
    // The session's models; null before it has made them.
    virtual MotifModel *getMotifModel() const = 0;
    virtual SourceModel *getSourceModel() const = 0;
    virtual QuestionModel *getQuestionModel() const = 0;
    virtual MotifGroupModel *getMotifGroupModel() const = 0;
    virtual MotifShortcutKeyModel *getMotifShortcutKeyModel() const = 0;
    virtual SourceMetadataKeyModel *getSourceMetadataKeyModel() const = 0;
    virtual SourceMetadataValueModel *getSourceMetadataValueModel() const = 0;
    virtual SourceMetadataModel *getSourceMetadataModel() const = 0;
    // The model of all answers, as a list model; null before the session has made it.
    virtual IModelListBase *answerListModel() const = 0;
    // The plain-text length of each answer in that model, by its source and question id; none
    // at all without the model.
    virtual QHash<QPair<int, int>, int> answerLengths() const = 0;

    // The installed context, or the empty one.
    static ModelContext *current();
    // Installs the context that current() answers; null restores the empty one.
    static void install(ModelContext *context);

signals:
    void fileOpened();
    void fileClosed();
    void highlightSaved(const Highlight &highlight);
    void highlightDeleted(const Highlight &highlight);
    void batchHighlightSaved(const QSet<int> &sources, const QSet<int> &questions);
    void batchHighlightDeleted(const QSet<int> &sources, const QSet<int> &questions);
    void motifUpdated(int motifId);
};
