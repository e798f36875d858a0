/*
 * Keeps the project's sources as rows and works out how much of their text is coded, for each
 * source and for the whole project. Text lengths come from the session's answers and coded lengths
 * from one service query; both are stored by source id and become percentages when a row is read.
 * Changes to motifs and codings pass through a short timer, so a burst leads to one recomputation,
 * while a refresh computes at once and then hands over the fetched rows.
 */
#include "sourcemodel.h"

#include "batchoperationmanager.h"
#include "modelcontext.h"
#include "motifmodel.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QTimer>

namespace {

constexpr int statsDelayMs = 50;
const char codedLengthKey[] = "sourceCodedLengthById";

} // namespace

SourceModel::SourceModel(DataHelper &dataHelper, QObject *parent)
    : IModelList(dataHelper, parent)
{
    ModelContext *session = ModelContext::current();
    connect(this, &SourceModel::dataFetched, this, &SourceModel::onDataFetched);
    // Each kind of change to the motif rows counts as a possible change of the coded text; the
    // shared delay folds signals that arrive close together into one update.
    if (MotifModel *motifs = session->getMotifModel()) {
        connect(motifs, &QAbstractItemModel::dataChanged, this,
                &SourceModel::delayedUpdateAllCodingStatsAsync);
        connect(motifs, &QAbstractItemModel::modelReset, this,
                &SourceModel::delayedUpdateAllCodingStatsAsync);
        connect(motifs, &QAbstractItemModel::rowsInserted, this,
                &SourceModel::delayedUpdateAllCodingStatsAsync);
        connect(motifs, &QAbstractItemModel::rowsRemoved, this,
                &SourceModel::delayedUpdateAllCodingStatsAsync);
        connect(motifs, &IModelListBase::modelDeleted, this,
                &SourceModel::delayedUpdateAllCodingStatsAsync);
    }
    connect(session, &ModelContext::highlightSaved, this, &SourceModel::onHighlightDeletedOrUpdated);
    connect(session, &ModelContext::highlightDeleted, this,
            &SourceModel::onHighlightDeletedOrUpdated);
    BatchOperationManager *batches = session->operationManager();
    // canReload() is false while a sources batch runs, so the rows are reloaded when it ends.
    connect(batches, &BatchOperationManager::sourcesBatchUpdateFinished, this,
            &SourceModel::asyncReload);
    connect(batches, &BatchOperationManager::editAnswerFinished, this,
            &SourceModel::delayedUpdateAllCodingStatsAsync);
    connect(batches, &BatchOperationManager::highlightsBatchUpdateFinished, this,
            &SourceModel::delayedUpdateAllCodingStatsAsync);
}

int SourceModel::GLOBAL_PERCENTAGE_CODED_ROLE()
{
    // The two computed roles take the numbers right after timestamp; a source field numbered
    // behind it would clash with them.
    static const int role = static_cast<int>(SourceField::timestamp) + 1;
    return role;
}

int SourceModel::SOURCE_PERCENTAGE_CODED_ROLE()
{
    static const int role = static_cast<int>(SourceField::timestamp) + 2;
    return role;
}

QString SourceModel::codedLengthQuery(const QHash<QPair<int, int>, int> &answerLengths)
{
    if (answerLengths.isEmpty())
        return QStringLiteral("{sourceCodedLengthById{id coded_length}}");
    // Only this side knows how many characters a text has: the service keeps the answers as
    // markup or ciphertext.
    QString triples;
    // The key (3, 7) with length 120 becomes [3,7,120]. No separator is needed between triples,
    // since commas are optional in GraphQL. The 16 characters reserved for each are only an
    // estimate.
    triples.reserve(answerLengths.size() * 16);
    for (auto it = answerLengths.cbegin(); it != answerLengths.cend(); ++it) {
        triples
            += QStringLiteral("[%1,%2,%3]").arg(it.key().first).arg(it.key().second).arg(it.value());
    }
    return QStringLiteral("{sourceCodedLengthById(answerLengths:[%1]){id coded_length}}")
        .arg(triples);
}

QVariant SourceModel::data(const QModelIndex &index, int role) const
{
    if (role == GLOBAL_PERCENTAGE_CODED_ROLE() || role == SOURCE_PERCENTAGE_CODED_ROLE()) {
        // The range check and the read of the row share one hold of the lock, or the rows could be
        // replaced in between.
        QMutexLocker locker(&m_lock);
        if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
            return QVariant();
        return percentageOf(m_rows.at(index.row()).getId());
    }
    return IModelList::data(index, role);
}

