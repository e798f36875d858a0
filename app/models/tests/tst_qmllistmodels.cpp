// QML behaviour of the list models' QML types: a ListView keeps its delegates across an
// assignment of a list of the same length, and the enumerations read as constants.

#include "qmltypes.h"

#include <QQmlEngine>
#include <QtQuickTest>

class Setup : public QObject
{
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        Q_UNUSED(engine)
        registerListModelQmlTypes();
    }
};

QUICK_TEST_MAIN_WITH_SETUP(qmllistmodels, Setup)
#include "tst_qmllistmodels.moc"
