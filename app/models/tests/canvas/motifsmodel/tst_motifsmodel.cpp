// The canvas's motif model in QML: the manual order follows inserted, removed and reset rows,
// and a rearrange request moves a motif among the auto positions.

#include "canvassetup_p.h"
#include "motif.h"
#include "motifmodel.h"
#include "tpjfile.h"

#include <QAbstractItemModelTester>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

class Setup : public QObject
{
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        startCanvasQml();
        engine->rootContext()->setContextProperty(QStringLiteral("tpjFile"), TPJFile::instance());
        engine->rootContext()->setContextProperty(QStringLiteral("motifRows"), this);
        setMotifs({1, 2, 3, 4});
    }

public:
    // Replaces the session's motifs with top-level motifs of these ids (a reset).
    Q_INVOKABLE void setMotifs(const QList<int> &ids)
    {
        QList<Motif> motifs;
        for (int id : ids)
            motifs.append(motif(id));
        TPJFile::instance()->getMotifModel()->setData(motifs);
    }
    // Checks the model's signals and rows for the rest of the test.
    Q_INVOKABLE void attachTester(QObject *model)
    {
        if (auto *itemModel = qobject_cast<QAbstractItemModel *>(model))
            new QAbstractItemModelTester(itemModel,
                                         QAbstractItemModelTester::FailureReportingMode::QtTest,
                                         itemModel);
    }
    Q_INVOKABLE void addMotif(int id) { TPJFile::instance()->getMotifModel()->addModel(motif(id)); }
    Q_INVOKABLE void deleteMotif(int id) { TPJFile::instance()->getMotifModel()->deleteModel(id); }

private:
    static Motif motif(int id)
    {
        const QDateTime time(QDate(2024, 5, 1), QTime(12, 0));
        return Motif(id, -1, QColor(Qt::red), QStringLiteral("m%1").arg(id), QString(), time,
                     QStringLiteral("ann"), 0, 0);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(motifsmodel, Setup)
#include "tst_motifsmodel.moc"
