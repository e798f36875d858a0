#pragma once

#include "chatmessage.h"
#include "highlight.h"
#include "memo.h"
#include "motif.h"
#include "question.h"
#include "source.h"
#include "sourcemetadatavalue.h"

#include <QObject>

#include <functional>

// Makes fresh entity values for the QML documents to fill in before they hand them to the undo
// manager or the project session. New ids come from the id manager, which reserves them on the
// service even when the value is later discarded.
class ModelInstantiator : public QObject
{
    Q_OBJECT

public:
    // Answers the order to give a new question: the next order of the open project's questions.
    using NextQuestionOrder = std::function<int()>;

    explicit ModelInstantiator(QObject *parent = nullptr);

    // Until a source is set, a new question gets the order of the first question, 1.
    void setNextQuestionOrder(NextQuestionOrder nextQuestionOrder);

    // Titled "Untitled"; with assignNewId a new motif id, else the id stays -1.
    Q_INVOKABLE Motif motif(bool assignNewId);
    // With assignNewId a new question id; in every case the next question order.
    Q_INVOKABLE Question question(bool assignNewId);
    // Stamped with the current time; the id is taken when the coding is added.
    Q_INVOKABLE Highlight highlight();
    // Stamped with the current time; no id yet.
    Q_INVOKABLE Memo memo();
    Q_INVOKABLE Source source();
    Q_INVOKABLE SourceMetadataValue sourceMetadataValue();
    Q_INVOKABLE ChatMessage chatMessage();

private:
    NextQuestionOrder m_nextQuestionOrder;
};
