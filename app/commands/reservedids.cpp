#include "reservedids_p.h"

#include "tpjfile.h"

#include <QJsonObject>

QList<int> reserveIds(TPJFile *file, const QString &typeWord, int count)
{
    // Up to this many ids in one request, so that a large count sends a few requests of a
    // bounded size.
    constexpr int perRequest = 2000;
    QList<int> ids;
    ids.reserve(qMax(0, count));
    const QString field = QStringLiteral("i%1: ") + typeWord + QStringLiteral("MaxId(next: true) ");
    while (ids.size() < count) {
        const int asked = qMin(perRequest, count - ids.size());
        QString query = QStringLiteral("{");
        for (int i = 0; i < asked; ++i)
            query += field.arg(i);
        query += QLatin1Char('}');
        const QJsonObject data = file->dataHelper().rawData(query);
        for (int i = 0; i < asked; ++i) {
            const int id = data.value(QStringLiteral("i%1").arg(i)).toInt();
            if (id <= 0)
                return ids;
            ids.append(id);
        }
    }
    return ids;
}
