#include "incubationcontroller.h"
#include "qmlregistration.h"

#include <QCoreApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

namespace {

// Runs the combo box tests with the application's own incubation controller, so that documents
// loaded asynchronously are made in slices as in the application.
class Setup : public QObject
{
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        QCoreApplication::setOrganizationName(QStringLiteral("TessaroTests"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_comboboxes"));
        registerQmlTypes();
        engine->setIncubationController(new IncubationController(qApp));
        engine->rootContext()->setContextProperty(QStringLiteral("screenshotFolder"),
                                                  qEnvironmentVariable("TESSARO_SCREENSHOT_DIR"));
    }
};

} // namespace

QUICK_TEST_MAIN_WITH_SETUP(comboboxes, Setup)

#include "tst_comboboxes.moc"
