#pragma once

// Registers the QML types of the list models in the module "Tessaro": "VariantListModel" and
// "TessaroQML" in version 1.0, "MotifProxyModel", "MotifComboBoxModel" and "SourceProxyModel" in
// version 1.4. The application's QML registration calls it.
void registerListModelQmlTypes();
