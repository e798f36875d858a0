// Runs the property panels' and dialogs' QML tests on the shared display over the real session,
// the real undo manager and a generated project opened through the real local service.

#include "apphelper.h"
#include "modelinstantiator.h"
#include "ownsettings.h"
#include "projectcheck.h"
#include "projectgenerator.h"
#include "projectmerger.h"
#include "qmlregistration.h"
#include "sourcemetadatakeymodel.h"
#include "sourcemetadatamodel.h"
#include "sourcemetadatavaluemodel.h"
#include "tpjfile.h"
#include "undomanager.h"

#include <QCoreApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

// What the QML tests ask of the project beside the documents under test.
class ProjectProbe : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Waits for every change sent so far and returns the breaches of the project invariant,
    // joined by line breaks; empty when it holds.
    Q_INVOKABLE QString invariantBreaches() const
    {
        settle();
        return projectInvariantBreaches().join(QLatin1Char('\n'));
    }
    Q_INVOKABLE void settle() const { ::settle(); }
    // The id of the key of exactly that name; -1 when there is none.
    Q_INVOKABLE int keyId(const QString &name) const
    {
        return TPJFile::instance()->getSourceMetadataKeyModel()->findKeyId(name);
    }
    Q_INVOKABLE int keyCount() const
    {
        return TPJFile::instance()->getSourceMetadataKeyModel()->items().size();
    }
    Q_INVOKABLE bool multipleChoice(int keyId) const
    {
        return TPJFile::instance()
            ->getSourceMetadataKeyModel()
            ->findItemWithId(keyId)
            .multipleChoice();
    }
    Q_INVOKABLE int valueCount(int keyId) const
    {
        return TPJFile::instance()->getSourceMetadataValueModel()->findForKey(keyId).size();
    }
    // The id of the key's value of that text; -1 when it has none.
    Q_INVOKABLE int valueId(int keyId, const QString &text) const
    {
        const QVariantList values = TPJFile::instance()->getSourceMetadataValueModel()->findForKey(
            keyId);
        for (const QVariant &value : values) {
            if (value.value<SourceMetadataValue>().value().toString() == text)
                return value.value<SourceMetadataValue>().valueId();
        }
        return -1;
    }
    // The texts of the values that the source holds for the key, in link order.
    Q_INVOKABLE QStringList values(int sourceId, int keyId) const
    {
        QStringList texts;
        for (const QVariant &value :
             TPJFile::instance()->getSourceMetadataModel()->values(sourceId, keyId))
            texts.append(value.toString());
        return texts;
    }
};

class Setup : public QObject
{
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        QCoreApplication::setOrganizationName(QStringLiteral("TessaroTests"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_metadatapanels"));
        // The documents write the per-user settings: the test's own, or no run.
        requireOwnSettingsFromEnvironment();
        registerQmlTypes();
        registerModelMetaTypes();
        TPJFile *session = TPJFile::instance();
        session->init();
        const QString path = m_dir.filePath(QStringLiteral("properties.tpj"));
        tessaro::bench::ProjectSize size;
        size.sources = 3;
        size.motifs = 4;
        size.codings = 12;
        size.memos = 0;
        size.answerLength = 200;
        size.metadataKeys = 2;
        size.groups = 1;
        size.chatMessages = 0;
        tessaro::bench::generateProject(path.toStdString(), size);
        if (!session->dataHelper().connectToServer(false)
            || !session->openProject(QJsonObject{{QStringLiteral("name"), path}}, false, QString(),
                                     false, true))
            qFatal("cannot open the generated project");
        m_undoManager = new UndoManager(session, qApp);
        m_controller = new AppHelper(m_undoManager, session, qApp);
        m_instantiator = new ModelInstantiator(qApp);
        m_merger = new ProjectMerger(qApp);
        publishContextObjects(engine->rootContext(),
                              {session, m_controller, m_undoManager, m_instantiator, m_merger});
        QQmlContext *context = engine->rootContext();
        context->setContextProperty(QStringLiteral("projectProbe"), new ProjectProbe(qApp));
        context->setContextProperty(QStringLiteral("screenshotFolder"),
                                    qEnvironmentVariable("TESSARO_SCREENSHOT_DIR"));
    }

    void cleanupTestCase() { TPJFile::instance()->closeAndReset(); }

private:
    QTemporaryDir m_dir;
    UndoManager *m_undoManager = nullptr;
    AppHelper *m_controller = nullptr;
    ModelInstantiator *m_instantiator = nullptr;
    ProjectMerger *m_merger = nullptr;
};

QUICK_TEST_MAIN_WITH_SETUP(metadatapanels, Setup)

#include "tst_metadatapanels.moc"
