// The fresh entity values that the QML documents obtain from the entity factory.

#include "fakeidsource.h"
#include "idmanager.h"
#include "modelinstantiator.h"
#include "questionmodel.h"
#include "testprogram.h"
#include "tpjfile.h"

#include <QtTest>

// Checks the values that ModelInstantiator hands out: which fields are preset, and whether an id
// is requested. Ids pass from the fake source through the IdManager singleton to the factory, so
// init() has to connect the two afresh before each test. Tests set a counter in the fake source,
// call the factory, and then compare the resulting id or the recorded requests.
class EntityFactoryTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The singleton outlives a test, so counters and recorded requests are cleared first and
        // the manager is then reset onto the fresh source.
        m_service = FakeIdSource();
        IdManager::instance()->reset(false, m_service);
    }

    void motif()
    {
        ModelInstantiator factory;
        const Motif untitled = factory.motif(false);
        QCOMPARE(untitled.title(), QStringLiteral("Untitled"));
        QCOMPARE(untitled.motifId(), -1);
        // Without a requested id the motif keeps -1 and the source is not contacted.
        QVERIFY(m_service.requests.isEmpty());

        // The counter holds the last id given out, so 6 leads to 7. Setting it after reset() works
        // because the manager uses this very object.
        m_service.counters["motif"] = 6;
        const Motif withId = factory.motif(true);
        QCOMPARE(withId.motifId(), 7);
        QVERIFY(withId.isValid());
        QCOMPARE(IdManager::instance()->maxMotifId(), 7);
    }

    void questionOrders()
    {
        QuestionModel model(TPJFile::instance()->dataHelper());
        ModelInstantiator factory;
        // The lambda holds a reference to the model, which is declared before the factory and
        // therefore outlives it.
        factory.setNextQuestionOrder([&model] { return model.nextQuestionOrder(); });

        const Question first = factory.question(false);
        QCOMPARE(first.questionOrder(), 1);
        QCOMPARE(first.questionId(), -1);
        QVERIFY(m_service.requests.isEmpty());

        // The next order is the largest one plus 1, here 5 + 1 = 6, not the number of questions
        // plus 1.
        model.setData({Question(1, "a", 1), Question(2, "b", 2), Question(3, "c", 5)});
        m_service.counters["question"] = 3;
        const Question next = factory.question(true);
        QCOMPARE(next.questionId(), 4);
        QCOMPARE(next.questionOrder(), 6);
        // The id is taken before the order is read.
        QCOMPARE(m_service.requests, (QVector<QPair<QString, bool>>{{"question", true}}));
    }

    void codingAndMemo()
    {
        ModelInstantiator factory;
        // One second of slack keeps a timestamp of coarser precision from falling before the
        // start.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        const Highlight coding = factory.highlight();
        QCOMPARE(coding.highlightId(), -1);
        QVERIFY(coding.timestamp() >= before);
        QVERIFY(coding.timestamp() <= QDateTime::currentDateTime());
        const Memo memo = factory.memo();
        QCOMPARE(memo.memoId(), -1);
        QVERIFY(memo.timestamp() >= before);
        QVERIFY(m_service.requests.isEmpty());
    }

    void source()
    {
        ModelInstantiator factory;
        const Source source = factory.source();
        QVERIFY(!source.isValid());
        QCOMPARE(source.sourceId(), -1);
        QVERIFY(source.title().isEmpty());
        QVERIFY(m_service.requests.isEmpty());
    }

    void idsFromTheService()
    {
        ModelInstantiator factory;
        m_service.counters["chatMessage"] = 20;
        const ChatMessage first = factory.chatMessage();
        const ChatMessage second = factory.chatMessage();
        QCOMPARE(first.chatMessageId(), 21);
        QCOMPARE(second.chatMessageId(), 22);

        const SourceMetadataValue value = factory.sourceMetadataValue();
        // No counter was set for this kind of id, so counting begins at 1.
        QCOMPARE(value.valueId(), 1);
        QVERIFY(!value.value().isValid());
    }

    void invokableFromQml()
    {
        ModelInstantiator factory;
        Motif motif;
        // The call goes by method name, as from QML, so it fails if the method is not invokable or
        // the signature differs.
        QVERIFY(QMetaObject::invokeMethod(&factory, "motif", Q_RETURN_ARG(Motif, motif),
                                          Q_ARG(bool, false)));
        QCOMPARE(motif.title(), QStringLiteral("Untitled"));
        ChatMessage message;
        QVERIFY(
            QMetaObject::invokeMethod(&factory, "chatMessage", Q_RETURN_ARG(ChatMessage, message)));
        QCOMPARE(message.chatMessageId(), 1);
    }

private:
    FakeIdSource m_service;
};

TESSARO_TEST_GUILESS_MAIN(EntityFactoryTest)
#include "tst_entityfactory.moc"
