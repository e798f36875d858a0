// The session object against the real local service on a generated project: the models that
// init creates, what they hold after an open, their lookups, the meta-object interface that QML
// binds to, and closing.

#include "batchoperationmanager.h"
#include "dataaccess.h"
#include "testprogram.h"
#include "testproject.h"
#include "tpjfile.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// These sizes both shape the generated project and serve as expected values. Some rows use fixed
// ids as well: source 2, question 3 and "Property 2" must exist, so the counts cannot go below
// those.
constexpr int Sources = 6;
constexpr int Questions = 3;
// Must be at least 8, because one row cuts the excerpt 3..8 out of an answer.
constexpr int AnswerLength = 50;
constexpr int Keys = 2;

// Starts at methodOffset, so the methods inherited from QObject are left out. The signatures come
// in the order of the meta-object, which is what the position checks rely on.
QStringList methodSignatures(QMetaMethod::MethodType type)
{
    const QMetaObject &meta = TPJFile::staticMetaObject;
    QStringList signatures;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        if (meta.method(i).methodType() == type)
            signatures.append(QString::fromLatin1(meta.method(i).methodSignature()));
    }
    return signatures;
}

// Returns the models as base pointers in a fixed order, so that one loop can check them all and
// two calls can be compared entry by entry.
QList<IModelListBase *> allModels(TPJFile *session)
{
    return {session->getMotifModel(),
            session->getSourceModel(),
            session->getQuestionModel(),
            session->getQuestionAnswerModel(),
            session->getSourceMetadataKeyModel(),
            session->getSourceMetadataValueModel(),
            session->getSourceMetadataModel(),
            session->getGroupModel(),
            session->getMotifGroupModel(),
            session->getMotifShortcutKeyModel(),
            session->getChatModel()};
}

// A list of ids as comparable text.
QVariant ids(const QList<int> &list)
{
    QStringList texts;
    for (int id : list)
        texts.append(QString::number(id));
    return texts.join(QLatin1Char(','));
}

} // namespace

class TestSessionObject : public QObject
{
    Q_OBJECT

private slots:
    // The slots run in this order on one open project. lookups must come before
    // questionsStayInOrder, which moves a question and adds another, and closeEmptiesEverything
    // must stay last because it leaves nothing open.
    void initTestCase();
    void cleanupTestCase();
    void metaObjectInterface();
    void initTwiceKeepsTheModels();
    void openFillsTheModels();
    void lookups_data();
    void lookups();
    void questionsStayInOrder();
    void closeEmptiesEverything();

private:
    QTemporaryDir m_dir;
    QJsonObject m_project;
};

// Opens the project through the data helper and not through the session's openProject, so the case
// itself has to do what fills the models: reload the motifs and emit fileOpened.
void TestSessionObject::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString path = m_dir.filePath(QStringLiteral("session.tpj"));
    tessaro::bench::ProjectSize size = emptyProjectSize();
    size.sources = Sources;
    size.questions = Questions;
    size.motifs = 20;
    size.codings = 40;
    size.memos = 3;
    size.answerLength = AnswerLength;
    size.metadataKeys = Keys;
    size.groups = 2;
    size.chatMessages = 3;
    m_project = generateTestProject(path, size);

    TPJFile *session = TPJFile::instance();
    // Has to come before the open, since the models that are filled below are created here.
    session->init();
    QVERIFY(openTestProject(session->dataHelper(), m_project));
    session->getMotifModel()->asyncReload();
    emit session->fileOpened();
    // The answers arrive with their reply; every other model loaded inside the emission.
    QTRY_VERIFY(session->getQuestionAnswerModel()->hasInitialDataSet());
}

void TestSessionObject::cleanupTestCase()
{
    TPJFile::instance()->closeAndReset();
}

