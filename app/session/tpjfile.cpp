/*
 * Runs the application's one project session on top of the data helper: it opens and closes
 * projects, checks passwords, keeps the open lock and makes backups. init() makes the list models
 * and has to come before the first open. An open then checks or writes the project's preferences,
 * resets the ids and loads the motifs, and closing empties the models for the next project. Pushes
 * of the service arrive as JSON in the handlers, which build an entity, pass it to a model or a
 * signal and expect to run on the GUI thread. Opening waits in nested event loops, so other calls
 * can arrive halfway through it.
 */
#include "tpjfile.h"

#include "api.h"
#include "batchoperationmanager.h"
#include "chatmessage.h"
#include "connection.h"
#include "dataaccess.h"
#include "group.h"
#include "guithread.h"
#include "idmanager.h"
#include "motif.h"
#include "motifgroup.h"
#include "motifmodel.h"
#include "preference.h"
#include "project.h"
#include "projectkey.h"
#include "question.h"
#include "questionanswer.h"
#include "sessionmodelcontext.h"
#include "simplecrypt.h"
#include "sourcemetadata.h"
#include "sourcemetadatakey.h"
#include "sourcemetadatavalue.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <QTimer>

#include <filesystem>

namespace {

// Set by the first instance() call and cleared by the destructor, so destroyInstance() deletes
// nothing if the session has already gone.
TPJFile *s_instance = nullptr;

// The integer array under key as a set.
QSet<int> idSet(const QJsonObject &obj, const char *key)
{
    // A missing key or a value that is no array gives an empty set, and ids that occur twice are
    // kept once: [3, 5, 3] becomes {3, 5}.
    QSet<int> ids;
    for (const QJsonValue &value : obj.value(QLatin1String(key)).toArray())
        ids.insert(value.toInt());
    return ids;
}

// Ends the session while the application still delivers events. As the application's child it
// would go only after the application: then the connection's worker thread can no longer delete
// its transport, the local service is left running, and the worker still works beside the
// application's teardown.
void destroyInstance()
{
    delete s_instance;
}

} // namespace

TPJFile *TPJFile::instance()
{
    if (!s_instance) {
        // The application object should exist by now, since it becomes the parent. The post
        // routine deletes the session earlier than the parent would.
        s_instance = new TPJFile(QCoreApplication::instance());
        qAddPostRoutine(destroyInstance);
    }
    return s_instance;
}

TPJFile::TPJFile(QObject *parent)
    : QObject(parent)
    , m_singleWorkerPool(new QThreadPool(this))
    , m_cipher(new SimpleCrypt)
    , m_answerCache(100)
    , m_operationManager(new BatchOperationManager(this))
    , m_modelContext(new SessionModelContext(this))
{
    // One thread makes the pool's jobs run one after the other, in the order they were queued at
    // equal priority.
    m_singleWorkerPool->setMaxThreadCount(1);
    connect(this, &TPJFile::isOpenedChanged, this, &TPJFile::handleFileOpenChanged);
    // A batch that a command left open must not outlive the project.
    connect(this, &TPJFile::fileClosed, m_operationManager, &BatchOperationManager::forgetAll);
    // After an edit the cached text is out of date, so the next read has to fetch it anew.
    connect(m_operationManager, &BatchOperationManager::editAnswerFinished, this,
            &TPJFile::dropCachedAnswer);
    // Code that knows only these contexts reaches the session through them. The destructor takes
    // the two that point to the session itself back out.
    ProjectContext::install(this);
    ProjectDocumentContext::install(this);
    ModelContext::install(m_modelContext);
    connect(&m_dataHelper, &DataHelper::wsConnected, &m_dataHelper, [this] { emit connected(); });
    connect(&m_dataHelper, &DataHelper::wsDisconnected, &m_dataHelper,
            [this] { emit disconnected(); });
    connect(&m_dataHelper, &DataHelper::wsConnectionLost, &m_dataHelper,
            [this] { emit connectionLost(); });
    connect(&m_dataHelper, &DataHelper::closedDueToAnotherSession, &m_dataHelper,
            [this] { emit closedDueToAnotherSession(); });
    connect(&m_dataHelper, &DataHelper::accessChanged, this, &TPJFile::onAccessChanged);
    connect(&m_dataHelper, &DataHelper::accessRevoked, this, &TPJFile::onAccessRevoked);
    connect(&m_dataHelper, &DataHelper::queryNotAllowed, this, &TPJFile::onQueryNotAllowed);
    connect(&m_dataHelper, &DataHelper::mutationNotAllowed, this, &TPJFile::onMutationNotAllowed);
    // A request dropped for an expired cloud sign-in is shown like the service's errors.
    connect(&m_dataHelper, &DataHelper::signInExpired, this, &TPJFile::errorOccurred);
    // Last: the client's pushes reach this session from now on.
    m_dataHelper.setPushReceiver(this);
}

