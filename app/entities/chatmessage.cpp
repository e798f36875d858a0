#include "chatmessage.h"

#include "fieldextractor.h"
#include "jsonfieldreader_p.h"
#include "setfield_p.h"

#include <QSharedData>

class ChatMessagePrivate : public QSharedData
{
public:
    bool fromJson(const QJsonObject &json, const char *queryId);

    int chatMessageId = -1;
    QString message = QLatin1String("");
    QString author;
    QDateTime timestamp;
};

namespace {

[[maybe_unused]] const int registeredTypes = qRegisterMetaType<ChatMessage>("ChatMessage")
                                             + qRegisterMetaType<QList<ChatMessage>>(
                                                 "QList<ChatMessage>");

QString key(ChatMessageField field)
{
    return ChatMessage::getFieldName(field);
}

} // namespace

template<>
IModel<int, ChatMessageField>::FieldTable IModel<int, ChatMessageField>::initAllFields()
{
    using F = ChatMessageField;
    const QVariant none;
    FieldTable fields;
    fields.insert(F::chatMessageId, row("chatMessageId", "id", false, false, -1));
    fields.insert(F::message, row("message", "message", false, false, none));
    fields.insert(F::author, row("author", "author", false, false, none));
    fields.insert(F::timestamp, row("timestamp", "timestamp", false, false, none));
    fields.insert(F::isValid, row("isValid", "isValid", false, true, false));
    return fields;
}

bool ChatMessagePrivate::fromJson(const QJsonObject &json, const char *queryId)
{
    using F = ChatMessageField;
    JsonFieldReader<ChatMessage> reader(json, queryId);
    chatMessageId = reader.read(F::chatMessageId, -1);
    message = reader.read(F::message, QString());
    author = reader.read(F::author, QString());
    timestamp = reader.read(F::timestamp, QDateTime());
    return reader.allRead();
}

ChatMessage::ChatMessage()
    : d(new ChatMessagePrivate)
{
}

ChatMessage::ChatMessage(int chatMessageId, const QString &message, const QString &author,
                         const QDateTime &timestamp)
    : IModel(false, true)
    , d(new ChatMessagePrivate)
{
    d->chatMessageId = chatMessageId;
    d->message = message;
    d->author = author;
    d->timestamp = timestamp;
}

ChatMessage::ChatMessage(const QJsonObject &json, const char *queryId)
    : IModel(true, false)
    , d(new ChatMessagePrivate)
{
    m_valid = d->fromJson(json, queryId);
}

ChatMessage::ChatMessage(const ChatMessage &other)
    : IModel(other)
    , d(other.d)
{
}

ChatMessage &ChatMessage::operator=(const ChatMessage &other)
{
    IModel::operator=(other);
    d = other.d;
    return *this;
}

ChatMessage::~ChatMessage() = default;

bool ChatMessage::operator<(const ChatMessage &other) const
{
    return d->timestamp < other.d->timestamp;
}

QString ChatMessage::getTypeIdentifier()
{
    static const QString word = QStringLiteral("chatMessage");
    return word;
}

bool ChatMessage::isValid() const
{
    return !d->author.isEmpty() && !d->message.isEmpty() && d->timestamp.isValid();
}

int ChatMessage::getId() const
{
    return d->chatMessageId;
}

QStringList ChatMessage::toJsonStringList() const
{
    using F = ChatMessageField;
    return {
        FieldExtractor::toString(key(F::chatMessageId), d->chatMessageId),
        FieldExtractor::toString(key(F::message), d->message),
        FieldExtractor::toString(key(F::author), d->author),
    };
}

QVariant ChatMessage::getFieldValue(int field, ValueMode mode) const
{
    switch (static_cast<ChatMessageField>(field)) {
    case ChatMessageField::chatMessageId:
        return d->chatMessageId;
    case ChatMessageField::message:
        return d->message;
    case ChatMessageField::author:
        return d->author;
    case ChatMessageField::timestamp:
        if (mode == ValueMode::Now)
            return QDateTime::currentMSecsSinceEpoch() / 1000;
        return d->timestamp;
    case ChatMessageField::isValid:
        return isValid();
    }
    return QVariant();
}

int ChatMessage::chatMessageId() const
{
    return d->chatMessageId;
}
QString ChatMessage::message() const
{
    return d->message;
}
QString ChatMessage::author() const
{
    return d->author;
}
QDateTime ChatMessage::timestamp() const
{
    return d->timestamp;
}

void ChatMessage::setChatMessageId(int chatMessageId)
{
    setField(d, &ChatMessagePrivate::chatMessageId, chatMessageId);
}

void ChatMessage::setMessage(const QString &message)
{
    setField(d, &ChatMessagePrivate::message, message);
}

void ChatMessage::setAuthor(const QString &author)
{
    setField(d, &ChatMessagePrivate::author, author);
}

void ChatMessage::setTimestamp(const QDateTime &timestamp)
{
    setField(d, &ChatMessagePrivate::timestamp, timestamp);
}
