// QML behaviour of the list models' QML types: a ListView keeps its delegates across an
// assignment of a list of the same length, the enumerations read as constants, and the motif
// proxy and combo-box model read the session's motifs.

#include "motifmodel.h"
#include "qmlregistration.h"
#include "tpjfile.h"

#include <QQmlEngine>
#include <QtQuickTest>

class Setup : public QObject
{
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        Q_UNUSED(engine)
        registerQmlTypes();
        TPJFile::instance()->init();
        const QDateTime time(QDate(2024, 5, 1), QTime(12, 0));
        TPJFile::instance()->getMotifModel()->setData(
            {Motif(1, -1, QColor(Qt::red), QStringLiteral("a"), QString(), time,
                   QStringLiteral("ann"), 0, 0),
             Motif(2, -1, QColor(Qt::red), QStringLiteral("b"), QString(), time,
                   QStringLiteral("ann"), 0, 0),
             Motif(3, 1, QColor(Qt::red), QStringLiteral("c"), QString(), time,
                   QStringLiteral("ann"), 0, 0)});
    }
};

QUICK_TEST_MAIN_WITH_SETUP(qmllistmodels, Setup)
#include "tst_qmllistmodels.moc"
