#include "modelinstantiator.h"

#include "idmanager.h"

#include <QDateTime>

ModelInstantiator::ModelInstantiator(QObject *parent)
    : QObject(parent)
{
}

void ModelInstantiator::setNextQuestionOrder(NextQuestionOrder nextQuestionOrder)
{
    m_nextQuestionOrder = std::move(nextQuestionOrder);
}

Motif ModelInstantiator::motif(bool assignNewId)
{
    Motif motif;
    motif.setTitle(tr("Untitled", "Motif title"));
    if (assignNewId)
        motif.setMotifId(IdManager::instance()->nextMotifId());
    return motif;
}

Question ModelInstantiator::question(bool assignNewId)
{
    Question question;
    if (assignNewId)
        question.setQuestionId(IdManager::instance()->nextQuestionId());
    question.setQuestionOrder(m_nextQuestionOrder ? m_nextQuestionOrder() : 1);
    return question;
}

Highlight ModelInstantiator::highlight()
{
    Highlight highlight;
    highlight.setTimestamp(QDateTime::currentDateTime());
    return highlight;
}

Memo ModelInstantiator::memo()
{
    Memo memo;
    memo.setTimestamp(QDateTime::currentDateTime());
    return memo;
}

Source ModelInstantiator::source()
{
    return Source();
}

SourceMetadataValue ModelInstantiator::sourceMetadataValue()
{
    SourceMetadataValue value;
    value.setValueId(IdManager::instance()->nextSourceMetadataValueId());
    return value;
}

ChatMessage ModelInstantiator::chatMessage()
{
    ChatMessage message;
    message.setChatMessageId(IdManager::instance()->nextChatMessageId());
    return message;
}
