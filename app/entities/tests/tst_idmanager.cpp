// New ids from the service's counters and the cached highest ids per entity type.

#include "fakeidsource.h"
#include "idmanager.h"
#include "testprogram.h"

#include <QMetaMethod>
#include <QtTest>

// Every test works on the one IdManager instance, which outlives a test function, and init() puts
// both it and the fake service back to a known state. The manager goes on using the m_service
// object it got in reset(), so a test can change counters or reachable afterwards and read the
// effect in requests.
class IdManagerTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function. The fake is assigned in place, so the manager
    // keeps talking to the same object, and reset(false, ...) puts the cached maxima back to 0
    // without adding to the request log.
    void init()
    {
        m_service = FakeIdSource();
        IdManager::instance()->reset(false, m_service);
    }

    void nextIdsIncrease()
    {
        IdManager *ids = IdManager::instance();
        const int first = ids->nextHighlightId();
        const int second = ids->nextHighlightId();
        QVERIFY(first > 0);
        QVERIFY(second > first);
        QCOMPARE(ids->maxHighlightId(), second);
        // A logged request pairs the table name with a flag: true reserves a new id, false only
        // reads the counter.
        QCOMPARE(m_service.requests.last(), qMakePair(QStringLiteral("highlight"), true));
        // Other types are untouched.
        QCOMPARE(ids->maxMemoId(), 0);
    }

    void everyTypeAsksItsOwnTable()
    {
        IdManager *ids = IdManager::instance();
        // Pointers to the methods paired with their table names let one loop check all twelve
        // types.
        const QVector<QPair<int (IdManager::*)(), QString>> types{
            {&IdManager::nextMotifId, "motif"},
            {&IdManager::nextMotifGroupId, "groupMotif"},
            {&IdManager::nextGroupId, "group"},
            {&IdManager::nextHighlightId, "highlight"},
            {&IdManager::nextMemoId, "memo"},
            {&IdManager::nextChatMessageId, "chatMessage"},
            {&IdManager::nextQuestionId, "question"},
            {&IdManager::nextAnswerId, "questionAnswer"},
            {&IdManager::nextSourceId, "source"},
            {&IdManager::nextSourceMetadataId, "sourceMetadata"},
            {&IdManager::nextSourceMetadataKeyId, "sourceMetadataKey"},
            {&IdManager::nextSourceMetadataValueId, "sourceMetadataValue"},
        };
        for (const auto &type : types) {
            // With the type's own counter at 40 the next id has to be 41. The logged name then
            // shows which table was asked.
            m_service.counters[type.second] = 40;
            QCOMPARE((ids->*type.first)(), 41);
            QCOMPARE(m_service.requests.last(), qMakePair(type.second, true));
        }
        // Checked after the loop, so a method that stored its id in another type's cache would
        // leave its own maximum at 0. The highlight maximum is compared in nextIdsIncrease().
        QCOMPARE(ids->maxMotifId(), 41);
        QCOMPARE(ids->maxMotifGroupId(), 41);
        QCOMPARE(ids->maxGroupId(), 41);
        QCOMPARE(ids->maxMemoId(), 41);
        QCOMPARE(ids->maxChatMessageId(), 41);
        QCOMPARE(ids->maxQuestionId(), 41);
        QCOMPARE(ids->maxAnswerId(), 41);
        QCOMPARE(ids->maxSourceId(), 41);
        QCOMPARE(ids->maxSourceMetadataId(), 41);
        QCOMPARE(ids->maxSourceMetadataKeyId(), 41);
        QCOMPARE(ids->maxSourceMetadataValueId(), 41);
    }

    void resetWhenOpened()
    {
        // The counters must be set before reset(true, ...), because that call reads them into the
        // cache. Tables left out here, such as group, read as 0.
        m_service.counters
            = {{"motif", 12}, {"groupMotif", 2}, {"highlight", 340}, {"sourceMetadataValue", 9}};
        IdManager *ids = IdManager::instance();
        ids->reset(true, m_service);
        // The twelve tables, each read once without reserving, in a fixed order.
        const QStringList expectedOrder{"motif",
                                        "groupMotif",
                                        "group",
                                        "highlight",
                                        "memo",
                                        "chatMessage",
                                        "question",
                                        "questionAnswer",
                                        "source",
                                        "sourceMetadata",
                                        "sourceMetadataKey",
                                        "sourceMetadataValue"};
        // The log holds nothing from init(), so its size is exactly what this reset asked for.
        // Comparing sizes first also keeps at(i) within range, since a failed QCOMPARE leaves the
        // function.
        QCOMPARE(m_service.requests.size(), expectedOrder.size());
        for (int i = 0; i < expectedOrder.size(); ++i)
            QCOMPARE(m_service.requests.at(i), qMakePair(expectedOrder.at(i), false));
        QCOMPARE(ids->maxMotifId(), 12);
        QCOMPARE(ids->maxMotifGroupId(), 2);
        QCOMPARE(ids->maxHighlightId(), 340);
        QCOMPARE(ids->maxSourceMetadataValueId(), 9);
        QCOMPARE(ids->maxGroupId(), 0);
        // Reading the maxima reserved nothing.
        QCOMPARE(ids->nextMotifId(), 13);
    }

    void resetWhenClosed()
    {
        IdManager *ids = IdManager::instance();
        // The cache is filled first, so that the zeros found after closing come from the second
        // reset and not from init().
        m_service.counters = {{"motif", 12}, {"source", 5}};
        ids->reset(true, m_service);
        QCOMPARE(ids->maxSourceId(), 5);
        // Dropping the twelve reads of the opening reset leaves the log to show what closing alone
        // asks for.
        m_service.requests.clear();
        ids->reset(false, m_service);
        QVERIFY(m_service.requests.isEmpty());
        const QMetaObject &meta = IdManager::staticMetaObject;
        int maxima = 0;
        // Starting at methodOffset() skips the methods inherited from QObject.
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            const QMetaMethod method = meta.method(i);
            if (!method.name().startsWith("max"))
                continue;
            // Starts at a value no maximum should have, so a call that stored no result could not
            // pass for 0.
            int value = -1;
            // A direct connection runs the method at once in this thread, so the return value is
            // there when invoke() comes back.
            QVERIFY(method.invoke(ids, Qt::DirectConnection, Q_RETURN_ARG(int, value)));
            QCOMPARE(value, 0);
            ++maxima;
        }
        // Without this count the loop would also pass if no method name began with "max".
        QCOMPARE(maxima, 12);
        QVERIFY(m_service.requests.isEmpty());
    }

    void failedRequestKeepsTheMaximum()
    {
        IdManager *ids = IdManager::instance();
        const int taken = ids->nextSourceId();
        QVERIFY(taken > 0);
        m_service.reachable = false;
        // An id of 0 tells the caller that no id could be reserved.
        QCOMPARE(ids->nextSourceId(), 0);
        QCOMPARE(ids->maxSourceId(), taken);
        m_service.reachable = true;
        // The failed request used up no number: if taken was 1, this id is 2.
        QCOMPARE(ids->nextSourceId(), taken + 1);
    }

    void invokableFromQml()
    {
        // All twenty-four operations, in a fixed order, and nothing else.
        const QMetaObject &meta = IdManager::staticMetaObject;
        QStringList names;
        // The meta-object lists methods in declaration order, so moving a declaration in the class
        // changes this list too.
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
            names.append(QString::fromLatin1(meta.method(i).name()));
        QCOMPARE(names, (QStringList{"nextMotifId",
                                     "maxMotifId",
                                     "nextHighlightId",
                                     "maxHighlightId",
                                     "nextMemoId",
                                     "maxMemoId",
                                     "nextSourceId",
                                     "maxSourceId",
                                     "nextQuestionId",
                                     "maxQuestionId",
                                     "nextAnswerId",
                                     "maxAnswerId",
                                     "nextSourceMetadataId",
                                     "maxSourceMetadataId",
                                     "nextSourceMetadataKeyId",
                                     "maxSourceMetadataKeyId",
                                     "nextSourceMetadataValueId",
                                     "maxSourceMetadataValueId",
                                     "nextMotifGroupId",
                                     "maxMotifGroupId",
                                     "nextGroupId",
                                     "maxGroupId",
                                     "nextChatMessageId",
                                     "maxChatMessageId"}));
        // Equal numbers mean that the class adds no properties to those of QObject.
        QCOMPARE(meta.propertyCount(), meta.propertyOffset());
        // As a child of the application object, the instance is deleted together with it.
        QCOMPARE(IdManager::instance()->parent(), QCoreApplication::instance());
    }

private:
    FakeIdSource m_service;
};

TESSARO_TEST_GUILESS_MAIN(IdManagerTest)
#include "tst_idmanager.moc"