// Pins the names, order and number of signals, properties and slots, so that adding, removing or
// moving one in the session class makes this case fail and has to be reflected here.
void TestSessionObject::metaObjectInterface()
{
    const QStringList signalList = methodSignatures(QMetaMethod::Signal);
    // metadataUpdated's defaults add two shorter methods after it.
    QCOMPARE(signalList.size(), 37 + 2);
    QCOMPARE(signalList.first(), QStringLiteral("sourcesChanged()"));
    // A default argument makes moc list a signal again without it. The signal with two defaults
    // therefore takes three places, 8 to 10, and adds two to the total above.
    QCOMPARE(signalList.mid(8, 3), QStringList({"metadataUpdated(bool,QVariant)",
                                                "metadataUpdated(bool)", "metadataUpdated()"}));
    QCOMPARE(signalList.last(), QStringLiteral("notifyUser(QString)"));
    QVERIFY(signalList.indexOf("fileOpened()") < signalList.indexOf("fileClosed()"));

    const QMetaObject &meta = TPJFile::staticMetaObject;
    QStringList properties;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        // QML can read and bind the session's own properties but cannot assign to them.
        QVERIFY(!meta.property(i).isWritable());
        properties.append(QString::fromLatin1(meta.property(i).name()));
    }
    QCOMPARE(properties, QStringList({"isOpened", "singleQuestionMode", "awaitingOpenConfirmation",
                                      "currentProject", "isOwner", "canMutate",
                                      "connectedUserCount", "questionModel"}));

    const QStringList slotList = methodSignatures(QMetaMethod::Slot);
    QCOMPARE(slotList.mid(0, 6),
             QStringList({"onAccessChanged(QString)", "onAccessRevoked()", "onMutationNotAllowed()",
                          "onQueryNotAllowed()", "onErrorOccurred(QJsonArray)",
                          "onConnectionCountChanged(int)"}));
    // The six slots above, 28 more and the final handleFileOpenChanged make 35.
    QCOMPARE(slotList.size(), 6 + 28 + 1);
    QCOMPARE(slotList.last(), QStringLiteral("handleFileOpenChanged()"));
}

// Views and bindings may hold pointers to the models, so a second init must leave the same objects
// in place and not build new ones.
void TestSessionObject::initTwiceKeepsTheModels()
{
    TPJFile *session = TPJFile::instance();
    const QList<IModelListBase *> before = allModels(session);
    session->init();
    QCOMPARE(allModels(session), before);
    for (IModelListBase *model : before)
        QVERIFY(model);
    // The motif model has no QObject parent, so the session does not delete it as a child, whereas
    // the chat model is a child of the session.
    QCOMPARE(session->getMotifModel()->parent(), nullptr);
    QCOMPARE(session->getChatModel()->parent(), session);
    QCOMPARE(session->property("questionModel").value<QuestionModel *>(),
             session->getQuestionModel());
}

void TestSessionObject::openFillsTheModels()
{
    TPJFile *session = TPJFile::instance();
    DataHelper &helper = session->dataHelper();
    // Also demands at least one row, so that a model that never loaded cannot pass by matching an
    // empty answer from the service.
    const auto sameRows = [](IModelListBase *model, int serviceRows) {
        return model->rowCount() > 0 && model->rowCount() == serviceRows;
    };
    QVERIFY(sameRows(session->getQuestionModel(), Questions));
    // One answer for each pair of source and question, 6 * 3 = 18. The metadata links below follow
    // the same pattern with 6 * 2 = 12.
    QVERIFY(sameRows(session->getQuestionAnswerModel(), Sources * Questions));
    QVERIFY(sameRows(session->getSourceMetadataKeyModel(), Keys));
    // The number of values is up to the generator, so the service is asked for it. The motif group
    // links are checked the same way.
    QVERIFY(sameRows(session->getSourceMetadataValueModel(),
                     helper.findAll<SourceMetadataValue>().size()));
    QVERIFY(sameRows(session->getSourceMetadataModel(), Sources * Keys));
    QVERIFY(sameRows(session->getGroupModel(), 2));
    QVERIFY(sameRows(session->getMotifGroupModel(), helper.findAll<MotifGroup>().size()));
    // The size set in initTestCase has no entry for shortcut keys; the nine rows are there
    // regardless.
    QVERIFY(sameRows(session->getMotifShortcutKeyModel(), 9));
    QVERIFY(sameRows(session->getChatModel(), 3));
    QCOMPARE(session->getMotifModel()->rowCount(), 20);
}

