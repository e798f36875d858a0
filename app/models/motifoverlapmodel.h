#pragma once

#include "baseproxymodel.h"

#include <QHash>
#include <QList>

class MotifModel;

// Every motif of the session's motif model with its overlap count with one central motif (the
// number of pairs of their codings that share text) and that count relative to the largest one,
// sorted by count, most overlaps first; ties keep the motif model's order. Sorting is explicit:
// the rows are sorted again once per changed result, never on a data change.
class MotifOverlapModel : public BaseProxyModel
{
    Q_OBJECT
    Q_PROPERTY(int motifId READ motifId WRITE setMotifId NOTIFY motifIdChanged)

public:
    static constexpr int OverlapsRole = 356;
    static constexpr int OverlapFactorRole = 357;

    explicit MotifOverlapModel(QObject *parent = nullptr);

    int motifId() const { return m_motifId; }
    // Recomputes the overlaps for a new id.
    void setMotifId(int motifId);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The angle between neighbours on the ring of that count: 360 divided by the number of other
    // motifs with that count when there are two or more, else 30.
    Q_INVOKABLE int getAngleForOverlap(int overlap) const;
    // Recomputes the overlaps of motifId with every other motif; nothing while motifId is not
    // above 0.
    Q_INVOKABLE void updateOverlaps();
    // Asks the service for the overlap count of the central motif with each listed motif, all in
    // one request; a count that fails or is missing is 0. Stores and announces the result only
    // when it differs from the stored one.
    void asyncUpdateOverlaps(int centralMotifId, const QList<int> &motifIds);
    // The ids of the motif model's motifs in row order, without motifId when leaveOutCentral.
    QList<int> getMotifIds(bool leaveOutCentral) const;
    // The overlap count of the motif at that source row, and that count over the largest (the
    // int 0 while the largest is 0).
    int getOverlaps(const QModelIndex &sourceIndex) const;
    QVariant getOverlapFactor(const QModelIndex &sourceIndex) const;

signals:
    void motifIdChanged();
    void newAsyncResultComputed();

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    int overlapsOfMotif(int motifId) const;

    MotifModel *m_motifModel;
    QHash<int, int> m_overlaps;
    int m_motifId = -1;
    int m_largestOverlap = 0;
};
