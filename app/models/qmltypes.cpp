/*
 * Makes the list model classes creatable from QML; it has to run before a QML document that
 * imports them is loaded, or their names are unknown there.
 */
#include "qmltypes.h"

#include "motifcomboboxmodel.h"
#include "motifproxymodel.h"
#include "sourceproxymodel.h"
#include "tessaroqml.h"
#include "variantlistmodel.h"

#include <QtQml>

void registerListModelQmlTypes()
{
    qmlRegisterType<VariantListModel>("Tessaro", 1, 0, "VariantListModel");
    qmlRegisterType<TessaroQML>("Tessaro", 1, 0, "TessaroQML");
    qmlRegisterType<MotifProxyModel>("Tessaro", 1, 4, "MotifProxyModel");
    qmlRegisterType<MotifComboBoxModel>("Tessaro", 1, 4, "MotifComboBoxModel");
    qmlRegisterType<SourceProxyModel>("Tessaro", 1, 4, "SourceProxyModel");
}
