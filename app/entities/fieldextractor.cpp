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
    qCDebug(fieldExtractor) << "Cannot convert field" << key << "to requested type; query id:"
                            << queryId;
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
    *result = QVariant(value.toDouble()).toInt();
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
        qCDebug(fieldExtractor) << "Cannot get field " << key << " value as QVariant; query id:"
                                << queryId;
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
