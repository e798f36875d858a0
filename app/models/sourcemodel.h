#pragma once

#include "entityfields.h"
#include "imodellist.h"
#include "source.h"

// All sources of the open project.
class SourceModel : public IModelList<Source, int, SourceField>
{
    Q_OBJECT

public:
    explicit SourceModel(DataHelper &dataHelper, QObject *parent = nullptr)
        : IModelList(dataHelper, parent)
    {
    }
};
