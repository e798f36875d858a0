// The id manager asking the real service through DataHelper.
#include "connection.h"
#include "datahelper.h"
#include "idmanager.h"
#include "testprogram.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

// Stores a motif with a known id, closes and reopens the project, and then checks which ids the id
// manager takes from the service. The connection must be up and the project open before
// reset(true) can read them.
class IdManagerServiceTest : public QObject
{
    Q_OBJECT

private slots:
    void resetReadsTheHighestIds();
};

void IdManagerServiceTest::resetReadsTheHighestIds()
{
    QTemporaryDir dir;
    const QJsonObject project{{QStringLiteral("name"), dir.filePath(QStringLiteral("ids.tpj"))}};
    DataHelper helper;
    QVERIFY(helper.connectToServer(false));
    QVERIFY(helper.openProject(project));
    // One motif with id 57 tells the highest id from a count, which would be 1.
    const ReplyBase saved = helper.connection()->sendAndWaitForResponse(QStringLiteral(
        "mutation{motifCreateOrUpdate(id:57 parentMotifId:0 color:\"#112233\" title:\"m\" "
        "description:\"\" author:\"a\" x:0 y:0){id}}"));
    QVERIFY2(saved.errors().isEmpty(), qPrintable(QJsonDocument(saved.errors()).toJson()));
    QVERIFY(helper.closeProject());
    QVERIFY(helper.openProject(project));

    IdManager *ids = IdManager::instance();
    ids->reset(true, helper);
    QCOMPARE(ids->maxMotifId(), 57);
    QCOMPARE(ids->nextMotifId(), 58);
    // With false the maximum goes back to 0, although the open project still holds motif 57.
    ids->reset(false, helper);
    QCOMPARE(ids->maxMotifId(), 0);
}

TESSARO_TEST_GUILESS_MAIN(IdManagerServiceTest)
#include "tst_idmanager_service.moc"
