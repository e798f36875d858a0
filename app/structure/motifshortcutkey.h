#pragma once

#include "imodel.h"

#include <QMetaType>
#include <QSharedDataPointer>

class MotifShortcutKeyPrivate;

// The fields of a shortcut-key binding; the same numbers are the roles of its list model.
enum class MotifShortcutKeyField : int {
    shortcutKey = 257,
    motifId,
    author,
};

template<>
IModel<QString, MotifShortcutKeyField>::FieldTable IModel<QString,
                                                          MotifShortcutKeyField>::initAllFields();

// The binding of one keyboard key ("0" to "9", "A" to "Z") to a motif, keyed by the key text.
// Implicitly shared; valid when the key is not empty and the motif id is above 0. The author stays
// on the client: it is neither queried nor sent.
class MotifShortcutKey : public IModel<QString, MotifShortcutKeyField>
{
    Q_GADGET
    Q_PROPERTY(QString shortcutKey READ shortcutKey WRITE setShortcutKey)
    Q_PROPERTY(int motifId READ motifId WRITE setMotifId)

public:
    MotifShortcutKey();
    MotifShortcutKey(const QString &shortcutKey, int motifId, const QString &author);
    MotifShortcutKey(const QJsonObject &json, const char *queryName);
    MotifShortcutKey(const MotifShortcutKey &other);
    MotifShortcutKey &operator=(const MotifShortcutKey &other);
    ~MotifShortcutKey() override;

    static QString getTypeIdentifier();

    bool isValid() const override;
    QString getId() const override;
    QStringList toJsonStringList() const override;
    QVariant getFieldValue(int field, ValueMode mode = ValueMode::Stored) const override;

    QString shortcutKey() const;
    int motifId() const;
    QString author() const;

    void setShortcutKey(const QString &shortcutKey);
    void setMotifId(int motifId);
    void setAuthor(const QString &author);

private:
    QSharedDataPointer<MotifShortcutKeyPrivate> d;
};

Q_DECLARE_METATYPE(MotifShortcutKey)