TPJFile::~TPJFile()
{
    // Done while all members still exist, because closing writes the lock, emits fileClosed and
    // empties the models.
    if (isOpened())
        close();
    delete m_cipher;
    // The one model that init() makes without a parent. The others are children of the session and
    // go with it.
    delete m_motifModel;
    if (s_instance == this)
        s_instance = nullptr;
    // Another object may have been installed in the meantime, so only the session's own entry is
    // removed.
    if (ProjectContext::current() == this)
        ProjectContext::install(nullptr);
    if (ProjectDocumentContext::current() == this)
        ProjectDocumentContext::install(nullptr);
}

void TPJFile::init()
{
    // Later calls return at once and keep the existing models, so pointers to them stay good
    // across projects.
    static bool created = false;
    if (created)
        return;
    created = true;
    // In this order: a model's constructor reaches the session for models made before it.
    m_sourceMetadataKeyModel = new SourceMetadataKeyModel(m_dataHelper, this);
    m_sourceMetadataValueModel = new SourceMetadataValueModel(m_dataHelper, this);
    m_sourceMetadataModel = new SourceMetadataModel(m_dataHelper, this);
    m_motifModel = new MotifModel(m_dataHelper);
    m_questionModel = new QuestionModel(m_dataHelper, this);
    m_questionAnswerModel = new QuestionAnswerMainModel(m_dataHelper, this);
    m_sourceModel = new SourceModel(m_dataHelper, this);
    m_motifGroupModel = new MotifGroupModel(m_dataHelper, this);
    m_groupModel = new GroupModel(m_dataHelper, this);
    m_motifShortcutKeyModel = new MotifShortcutKeyModel(m_dataHelper, this);
    m_chatModel = new ChatModel(m_dataHelper, this);
}

// An empty hash stands for a project without encryption: encrypt() and decrypt() then pass text
// through unless forced. The cipher keeps its former key in that case, as there is no new one to
// derive.
void TPJFile::setPasswordHash(const QByteArray &passwordHash)
{
    m_passwordHash = passwordHash;
    if (!passwordHash.isEmpty())
        m_cipher->setKey(ProjectKey::cipherKey(passwordHash));
}

QString TPJFile::encrypt(const QString &text, bool force) const
{
    // Callers need not ask whether the project is encrypted, since plain projects get their text
    // back unchanged. With force the cipher runs even without a hash.
    if (m_passwordHash.isEmpty() && !force)
        return text;
    return m_cipher->encryptToString(text);
}

QString TPJFile::decrypt(const QString &text, bool force) const
{
    if (m_passwordHash.isEmpty() && !force)
        return text;
    return m_cipher->decryptToString(text);
}

QString TPJFile::decrypt(const QByteArray &data, bool force) const
{
    // The bytes of a project without a hash are plain UTF-8.
    if (m_passwordHash.isEmpty() && !force)
        return QString::fromUtf8(data);
    return m_cipher->decryptToString(data);
}

Source TPJFile::source(int sourceId) const
{
    // -1 means "no source" and gives an empty Source. Before init() there is no model to ask, and
    // the model class's invalid instance stands in.
    if (sourceId == -1)
        return Source();
    if (!m_sourceModel)
        return SourceModel::INVALID_INSTANCE;
    return m_sourceModel->findItemWithId(sourceId);
}

QString TPJFile::questionText(int questionId) const
{
    return m_questionModel ? m_questionModel->question(questionId) : QString();
}

QString TPJFile::sourceTitle(int sourceId) const
{
    return source(sourceId).title();
}

bool TPJFile::isOpened() const
{
    return m_dataHelper.isOpen();
}

bool TPJFile::canMutate(bool notify) const
{
    return m_dataHelper.canMutate(notify);
}

bool TPJFile::isOwner() const
{
    return m_dataHelper.isOwner();
}

// For a local project the name is the path of its file, which is what makeBackup() compares with.
QString TPJFile::fileName() const
{
    return m_dataHelper.projectName();
}

QJsonObject TPJFile::currentProject() const
{
    return m_dataHelper.projectInfo();
}

int TPJFile::maxHighlightsCount() const
{
    return m_dataHelper.getCount(QStringLiteral("{maxHighlightsCount}"),
                                 QStringLiteral("maxHighlightsCount"));
}

QList<int> TPJFile::getAssociatedGroups(int motifId) const
{
    if (!isOpened() || !m_motifGroupModel)
        return {};
    return m_motifGroupModel->associatedGroups(motifId);
}

void TPJFile::setCurrentAuthor(const QString &currentAuthor)
{
    m_currentAuthor = currentAuthor;
}

void TPJFile::close()
{
    assertOnGuiThread("TPJFile::close");
    // Only a lock that this session took or took over is released, so declining to open a locked
    // project leaves the lock as it was. The flag is cleared before the save, so a nested close()
    // would not write it twice.
    if (m_openLockHeld) {
        m_openLockHeld = false;
        // While the project is still open; the result is not checked.
        m_dataHelper.save(Preference(QStringLiteral("___db_open_lock"), false));
    }
    // If the helper cannot close the project, fileClosed is not emitted and the models keep their
    // rows.
    if (m_dataHelper.closeProject())
        onFileClosed();
}

