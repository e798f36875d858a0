/*
 * Loads all answers with one asynchronous query and then serves lookups from memory.
 * refreshAsync() holds the reply until it finishes, its list goes out as dataFetched, and
 * onDataFetched() puts it into the rows. Single additions and updates are passed on as signals for
 * models that mirror this one. The lookups are linear scans, and partialAnswer() cuts its excerpt
 * from what findForSourceAndQuestionId() finds.
 */
#include "questionanswermainmodel.h"

#include "dataaccess.h"
#include "question.h"
#include "rowfilter.h"
#include "source.h"

#include <QDateTime>
#include <QDebug>
#include <QTimer>

QuestionAnswerMainModel::QuestionAnswerMainModel(DataHelper &dataHelper, QObject *parent)
    : QuestionAnswerModelBase(dataHelper, parent)
{
    connect(this, &QuestionAnswerMainModel::dataFetched, this,
            &QuestionAnswerMainModel::onDataFetched);
}

void QuestionAnswerMainModel::onFileOpened()
{
    refreshAsync();
}

void QuestionAnswerMainModel::refreshAsync()
{
    qDebug() << "QuestionAnswerMainModel::doRefreshAsync()" << QDateTime::currentDateTime();
    const QSharedPointer<Reply<QList<QuestionAnswer>>> reply
        = m_dataHelper.findAllAsync<QuestionAnswer>();
    // Without a reply object the present rows stay and dataFetched is not emitted.
    if (!reply)
        return;
    // The model keeps the reply until its answer has been handled; a newer load replaces it, and
    // the older answer is then dropped with its reply.
    m_pendingReply = reply;
    // The lambda gets the plain pointer because it is stored in the reply's own connection: a
    // shared pointer captured there would make the reply keep itself alive.
    Reply<QList<QuestionAnswer>> *pending = reply.data();
    // The connection handle exists only once connect() has returned, yet the lambda must already
    // hold it to disconnect itself. Both therefore share this heap object, which is filled in by
    // the assignment.
    auto connection = QSharedPointer<QMetaObject::Connection>::create();
    *connection = connect(pending, &ReplyBase::finished, this, [this, pending, connection] {
        // One answer per load: a second finished signal of the same reply would find no handler.
        disconnect(*connection);
        const QList<QuestionAnswer> answers = pending->getFormattedReply();
        // Released after the reply's own signal has returned.
        QTimer::singleShot(0, this, [held = std::move(m_pendingReply)] { Q_UNUSED(held) });
        // The constructor connected onDataFetched() before any outside listener could connect, and
        // direct connections run in that order, so the rows are already set when the others
        // receive the list.
        emit dataFetched(answers);
    });
}

void QuestionAnswerMainModel::onDataFetched(const QList<QuestionAnswer> &data)
{
    qDebug() << "QuestionAnswerMainModel::onDataFetched" << data.size()
             << QDateTime::currentDateTime();
    setData(data);
}

void QuestionAnswerMainModel::onModelAdded(int row, const QuestionAnswer &item)
{
    // Only the answer is passed on: a receiver that holds a subset of the rows could not use this
    // model's row number.
    Q_UNUSED(row)
    emit modelAdded(item);
}

void QuestionAnswerMainModel::onModelUpdated(int row, const QuestionAnswer &item,
                                             QVector<int> changedRoles)
{
    Q_UNUSED(row)
    Q_UNUSED(changedRoles)
    emit modelUpdated(item);
}

QHash<int, int> QuestionAnswerMainModel::getSourceAnswersLength() const
{
    QHash<int, int> lengths;
    // The [] operator starts a missing source at 0, so answers of 10 and 5 characters for source 3
    // end as the entry 3 to 15.
    for (const QuestionAnswer &answer : m_rows)
        lengths[answer.sourceId()] += answer.length();
    return lengths;
}

QHash<QPair<int, int>, int> QuestionAnswerMainModel::getAnswerLengths() const
{
    QHash<QPair<int, int>, int> lengths;
    // A named const copy, so the loop runs over one fixed list and does not detach it.
    const QList<QuestionAnswer> rows = rowsCopy();
    for (const QuestionAnswer &answer : rows)
        lengths[qMakePair(answer.sourceId(), answer.questionId())] += answer.length();
    return lengths;
}

int QuestionAnswerMainModel::getSourceAnswersLength(int sourceId) const
{
    int length = 0;
    for (const QuestionAnswer &answer : m_rows) {
        if (answer.sourceId() == sourceId)
            length += answer.length();
    }
    return length;
}

QList<QuestionAnswer> QuestionAnswerMainModel::findForSourceId(int sourceId) const
{
    return RowFilter::all(rowsCopy(), [sourceId](const QuestionAnswer &answer) {
        return answer.sourceId() == sourceId;
    });
}

QuestionAnswer QuestionAnswerMainModel::findForSourceAndQuestionId(int sourceId,
                                                                   int questionId) const
{
    return RowFilter::first(
        rowsCopy(),
        [sourceId, questionId](const QuestionAnswer &answer) {
            return answer.sourceId() == sourceId && answer.questionId() == questionId;
        },
        INVALID_INSTANCE);
}

QuestionAnswer QuestionAnswerMainModel::partialAnswer(int sourceId, int questionId, int start,
                                                      int end, bool flag) const
{
    Q_UNUSED(flag)
    const QuestionAnswer answer = findForSourceAndQuestionId(sourceId, questionId);
    if (!answer.isValid())
        return answer;
    // For a text of length 10, starts 0 to 9 pass and 10 is refused, which also refuses every
    // range of an empty text. Of end only the value 0 is refused here; any other value goes to the
    // excerpt constructor as it is.
    if (start >= 0 && end != 0 && start < answer.length())
        return QuestionAnswer(answer, start, end);
    return INVALID_INSTANCE;
}

QuestionAnswer QuestionAnswerMainModel::partialAnswer(const Source &source,
                                                      const Question &question, int start,
                                                      int end) const
{
    return partialAnswer(source.sourceId(), question.questionId(), start, end);
}
