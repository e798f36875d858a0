#include "fieldextractor.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QJsonValue>

Q_LOGGING_CATEGORY(fieldExtractor, "fieldExtractor")

namespace {

void setOk(bool *ok, bool value)
{
    if (ok)
        *ok = value;
}

// A missing key and a JSON null both count as missing.
bool isMissing(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

void reportMissing(const QString &key, const char *queryId)
{
    qCDebug(fieldExtractor) << "Query" << queryId << "did not have the following field:" << key;
}

void reportUnconvertible(const QString &key, const char *queryId)
{
    qCDebug(fieldExtractor) << "Cannot convert field" << key
                            << "to requested type; query id:" << queryId;
}

// The common case of each type, read straight from the JSON value; the outcome equals what the
// variant conversion below gives for the same value.
template<typename T>
bool readDirect(const QJsonValue &, T *)
{
    return false;
}

template<>
bool readDirect<QString>(const QJsonValue &value, QString *result)
{
    if (!value.isString())
        return false;
    *result = value.toString();
    return true;
}

template<>
bool readDirect<int>(const QJsonValue &value, int *result)
{
    if (!value.isDouble())
        return false;
    // Rounded and narrowed as the variant conversion of a number does.
    *result = int(qRound64(value.toDouble()));
    return true;
}

template<>
bool readDirect<bool>(const QJsonValue &value, bool *result)
{
    if (!value.isBool())
        return false;
    *result = value.toBool();
    return true;
}

template<>
bool readDirect<QColor>(const QJsonValue &value, QColor *result)
{
    if (!value.isString())
        return false;
    *result = QColor(value.toString());
    return true;
}

// Two decimal digits at text[at], or -1.
int twoDigits(const QString &text, int at)
{
    const ushort high = text.at(at).unicode() - '0';
    const ushort low = text.at(at + 1).unicode() - '0';
    return high <= 9 && low <= 9 ? int(high * 10 + low) : -1;
}

// The service's usual date-time forms "yyyy-MM-ddTHH:mm:ss" followed by "Z", by "+HH:mm" or
// "-HH:mm", or by nothing, read without the general ISO 8601 parser; the result equals what
// QDateTime::fromString(text, Qt::ISODate) gives. Any other text is left to that parser.
bool readDateTimeDirect(const QString &text, QDateTime *result)
{
    const int size = text.size();
    if ((size != 19 && size != 20 && size != 25) || text.at(4) != QLatin1Char('-')
        || text.at(7) != QLatin1Char('-') || text.at(10) != QLatin1Char('T')
        || text.at(13) != QLatin1Char(':') || text.at(16) != QLatin1Char(':'))
        return false;
    const int century = twoDigits(text, 0);
    const int year = twoDigits(text, 2);
    const int month = twoDigits(text, 5);
    const int day = twoDigits(text, 8);
    const int hour = twoDigits(text, 11);
    const int minute = twoDigits(text, 14);
    const int second = twoDigits(text, 17);
    if (century < 0 || year < 0 || month < 0 || day < 0 || hour < 0 || hour > 23 || minute < 0
        || second < 0)
        return false;
    const QDate date(century * 100 + year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return false;
    if (size == 19) {
        *result = QDateTime(date, time, Qt::LocalTime);
        return true;
    }
    if (size == 20) {
        if (text.at(19) != QLatin1Char('Z'))
            return false;
        *result = QDateTime(date, time, Qt::UTC);
        return true;
    }
    const QChar sign = text.at(19);
    const int offsetHours = twoDigits(text, 20);
    const int offsetMinutes = twoDigits(text, 23);
    if ((sign != QLatin1Char('+') && sign != QLatin1Char('-')) || text.at(22) != QLatin1Char(':')
        || offsetHours < 0 || offsetHours > 23 || offsetMinutes < 0 || offsetMinutes > 59)
        return false;
    const int offset = (offsetHours * 60 + offsetMinutes) * 60;
    *result = QDateTime(date, time, Qt::OffsetFromUTC, sign == QLatin1Char('-') ? -offset : offset);
    return true;
}

} // namespace

template<typename T>
T FieldExtractor::extract(const QString &key, const QJsonObject &json, const T &defaultValue,
                          const char *queryId, bool *ok)
{
    const QJsonValue value = json.value(key);
    if (isMissing(value)) {
        setOk(ok, false);
        reportMissing(key, queryId);
        return defaultValue;
    }
    T result;
    if (readDirect<T>(value, &result)) {
        setOk(ok, true);
        return result;
    }
    const QVariant variant = value.toVariant();
    if (variant.canConvert<T>()) {
        setOk(ok, true);
        return variant.value<T>();
    }
    setOk(ok, false);
    reportUnconvertible(key, queryId);
    return defaultValue;
}

template QString FieldExtractor::extract<QString>(const QString &, const QJsonObject &,
                                                  const QString &, const char *, bool *);
template int FieldExtractor::extract<int>(const QString &, const QJsonObject &, const int &,
                                          const char *, bool *);
template bool FieldExtractor::extract<bool>(const QString &, const QJsonObject &, const bool &,
                                            const char *, bool *);
template QColor FieldExtractor::extract<QColor>(const QString &, const QJsonObject &,
                                                const QColor &, const char *, bool *);
template QByteArray FieldExtractor::extract<QByteArray>(const QString &, const QJsonObject &,
                                                        const QByteArray &, const char *, bool *);

template<>
QVariant FieldExtractor::extract<QVariant>(const QString &key, const QJsonObject &json,
                                           const QVariant &defaultValue, const char *queryId,
                                           bool *ok)
{
    const QJsonValue value = json.value(key);
    if (isMissing(value)) {
        setOk(ok, false);
        qCDebug(fieldExtractor) << "Cannot get field " << key
                                << " value as QVariant; query id:" << queryId;
        return defaultValue;
    }
    return value.toVariant();
}

template<>
QDateTime FieldExtractor::extract<QDateTime>(const QString &key, const QJsonObject &json,
                                             const QDateTime &, const char *queryId, bool *ok)
{
    bool textOk = false;
    const QString text = extract<QString>(key, json, QString(), queryId, &textOk);
    setOk(ok, textOk);
    if (!textOk)
        return QDateTime();
    QDateTime result;
    if (readDateTimeDirect(text, &result))
        return result;
    return QDateTime::fromString(text, Qt::ISODate);
}

QString FieldExtractor::toString(const QString &key, const QString &value)
{
    return key + QLatin1Char(':') + quote(value);
}

QString FieldExtractor::toString(const QString &key, int value)
{
    return key + QLatin1Char(':') + QString::number(value);
}

QString FieldExtractor::toString(const QString &key, bool value)
{
    return key + QLatin1Char(':') + (value ? QLatin1String("true") : QLatin1String("false"));
}

QString FieldExtractor::toString(const QString &key, const QVariant &value)
{
    if (value.userType() == QMetaType::Bool)
        return toString(key, value.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
    return toString(key, value.toString());
}

QString FieldExtractor::quote(const QString &text)
{
    static const char hexDigits[] = "0123456789abcdef";
    QString result;
    result.reserve(text.size() + 2);
    result += QLatin1Char('"');
    for (const QChar c : text) {
        const ushort u = c.unicode();
        switch (u) {
        case '\\':
            result += QLatin1String("\\\\");
            break;
        case '"':
            result += QLatin1String("\\\"");
            break;
        case '\n':
            result += QLatin1String("\\n");
            break;
        case '\r':
            result += QLatin1String("\\r");
            break;
        case '\t':
            result += QLatin1String("\\t");
            break;
        default:
            if (u < 0x20 || (u >= 0x7f && u <= 0x9f)) {
                result += QLatin1String("\\u00");
                result += QLatin1Char(hexDigits[u >> 4]);
                result += QLatin1Char(hexDigits[u & 0xf]);
            } else {
                result += c;
            }
        }
    }
    result += QLatin1Char('"');
    return result;
}
