#pragma once

#include "batchoperationmanager.h"
#include "imodellist.h"
#include "linetops.h"
#include "reply.h"
#include "tessarotextedit.h"
#include "tpjfile.h"

#include <QList>
#include <QMetaType>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QSharedPointer>
#include <QTimer>

#include <algorithm>

// What the codings and the memos shown on one text item share: the values of one answer (source
// and question) in the positions of the window of the answer that the item shows, in ascending
// order, loaded from the service in read-only mode and taken from the change tracker in edit
// mode, and laid out beside the text.
//
// Model is the derived model, which declares the signals questionIdChanged(), sourceIdChanged(),
// dataFetched(QList<T>, int, int) and modelReady(int, int, int, int), and connects dataFetched to
// applyRows(); T is the value type, F its field enumeration and Query the value's query class.
template<typename Model, typename T, typename F, typename Query>
class AnswerRangesModel : public IModelList<T, int, F>
{
public:
    AnswerRangesModel(TessaroTextEdit *textEdit, DataHelper &dataHelper, QObject *parent)
        : IModelList<T, int, F>(dataHelper, parent)
        , m_textEdit(textEdit)
        , m_readOnly(textEdit ? textEdit->isReadOnly() : true)
    {
        qRegisterMetaType<T>();
        qRegisterMetaType<QList<T>>();
        qRegisterMetaType<QPair<int, int>>();
        m_positionTimer.setSingleShot(true);
        m_positionTimer.setInterval(50);
        QObject::connect(&m_positionTimer, &QTimer::timeout, this,
                         [this] { updatePositions(true); });
        if (textEdit) {
            QObject::connect(textEdit, &QQuickTextEdit::contentSizeChanged, this,
                             &AnswerRangesModel::delayedUpdatePositions);
            QObject::connect(textEdit, &QQuickTextEdit::readOnlyChanged, this,
                             &AnswerRangesModel::updateReadOnly);
        }
        if (BatchOperationManager *manager = TPJFile::instance()->operationManager())
            QObject::connect(manager, &BatchOperationManager::editAnswerFinished, this,
                             &AnswerRangesModel::maybeReloadData);
    }

    ~AnswerRangesModel() override
    {
        m_positionTimer.stop();
        TPJFile *session = TPJFile::instance();
        session->disconnect(this);
        if (BatchOperationManager *manager = session->operationManager())
            manager->disconnect(this);
        if (m_textEdit)
            m_textEdit->disconnect(this);
        this->disconnect(this);
    }

