#pragma once

#include "entityfields.h"
#include "imodel.h"

#include <QDateTime>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QUuid>

class SourcePrivate;

template<>
IModel<int, SourceField>::FieldTable IModel<int, SourceField>::initAllFields();

// One source (a document or a survey respondent). It holds no text: every text is an answer.
// Implicitly shared; valid when its id is above 0 and it was completely read or copied.
class Source : public IModel<int, SourceField>
{
    Q_GADGET
    Q_PROPERTY(int sourceId READ sourceId WRITE setSourceId)
    Q_PROPERTY(QString title READ title WRITE setTitle)
    Q_PROPERTY(QString icon READ icon WRITE setIcon)
    Q_PROPERTY(QString author READ author WRITE setAuthor)
    Q_PROPERTY(QDateTime timestamp READ timestamp WRITE setTimestamp)

public:
    Source();
    Source(int sourceId, const QString &title, const QString &icon, const QString &author,
           const QDateTime &timestamp);
    Source(const QJsonObject &json, const char *queryId);
    Source(const Source &other);
    Source &operator=(const Source &other);
    ~Source() override;

    static QString getTypeIdentifier();

    bool isValid() const override;
    int getId() const override;
    QStringList toJsonStringList() const override;
    QVariant getFieldValue(int field, ValueMode mode = ValueMode::Stored) const override;

    int sourceId() const;
    QString title() const;
    // The name of the icon that the interface shows for the source.
    QString icon() const;
    QString author() const;
    QDateTime timestamp() const;

    void setSourceId(int sourceId);
    void setTitle(const QString &title);
    void setIcon(const QString &icon);
    void setAuthor(const QString &author);
    void setTimestamp(const QDateTime &timestamp);

    // The identifier of the source in an exchange file; null until the exporter sets it, never
    // copied to other values.
    QUuid exportGuid() const { return m_exportGuid; }
    void setExportGuid(const QUuid &guid) { m_exportGuid = guid; }

private:
    QSharedDataPointer<SourcePrivate> d;
    QUuid m_exportGuid;
};

Q_DECLARE_METATYPE(Source)
