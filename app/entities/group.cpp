#include "group.h"

#include "fieldextractor.h"
#include "jsonfieldreader_p.h"
#include "setfield_p.h"

#include <QDebug>
#include <QSharedData>

class GroupPrivate : public QSharedData
{
public:
    bool fromJson(const QJsonObject &json, const char *queryId);

    int groupId = -1;
    QString title;
    bool visible = false;
};

namespace {

[[maybe_unused]] const int registeredTypes = qRegisterMetaType<Group>("Group")
                                             + qRegisterMetaType<QList<Group>>("QList<Group>");

QString key(GroupField field)
{
    return Group::getFieldName(field);
}

} // namespace

template<>
IModel<int, GroupField>::FieldTable IModel<int, GroupField>::initAllFields()
{
    using F = GroupField;
    FieldTable fields;
    fields.insert(F::groupId, row("groupId", "id", false, false, -1));
    fields.insert(F::title, row("title", "description", false, false, QVariant()));
    fields.insert(F::visible, row("visible", "visible", false, true, true));
    return fields;
}

bool GroupPrivate::fromJson(const QJsonObject &json, const char *queryId)
{
    using F = GroupField;
    JsonFieldReader<Group> reader(json, queryId);
    groupId = reader.read(F::groupId, -1);
    title = reader.read(F::title, QString());
    return reader.allRead();
}

Group::Group()
    : d(new GroupPrivate)
{
}

Group::Group(int groupId, const QString &title)
    : d(new GroupPrivate)
{
    d->groupId = groupId;
    d->title = title;
}

Group::Group(const QJsonObject &json, const char *queryId)
    : IModel(true, false)
    , d(new GroupPrivate)
{
    m_valid = d->fromJson(json, queryId);
}

Group::Group(const Group &other)
    : IModel(other)
    , d(other.d)
{
}

Group &Group::operator=(const Group &other)
{
    IModel::operator=(other);
    d = other.d;
    return *this;
}

Group::~Group()
{
    qDebug() << "Group::~Group():" << static_cast<const void *>(this) << "id" << d->groupId;
}

QString Group::getTypeIdentifier()
{
    static const QString word = QStringLiteral("group");
    return word;
}

bool Group::isValid() const
{
    return !d->title.isEmpty() && d->groupId > 0;
}

int Group::getId() const
{
    return d->groupId;
}

QStringList Group::toJsonStringList() const
{
    return {
        FieldExtractor::toString(key(GroupField::groupId), d->groupId),
        FieldExtractor::toString(key(GroupField::title), d->title),
    };
}

QVariant Group::getFieldValue(int field, ValueMode) const
{
    switch (static_cast<GroupField>(field)) {
    case GroupField::groupId:
        return d->groupId;
    case GroupField::title:
        return d->title;
    case GroupField::visible:
        return d->visible;
    }
    return QVariant();
}

int Group::groupId() const
{
    return d->groupId;
}
QString Group::title() const
{
    return d->title;
}
bool Group::visible() const
{
    return d->visible;
}

void Group::setGroupId(int groupId)
{
    setField(d, &GroupPrivate::groupId, groupId);
}

void Group::setTitle(const QString &title)
{
    setField(d, &GroupPrivate::title, title);
}

void Group::setVisible(bool visible)
{
    setField(d, &GroupPrivate::visible, visible);
}
