#pragma once

#include <QObject>

// Publishes the order keys and the sort direction to QML, where documents name them as
// constants (TessaroQML.OrderAscending). Carries no data or behaviour.
class TessaroQML : public QObject
{
    Q_OBJECT

public:
    // Motif sort keys: the motif model's field roles (260 title, 262 timestamp). 266 is an order
    // key of the session's motif-id list, not a role. None and Manual are both 0.
    enum MotifOrder {
        MotifOrderNone = 0,
        MotifOrderByTitle = 260,
        MotifOrderByTimestamp = 262,
        MotifOrderManual = 0,
        MotifOrderByNumberOfHighlights = 266,
    };
    Q_ENUM(MotifOrder)

    enum MetadataKeysOrder {
        MetadataKeyOrderNone = 0,
        MetadataKeyOrderByName = 1,
    };
    Q_ENUM(MetadataKeysOrder)

    // The values of Qt's sort order.
    enum Order {
        OrderAscending = 0,
        OrderDescending = 1,
    };
    Q_ENUM(Order)

    explicit TessaroQML(QObject *parent = nullptr);
};
