/*
 * Stores one key binding in a private object that copies share until one of them is written.
 * initAllFields() describes the fields, fromJson() fills the key and the motif id from a reply,
 * and toJsonStringList() writes the same two back. getFieldValue() gives access by field number,
 * which is how generic code can read a binding without knowing its getters.
 */
#include "motifshortcutkey.h"

#include "fieldextractor.h"
#include "jsonfieldreader_p.h"
#include "setfield_p.h"

#include <QSharedData>

class MotifShortcutKeyPrivate : public QSharedData
{
public:
    bool fromJson(const QJsonObject &json, const char *queryId);

    QString shortcutKey;
    // Fails the "above 0" test of isValid(), so a default-constructed binding is invalid.
    int motifId = -1;
    QString author;
};

namespace {

// Registers both types during static initialisation, so they can be used by name in the meta-type
// system. The sum only lets one initialiser make both calls; its value is not used.
[[maybe_unused]] const int registeredTypes = qRegisterMetaType<MotifShortcutKey>("MotifShortcutKey")
                                             + qRegisterMetaType<QList<MotifShortcutKey>>(
                                                 "QList<MotifShortcutKey>");

QString fieldKey(MotifShortcutKeyField field)
{
    return MotifShortcutKey::getFieldName(field);
}

} // namespace

// Specialises the table for this pair of id and field type. The header declares it so that no
// other source file instantiates the general template instead.
template<>
IModel<QString, MotifShortcutKeyField>::FieldTable IModel<QString,
                                                          MotifShortcutKeyField>::initAllFields()
{
    using F = MotifShortcutKeyField;
    FieldTable fields;
    fields.insert(F::shortcutKey, row("shortcutKey", "shortcutKey", false, false, QVariant()));
    fields.insert(F::motifId, row("motifId", "motifId", false, false, -1));
    fields.insert(F::author, row("author", "author", false, true, QVariant()));
    return fields;
}

bool MotifShortcutKeyPrivate::fromJson(const QJsonObject &json, const char *queryId)
{
    using F = MotifShortcutKeyField;
    JsonFieldReader<MotifShortcutKey> reader(json, queryId);
    shortcutKey = reader.read(F::shortcutKey, QString());
    motifId = reader.read(F::motifId, -1);
    // Reports on the reads made so far, so it has to come after both. The author is not read and
    // stays empty.
    return reader.allRead();
}

MotifShortcutKey::MotifShortcutKey()
    : d(new MotifShortcutKeyPrivate)
{
}

// Takes the values unchecked; an empty key or a motif id of 0 is stored and only shows up in
// isValid().
MotifShortcutKey::MotifShortcutKey(const QString &shortcutKey, int motifId, const QString &author)
    : d(new MotifShortcutKeyPrivate)
{
    d->shortcutKey = shortcutKey;
    d->motifId = motifId;
    d->author = author;
}

MotifShortcutKey::MotifShortcutKey(const QJsonObject &json, const char *queryName)
    : IModel(true, false)
    , d(new MotifShortcutKeyPrivate)
{
    // Whether both fields were present is recorded; validity does not depend on it.
    m_valid = d->fromJson(json, queryName);
}

// The base is named explicitly, because a hand-written copy constructor would otherwise
// default-construct it and lose its state.
MotifShortcutKey::MotifShortcutKey(const MotifShortcutKey &other)
    : IModel(other)
    , d(other.d)
{
}

MotifShortcutKey &MotifShortcutKey::operator=(const MotifShortcutKey &other)
{
    // Copies the base's state, which lies outside the shared private object; assigning d alone
    // would leave it behind.
    IModel::operator=(other);
    d = other.d;
    return *this;
}

// Defined here, where MotifShortcutKeyPrivate is complete, since QSharedDataPointer needs the full
// type to delete it.
MotifShortcutKey::~MotifShortcutKey() = default;

QString MotifShortcutKey::getTypeIdentifier()
{
    static const QString word = QStringLiteral("motifShortcutKey");
    return word;
}

bool MotifShortcutKey::isValid() const
{
    // Key "A" with motif 7 is valid; "A" with motif 0 and an empty key with motif 7 are not.
    return !d->shortcutKey.isEmpty() && d->motifId > 0;
}

QString MotifShortcutKey::getId() const
{
    // The key text is the identity, so setShortcutKey() also changes the id under which a list
    // finds the binding.
    return d->shortcutKey;
}

QStringList MotifShortcutKey::toJsonStringList() const
{
    return {
        FieldExtractor::toString(fieldKey(MotifShortcutKeyField::shortcutKey), d->shortcutKey),
        FieldExtractor::toString(fieldKey(MotifShortcutKeyField::motifId), d->motifId),
    };
}

QVariant MotifShortcutKey::getFieldValue(int field, ValueMode) const
{
    // The mode is ignored, so each mode yields the stored value. Known numbers are 257 to 259.
    switch (static_cast<MotifShortcutKeyField>(field)) {
    case MotifShortcutKeyField::shortcutKey:
        return d->shortcutKey;
    case MotifShortcutKeyField::motifId:
        return d->motifId;
    case MotifShortcutKeyField::author:
        return d->author;
    }
    // Reached for a number outside the enum, such as Qt::DisplayRole, which is 0.
    return QVariant();
}

QString MotifShortcutKey::shortcutKey() const
{
    return d->shortcutKey;
}

int MotifShortcutKey::motifId() const
{
    return d->motifId;
}

QString MotifShortcutKey::author() const
{
    return d->author;
}

void MotifShortcutKey::setShortcutKey(const QString &shortcutKey)
{
    // Gets the shared pointer and the member to set; a write through it detaches this binding, and
    // its copies keep the old key.
    setField(d, &MotifShortcutKeyPrivate::shortcutKey, shortcutKey);
}

void MotifShortcutKey::setMotifId(int motifId)
{
    // No range check here: an id of 0 or below makes the binding invalid.
    setField(d, &MotifShortcutKeyPrivate::motifId, motifId);
}

void MotifShortcutKey::setAuthor(const QString &author)
{
    // Affects neither isValid() nor getId().
    setField(d, &MotifShortcutKeyPrivate::author, author);
}
