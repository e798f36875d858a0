#pragma once

#include "entityfields.h"
#include "imodellist.h"
#include "motif.h"

// All motifs of the open project. The session fills it itself before it announces an opened
// project.
class MotifModel : public IModelList<Motif, int, MotifField>
{
    Q_OBJECT

public:
    explicit MotifModel(DataHelper &dataHelper, QObject *parent = nullptr)
        : IModelList(dataHelper, parent)
    {
    }
};
