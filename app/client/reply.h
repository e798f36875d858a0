#pragma once

#include "replybase.h"

#include <QDebug>
#include <QJsonObject>
#include <QString>

#include <functional>

// A listening reply whose data is turned into a typed result, a list of entity values, by a parser
// that the requester installs together with the result name before the reply can finish.
// Made only by Connection::send<T>(), owned through a QSharedPointer, never copied.
template<typename T>
class Reply : public ReplyBase
{
public:
    using Parser = std::function<T(const QString &resultName, const QJsonObject &data)>;

    Reply(WebSocketHandler *handler, int msgId)
        : ReplyBase(handler, msgId)
    {
    }
    Reply(const Reply &) = delete;
    Reply &operator=(const Reply &) = delete;
    ~Reply() override = default;

    QString resultName() const { return m_resultName; }
    void setResultName(const QString &resultName) { m_resultName = resultName; }
    // The request text that was sent.
    QString query() const { return m_query; }
    void setQuery(const QString &query) { m_query = query; }
    void setParser(const Parser &parser) { m_parser = parser; }

    // The parser applied to the result name and the data (errors and status are not looked at);
    // without a parser a debug line and an empty result.
    T getFormattedReply() const
    {
        if (!m_parser) {
            qDebug() << "Reply: no parser set for" << m_resultName;
            return T();
        }
        return m_parser(m_resultName, data());
    }

private:
    QString m_resultName;
    QString m_query;
    Parser m_parser;
};
