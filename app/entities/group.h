#pragma once

#include "entityfields.h"
#include "imodel.h"

#include <QMetaType>
#include <QSharedDataPointer>

class GroupPrivate;

template<>
IModel<int, GroupField>::FieldTable IModel<int, GroupField>::initAllFields();

// A named group of motifs, shown or hidden on the motif canvas. Implicitly shared; valid when its
// title is not empty and its id is above 0. The title travels under the key "description"; the
// visibility lives on the client only.
class Group : public IModel<int, GroupField>
{
    Q_GADGET
    Q_PROPERTY(int groupId READ groupId WRITE setGroupId)
    Q_PROPERTY(QString title READ title WRITE setTitle)
    Q_PROPERTY(bool visible READ visible WRITE setVisible)

public:
    Group();
    Group(int groupId, const QString &title);
    Group(const QJsonObject &json, const char *queryId);
    Group(const Group &other);
    Group &operator=(const Group &other);
    ~Group() override;

    bool operator==(const Group &other) const { return getId() == other.getId(); }
    bool operator!=(const Group &other) const { return !(*this == other); }

    static QString getTypeIdentifier();

    bool isValid() const override;
    int getId() const override;
    QStringList toJsonStringList() const override;
    QVariant getFieldValue(int field, ValueMode mode = ValueMode::Stored) const override;

    int groupId() const;
    QString title() const;
    bool visible() const;

    void setGroupId(int groupId);
    void setTitle(const QString &title);
    void setVisible(bool visible);

private:
    QSharedDataPointer<GroupPrivate> d;
};

Q_DECLARE_METATYPE(Group)
