#pragma once

// Registers the QML types of the list models in the module "Tessaro": "VariantListModel" and
// "TessaroQML" in version 1.0, "MotifProxyModel" and "MotifComboBoxModel" in version 1.4. The
// application's QML registration calls it.
void registerListModelQmlTypes();
