/*
 * Keeps one process-wide pointer to the installed session context and answers an empty context
 * while it is null. Callers of current() can therefore connect signals and reach the batch
 * registry without a null check, though the models and the pool may still be null. Installing only
 * stores the pointer and takes no ownership.
 */
#include "modelcontext.h"

#include "batchoperationmanager.h"

#include <atomic>

namespace {

std::atomic<ModelContext *> s_current{nullptr};

// No session yet: no models, no pool, nothing in flight, no signals.
class EmptyModelContext final : public ModelContext
{
    Q_OBJECT

public:
    EmptyModelContext()
        : m_batches(new BatchOperationManager(this))
    {
    }

    DataHelper *dataHelper() const override { return nullptr; }
    QThreadPool *singleWorkerPool() const override { return nullptr; }
    BatchOperationManager *operationManager() const override { return m_batches; }
    MotifModel *getMotifModel() const override { return nullptr; }
    SourceModel *getSourceModel() const override { return nullptr; }
    QuestionModel *getQuestionModel() const override { return nullptr; }
    MotifGroupModel *getMotifGroupModel() const override { return nullptr; }
    MotifShortcutKeyModel *getMotifShortcutKeyModel() const override { return nullptr; }
    SourceMetadataKeyModel *getSourceMetadataKeyModel() const override { return nullptr; }
    SourceMetadataValueModel *getSourceMetadataValueModel() const override { return nullptr; }
    SourceMetadataModel *getSourceMetadataModel() const override { return nullptr; }
    IModelListBase *answerListModel() const override { return nullptr; }
    QHash<QPair<int, int>, int> answerLengths() const override { return {}; }

private:
    BatchOperationManager *m_batches;
};

} // namespace

ModelContext::ModelContext(QObject *parent)
    : QObject(parent)
{
}

ModelContext::~ModelContext()
{
    // Cleared only while it still points here: if a newer context was installed before this one
    // dies, that one stays.
    ModelContext *self = this;
    s_current.compare_exchange_strong(self, nullptr);
}

ModelContext *ModelContext::current()
{
    if (ModelContext *context = s_current.load())
        return context;
    // Built on the first call without a session and shared from then on. Connections made to it do
    // not move to a context installed later.
    static EmptyModelContext empty;
    return &empty;
}

void ModelContext::install(ModelContext *context)
{
    s_current.store(context);
}

#include "modelcontext.moc"