// The GUID is created on first request and kept in the row, so later calls return the same one
// until the row is replaced. An unknown id gives a null GUID.
QUuid SourceModel::ensureExportGuid(int sourceId)
{
    QMutexLocker locker(&m_lock);
    const int row = findIndexOfItemWithId(sourceId);
    if (row < 0)
        return QUuid();
    if (!m_rows.at(row).exportGuid().isNull())
        return m_rows.at(row).exportGuid();
    // Writing a row of a list that a copy shares detaches it, and a copied source starts without
    // a GUID: the GUIDs of the other rows are carried over.
    QVector<QUuid> guids;
    if (!m_rows.isDetached()) {
        guids.reserve(m_rows.size());
        // Without qAsConst the loop itself would detach the list before the GUIDs are read.
        for (const Source &source : qAsConst(m_rows))
            guids.append(source.exportGuid());
        m_rows.detach();
        for (int index = 0; index < guids.size(); ++index)
            m_rows[index].setExportGuid(guids.at(index));
    }
    const QUuid guid = QUuid::createUuid();
    m_rows[row].setExportGuid(guid);
    return guid;
}

QHash<int, QByteArray> SourceModel::roleNames() const
{
    QHash<int, QByteArray> names = IModelList::roleNames();
    names.insert(GLOBAL_PERCENTAGE_CODED_ROLE(), QByteArrayLiteral("globalPercentageCoded"));
    names.insert(SOURCE_PERCENTAGE_CODED_ROLE(), QByteArrayLiteral("sourcePercentageCoded"));
    return names;
}

bool SourceModel::canReload() const
{
    return !ModelContext::current()->operationManager()->isSourcesBatchUpdate();
}

void SourceModel::onFileClosed()
{
    setData(QList<Source>());
    // A closed project has no statistics: the next project starts from 0.
    m_codedLengths.clear();
    m_answerLengths.clear();
    m_totalAnswerLength = 0;
    setGlobalPercentageCoded(0, false);
}

void SourceModel::onFileOpened()
{
    refresh(true);
}

void SourceModel::onModelUpdated(int row, const Source &source, QVector<int> changedRoles)
{
    Q_UNUSED(row)
    Q_UNUSED(changedRoles)
    emit modelUpdated(Source(source));
}

void SourceModel::onDataFetched(const QList<Source> &data)
{
    setData(data);
}

void SourceModel::refreshAsync()
{
    refresh(false);
}

// Runs in the calling thread and passes the fetched sources through dataFetched to
// onDataFetched(), which installs them.
void SourceModel::refresh(bool connectAnswerModel)
{
    // The flag is set only once an answers model is found: opening further projects adds no second
    // connection, and an opening without that model leaves the connecting to a later one.
    static bool answerModelConnected = false;
    if (connectAnswerModel && !answerModelConnected) {
        if (IModelListBase *answers = ModelContext::current()->answerListModel()) {
            answerModelConnected = true;
            // Queued: the answers model announces its install with its lock held, and the
            // statistics wait for the service's coded lengths; they run once the install is
            // over, so the answers (and all that follows them) are not held up by that request.
            connect(answers, &IModelListBase::initialDataSet, this,
                    &SourceModel::updateAllCodingStatsAsync, Qt::QueuedConnection);
        }
    }
    // The connection above is made even when the refresh stops here.
    if (!canUseAllHighlights())
        return;
    const QList<Source> sources = m_dataHelper.findAll<Source>();
    // No dataChanged is needed, because the dataFetched below replaces the rows anyway.
    updateAllCodingStats(false);
    emit dataFetched(sources);
}

void SourceModel::updateAllCodingStatsAsync()
{
    // Cleared even when the update is then refused; a flag left set would make
    // delayedUpdateAllCodingStatsAsync() ignore every later change.
    m_updatePending = false;
    if (canUseAllHighlights())
        updateAllCodingStats(true);
}