    // Only the values' own roles, between the first and the last field.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role < static_cast<int>(IModel<int, F>::firstField())
            || role > static_cast<int>(IModel<int, F>::lastField()))
            return QVariant();
        return IModelList<T, int, F>::data(index, role);
    }

    void onModelDeleted(int row, const T &item) override { this->onModelRemoved(row, item); }

    int questionId() const { return m_questionId; }
    void setQuestionId(int questionId)
    {
        if (questionId == m_questionId)
            return;
        m_questionId = questionId;
        emit model()->questionIdChanged();
        reload();
    }
    int sourceId() const { return m_sourceId; }
    void setSourceId(int sourceId)
    {
        if (sourceId == m_sourceId)
            return;
        m_sourceId = sourceId;
        emit model()->sourceIdChanged();
        reload();
    }
    int sourceOffset() const { return m_sourceOffset; }
    int sourceLength() const { return m_sourceLength; }

    // Takes the answer and window to show, without change signals, and fetches the values when
    // the model follows the service (read-only mode).
    void load(int sourceId, int questionId, int sourceOffset, int sourceLength)
    {
        m_sourceId = sourceId;
        m_questionId = questionId;
        m_sourceOffset = sourceOffset;
        m_sourceLength = sourceLength;
        if (m_readOnly)
            fetchData();
    }

    // False while a batch touches this text.
    bool canUseRows() const
    {
        const BatchOperationManager *manager = TPJFile::instance()->operationManager();
        return !manager || manager->canUseHighlights(m_sourceId, m_questionId);
    }

    void fetchData()
    {
        if (!canUseRows())
            return;
        const QSharedPointer<Reply<QList<T>>> reply = this->m_dataHelper.template queryListAsync<T>(
            Query::findBySourceAndQuestionWithOffset(m_sourceId, m_questionId, m_sourceOffset,
                                                     m_sourceLength));
        if (!reply)
            return;
        // The model keeps the reply until its answer has been handled; a newer load replaces it.
        m_pendingReply = reply;
        Reply<QList<T>> *pending = reply.data();
        const int sourceId = m_sourceId;
        const int questionId = m_questionId;
        auto connection = QSharedPointer<QMetaObject::Connection>::create();
        *connection = QObject::connect(pending, &ReplyBase::finished, this,
                                       [this, pending, connection, sourceId, questionId] {
                                           QObject::disconnect(*connection);
                                           QList<T> list = pending->getFormattedReply();
                                           if (!list.isEmpty())
                                               std::stable_sort(list.begin(), list.end());
                                           // Released after the reply's own signal has returned.
                                           QTimer::singleShot(0, this,
                                                              [held = std::move(m_pendingReply)] {
                                                                  Q_UNUSED(held)
                                                              });
                                           emit model()->dataFetched(list, sourceId, questionId);
                                       });
    }

    void reload()
    {
        if (!m_readOnly || !canUseRows())
            return;
        if (m_sourceId < 1 || m_questionId < 1) {
            this->clear();
            return;
        }
        fetchData();
    }

    // The part of the shown text whose painting the value at row index changes: its own range,
    // widened by the neighbouring rows that overlap it.
    QPair<int, int> getAffectedRange(int index, const T &item) const
    {
        QPair<int, int> range(item.start(), item.end());
        QMutexLocker locker(&this->m_lock);
        for (int row = index; row >= 0 && row < this->m_rows.size(); ++row) {
            if (!this->m_rows.at(row).extendRangeIfOverlapping(range, item))
                break;
        }
        for (int row = qMin(index, this->m_rows.size()) - 1; row >= 0; --row) {
            if (!this->m_rows.at(row).extendRangeIfOverlapping(range, item))
                break;
        }
        return range;
    }

    // Installs a fetched list when it belongs to the answer shown, then says that the model is
    // ready.
    void applyRows(QList<T> list, int sourceId, int questionId)
    {
        if (s_applying || sourceId != m_sourceId || questionId != m_questionId)
            return;
        s_applying = true;
        if (!m_textEdit)
            this->clear();
        else
            installRows(list);
        s_applying = false;
        emit model()->modelReady(sourceId, questionId, m_sourceOffset, m_sourceLength);
    }

protected:
    // Puts the list in the rows, laid out beside the text.
    virtual void installRows(QList<T> &list) = 0;
    // Lays the rows out beside the text; with notifyChanges, says so for every row.
    virtual void updatePositions(bool notifyChanges) = 0;

    // The values of an edited text, as the change tracker keeps them; edit mode only.
    void setExternalRows(const QList<T> &list, int sourceId, int questionId)
    {
        if (m_readOnly)
            return;
        if (sourceId != m_sourceId) {
            m_sourceId = sourceId;
            emit model()->sourceIdChanged();
            reload();
        }
        if (questionId != m_questionId) {
            m_questionId = questionId;
            emit model()->questionIdChanged();
            reload();
        }
        applyRows(list, sourceId, questionId);
    }

    // Whether the rows can be laid out now: a usable text and no batch on it.
    bool canLayOut() const { return m_textEdit && m_textEdit->isUsable() && canUseRows(); }

    // Where the value shows beside the text: from the top of its first line to the bottom of
    // its last one.
    static void placeBeside(T &item, const LineTops &lines, double lineHeight)
    {
        item.setY1(int(lines.top(item.start())));
        item.setY2(int(lines.top(item.end()) + lineHeight));
    }

    void delayedUpdatePositions() { m_positionTimer.start(); }
    void updateReadOnly(bool readOnly) { m_readOnly = readOnly; }
    void maybeReloadData(int sourceId, int questionId)
    {
        if (sourceId == m_sourceId && questionId == m_questionId && canUseRows())
            reload();
    }
    // A batch of the session changed values of these sources and questions.
    void onBatchChanged(QSet<int> sources, QSet<int> questions)
    {
        if (sources.contains(m_sourceId) && questions.contains(m_questionId))
            reload();
    }

    QPointer<TessaroTextEdit> m_textEdit;
    int m_questionId = -1;
    int m_sourceId = -1;
    int m_sourceOffset = 0;
    int m_sourceLength = -1;
    bool m_readOnly = true;
    QTimer m_positionTimer;
    QSharedPointer<Reply<QList<T>>> m_pendingReply;

private:
    Model *model() { return static_cast<Model *>(this); }

    // Set while any model of this kind applies a list: signals emitted meanwhile must not start
    // another.
    static inline bool s_applying = false;
};
