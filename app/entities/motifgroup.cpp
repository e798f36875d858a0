#include "motifgroup.h"

#include "fieldextractor.h"
#include "jsonfieldreader_p.h"
#include "setfield_p.h"

#include <QDebug>
#include <QSharedData>

class MotifGroupPrivate : public QSharedData
{
public:
    bool fromJson(const QJsonObject &json, const char *queryId);

    int id = -1;
    int groupId = -1;
    int motifId = -1;
};

namespace {

[[maybe_unused]] const int registeredTypes = qRegisterMetaType<MotifGroup>("MotifGroup")
                                             + qRegisterMetaType<QList<MotifGroup>>(
                                                 "QList<MotifGroup>");

QString key(MotifGroupField field)
{
    return MotifGroup::getFieldName(field);
}

} // namespace

template<>
IModel<int, MotifGroupField>::FieldTable IModel<int, MotifGroupField>::initAllFields()
{
    using F = MotifGroupField;
    FieldTable fields;
    fields.insert(F::id, row("id", "id", false, false, -1));
    fields.insert(F::groupId, row("groupId", "groupId", false, false, -1));
    fields.insert(F::motifId, row("motifId", "motifId", false, false, -1));
    return fields;
}

bool MotifGroupPrivate::fromJson(const QJsonObject &json, const char *queryId)
{
    using F = MotifGroupField;
    JsonFieldReader<MotifGroup> reader(json, queryId);
    id = reader.read(F::id, -1);
    groupId = reader.read(F::groupId, -1);
    motifId = reader.read(F::motifId, -1);
    return reader.allRead();
}

MotifGroup::MotifGroup()
    : d(new MotifGroupPrivate)
{
}

MotifGroup::MotifGroup(int id, int groupId, int motifId)
    : d(new MotifGroupPrivate)
{
    d->id = id;
    d->groupId = groupId;
    d->motifId = motifId;
}

MotifGroup::MotifGroup(const QJsonObject &json, const char *queryId)
    : IModel(true, false)
    , d(new MotifGroupPrivate)
{
    m_valid = d->fromJson(json, queryId);
}

MotifGroup::MotifGroup(const MotifGroup &other)
    : IModel(other)
    , d(other.d)
{
}

MotifGroup &MotifGroup::operator=(const MotifGroup &other)
{
    IModel::operator=(other);
    d = other.d;
    return *this;
}

MotifGroup::~MotifGroup()
{
    qDebug() << "MotifGroup::~MotifGroup():" << static_cast<const void *>(this) << "id" << d->id;
}

QString MotifGroup::getTypeIdentifier()
{
    static const QString word = QStringLiteral("groupMotif");
    return word;
}

bool MotifGroup::isValid() const
{
    return d->groupId > 0 && d->motifId > 0;
}

int MotifGroup::getId() const
{
    return d->id;
}

QStringList MotifGroup::toJsonStringList() const
{
    using F = MotifGroupField;
    return {
        FieldExtractor::toString(key(F::id), d->id),
        FieldExtractor::toString(key(F::groupId), d->groupId),
        FieldExtractor::toString(key(F::motifId), d->motifId),
    };
}

QVariant MotifGroup::getFieldValue(int field, ValueMode) const
{
    switch (static_cast<MotifGroupField>(field)) {
    case MotifGroupField::id:
        return d->id;
    case MotifGroupField::groupId:
        return d->groupId;
    case MotifGroupField::motifId:
        return d->motifId;
    }
    return QVariant();
}

int MotifGroup::id() const
{
    return d->id;
}
int MotifGroup::groupId() const
{
    return d->groupId;
}
int MotifGroup::motifId() const
{
    return d->motifId;
}

void MotifGroup::setId(int id)
{
    setField(d, &MotifGroupPrivate::id, id);
}

void MotifGroup::setGroupId(int groupId)
{
    setField(d, &MotifGroupPrivate::groupId, groupId);
}

void MotifGroup::setMotifId(int motifId)
{
    setField(d, &MotifGroupPrivate::motifId, motifId);
}
