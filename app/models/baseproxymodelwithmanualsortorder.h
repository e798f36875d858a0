#pragma once

#include "baseproxymodelwithmanualsortbase.h"

// The manual order over a typed source model M whose rows are entities T with ids: the source
// model's at(row) gives the entity (get() of the entity list models).
template<typename M, typename T>
class BaseProxyModelWithManualSortOrder : public BaseProxyModelWithManualSortBase
{
public:
    explicit BaseProxyModelWithManualSortOrder(QObject *parent = nullptr)
        : BaseProxyModelWithManualSortBase(parent)
    {
    }

    QList<int> currentSortOrder() const override
    {
        QList<int> ids;
        if (!m_typedSource)
            return ids;
        const int rows = rowCount();
        for (int row = 0; row < rows; ++row) {
            const QModelIndex source = mapToSource(index(row, 0));
            if (source.isValid())
                ids.append(m_typedSource->get(source.row()).getId());
        }
        return ids;
    }

protected:
    // Sets the source model and remembers its type.
    void setTypedSourceModel(M *model)
    {
        m_typedSource = model;
        setSourceModel(model);
    }
    M *typedSourceModel() const { return m_typedSource; }

    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override
    {
        if (!manualSort() || !m_typedSource)
            return BaseProxyModelWithManualSortBase::lessThan(left, right);
        return manuallyBefore(m_typedSource->get(left.row()).getId(),
                              m_typedSource->get(right.row()).getId());
    }

private:
    M *m_typedSource = nullptr;
};
