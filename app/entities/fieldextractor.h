#pragma once

#include <QJsonObject>
#include <QLoggingCategory>
#include <QString>
#include <QVariant>

class QDateTime;

// Debug diagnostics about fields that service JSON lacked or that could not be converted.
Q_DECLARE_LOGGING_CATEGORY(fieldExtractor)

// Reads typed fields of service JSON objects and writes GraphQL arguments.
//
// A reader never fails: a missing, null or unconvertible field yields the default, clears *ok and
// writes a debug diagnostic naming the key and the query id (the query or event that delivered the
// object; only used in the diagnostic, may be null). A value that the type accepts but that does
// not parse (text that is no number, text that names no colour) yields the type's empty value with
// *ok set.
class FieldExtractor
{
public:
    // Defined for QString, int, bool, QColor and QByteArray, and specialised for:
    // - QVariant: any present value unchanged; *ok left as it was on success;
    // - QDateTime: an ISO 8601 text; a missing field gives a null date-time whatever the default.
    template<typename T>
    static T extract(const QString &key, const QJsonObject &json, const T &defaultValue,
                     const char *queryId, bool *ok = nullptr);

    // One GraphQL argument "key:value", without blanks.
    static QString toString(const QString &key, const QString &value);
    static QString toString(const QString &key, int value);
    static QString toString(const QString &key, bool value);
    // The value's text, quoted and escaped like a text; a boolean gives "1" or "0".
    static QString toString(const QString &key, const QVariant &value);
    // A character literal would otherwise be taken as a flag.
    static QString toString(const QString &key, const char *value) = delete;

    // The text as a quoted GraphQL string literal: backslash, double quote, line feed, carriage
    // return and tab take their two-character escapes, other control characters \u00XX.
    static QString quote(const QString &text);
};

template<>
QVariant FieldExtractor::extract<QVariant>(const QString &key, const QJsonObject &json,
                                           const QVariant &defaultValue, const char *queryId,
                                           bool *ok);
template<>
QDateTime FieldExtractor::extract<QDateTime>(const QString &key, const QJsonObject &json,
                                             const QDateTime &defaultValue, const char *queryId,
                                             bool *ok);