void TPJFile::closeAndReset()
{
    // The project goes first, because releasing the lock and closing both still need the
    // connection.
    close();
    m_dataHelper.closeConnection();
}

void TPJFile::handleFileOpenChanged()
{
    assertOnGuiThread("TPJFile::handleFileOpenChanged");
    // Cached answers belong to one project. emitFileChangeSignals() emits isOpenedChanged after
    // opening as well as after closing, so neither change leaves old texts behind.
    m_answerCache.clear();
}

// The common end of close() and of a revoked access. It expects that the data helper has already
// given up the project and clears only what the session holds.
void TPJFile::onFileClosed()
{
    assertOnGuiThread("TPJFile::onFileClosed");
    if (QCoreApplication::closingDown())
        return;
    // Models still waiting for their view must not be loaded once the project is gone.
    m_modelsWaiting = false;
    // Emitted before the models are emptied, so receivers can still look up rows of the closing
    // project.
    emit fileClosed();
    // In member order.
    if (m_motifModel) {
        // init() makes the models together, so the check of the motif model stands for all of
        // them.
        m_motifModel->setData({});
        m_sourceModel->setData({});
        m_questionModel->setData({});
        m_questionAnswerModel->setData({});
        m_sourceMetadataKeyModel->setData({});
        m_sourceMetadataValueModel->setData({});
        m_sourceMetadataModel->setData({});
        m_groupModel->setData({});
        m_motifGroupModel->setData({});
        m_motifShortcutKeyModel->setData({});
        m_chatModel->setData({});
        // Emptying a model counts as its first install; the next project's first install must
        // announce itself again (the source statistics wait for the answers' initialDataSet).
        for (IModelListBase *model :
             std::initializer_list<IModelListBase *>{m_motifModel, m_sourceModel, m_questionModel,
                                                     m_questionAnswerModel, m_sourceMetadataKeyModel,
                                                     m_sourceMetadataValueModel,
                                                     m_sourceMetadataModel, m_groupModel,
                                                     m_motifGroupModel, m_motifShortcutKeyModel,
                                                     m_chatModel})
            model->internalReset();
    }
    m_connectedUserCount = 0;
    IdManager::instance()->reset(false, m_dataHelper);
}

void TPJFile::onAccessChanged(const QString &noti)
{
    assertOnGuiThread("TPJFile::onAccessChanged");
    // Comes before the text, so that controls already follow the new rights when the user reads
    // it.
    emit canMutateChanged();
    switch (API::accessLevel(noti)) {
    case 1:
        emit notifyUser(QStringLiteral("Your access has been changed by the project owner. You "
                                       "can now only read the project."));
        break;
    case 2:
        emit notifyUser(QStringLiteral("Your access has been changed by the project owner. You "
                                       "can now write to the project."));
        break;
    // Reached by each access that is neither read nor write, such as owner. The word is shown as
    // the service sent it.
    default:
        emit notifyUser(QStringLiteral("Your access has been changed to ") + noti);
        break;
    }
}

void TPJFile::onAccessRevoked()
{
    assertOnGuiThread("TPJFile::onAccessRevoked");
    // close() is not used here, as there is no point in asking the service to close a project it
    // no longer grants.
    onFileClosed();
    emit notifyUser(
        QStringLiteral("Your access to the project has been revoked by the project owner."));
}

void TPJFile::onMutationNotAllowed()
{
    assertOnGuiThread("TPJFile::onMutationNotAllowed");
    emit notifyUser(QStringLiteral("You are not allowed to change this project."));
}

void TPJFile::onQueryNotAllowed()
{
    assertOnGuiThread("TPJFile::onQueryNotAllowed");
    emit notifyUser(QStringLiteral("You are not allowed to read this project."));
}

void TPJFile::onErrorOccurred(const QJsonArray &errors)
{
    assertOnGuiThread("TPJFile::onErrorOccurred");
    QString text;
    // Each message ends its own line, and an entry without a message adds an empty one. An empty
    // array still emits the signal, with an empty text.
    for (const QJsonValue &error : errors)
        text += error.toObject().value(QLatin1String("message")).toString() + QLatin1Char('\n');
    emit errorOccurred(text);
}

void TPJFile::onConnectionCountChanged(int count)
{
    assertOnGuiThread("TPJFile::onConnectionCountChanged");
    m_connectedUserCount = count;
    emit connectedUsersChanged();
}

// The pushes that update list models build their entity here; the models apply them.

void TPJFile::onMotifSaved(const QJsonObject &obj)
{
    assertOnGuiThread("TPJFile::onMotifSaved");
    applySavedMotif(Motif(obj, "onSaved"));
}

