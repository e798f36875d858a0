#include "tpjfile.h"

#include "api.h"
#include "batchoperationmanager.h"
#include "chatmessage.h"
#include "dataaccess.h"
#include "elfhash.h"
#include "group.h"
#include "guithread.h"
#include "idmanager.h"
#include "motif.h"
#include "motifgroup.h"
#include "motifmodel.h"
#include "preference.h"
#include "question.h"
#include "questionanswer.h"
#include "simplecrypt.h"
#include "sourcemetadata.h"
#include "sourcemetadatakey.h"
#include "sourcemetadatavalue.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThreadPool>

namespace {

TPJFile *s_instance = nullptr;

// The cipher key of a password digest: the hashes of its two halves, each cut to 31 bits, are
// the high and the low word.
quint64 keyFromPasswordHash(const QByteArray &passwordHash)
{
    const quint64 high = ELFHash(passwordHash.left(16)) & 0x7FFFFFFFu;
    const quint64 low = ELFHash(passwordHash.mid(16)) & 0x7FFFFFFFu;
    return (high << 32) | low;
}

// The integer array under key as a set.
QSet<int> idSet(const QJsonObject &obj, const char *key)
{
    QSet<int> ids;
    for (const QJsonValue &value : obj.value(QLatin1String(key)).toArray())
        ids.insert(value.toInt());
    return ids;
}

} // namespace

TPJFile *TPJFile::instance()
{
    if (!s_instance)
        s_instance = new TPJFile(QCoreApplication::instance());
    return s_instance;
}

TPJFile::TPJFile(QObject *parent)
    : QObject(parent)
    , m_singleWorkerPool(new QThreadPool(this))
    , m_cipher(new SimpleCrypt)
    , m_answerCache(100)
    , m_operationManager(new BatchOperationManager(this))
{
    m_singleWorkerPool->setMaxThreadCount(1);
    connect(this, &TPJFile::isOpenedChanged, this, &TPJFile::handleFileOpenChanged);
    // A batch that a command left open must not outlive the project.
    connect(this, &TPJFile::fileClosed, m_operationManager, &BatchOperationManager::forgetAll);
    ProjectContext::install(this);
    connect(&m_dataHelper, &DataHelper::wsConnected, &m_dataHelper, [this] { emit connected(); });
    connect(&m_dataHelper, &DataHelper::wsDisconnected, &m_dataHelper,
            [this] { emit disconnected(); });
    connect(&m_dataHelper, &DataHelper::closedDueToAnotherSession, &m_dataHelper,
            [this] { emit closedDueToAnotherSession(); });
    connect(&m_dataHelper, &DataHelper::accessChanged, this, &TPJFile::onAccessChanged);
    connect(&m_dataHelper, &DataHelper::accessRevoked, this, &TPJFile::onAccessRevoked);
    connect(&m_dataHelper, &DataHelper::queryNotAllowed, this, &TPJFile::onQueryNotAllowed);
    connect(&m_dataHelper, &DataHelper::mutationNotAllowed, this, &TPJFile::onMutationNotAllowed);
    // Last: the client's pushes reach this session from now on.
    m_dataHelper.setPushReceiver(this);
}

TPJFile::~TPJFile()
{
    if (isOpened())
        close();
    delete m_cipher;
    delete m_motifModel;
    if (s_instance == this)
        s_instance = nullptr;
    if (ProjectContext::current() == this)
        ProjectContext::install(nullptr);
}

void TPJFile::init()
{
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

void TPJFile::setPasswordHash(const QByteArray &passwordHash)
{
    m_passwordHash = passwordHash;
    if (!passwordHash.isEmpty())
        m_cipher->setKey(keyFromPasswordHash(passwordHash));
}

QString TPJFile::encrypt(const QString &text, bool force) const
{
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
    if (m_passwordHash.isEmpty() && !force)
        return QString::fromUtf8(data);
    return m_cipher->decryptToString(data);
}

Source TPJFile::source(int sourceId) const
{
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
    if (m_openLockHeld) {
        m_openLockHeld = false;
        // While the project is still open; the result is not checked.
        m_dataHelper.save(Preference(QStringLiteral("___db_open_lock"), false));
    }
    if (m_dataHelper.closeProject())
        onFileClosed();
}

void TPJFile::closeAndReset()
{
    close();
    m_dataHelper.closeConnection();
}

void TPJFile::handleFileOpenChanged()
{
    assertOnGuiThread("TPJFile::handleFileOpenChanged");
    m_answerCache.clear();
}

void TPJFile::onFileClosed()
{
    assertOnGuiThread("TPJFile::onFileClosed");
    if (QCoreApplication::closingDown())
        return;
    emit fileClosed();
    // In member order.
    if (m_motifModel) {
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
    }
    m_connectedUserCount = 0;
    IdManager::instance()->reset(false, m_dataHelper);
}

void TPJFile::onAccessChanged(const QString &noti)
{
    assertOnGuiThread("TPJFile::onAccessChanged");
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
    default:
        emit notifyUser(QStringLiteral("Your access has been changed to ") + noti);
        break;
    }
}

void TPJFile::onAccessRevoked()
{
    assertOnGuiThread("TPJFile::onAccessRevoked");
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
    const Motif motif(obj, "onSaved");
    Q_UNUSED(motif)
}