// The lookups run here, while the rows are built, and lookups() only compares the stored results.
// The models must therefore be filled before this function is called, which initTestCase waits
// for.
void TestSessionObject::lookups_data()
{
    TPJFile *session = TPJFile::instance();
    const QuestionModel *questions = session->getQuestionModel();
    const QuestionAnswerMainModel *answers = session->getQuestionAnswerModel();
    const SourceMetadataKeyModel *keys = session->getSourceMetadataKeyModel();
    const SourceMetadataValueModel *values = session->getSourceMetadataValueModel();
    const SourceMetadataModel *links = session->getSourceMetadataModel();
    const MotifGroupModel *memberships = session->getMotifGroupModel();
    const GroupModel *groups = session->getGroupModel();
    const QString firstQuestion = questions->get(0).question();
    // Built by hand with the id of a generated source and otherwise made-up fields, which is
    // enough for the link lookup below.
    const Source source(2, QStringLiteral("s"), QString(), QString(), QDateTime());

    QTest::addColumn<QVariant>("actual");
    QTest::addColumn<QVariant>("expected");

    QTest::addRow("hasQuestion exact")
        << QVariant(questions->hasQuestion(firstQuestion)) << QVariant(true);
    // Questions are matched exactly: a change of case or a blank at the end makes it another
    // question.
    QTest::addRow("hasQuestion other case")
        << QVariant(questions->hasQuestion(firstQuestion.toUpper())) << QVariant(false);
    QTest::addRow("hasQuestion trailing blank")
        << QVariant(questions->hasQuestion(firstQuestion + QLatin1Char(' '))) << QVariant(false);
    QTest::addRow("answers of a source")
        << QVariant(answers->findForSourceId(2).size()) << QVariant(Questions);
    QTest::addRow("answers of an unknown source")
        << QVariant(answers->findForSourceId(999).size()) << QVariant(0);
    QTest::addRow("answer of a pair")
        << QVariant(answers->findBySourceAndQuestion(2, 3).sourceId()) << QVariant(2);
    QTest::addRow("answer of a missing pair")
        << QVariant(answers->findBySourceAndQuestion(2, 99).isValid()) << QVariant(false);
    // The end is exclusive, so 3..8 holds the characters 3 to 7, five in all.
    QTest::addRow("excerpt 3..8") << QVariant(answers->partialAnswer(2, 1, 3, 8).length())
                                  << QVariant(5);
    // An empty excerpt inside the text is still a valid answer, unlike the refused ranges below,
    // which come back with answer id -1.
    QTest::addRow("excerpt 3..3 is an empty valid answer")
        << QVariant(answers->partialAnswer(2, 1, 3, 3).isValid()) << QVariant(true);
    QTest::addRow("excerpt from -1")
        << QVariant(answers->partialAnswer(2, 1, -1, 4).answerId()) << QVariant(-1);
    // An answer has 50 characters, so the last one is at 49 and the range 50..52 lies wholly
    // outside it.
    QTest::addRow("excerpt from the end")
        << QVariant(answers->partialAnswer(2, 1, AnswerLength, AnswerLength + 2).answerId())
        << QVariant(-1);
    // Refused, although 3..3 is accepted: an empty range at the very start is treated differently
    // from one further in.
    QTest::addRow("excerpt 0..0") << QVariant(answers->partialAnswer(2, 1, 0, 0).answerId())
                                  << QVariant(-1);
    QTest::addRow("excerpt of a missing pair")
        << QVariant(answers->partialAnswer(2, 99, 0, 4).answerId()) << QVariant(-1);
    // The lengths are summed over the source's answers, 3 * 50 = 150.
    QTest::addRow("answer lengths of a source")
        << QVariant(answers->getSourceAnswersLength().value(2))
        << QVariant(Questions * AnswerLength);
    // Asks contains and not value, because value would return 0 for a missing source and hide the
    // difference between no entry and an entry of 0.
    QTest::addRow("no length entry for an unknown source")
        << QVariant(answers->getSourceAnswersLength().contains(999)) << QVariant(false);
    QTest::addRow("sources with lengths")
        << QVariant(answers->getSourceAnswersLength().size()) << QVariant(Sources);
    QTest::addRow("key id by name")
        << QVariant(keys->findKeyId(QStringLiteral("Property 2"))) << QVariant(2);
    QTest::addRow("key id by name in other case")
        << QVariant(keys->findKeyId(QStringLiteral("property 2"))) << QVariant(-1);
    QTest::addRow("values of a key") << QVariant(values->findForKey(1).size()) << QVariant(4);
    // value(0) gives an invalid variant for an empty list where first() would assert, so a failed
    // lookup shows up as false in this row.
    QTest::addRow("values of a key hold values")
        << QVariant(values->findForKey(1).value(0).canConvert<SourceMetadataValue>())
        << QVariant(true);
    QTest::addRow("values of an unknown key")
        << QVariant(values->findForKey(77).size()) << QVariant(0);
    QTest::addRow("links of a key and source")
        << QVariant(links->findWithKeyAndSource(1, source).size()) << QVariant(1);
    QTest::addRow("linked value text")
        << QVariant(links->values(2, 1).value(0).toString().startsWith(QLatin1String("Value ")))
        << QVariant(true);
    QTest::addRow("groups of motif 1")
        << ids(memberships->associatedGroups(1)) << QVariant(QStringLiteral("1"));
    QTest::addRow("groups of motif 2")
        << ids(memberships->associatedGroups(2)) << QVariant(QStringLiteral("2"));
    QTest::addRow("groups of a motif without groups")
        << ids(memberships->associatedGroups(3)) << QVariant(QString());
    // Compares two ways of counting the same links, so the row holds whatever number of motifs the
    // generator puts into group 1.
    QTest::addRow("links of group 1") << QVariant(memberships->findWithGroup(1).size())
                                      << QVariant(memberships->numberOfMotifsAssociated(1));
    QTest::addRow("links of motif 1")
        << QVariant(memberships->findWithMotif(session->getMotifModel()->findItemWithId(1)).size())
        << QVariant(1);
    // The role shown to views must agree with the membership model. The group id is read from the
    // same row 0, so the order of the groups does not matter.
    QTest::addRow("associated motifs count role")
        << groups->data(groups->index(0), GroupModel::ASSOCIATED_MOTIFS_COUNT_ROLE())
        << QVariant(memberships->numberOfMotifsAssociated(groups->get(0).groupId()));
    QTest::addRow("session's groups of motif 1")
        << ids(session->getAssociatedGroups(1)) << QVariant(QStringLiteral("1"));
}