void TPJFile::onMotifDeleted(const QJsonObject &obj)
{
    assertOnGuiThread("TPJFile::onMotifDeleted");
    // motifDeleted goes out only when the push holds a valid motif and the model reports the
    // removal, so receivers are not told about a motif that was not there.
    const Motif motif(obj, "onDelete");
    if (motif.isValid() && m_motifModel && m_motifModel->deleteModel(motif.motifId()))
        emit motifDeleted(motif.motifId());
}

void TPJFile::onGroupSaved(const QJsonObject &obj)
{
    assertOnGuiThread("TPJFile::onGroupSaved");
    m_groupModel->addOrUpdateModel(Group(obj, "onSaved"));
}

void TPJFile::onGroupDeleted(const QJsonObject &obj)
{
    assertOnGuiThread("TPJFile::onGroupDeleted");
    m_groupModel->deleteModel(Group(obj, "onDeleted"));
}

void TPJFile::onMotifGroupSaved(const QJsonObject &obj)
{
    assertOnGuiThread("TPJFile::onMotifGroupSaved");
    m_motifGroupModel->addOrUpdateModel(MotifGroup(obj, "onSaved"));
}

void TPJFile::onMotifGroupDeleted(const QJsonObject &obj)
{
    assertOnGuiThread("TPJFile::onMotifGroupDeleted");
    m_motifGroupModel->deleteModel(MotifGroup(obj, "onDeleted"));
}

void TPJFile::onSourceSaved(const QJsonObject &obj)
{
    assertOnGuiThread("TPJFile::onSourceSaved");
    const Source source(obj, "onSaved");
    // During a source import the model reloads once when the batch ends.
    if (m_operationManager->isSourcesBatchUpdate() || !m_sourceModel)
        return;
    m_sourceModel->addOrUpdateModel(source);
    // Skipped together with the model update during an import, so receivers must not count on one
    // signal per imported source.
    emit newSourceAdded(source.sourceId());
}

void TPJFile::onSourceDeleted(const QJsonObject &obj)
{
    assertOnGuiThread("TPJFile::onSourceDeleted");
    const Source source(obj, "onDeleted");
    if (m_sourceModel)
        m_sourceModel->deleteModel(source.sourceId());
    // Emitted whether or not there is a model, so views of the source hear of the removal even
    // before init().
    emit sourceDeleted(source.sourceId());
}

void TPJFile::onHighlightSaved(const QJsonObject &obj)
{
    assertOnGuiThread("TPJFile::onHighlightSaved");
    emit highlightSaved(Highlight(obj, "onSaved"));
}

void TPJFile::onHighlightDeleted(const QJsonObject &obj)
{
    assertOnGuiThread("TPJFile::onHighlightDeleted");
    const Highlight highlight(obj, "onDeleted");
    // The batch manager decides by source and question whether single changes are passed on. A
    // push it refuses is dropped here and not kept for later.
    if (m_operationManager->canUseHighlights(highlight.sourceId(), highlight.questionId()))
        emit highlightDeleted(highlight);
}

void TPJFile::onBatchHighlightsSaved(const QJsonObject &obj)
{
    assertOnGuiThread("TPJFile::onBatchHighlightsSaved");
    // The push is read only for the sources and questions it touches. Receivers learn where
    // something changed and have to fetch the highlights themselves.
    emit batchHighlightSaved(idSet(obj, "sourceIds"), idSet(obj, "questionIds"));
}

void TPJFile::onBatchHighlightsDeleted(const QJsonObject &obj)
{
    assertOnGuiThread("TPJFile::onBatchHighlightsDeleted");
    emit batchHighlightDeleted(idSet(obj, "sourceIds"), idSet(obj, "questionIds"));
}

void TPJFile::onMemoSaved(const QJsonObject &obj)
{
    assertOnGuiThread("TPJFile::onMemoSaved");
    const Memo memo(obj, "onSaved");
    // The same test as for deleted highlights: memos of a source and question that the manager
    // holds back are not announced.
    if (m_operationManager->canUseHighlights(memo.sourceId(), memo.questionId()))
        emit memoSaved(memo);
}

void TPJFile::onMemoDeleted(const QJsonObject &obj)
{
    assertOnGuiThread("TPJFile::onMemoDeleted");
    const Memo memo(obj, "onDeleted");
    if (m_operationManager->canUseHighlights(memo.sourceId(), memo.questionId()))
        emit memoDeleted(memo);
}

void TPJFile::onBatchMemosSaved(const QJsonObject &obj)
{
    assertOnGuiThread("TPJFile::onBatchMemosSaved");
    emit batchMemoSaved(idSet(obj, "sourceIds"), idSet(obj, "questionIds"));
}

void TPJFile::onBatchMemosDeleted(const QJsonObject &obj)
{
    assertOnGuiThread("TPJFile::onBatchMemosDeleted");
    emit batchMemoDeleted(idSet(obj, "sourceIds"), idSet(obj, "questionIds"));
}

void TPJFile::onQuestionSaved(const QJsonObject &obj)
{
    assertOnGuiThread("TPJFile::onQuestionSaved");
    m_questionModel->addOrUpdateModel(Question(obj, "onSaved"));
}

