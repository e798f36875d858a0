#pragma once

#include "entityfields.h"
#include "imodel.h"

#include <QMetaType>
#include <QSharedDataPointer>

class MotifGroupPrivate;

template<>
IModel<int, MotifGroupField>::FieldTable IModel<int, MotifGroupField>::initAllFields();

// The membership of one motif in one group. Implicitly shared; valid when the group and motif
// ids are both above 0 (its own id is not checked).
class MotifGroup : public IModel<int, MotifGroupField>
{
    Q_GADGET
    Q_PROPERTY(int id READ id WRITE setId)
    Q_PROPERTY(int groupId READ groupId WRITE setGroupId)
    Q_PROPERTY(int motifId READ motifId WRITE setMotifId)

public:
    MotifGroup();
    MotifGroup(int id, int groupId, int motifId);
    MotifGroup(const QJsonObject &json, const char *queryId);
    MotifGroup(const MotifGroup &other);
    MotifGroup &operator=(const MotifGroup &other);
    ~MotifGroup() override;

    bool operator==(const MotifGroup &other) const { return getId() == other.getId(); }
    bool operator!=(const MotifGroup &other) const { return !(*this == other); }

    static QString getTypeIdentifier();

    bool isValid() const override;
    int getId() const override;
    QStringList toJsonStringList() const override;
    QVariant getFieldValue(int field, ValueMode mode = ValueMode::Stored) const override;

    int id() const;
    int groupId() const;
    int motifId() const;

    void setId(int id);
    void setGroupId(int groupId);
    void setMotifId(int motifId);

private:
    QSharedDataPointer<MotifGroupPrivate> d;
};

Q_DECLARE_METATYPE(MotifGroup)
