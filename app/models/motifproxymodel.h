#pragma once

#include "baseproxymodelwithmanualsortorder.h"
#include "motif.h"
#include "motifmodel.h"

// The motifs of one parent of the session's motif model, top-level ones by default, sorted by
// title, time stamp, number of codings or by hand. Motifs hidden by the title or group filter
// stay in the proxy; views hide them through the visible role.
class MotifProxyModel : public BaseProxyModelWithManualSortOrder<MotifModel, Motif>
{
    Q_OBJECT
    Q_PROPERTY(
        int parentMotifId READ parentMotifId WRITE setParentMotifId NOTIFY parentMotifIdChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int sortType READ sortType WRITE setSortType NOTIFY sortTypeChanged)
    // The session's motif model's count of changes to motifs under any parent, for bindings on
    // treeRows.
    Q_PROPERTY(int motifsRevision READ motifsRevision NOTIFY motifsRevisionChanged)

public:
    // Bit 0 selects descending order, the other bits the key.
    enum SortType {
        NoSort = 0,
        ManualSort = 2,
        ByTitle = 4,
        ByTitleAscending = ByTitle,
        ByTitleDescending = 5,
        ByTimestamp = 8,
        ByTimestampAscending = ByTimestamp,
        ByTimestampDescending = 9,
        ByNumberOfHighlights = 16,
        ByNumberOfHighlightsAscending = ByNumberOfHighlights,
        ByNumberOfHighlightsDescending = 17,
    };
    Q_ENUM(SortType)

    explicit MotifProxyModel(QObject *parent = nullptr);

    int parentMotifId() const { return m_parentMotifId; }
    void setParentMotifId(int parentMotifId);
    int count() const { return rowCount(); }
    int sortType() const { return m_sortType; }
    void setSortType(int sortType);
    int motifsRevision() const;

    // The labels that the tree entry of a top-level motif shows (see MotifModel::treeRows).
    Q_INVOKABLE int treeRows(int motifId) const;

    Q_INVOKABLE void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    void parentMotifIdChanged();
    void countChanged();
    void sortTypeChanged();
    void motifsRevisionChanged();

protected:
    // Descending when the sort type says so (bit 0).
    Qt::SortOrder automaticSortOrder() const override;
    // The motifs whose parent is parentMotifId; with 0 or less every motif whose parent is 0 or
    // less, since motifs stored with parent 0 are top-level too.
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    int m_parentMotifId = -1;
    int m_sortType = NoSort;
};