void TPJFile::onQuestionDeleted(const QJsonObject &obj)
{
    assertOnGuiThread("TPJFile::onQuestionDeleted");
    m_questionModel->deleteModel(Question(obj, "onDeleted"));
}

void TPJFile::onAnswerSaved(const QJsonObject &obj)
{
    assertOnGuiThread("TPJFile::onAnswerSaved");
    QuestionAnswer answer(obj, "onSaved");
    // Before the model, because its change can make a view read the answer at once, and that read
    // must not find the old text in the cache.
    dropCachedAnswer(answer.sourceId(), answer.questionId());
    m_questionAnswerModel->addOrUpdateModel(answer);
}

void TPJFile::onAnswerDeleted(const QJsonObject &obj)
{
    assertOnGuiThread("TPJFile::onAnswerDeleted");
    QuestionAnswer answer(obj, "onDeleted");
    // Same order as for a saved answer: the cache first, then the model.
    dropCachedAnswer(answer.sourceId(), answer.questionId());
    m_questionAnswerModel->deleteModel(answer);
}

void TPJFile::onMetadataSaved(const QJsonObject &obj)
{
    assertOnGuiThread("TPJFile::onMetadataSaved");
    SourceMetadata metadata(obj, "onSaved");
    // During a metadata batch the row is left out, but the signal below still goes out for every
    // link.
    if (!m_operationManager->isMetadataBatchUpdate())
        m_sourceMetadataModel->addOrUpdateModel(metadata);
    emit metadataUpdated(false, QVariant());
}

void TPJFile::onMetadataDeleted(const QJsonObject &obj)
{
    assertOnGuiThread("TPJFile::onMetadataDeleted");
    SourceMetadata metadata(obj, "onDeleted");
    // Before the removal, so that receivers can still find the link in the model while they handle
    // the signal.
    emit metadataUpdated(false, QVariant());
    m_sourceMetadataModel->deleteModel(metadata);
}

void TPJFile::onMetadataKeySaved(const QJsonObject &obj)
{
    assertOnGuiThread("TPJFile::onMetadataKeySaved");
    SourceMetadataKey key(obj, "onSaved");
    // A key pushed during a batch is dropped, not queued, so the model has to be loaded again to
    // show it.
    if (!m_operationManager->isMetadataBatchUpdate())
        m_sourceMetadataKeyModel->addOrUpdateModel(key);
}

void TPJFile::onMetadataKeyDeleted(const QJsonObject &obj)
{
    assertOnGuiThread("TPJFile::onMetadataKeyDeleted");
    m_sourceMetadataKeyModel->deleteModel(SourceMetadataKey(obj, "onDeleted"));
}

void TPJFile::onMetadataValueSaved(const QJsonObject &obj)
{
    assertOnGuiThread("TPJFile::onMetadataValueSaved");
    // Values are applied during a metadata batch too, unlike keys and links.
    m_sourceMetadataValueModel->addOrUpdateModel(SourceMetadataValue(obj, "onSaved"));
}

void TPJFile::onMetadataValueDeleted(const QJsonObject &obj)
{
    assertOnGuiThread("TPJFile::onMetadataValueDeleted");
    m_sourceMetadataValueModel->deleteModel(SourceMetadataValue(obj, "onDeleted"));
}

void TPJFile::onChatMessageSaved(const QJsonObject &obj)
{
    assertOnGuiThread("TPJFile::onChatMessageSaved");
    qDebug() << obj;
    m_chatModel->addOrUpdateModel(ChatMessage(obj, "onSaved"));
}

void TPJFile::onChatMessageDeleted(const QJsonObject &obj)
{
    assertOnGuiThread("TPJFile::onChatMessageDeleted");
    m_chatModel->deleteModel(ChatMessage(obj, "onDeleted"));
}

// Returns the question's id, or -1 when saving failed. With async it is -1 as well, since the
// result is not known yet, and the model is left to the service's push.
int TPJFile::saveQuestion(const Question &data, bool async)
{
    if (async) {
        m_dataHelper.saveAsync(data);
        return -1;
    }
    if (!m_dataHelper.save(data))
        return -1;
    // A copy: the model takes only values that count as valid.
    m_questionModel->addOrUpdateModel(Question(data));
    return data.questionId();
}

bool TPJFile::savePreference(const QString &key, const QVariant &value)
{
    return m_dataHelper.save(Preference(key, value));
}

QVariant TPJFile::getPreference(const QString &key, const QVariant &defaultValue)
{
    const Preference stored = m_dataHelper.findById<Preference>(key);
    // A row that was not found comes back with an empty key. Going by the key and not by the value
    // lets a stored false or 0 win over the default.
    return stored.key().isEmpty() ? defaultValue : stored.value();
}

