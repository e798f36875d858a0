#include "qmltypes.h"

#include "tessaroqml.h"
#include "variantlistmodel.h"

#include <QtQml>

void registerListModelQmlTypes()
{
    qmlRegisterType<VariantListModel>("Tessaro", 1, 0, "VariantListModel");
    qmlRegisterType<TessaroQML>("Tessaro", 1, 0, "TessaroQML");
}