void TPJFile::onMotifDeleted(const QJsonObject &obj)
{
    assertOnGuiThread("TPJFile::onMotifDeleted");
    const Motif motif(obj, "onDelete");
    Q_UNUSED(motif)
}

void TPJFile::onGroupSaved(const QJsonObject &obj)
{
    assertOnGuiThread("TPJFile::onGroupSaved");
    const Group group(obj, "onSaved");
    Q_UNUSED(group)
}

void TPJFile::onGroupDeleted(const QJsonObject &obj)
{
    assertOnGuiThread("TPJFile::onGroupDeleted");
    const Group group(obj, "onDeleted");
    Q_UNUSED(group)
}

void TPJFile::onMotifGroupSaved(const QJsonObject &obj)
{
    assertOnGuiThread("TPJFile::onMotifGroupSaved");
    const MotifGroup motifGroup(obj, "onSaved");
    Q_UNUSED(motifGroup)
}

void TPJFile::onMotifGroupDeleted(const QJsonObject &obj)
{
    assertOnGuiThread("TPJFile::onMotifGroupDeleted");
    const MotifGroup motifGroup(obj, "onDeleted");
    Q_UNUSED(motifGroup)
}

void TPJFile::onSourceSaved(const QJsonObject &obj)
{
    assertOnGuiThread("TPJFile::onSourceSaved");
    const Source source(obj, "onSaved");
    Q_UNUSED(source)
}

void TPJFile::onSourceDeleted(const QJsonObject &obj)
{
    assertOnGuiThread("TPJFile::onSourceDeleted");
    const Source source(obj, "onDeleted");
    Q_UNUSED(source)
}

void TPJFile::onHighlightSaved(const QJsonObject &obj)
{
    assertOnGuiThread("TPJFile::onHighlightSaved");
    emit highlightSaved(Highlight(obj, "onSaved"));
}

void TPJFile::onHighlightDeleted(const QJsonObject &obj)
{
    assertOnGuiThread("TPJFile::onHighlightDeleted");
    emit highlightDeleted(Highlight(obj, "onDeleted"));
}

void TPJFile::onBatchHighlightsSaved(const QJsonObject &obj)
{
    assertOnGuiThread("TPJFile::onBatchHighlightsSaved");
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
    emit memoSaved(Memo(obj, "onSaved"));
}

void TPJFile::onMemoDeleted(const QJsonObject &obj)
{
    assertOnGuiThread("TPJFile::onMemoDeleted");
    emit memoDeleted(Memo(obj, "onDeleted"));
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
    const Question question(obj, "onSaved");
    Q_UNUSED(question)
}

void TPJFile::onQuestionDeleted(const QJsonObject &obj)
{
    assertOnGuiThread("TPJFile::onQuestionDeleted");
    const Question question(obj, "onDeleted");
    Q_UNUSED(question)
}

void TPJFile::onAnswerSaved(const QJsonObject &obj)
{
    assertOnGuiThread("TPJFile::onAnswerSaved");
    const QuestionAnswer answer(obj, "onSaved");
    Q_UNUSED(answer)
}

void TPJFile::onAnswerDeleted(const QJsonObject &obj)
{
    assertOnGuiThread("TPJFile::onAnswerDeleted");
    const QuestionAnswer answer(obj, "onDeleted");
    Q_UNUSED(answer)
}

void TPJFile::onMetadataSaved(const QJsonObject &obj)
{
    assertOnGuiThread("TPJFile::onMetadataSaved");
    const SourceMetadata metadata(obj, "onSaved");
    Q_UNUSED(metadata)
    emit metadataUpdated(false, QVariant());
}

void TPJFile::onMetadataDeleted(const QJsonObject &obj)
{
    assertOnGuiThread("TPJFile::onMetadataDeleted");
    const SourceMetadata metadata(obj, "onDeleted");
    Q_UNUSED(metadata)
    emit metadataUpdated(false, QVariant());
}

void TPJFile::onMetadataKeySaved(const QJsonObject &obj)
{
    assertOnGuiThread("TPJFile::onMetadataKeySaved");
    const SourceMetadataKey key(obj, "onSaved");
    Q_UNUSED(key)
}

void TPJFile::onMetadataKeyDeleted(const QJsonObject &obj)
{
    assertOnGuiThread("TPJFile::onMetadataKeyDeleted");
    const SourceMetadataKey key(obj, "onDeleted");
    Q_UNUSED(key)
}

void TPJFile::onMetadataValueSaved(const QJsonObject &obj)
{
    assertOnGuiThread("TPJFile::onMetadataValueSaved");
    const SourceMetadataValue value(obj, "onSaved");
    Q_UNUSED(value)
}

void TPJFile::onMetadataValueDeleted(const QJsonObject &obj)
{
    assertOnGuiThread("TPJFile::onMetadataValueDeleted");
    const SourceMetadataValue value(obj, "onDeleted");
    Q_UNUSED(value)
}

void TPJFile::onChatMessageSaved(const QJsonObject &obj)
{
    assertOnGuiThread("TPJFile::onChatMessageSaved");
    const ChatMessage message(obj, "onSaved");
    Q_UNUSED(message)
}

void TPJFile::onChatMessageDeleted(const QJsonObject &obj)
{
    assertOnGuiThread("TPJFile::onChatMessageDeleted");
    const ChatMessage message(obj, "onDeleted");
    Q_UNUSED(message)
}