// Copies the project file as it is now, so that makeBackup() can later put this state in place. An
// earlier copy is dropped first, and each failure leaves none behind: an unfinished temporary file
// is removed with its object.
bool TPJFile::prepareBackup(const QUrl &project)
{
    m_pendingBackup.reset();
    m_pendingBackupFor.clear();
    const QString file = project.toLocalFile();
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    // Placed beside the project file, so that the later rename stays within one file system and
    // need not copy. Qt replaces the X's to get a name that is not taken.
    auto copy = std::make_unique<QTemporaryFile>(file + QStringLiteral(".bak.XXXXXX"));
    if (!copy->open())
        return false;
    QByteArray buffer;
    // Reads pieces of 1 << 20 bytes, 1 MiB. A file of 2.5 MiB takes three reads, and a fourth,
    // empty one ends the loop.
    while (!(buffer = source.read(1 << 20)).isEmpty()) {
        if (copy->write(buffer) != buffer.size())
            return false;
    }
    // An empty read can mean a failure as well as the end of the file, so the source is asked for
    // its error. The flush shows write errors that buffering had held back.
    if (source.error() != QFileDevice::NoError || !copy->flush())
        return false;
    // Temporary files are created for their owner alone, so the backup takes over the rights of
    // the project file.
    copy->setPermissions(source.permissions());
    copy->close();
    m_pendingBackup = std::move(copy);
    // Set together with the finished copy, so makeBackup() can tell which project the copy belongs
    // to. The absolute path makes relative and absolute spellings match.
    m_pendingBackupFor = QFileInfo(file).absoluteFilePath();
    return true;
}

// Puts a copy prepared earlier for the same file in place, or makes one now. The older backup
// stays untouched until a complete copy is ready.
bool TPJFile::makeBackup(const QUrl &project)
{
    const QString file = project.toLocalFile();
    const QString backup = file + QStringLiteral(".bak");
    if (!m_pendingBackup || m_pendingBackupFor != QFileInfo(file).absoluteFilePath()) {
        // The service answers requests in order: once this one is answered, every earlier
        // change of the open project is in its file.
        if (isOpened() && QFileInfo(file) == QFileInfo(fileName()))
            getPreference(QStringLiteral("___db_version"), QVariant());
        if (!prepareBackup(project)) {
            qDebug() << "failed to create backup";
            return false;
        }
    }
    // Taken out of the member, so a prepared copy serves one backup and, if the rename fails, is
    // removed on return.
    std::unique_ptr<QTemporaryFile> copy = std::move(m_pendingBackup);
    m_pendingBackupFor.clear();
    // One step puts the complete copy in the place of the older backup.
    std::error_code error;
    // QFile::rename() refuses a target that exists, while this one replaces it.
    std::filesystem::rename(QFile::encodeName(copy->fileName()).toStdString(),
                            QFile::encodeName(backup).toStdString(), error);
    if (error) {
        qDebug() << "failed to create backup";
        return false; // the copy is removed with its object
    }
    // The object still knows the file by its temporary name. From here on its destructor must not
    // remove anything.
    copy->setAutoRemove(false);
    return true;
}

bool TPJFile::openProject(const QJsonObject &project, bool createNew, const QString &password,
                          bool singleQuestion, bool ignoreLock)
{
    assertOnGuiThread("TPJFile::openProject");
    // Called again from one of its own waits: the running call keeps its state.
    if (m_openRunning)
        return false;
    // Needed because emitFileChangeSignals() and handleOpenLock() run event loops in which the
    // user can ask for another project.
    m_openRunning = true;
    const bool opened = openProjectSteps(project, createNew, password, singleQuestion, ignoreLock);
    m_openRunning = false;
    // A copy taken for the backup of a project that did not open is not wanted.
    if (!opened) {
        m_pendingBackup.reset();
        m_pendingBackupFor.clear();
    }
    return opened;
}

// Opens by digest, so the caller needs no password in plain text. The lock is a preference stored
// in the project, and a copy brings along whatever value the original had, so it is ignored. A
// pending backup is left alone.
bool TPJFile::openCopy(const QJsonObject &project, const QByteArray &passwordHash,
                       bool singleQuestion)
{
    if (m_openRunning)
        return false;
    m_openRunning = true;
    const bool opened = openProjectSteps(project, false, QString(), singleQuestion, true,
                                         &passwordHash);
    m_openRunning = false;
    return opened;
}

