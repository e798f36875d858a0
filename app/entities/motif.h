#pragma once

#include "entityfields.h"
#include "imodel.h"

#include <QColor>
#include <QDateTime>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QUuid>

class MotifPrivate;

template<>
IModel<int, MotifField>::FieldTable IModel<int, MotifField>::initAllFields();

// One motif: a named, coloured code placed in the motif hierarchy and drawn as a circle on the
// canvas. Implicitly shared; valid when its id is above 0.
class Motif : public IModel<int, MotifField>
{
    Q_GADGET
    Q_PROPERTY(int motifId READ motifId WRITE setMotifId)
    Q_PROPERTY(int parentMotifId READ parentMotifId WRITE setParentMotifId)
    Q_PROPERTY(QColor color READ color WRITE setColor)
    Q_PROPERTY(QString title READ title WRITE setTitle)
    Q_PROPERTY(QString description READ description WRITE setDescription)
    Q_PROPERTY(QDateTime timestamp READ timestamp WRITE setTimestamp)
    Q_PROPERTY(QString author READ author WRITE setAuthor)
    Q_PROPERTY(int x READ x WRITE setX)
    Q_PROPERTY(int y READ y WRITE setY)
    Q_PROPERTY(bool visible READ visible)

public:
    Motif();
    Motif(int motifId, int parentMotifId, const QColor &color, const QString &title,
          const QString &description, const QDateTime &timestamp, const QString &author, int x,
          int y);
    Motif(const QJsonObject &json, const char *queryId);
    Motif(const Motif &other);
    Motif &operator=(const Motif &other);
    ~Motif() override;

    bool operator==(const Motif &other) const { return getId() == other.getId(); }
    bool operator!=(const Motif &other) const { return !(*this == other); }

    static QString getTypeIdentifier();

    bool isValid() const override;
    int getId() const override;
    QStringList toJsonStringList() const override;
    QVariant getFieldValue(int field, ValueMode mode = ValueMode::Stored) const override;

    int motifId() const;
    int parentMotifId() const;
    QColor color() const;
    QString title() const;
    QString description() const;
    QDateTime timestamp() const;
    QString author() const;
    int x() const;
    int y() const;
    // Shown only when it passes both the group filter and the title search.
    bool visible() const;

    void setMotifId(int motifId);
    void setParentMotifId(int parentMotifId);
    void setColor(const QColor &color);
    void setTitle(const QString &title);
    void setDescription(const QString &description);
    void setTimestamp(const QDateTime &timestamp);
    void setAuthor(const QString &author);
    void setX(int x);
    void setY(int y);
    void setVisibleInGroup(bool visible);
    void setVisibleInSearch(bool visible);

    // The identifier of the motif in an exchange file; null until the exporter sets it, never
    // copied to other values.
    QUuid exportGuid() const { return m_exportGuid; }
    void setExportGuid(const QUuid &guid) { m_exportGuid = guid; }

private:
    QSharedDataPointer<MotifPrivate> d;
    QUuid m_exportGuid;
};

Q_DECLARE_METATYPE(Motif)
