/*
 * Carries a number and its text between C++ and QML by value: Q_GADGET gives property access
 * without a QObject, and the metatype declaration lets the pair travel inside a QVariant.
 */
#pragma once

#include <QMetaType>
#include <QString>

// A key with its label, as the sort-mode choices reach QML.
class IntKeyStringValuePair
{
    Q_GADGET
    Q_PROPERTY(int key READ key WRITE setKey)
    Q_PROPERTY(QString value READ value WRITE setValue)

public:
    IntKeyStringValuePair() = default;
    IntKeyStringValuePair(int key, const QString &value)
        : m_key(key)
        , m_value(value)
    {
    }

    int key() const { return m_key; }
    void setKey(int key) { m_key = key; }
    QString value() const { return m_value; }
    void setValue(const QString &value) { m_value = value; }

private:
    int m_key = 0;
    QString m_value;
};

Q_DECLARE_METATYPE(IntKeyStringValuePair)