// Does the work for openProject() and openCopy(), which guard it against nested calls. A
// passwordHash that is not null is used in place of the password. On failure it returns false with
// the reason in m_lastOpenError, which stays empty when the user declined to open a locked
// project.
bool TPJFile::openProjectSteps(const QJsonObject &project, bool createNew, const QString &password,
                               bool singleQuestion, bool ignoreLock, const QByteArray *passwordHash)
{
    const QString name = project.value(QLatin1String("name")).toString();
    qDebug() << "open project" << name << project.value(QLatin1String("project_uuid")).toString()
             << "new:" << (createNew ? "true" : "false");
    m_lastOpenError.clear();
    m_passwordHash.clear();

    const Connection *connection = m_dataHelper.connection();
    if (!connection || !connection->isConnected()) {
        m_lastOpenError = tr("Unable to connect to the server, please try again later!");
        return false;
    }
    if (isOpened()) {
        close();
        // Gives the views 400 ms of event processing to react to the closing before the next
        // project arrives.
        emitFileChangeSignals(400);
    }

    // A new local project moves the file it replaces aside; the file comes back when the open
    // fails and goes only once the new project is open.
    QString localFile;
    QString replaced;
    // The unfinished new file is removed first, since QFile::rename() does not overwrite. Clearing
    // the name makes a second call do nothing.
    const auto restoreReplaced = [&] {
        if (replaced.isEmpty())
            return;
        QFile::remove(localFile);
        QFile::rename(replaced, localFile);
        replaced.clear();
    };
    // Closes before it restores, so the service has let go of the new file when that is removed.
    // It returns false, so a failing step can return its result directly.
    const auto failAndClose = [&](const QString &error) {
        m_lastOpenError = error;
        close();
        restoreReplaced();
        emitFileChangeSignals(200);
        return false;
    };

    // Decides whether the password is checked against the project or stored in it. A remote
    // project is taken at the caller's word.
    bool exists = !createNew;
    if (!connection->isRemote()) {
        const QUrl url = QUrl::fromLocalFile(name);
        localFile = url.toLocalFile();
        qDebug() << url.toString() << localFile;
        const QFileInfo info(localFile);
        if (createNew && info.exists()) {
            // Looks for a free name: if "a.tpj.replaced0" is there, "a.tpj" becomes
            // "a.tpj.replaced1". Files left from earlier opens are not overwritten.
            int attempt = 0;
            QString aside;
            do {
                aside = localFile + QStringLiteral(".replaced") + QString::number(attempt++);
            } while (QFile::exists(aside));
            // The suffix is tested first, so a file that is not a .tpj is refused before anything
            // is renamed.
            if (info.suffix().compare(QLatin1String("tpj"), Qt::CaseInsensitive) != 0
                || !QFile::rename(localFile, aside)) {
                qDebug() << "failed to remove" << localFile;
                m_lastOpenError = tr("Failed to overwrite existing file!");
                emitFileChangeSignals(200);
                return false;
            }
            replaced = aside;
        }
        // A local file that is missing counts as new even without createNew, so its password is
        // stored and not checked.
        exists = !createNew && info.exists();
    }

    if (!m_dataHelper.openProject(project)) {
        m_lastOpenError = tr("Unable to open project.");
        restoreReplaced();
        return false;
    }
    // Comes before the other preferences, so a wrong password ends the open before anything is
    // written to the project.
    if (!(passwordHash ? setPasswordDigest(*passwordHash, exists) : setPassword(password, exists)))
        return failAndClose(m_lastOpenError);
    // Must come after the open and before the first new id, which nextQuestionId() hands out
    // below.
    IdManager::instance()->reset(true, m_dataHelper);

    if (!createNew) {
        // The default -1 marks a missing entry, as stored modes are 0 or 1. Without a mode the
        // project is refused.
        const QVariant mode = getPreference(QStringLiteral("___single_question"), QVariant(-1));
        // Without the write right nothing is written, and the open goes on as before.
        if (getPreference(QStringLiteral("___cloud_version"), QVariant(0)).toInt() != 1
            && m_dataHelper.canMutate(false))
            savePreference(QStringLiteral("___cloud_version"), 1);
        if (mode == QVariant(-1))
            return failAndClose(tr("Failed to read file type (free flow/multiple question)."));
        m_singleQuestionMode = mode.toBool();
        emit singleQuestionModeChanged();
    } else {
        savePreference(QStringLiteral("___db_version"), 5);
        if (!savePreference(QStringLiteral("___cloud_version"), 1)
            || !savePreference(QStringLiteral("___single_question"), singleQuestion ? 1 : 0))
            return failAndClose(tr("Failed to save file type (free flow/multiple question)."));
        // A new project starts with one question with an empty text. An id of 0 or less means that
        // none could be had, and the project is not kept.
        const Question question(IdManager::instance()->nextQuestionId(), QString(), 1);
        if (question.questionId() <= 0 || !m_dataHelper.save(question))
            return failAndClose(tr("Failed to save free flow question."));
        m_questionModel->addOrUpdateModel(Question(question));
        m_singleQuestionMode = singleQuestion;
        emit singleQuestionModeChanged();
    }

    // The last step that can fail. The empty text tells a refusal by the user from an error.
    if (!ignoreLock && !handleOpenLock())
        return failAndClose(QString());

    if (!replaced.isEmpty())
        QFile::remove(replaced);
    emitFileChangeSignals(200);
    // Set only after the wait above. A view that becomes ready during that wait changes
    // m_modelsWaitForView, and the value is read here.
    m_modelsWaiting = m_modelsWaitForView;
    if (!m_modelsWaiting)
        doReloadMotifModel();
    emit fileOpened();
    return true;
}