// The first trigger starts the delay and later ones do not extend it: triggers at 0, 20 and 40 ms
// give one update after about 50 ms, not 90.
void SourceModel::delayedUpdateAllCodingStatsAsync()
{
    if (m_updatePending)
        return;
    m_updatePending = true;
    if (!m_statsTimer) {
        m_statsTimer = new QTimer(this);
        m_statsTimer->setSingleShot(true);
        connect(m_statsTimer, &QTimer::timeout, this, &SourceModel::updateAllCodingStatsAsync,
                Qt::QueuedConnection);
    }
    // A direct call of updateAllCodingStatsAsync() clears the flag but leaves the timer running,
    // so it may still be active here.
    m_statsTimer->stop();
    m_statsTimer->start(statsDelayMs);
}

void SourceModel::onHighlightDeletedOrUpdated(const Highlight &highlight)
{
    // A coding whose source is not among the rows has no share to change.
    if (canUseAllHighlights() && findIndexOfItemWithId(highlight.sourceId()) >= 0)
        delayedUpdateAllCodingStatsAsync();
}

// The project's share is weighted by text length, not averaged over sources. With 50 of 200
// characters coded in one source and none of 300 in another, the shares are 25 and 0 and the
// project's is 50 * 100 / 500 = 10.
void SourceModel::updateAllCodingStats(bool notify)
{
    const ModelContext *session = ModelContext::current();
    const IModelListBase *answers = session->answerListModel();
    if (!answers || answers->rowCount() == 0) {
        // No answers, no text to cover: every share is 0.
        m_codedLengths.clear();
        m_answerLengths.clear();
        m_totalAnswerLength = 0;
        // Signals even when the share was 0 already.
        setGlobalPercentageCoded(0, true);
        return;
    }
    const QHash<QPair<int, int>, int> answerLengths = session->answerLengths();
    m_answerLengths.clear();
    m_totalAnswerLength = 0;
    for (auto it = answerLengths.cbegin(); it != answerLengths.cend(); ++it) {
        // The lengths of all answers of one source add up under its id, starting from 0.
        m_answerLengths[it.key().first] += it.value();
        m_totalAnswerLength += it.value();
    }
    m_codedLengths.clear();

    // An answer that is not an array leaves this empty, and every source then counts as 0 coded
    // characters.
    QHash<int, int> reported;
    const QJsonArray rows
        = m_dataHelper.rawQuery(codedLengthQuery(answerLengths), QLatin1String(codedLengthKey))
              .toArray();
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        reported.insert(row.value(QLatin1String("id")).toInt(),
                        row.value(QLatin1String("coded_length")).toInt());
    }
    qint64 codedTotal = 0;
    // Only sources among the rows enter the total; a reported id without a row is ignored.
    const QList<Source> sources = rowsCopy();
    for (const Source &source : sources) {
        const int coded = reported.value(source.getId(), 0);
        m_codedLengths.insert(source.getId(), coded);
        codedTotal += coded;
    }
    // A project whose texts are all empty has nothing to cover.
    const int global = m_totalAnswerLength > 0
                           ? static_cast<int>(codedTotal * 100.0 / m_totalAnswerLength)
                           : 0;
    setGlobalPercentageCoded(global, false);

    if (notify && !sources.isEmpty()) {
        // The sources above are a copy, so the rows are checked again under the lock. The signal
        // goes out with the lock held and a directly connected listener may call data(), which
        // takes it again, so m_lock has to be recursive.
        QMutexLocker locker(&m_lock);
        if (!m_rows.isEmpty()) {
            emit dataChanged(index(0), index(m_rows.size() - 1),
                             {GLOBAL_PERCENTAGE_CODED_ROLE(), SOURCE_PERCENTAGE_CODED_ROLE()});
        }
    }
}

void SourceModel::setGlobalPercentageCoded(int value, bool alwaysSignal)
{
    const bool changed = value != m_globalPercentageCoded;
    // Stored before the signal, so that listeners read the new value.
    m_globalPercentageCoded = value;
    if (changed || alwaysSignal)
        emit globalPercentageCodedChanged();
}

bool SourceModel::canUseAllHighlights() const
{
    return ModelContext::current()->operationManager()->canUseAllHighlights();
}

int SourceModel::percentageOf(int sourceId) const
{
    // A source without answers or with only empty texts has length 0 and must not reach the
    // division.
    const int length = m_answerLengths.value(sourceId, 0);
    if (length <= 0)
        return 0;
    // The factor 100.0 makes this a floating-point calculation, which avoids integer overflow for
    // long texts. The cast drops the fraction: 299 of 300 characters give 99, so rounding never
    // turns a partly coded source into 100.
    return static_cast<int>(m_codedLengths.value(sourceId, 0) * 100.0 / length);
}
