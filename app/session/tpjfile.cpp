#include "tpjfile.h"

#include "batchoperationmanager.h"
#include "elfhash.h"
#include "questionmodel.h"
#include "simplecrypt.h"
#include "sourcemodel.h"

#include <QCoreApplication>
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
    , m_operationManager(new BatchOperationManager(this))
{
    m_singleWorkerPool->setMaxThreadCount(1);
    // A batch that a command left open must not outlive the project.
    connect(this, &TPJFile::fileClosed, m_operationManager, &BatchOperationManager::forgetAll);
    ProjectContext::install(this);
}

TPJFile::~TPJFile()
{
    delete m_cipher;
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
    // In this order: the source model reads models made before it.
    m_questionModel = new QuestionModel(m_dataHelper, this);
    m_sourceModel = new SourceModel(m_dataHelper, this);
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