bool TPJFile::setPassword(const QString &password, bool exists)
{
    // An empty password becomes an empty digest, which stands for no encryption, and not the hash
    // of an empty text.
    return setPasswordDigest(password.isEmpty() ? QByteArray() : ProjectKey::passwordHash(password),
                             exists);
}

// With a digest, an existing project is checked against it and a new one stores what later checks
// need. Without one, a new project is marked as plain and an existing one is refused if it is
// marked as encrypted.
bool TPJFile::setPasswordDigest(const QByteArray &passwordHash, bool exists)
{
    if (!passwordHash.isEmpty()) {
        // The cipher needs its key before the check text can be decrypted or encrypted.
        setPasswordHash(passwordHash);
        if (exists) {
            const QString stored
                = getPreference(QStringLiteral("___db_hash"), QVariant()).toString();
            // The project holds the known check text in encrypted form. Only the right key turns
            // it back into that text, so neither password nor digest has to be stored.
            if (decrypt(stored, true) == ProjectKey::checkText())
                return true;
            m_lastOpenError = tr("Invalid password supplied!");
            // A digest that failed its check is not kept.
            m_passwordHash.clear();
            return false;
        }
        savePreference(QStringLiteral("___db_hash"), encrypt(ProjectKey::checkText(), true));
        savePreference(QStringLiteral("___db_encrypted"), true);
        return true;
    }
    m_passwordHash.clear();
    if (!exists) {
        savePreference(QStringLiteral("___db_encrypted"), false);
        return true;
    }
    // A project without this entry counts as not encrypted.
    if (getPreference(QStringLiteral("___db_encrypted"), false).toBool()) {
        m_lastOpenError = tr("Project is encrypted but no password provided!");
        return false;
    }
    return true;
}

void TPJFile::emitFileChangeSignals(int ms)
{
    emit isOpenedChanged();
    emit isOwnerChanged();
    emit sourcesChanged();
    emit motifsUpdated();
    emit metadataUpdated(false, QVariant());
    emit highlightsUpdated(-1, -1);
    // Handles events for the given time so that the views can follow the signals. Anything can be
    // called meanwhile, which is why openProject() guards itself.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Returns whether the open may go on. A free lock is taken at once; for one already set, the user
// is asked and the call waits in an event loop until confirmOpenAlreadyOpenedFile() ends it.
bool TPJFile::handleOpenLock()
{
    if (!getPreference(QStringLiteral("___db_open_lock"), false).toBool()) {
        // A lock that could not be written, for instance without the write right, does not stop
        // the open. It is then not held, and close() will not try to release it.
        m_openLockHeld = savePreference(QStringLiteral("___db_open_lock"), true);
        return true;
    }
    // Refusal is the default, so a loop that ends without an answer does not open the project.
    m_openConfirmed = false;
    delete m_openConfirmationLoop;
    m_openConfirmationLoop = new QEventLoop(this);
    m_awaitingOpenConfirmation = true;
    emit awaitingOpenConfirmationChanged();
    m_openConfirmationLoop->exec();
    m_openConfirmationLoop->deleteLater();
    m_openConfirmationLoop = nullptr;
    m_awaitingOpenConfirmation = false;
    emit awaitingOpenConfirmationChanged();
    if (!m_openConfirmed)
        return false;
    // The user chose to open anyway, so the session takes over the lock that is already set and
    // releases it on closing.
    m_openLockHeld = true;
    return true;
}

void TPJFile::confirmOpenAlreadyOpenedFile(bool shouldOpen)
{
    assertOnGuiThread("TPJFile::confirmOpenAlreadyOpenedFile");
    // An answer that comes when nobody is waiting is ignored.
    if (!m_openConfirmationLoop)
        return;
    m_openConfirmed = shouldOpen;
    m_openConfirmationLoop->quit();
}

void TPJFile::doReloadMotifModel()
{
    m_motifModel->setData(m_dataHelper.findAll<Motif>());
}

// Switching the waiting off also loads what an open has put off. Switching it on affects later
// opens only.
void TPJFile::setModelsWaitForView(bool wait)
{
    m_modelsWaitForView = wait;
    if (!wait)
        loadModels();
}

void TPJFile::loadModels()
{
    assertOnGuiThread("TPJFile::loadModels");
    if (!m_modelsWaiting || QCoreApplication::closingDown())
        return;
    // Cleared before loading, so a further call finds nothing left to do.
    m_modelsWaiting = false;
    doReloadMotifModel();
    // Only the model context's signal is sent. The session's own fileOpened already went out
    // during the open and is not repeated.
    emit m_modelContext->fileOpened();
}

QSharedPointer<Project> TPJFile::getAsProject() const
{
    QSharedPointer<Project> project(new Project(currentProject()));
    // The digest goes along with the description, so whoever gets the project can open it without
    // asking for the password again.
    project->setPasswordHash(m_passwordHash);
    return project;
}