void TestSessionObject::lookups()
{
    QFETCH(QVariant, actual);
    QFETCH(QVariant, expected);
    QCOMPARE(actual, expected);
}

void TestSessionObject::questionsStayInOrder()
{
    QuestionModel *questions = TPJFile::instance()->getQuestionModel();
    QSignalSpy moved(questions, &QAbstractItemModel::rowsMoved);
    QSignalSpy reordered(questions, &QuestionModel::questionsOrderChanged);
    Question first = questions->get(0);
    const int id = first.questionId();
    // Order 4 is past the three existing questions, so the first one has to move from row 0 to the
    // last row, 2.
    first.setQuestionOrder(Questions + 1);
    questions->addOrUpdateModel(first);
    QCOMPARE(questions->get(Questions - 1).questionId(), id);
    // One move and one order signal for the whole change; a remove followed by an insert would not
    // count as a move.
    QCOMPARE(moved.count(), 1);
    QCOMPARE(reordered.count(), 1);
    // A new question with an order that a row has goes before it.
    questions->addOrUpdateModel(
        Question(QJsonObject{{"id", 50}, {"question", "New"}, {"questionOrder", Questions + 1}},
                 "test"));
    // There are four rows now. The new question takes row 2 and the moved one, with the same order
    // 4, slides to row 3. The next free order is then 4 + 1 = 5.
    QCOMPARE(questions->get(Questions - 1).questionId(), 50);
    QCOMPARE(questions->nextQuestionOrder(), Questions + 2);
}

void TestSessionObject::closeEmptiesEverything()
{
    TPJFile *session = TPJFile::instance();
    // Leaves a batch open and a user count of 3 behind, so that the checks after the close have
    // something to be reset.
    session->operationManager()->beginMotifsBatchUpdate();
    session->onConnectionCountChanged(3);
    QSignalSpy closed(session, &TPJFile::fileClosed);
    // Created after the count was set to 3, so it records only what the close itself emits.
    QSignalSpy users(session, &TPJFile::connectedUsersChanged);
    session->close();
    QCOMPARE(closed.count(), 1);
    QVERIFY(!session->isOpened());
    QCOMPARE(session->connectedUserCount(), 0);
    // The close sets the user count back to 0 without announcing it, so listeners have to rely on
    // fileClosed for that change.
    QCOMPARE(users.count(), 0);
    for (IModelListBase *model : allModels(session))
        QCOMPARE(model->rowCount(), 0);
    // A batch that a command left open does not outlive the project.
    QVERIFY(session->operationManager()->canUseAllHighlights());

    // Nothing open: the close still empties and announces.
    session->getChatModel()->addOrUpdateModel(
        ChatMessage(1, QStringLiteral("hi"), QStringLiteral("me"), QDateTime::currentDateTime()));
    // The message went straight into the model with no project open. This second close still
    // removes it and emits fileClosed once more, so the signal does not prove that a project had
    // been open.
    session->close();
    QCOMPARE(closed.count(), 2);
    QCOMPARE(session->getChatModel()->rowCount(), 0);
}

TESSARO_TEST_GUILESS_MAIN(TestSessionObject)
#include "tst_sessionobject.moc"
