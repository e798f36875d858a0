/*
 * Makes the application's C++ types and objects known to QML and to Qt's meta-type system. The QML
 * types stand in one table whose rows each carry the function that registers them, so
 * registerQmlTypes only walks the table. Meta types are registered in two separate steps, early
 * and model, and publishContextObjects puts the shared objects into a context by name. Types and
 * context objects have to be in place before QML that uses them is loaded.
 */
#include "qmlregistration.h"

#include "chatmodel.h"
#include "csvimportmodel.h"
#include "documentchangetracker.h"
#include "fetchmorelistmodel.h"
#include "groupmodel.h"
#include "idmanager.h"
#include "modelloadgate.h"
#include "motifcanvasorder.h"
#include "motifcomboboxmodel.h"
#include "motifhierarchymodel.h"
#include "motifoverlapmodel.h"
#include "motifproxymodel.h"
#include "motifshortcutkeyproxymodel.h"
#include "questionanswerproxymodel.h"
#include "questionmodel.h"
#include "sourcehighlighter.h"
#include "sourcemetadatakeymodel.h"
#include "sourcemetadatakeyproxymodel.h"
#include "sourcemetadataproxymodel.h"
#include "sourcemetadatavaluecomboboxproxymodel.h"
#include "sourcemetadatavaluemodel.h"
#include "sourcemetadatavalueproxymodel.h"
#include "sourcemodel.h"
#include "sourceproxymodel.h"
#include "tessaroqml.h"
#include "tessarotextedit.h"
#include "tessarowindow.h"
#include "transposedcsvimportmodel.h"
#include "variantlistmodel.h"

#include <QMetaType>
#include <QQmlContext>
#include <QQmlEngine>

namespace {

// QML files import the types under this name, so changing it breaks their import statements.
constexpr const char *ModuleUri = "Tessaro";

// Each instance has the same signature whatever T is, so its address fits in a table row; name and
// version come from the row it is called with.
template<typename T>
void registerCreatable(const QmlTypeRow &row)
{
    qmlRegisterType<T>(ModuleUri, row.majorVersion, row.minorVersion, row.name);
}

// QML can still name such a type, for its enums or as a property type, but trying to create one
// reports the row's reason.
template<typename T>
void registerUncreatable(const QmlTypeRow &row)
{
    qmlRegisterUncreatableType<T>(ModuleUri, row.majorVersion, row.minorVersion, row.name,
                                  row.uncreatableReason);
}

} // namespace

// The table is built on the first call and lives until the program ends, so the reference stays
// valid. The QML name can differ from the class: MetadataKeyModel is SourceMetadataKeyProxyModel.
// The version is the lowest minor import that sees the type, so one from 1.4 is unknown to a file
// importing 1.2. The reason is empty for creatable types.
const QVector<QmlTypeRow> &qmlTypeRows()
{
    static const QVector<QmlTypeRow> rows = {
        {"TessaroWindow", 1, 2, QString(), registerCreatable<TessaroWindow>},
        {"VariantListModel", 1, 0, QString(), registerCreatable<VariantListModel>},
        {"TessaroQML", 1, 0, QString(), registerCreatable<TessaroQML>},
        {"MotifProxyModel", 1, 4, QString(), registerCreatable<MotifProxyModel>},
        {"MotifHierarchyModel", 1, 4, QString(), registerCreatable<MotifHierarchyModel>},
        {"MotifOverlapModel", 1, 4, QString(), registerCreatable<MotifOverlapModel>},
        {"MotifComboBoxModel", 1, 4, QString(), registerCreatable<MotifComboBoxModel>},
        {"SourceProxyModel", 1, 4, QString(), registerCreatable<SourceProxyModel>},
        {"MotifCanvasOrder", 1, 4, QString(), registerCreatable<MotifCanvasOrder>},
        {"ModelLoadGate", 1, 4, QString(), registerCreatable<ModelLoadGate>},
        {"SourceHighlighter", 1, 0, QString(), registerCreatable<SourceHighlighter>},
        {"TessaroTextEditBase", 1, 2, QString(), registerCreatable<TessaroTextEdit>},
        {"MetadataKeyModel", 1, 4, QString(), registerCreatable<SourceMetadataKeyProxyModel>},
        {"MetadataValueModel", 1, 4, QString(), registerCreatable<SourceMetadataValueProxyModel>},
        {"SourceMetadataModel", 1, 4, QString(), registerCreatable<SourceMetadataProxyModel>},
        {"SourceMetadataValueComboBoxModelProxy", 1, 4, QString(),
         registerCreatable<SourceMetadataValueComboBoxProxyModel>},
        {"AnswerModel", 1, 4, QString(), registerCreatable<QuestionAnswerProxyModel>},
        {"MotifShortcutKeyProxyModel", 1, 4, QString(),
         registerCreatable<MotifShortcutKeyProxyModel>},
        {"FetchMoreListModel", 1, 4, QString(), registerCreatable<FetchMoreListModel>},
        {"DocumentChangeTracker", 1, 0, QString(), registerCreatable<DocumentChangeTracker>},
        {"TransposedCSVImportModel", 1, 4, QString(), registerCreatable<TransposedCSVImportModel>},
        {"CSVImportModel", 1, 4, QStringLiteral("CSVImportModel cannot be instantiated!"),
         registerUncreatable<CSVImportModel>},
    };
    return rows;
}

void registerQmlTypes()
{
    // The row is passed to its own function, which has no other way to learn the name and version.
    for (const QmlTypeRow &row : qmlTypeRows())
        row.registerType(row);
}

void registerEarlyMetaTypes()
{
    // The text has to match the type as spelled in signal and slot signatures, because Qt looks up
    // the arguments of queued connections by that name.
    qRegisterMetaType<QVector<int>>("QVector<int>");
    qRegisterMetaType<QuestionModel *>("QuestionModel*");
}

void registerModelMetaTypes()
{
    qRegisterMetaType<SourceModel *>("SourceModel*");
    qRegisterMetaType<GroupModel *>("GroupModel*");
    qRegisterMetaType<ChatModel *>("ChatModel*");
    // The one type here registered by value: Qt copies it into variants and queued calls, whereas
    // for the others only the pointer is copied.
    qRegisterMetaType<SourceMetadataValue>("SourceMetadataValue");
    qRegisterMetaType<SourceMetadataKeyModel *>("SourceMetadataKeyModel*");
    qRegisterMetaType<SourceMetadataValueModel *>("SourceMetadataValueModel*");
}

// The context does not take ownership, so the objects have to outlive it. QML finds them by these
// exact names, and renaming one breaks the expressions that use it. Setting a property after
// components have loaded makes Qt evaluate their bindings again.
void publishContextObjects(QQmlContext *context, const ContextObjects &objects)
{
    context->setContextProperty(QStringLiteral("tpjFile"), objects.file);
    context->setContextProperty(QStringLiteral("appHelper"), objects.controller);
    context->setContextProperty(QStringLiteral("undoManager"), objects.undoManager);
    context->setContextProperty(QStringLiteral("instantiator"), objects.instantiator);
    context->setContextProperty(QStringLiteral("projectMerger"), objects.projectMerger);
    // Comes from its singleton rather than from the caller's set of objects.
    context->setContextProperty(QStringLiteral("idManager"), IdManager::instance());
}
