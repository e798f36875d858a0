#pragma once

#include "entityfields.h"
#include "imodel.h"

#include <QDateTime>
#include <QExplicitlySharedDataPointer>
#include <QMetaType>

class ChatMessagePrivate;

template<>
IModel<int, ChatMessageField>::FieldTable IModel<int, ChatMessageField>::initAllFields();

// One message of the project chat. Shared explicitly: a change made through one copy is seen by
// every copy. Valid when author and message are not empty and the timestamp is valid.
class ChatMessage : public IModel<int, ChatMessageField>
{
    Q_GADGET
    Q_PROPERTY(int chatMessageId READ chatMessageId WRITE setChatMessageId)
    Q_PROPERTY(QString message READ message WRITE setMessage)
    Q_PROPERTY(QString author READ author WRITE setAuthor)
    Q_PROPERTY(QDateTime timestamp READ timestamp WRITE setTimestamp)
    Q_PROPERTY(bool isValid READ isValid)

public:
    ChatMessage();
    ChatMessage(int chatMessageId, const QString &message, const QString &author,
                const QDateTime &timestamp);
    ChatMessage(const QJsonObject &json, const char *queryId);
    ChatMessage(const ChatMessage &other);
    ChatMessage &operator=(const ChatMessage &other);
    ~ChatMessage() override;

    bool operator==(const ChatMessage &other) const { return getId() == other.getId(); }
    bool operator!=(const ChatMessage &other) const { return !(*this == other); }
    // Earlier messages first.
    bool operator<(const ChatMessage &other) const;

    static QString getTypeIdentifier();

    bool isValid() const override;
    int getId() const override;
    QStringList toJsonStringList() const override;
    QVariant getFieldValue(int field, ValueMode mode = ValueMode::Stored) const override;

    int chatMessageId() const;
    QString message() const;
    QString author() const;
    QDateTime timestamp() const;

    void setChatMessageId(int chatMessageId);
    void setMessage(const QString &message);
    void setAuthor(const QString &author);
    void setTimestamp(const QDateTime &timestamp);

private:
    QExplicitlySharedDataPointer<ChatMessagePrivate> d;
};

Q_DECLARE_METATYPE(ChatMessage)
