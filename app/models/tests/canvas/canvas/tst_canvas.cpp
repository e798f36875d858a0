// The motif canvas in QML on the shared display: circles placed as the canvas is arranged,
// their coding counts and their pictures.

#include "canvassetup_p.h"
#include "motif.h"
#include "motifmodel.h"
#include "tpjfile.h"

#include <QQmlComponent>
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
        QQmlComponent standIn(engine, QUrl::fromLocalFile(QStringLiteral(
                                          QUICK_TEST_SOURCE_DIR "/CanvasSessionStandIn.qml")));
        m_session = standIn.create();
        // The keys are motif ids as strings and match the ids that setMotifs counts up from 1;
        // motifs past 2 have no entry here.
        m_session->setProperty("motifs", QVariantMap{{"1", QVariantMap{{"own", 3}, {"total", 5}}},
                                                     {"2", QVariantMap{{"own", 3}, {"total", 3}}}});
        QQmlContext *context = engine->rootContext();
        context->setContextProperty(QStringLiteral("tpjFile"), m_session);
        // This object serves under two names; through motifRows the documents can call setMotifs.
        context->setContextProperty(QStringLiteral("undoManager"), this);
        context->setContextProperty(QStringLiteral("motifRows"), this);
        context->setContextProperty(QStringLiteral("screenshotFolder"),
                                    qEnvironmentVariable("TESSARO_SCREENSHOT_DIR"));
    }

public:
    // Replaces the session's motifs with count top-level red motifs.
    Q_INVOKABLE void setMotifs(int count)
    {
        const QDateTime time(QDate(2024, 5, 1), QTime(12, 0));
        QList<Motif> motifs;
        // Positions step by 40 and 25, so no two motifs coincide: id 1 lies at 120, 85 and id 2 at
        // 160, 110.
        for (int id = 1; id <= count; ++id)
            motifs.append(Motif(id, -1, QColor(Qt::red), QStringLiteral("M%1").arg(id), QString(),
                                time, QStringLiteral("ann"), 80 + 40 * id, 60 + 25 * id));
        TPJFile::instance()->getMotifModel()->setData(motifs);
    }

private:
    QObject *m_session = nullptr;
};

QUICK_TEST_MAIN_WITH_SETUP(canvas, Setup)
#include "tst_canvas.moc"
