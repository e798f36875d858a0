// The session's interface for QML: its meta-object (properties, signals, slots and invokable
// methods with their parameter names, in declaration order, a default argument showing as an
// extra shorter method) and how QML calls and hears it.

#include "testprogram.h"
#include "tpjfile.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtTest>

namespace {

// "<kind> <return> <name>(<type> <parameter>,...)", with "*" after a method that a default
// argument adds.
QStringList methodsOf(const QMetaObject &meta)
{
    QStringList methods;
    // Starting at methodOffset() leaves out what QObject itself declares, such as destroyed() and
    // deleteLater(), so the lists hold only the session's own members.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        // Indexed by QMetaMethod::MethodType, whose values run from 0 for a method to 3 for a
        // constructor. The order of these words has to follow that enum. The first three are also
        // the prefixes that actualOfKind() can filter by.
        static const char *const kinds[] = {"method", "signal", "slot", "constructor"};
        QStringList parameters;
        for (int p = 0; p < method.parameterCount(); ++p) {
            // The types come in Qt's normalized form, so a parameter declared as a constant
            // reference to QString reads just "QString". The expected lists have to be written the
            // same way.
            parameters.append(QString::fromLatin1(method.parameterTypes().at(p)) + QLatin1Char(' ')
                              + QString::fromLatin1(method.parameterNames().at(p)));
        }
        // The four texts are passed to one arg() call, which replaces all markers in a single
        // pass; a percent sign inside a type or name could not be taken for a marker.
        QString text = QStringLiteral("%1 %2 %3(%4)")
                           .arg(QLatin1String(kinds[method.methodType()]),
                                QLatin1String(method.typeName()), QLatin1String(method.name()),
                                parameters.join(QLatin1Char(',')));
        // For every default argument moc adds a shorter copy of the method right after the full
        // one and flags it as cloned. metadataUpdated(bool isKey,QVariant id) has two defaults and
        // so shows up three times, the last two with a star.
        if (method.attributes() & QMetaMethod::Cloned)
            text += QLatin1Char('*');
        methods.append(text);
    }
    return methods;
}

// In the order of declaration, parameter names included. The names matter to QML, which can offer
// a signal's arguments to a handler under them, so renaming a parameter is a change of the
// interface. signalsInOrder() cuts the leading "signal " from each entry, so new entries need it
// too.
const QStringList expectedSignals = {
    "signal void sourcesChanged()",
    "signal void sourceDeleted(int deletedId)",
    "signal void highlightsUpdated(int sourceId,int questionId)",
    "signal void newMotifAdded(int motifId)",
    "signal void motifUpdated(int motifId)",
    "signal void motifDeleted(int motifId)",
    "signal void motifsUpdated()",
    "signal void groupsUpdated()",
    "signal void metadataUpdated(bool isKey,QVariant id)",
    "signal void metadataUpdated(bool isKey)*",
    "signal void metadataUpdated()*",
    "signal void answerChanged(int sourceId,int questionId)",
    "signal void questionsChanged()",
    "signal void sourceIconUpdated(int sourceId,QString icon)",
    "signal void sourceTitleUpdated(int sourceId,QString title)",
    "signal void isOpenedChanged()",
    "signal void isOwnerChanged()",
    "signal void canMutateChanged()",
    "signal void connectedUsersChanged()",
    "signal void newSourceAdded(int sourceId)",
    "signal void singleQuestionModeChanged()",
    "signal void awaitingOpenConfirmationChanged()",
    "signal void motifAppeared(int x,int y)",
    "signal void fileOpened()",
    "signal void fileClosed()",
    "signal void errorOccurred(QString error)",
    "signal void highlightSaved(Highlight highlight)",
    "signal void highlightDeleted(Highlight highlight)",
    "signal void batchHighlightSaved(QSet<int> sources,QSet<int> questions)",
    "signal void batchHighlightDeleted(QSet<int> sources,QSet<int> questions)",
    "signal void memoSaved(Memo memo)",
    "signal void memoDeleted(Memo memo)",
    "signal void batchMemoSaved(QSet<int> sources,QSet<int> questions)",
    "signal void batchMemoDeleted(QSet<int> sources,QSet<int> questions)",
    "signal void connected()",
    "signal void disconnected()",
    "signal void connectionLost()",
    "signal void closedDueToAnotherSession()",
    "signal void notifyUser(QString noti)",
};

// The slots' parameter names are not part of the interface: types only.
const QStringList expectedSlots = {
    "onAccessChanged(QString)",
    "onAccessRevoked()",
    "onMutationNotAllowed()",
    "onQueryNotAllowed()",
    "onErrorOccurred(QJsonArray)",
    "onConnectionCountChanged(int)",
    "onMotifSaved(QJsonObject)",
    "onMotifDeleted(QJsonObject)",
    "onGroupSaved(QJsonObject)",
    "onGroupDeleted(QJsonObject)",
    "onMotifGroupSaved(QJsonObject)",
    "onMotifGroupDeleted(QJsonObject)",
    "onSourceSaved(QJsonObject)",
    "onSourceDeleted(QJsonObject)",
    "onHighlightSaved(QJsonObject)",
    "onHighlightDeleted(QJsonObject)",
    "onBatchHighlightsSaved(QJsonObject)",
    "onBatchHighlightsDeleted(QJsonObject)",
    "onMemoSaved(QJsonObject)",
    "onMemoDeleted(QJsonObject)",
    "onBatchMemosSaved(QJsonObject)",
    "onBatchMemosDeleted(QJsonObject)",
    "onQuestionSaved(QJsonObject)",
    "onQuestionDeleted(QJsonObject)",
    "onAnswerSaved(QJsonObject)",
    "onAnswerDeleted(QJsonObject)",
    "onMetadataSaved(QJsonObject)",
    "onMetadataDeleted(QJsonObject)",
    "onMetadataKeySaved(QJsonObject)",
    "onMetadataKeyDeleted(QJsonObject)",
    "onMetadataValueSaved(QJsonObject)",
    "onMetadataValueDeleted(QJsonObject)",
    "onChatMessageSaved(QJsonObject)",
    "onChatMessageDeleted(QJsonObject)",
    "handleFileOpenChanged()",
};

// Written without the "method " prefix, because actualOfKind() has already removed it from the
// actual texts. A new invokable goes at the place where the class declares it, followed by one
// starred entry for each default argument. Where an entry spans two lines the two literals join
// into one text, with the space at the end of the first; a comma after the first would make two
// entries of it.
const QStringList expectedMethods = {
    "QVariantList sourceIds()",
    "QVariantList sources()",
    "Source source(int sourceId)",
    "bool sourceExists(int sourceId)",
    "QString sourceTitle(int sourceId)",
    "QVariantList highlightIds()",
    "QVariantList highlights()",
    "QVariantList highlights(int sourceId)",
    "QList<Highlight> highlights(int sourceId,int questionId)",
    "QVariantList highlights(int sourceId,int questionId,int offset,int length)",
    "Highlight highlight(int highlightId)",
    "QVariantList highlightIdsByMotifId(QVariant motifId)",
    "QVariantList highlightIdsByQuestionId(QVariant questionId)",
    "QVariantList highlightIdsByQuestionAndSourceId(QVariant questionId,QVariant sourceId)",
    "QVariantList highlightIdsByMotifIdAndSourceId(QVariant motifId,QVariant sourceId)",
    "int highlightsCount(int sourceId)",
    "int highlightsCountForMotif(int motifId)",
    "int highlightsCountForMotifWithChildren(int motifId)",
    "QStringList highlightsAuthors()",
    "Memo memo(int memoId)",
    "QVariantList memos(int sourceId)",
    "QList<Memo> memos(int sourceId,int questionId)",
    "int totalHighlightsCount()",
    "int maxHighlightsCount()",
    "int totalHighlightsCountByMotifId(QVariant motifId)",
    "int totalHighlightsCountByMotifIdAndSourceId(QVariant motifId,QVariant sourceId)",
    "QVariantList motifsWithHighlightsAndCriteria(QVariantList criteria)",
    "QVariantList motifIds()",
    "QVariantList motifIds(int parentMotifId)",
    "QVariantList motifIdsForMotifsWithChildren()",
    "QVariantList motifIds(QVariant parentMotifId)",
    "QVariantList motifIds(QVariant parentMotifId,QVariantList manualSortOrder,int orderBy,int "
    "order)",
    "QVariantList motifIds(QVariant parentMotifId,QVariantList manualSortOrder,int orderBy)*",
    "QList<Motif> motifsForParent(Motif parentMotif)",
    "bool motifHasChildren(QVariant parentMotifId)",
    "QVariantList motifIdsForMotifsWithOverlaps()",
    "QVariantList motifs()",
    "QList<Motif> allMotifs()",
    "QVariantList motifs(QVariantList excludeIds)",
    "QVariantList motifsWithoutParent(QVariantList excludeIds)",
    "QVariantList motifsWithoutParent()*",
    "bool anyVisibleChildren(QVariant parentMotifId)",
    "Motif motif(int motifId)",
    "QStringList motifsAuthors()",
    "void filterMotifsByName(QString name)",
    "QVariantList hierarchyModelForMotif(QVariant motifId)",
    "QVariantList answers(int sourceId)",
    "QuestionAnswer answer(int answerId)",
    "QVariantMap answer(int sourceId,int questionId)",
    "QStringList answerAuthors()",
    "QuestionAnswer partialAnswer(int sourceId,int questionId,int start,int length)",
    "QuestionAnswer partialAnswer(QVariant sourceId,QVariant questionId,QVariant start,QVariant "
    "length)",
    "QVariantList partialAnswersForMotifs(QList<int> motifIds)",
    "QVariantList partialAnswersForOverlapsBetweenMotifs(int motif1Id,int motif2Id)",
    "QVariantList questionIds()",
    "QVariantList questions()",
    "Question question(int questionId)",
    "QVariantList metadataKeys(int orderBy,int order)",
    "QVariantList metadataKeys(int orderBy)*",
    "QVariantList metadataKeys()*",
    "SourceMetadataKey metadataKey(int keyId)",
    "QVariantMap metadataKeyByKeyName(QVariant keyName)",
    "QVariantList metadataOverviewForKeyId(QVariant keyId)",
    "QVariantList metadataOverviewForKeyAndMotifId(QVariant keyId,QList<int> motifIds)",
    "QVariantList highlightsOverviewPerSourceForMotif(QVariant motifId)",
    "void saveMotif(Motif motif)",
    "int saveHighlight(Highlight data)",
    "int saveMemo(Memo data)",
    "int saveSource(Source source)",
    "int saveAnswer(QuestionAnswer answer)",
    "int saveQuestion(Question data,bool async)",
    "int saveQuestion(Question data)*",
    "bool hasQuestion(QString question)",
    "bool saveQuestionsOrder(QVariantList orderedQuestionIds)",
    "int saveMetadataKey(SourceMetadataKey model)",
    "int saveMetadata(SourceMetadata model)",
    "int saveGroup(Group model)",
    "int saveMotifGroup(MotifGroup model)",
    "int saveMetadataValue(SourceMetadataValue model)",
    "int saveChatMessage(ChatMessage model)",
    "bool deleteHighlight(Highlight highlight)",
    "bool deleteMemo(Memo memo)",
    "bool deleteSource(int id)",
    "bool deleteAnswer(int answerId)",
    "bool deleteQuestion(int id)",
    "bool deleteMetadataKey(SourceMetadataKey model)",
    "bool deleteMetadata(SourceMetadata model)",
    "bool deleteGroup(Group model)",
    "bool deleteMotifGroup(MotifGroup model)",
    "bool deleteMetadataValue(SourceMetadataValue model)",
    "bool deleteChatMessage(ChatMessage model)",
    "bool batchSaveHighlights(QList<Highlight> highlights)",
    "bool batchDeleteHighlights(QList<Highlight> highlights)",
    "bool batchSaveMemos(QList<Memo> memos)",
    "bool batchDeleteMemos(QList<Memo> memos)",
    "bool savePreference(QString key,QVariant value)",
    "QVariant getPreference(QString key,QVariant defaultValue)",
    "bool prepareBackup(QUrl project)",
    "bool makeBackup(QUrl project)",
    "bool openProject(QJsonObject project,bool createNew,QString password,bool singleQuestion,bool "
    "ignoreLock)",
    "bool openProject(QJsonObject project,bool createNew,QString password,bool singleQuestion)*",
    "bool isOpened()",
    "bool canMutate(bool notify)",
    "bool canMutate()*",
    "void close()",
    "void closeAndReset()",
    "QString getLastOpenError()",
    "QList<int> getAssociatedGroups(int motifId)",
    "void setGroupVisible(int groupId,bool visible)",
    "void setGroupVisible(int groupId)*",
    "void applyGroupFilter(bool apply)",
    "MotifModel* getMotifModel()",
    "SourceModel* getSourceModel()",
    "SourceMetadataKeyModel* getSourceMetadataKeyModel()",
    "SourceMetadataValueModel* getSourceMetadataValueModel()",
    "GroupModel* getGroupModel()",
    "ChatModel* getChatModel()",
    "bool isOwner()",
    "int connectedUserCount()",
    "qlonglong getLastModification()",
    "bool canReparent(int motifId,int newParentId)",
    "int getOverlap(int motifID1,int motifID2)",
    "int getOverlappingMotifsCount(int motifId)",
    "bool exportAsCSV(QString outputFolder)",
    "QVariantList exportTPJStructure(QString outputFile)",
    "QVariantList exportTPJSources(QString outputFile)",
    "bool saveAs(QString outputFile)",
    "QVariantList saveAsRemote(QString newName)",
    "void confirmOpenAlreadyOpenedFile(bool shouldOpen)",
    "QVariantList metadataValues(int keyId,bool sortAlphabetically)",
    "QVariantList metadataValues(int keyId)*",
    "QVariantList metadataKeyValuesForKey(int keyId)",
    "QVariantList groups()",
    "void setCurrentAuthor(QString currentAuthor)",
};

// Members that other work adds: listed as not yet present when missing, never out of order.
const QStringList notYetPresent = {};

// The bare name of a method in the lists' format: what stands before the first parenthesis, and of
// that the last word. "QList<Memo> memos(int sourceId,int questionId)" gives "memos". Overloads
// and starred copies therefore share one name, which invokablesInOrder() relies on when it drops a
// member.
QString nameOf(const QString &signature)
{
    const int open = signature.indexOf(QLatin1Char('('));
    return signature.left(open).section(QLatin1Char(' '), -1);
}

} // namespace

// Guards the interface in two ways. The first four tests read only the static meta-object and
// compare it with the lists above, so a member that is added, removed, renamed or moved makes one
// of them fail. The last two run small QML documents against the session instance and check what
// the lists cannot show: that default arguments work in a call and in a signal.
class TestSessionInterface : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void properties();
    void signalsInOrder();
    void slotsInOrder();
    void invokablesInOrder();
    void qmlCalls();
    void qmlHandlers();

private:
    QStringList actualOfKind(const QString &kind) const;
};

void TestSessionInterface::initTestCase()
{
    // The QML tests use the shared instance, so it is set up once before the first test. No
    // project is opened in this class, and qmlCalls() depends on that for its results.
    TPJFile::instance()->init();
}

// Picks the methods of one kind from methodsOf(), keeps their order and cuts the kind off: for
// "signal", the text "signal void fileOpened()" becomes "void fileOpened()". The order must
// survive, since the callers compare whole lists position by position.
QStringList TestSessionInterface::actualOfKind(const QString &kind) const
{
    QStringList list;
    for (const QString &method : methodsOf(TPJFile::staticMetaObject)) {
        // The space belongs to the prefix, so only the complete first word counts as the kind, and
        // the extra 1 in mid() removes that space as well.
        if (method.startsWith(kind + QLatin1Char(' ')))
            list.append(method.mid(kind.size() + 1));
    }
    return list;
}

// Checks the properties by position, so their order of declaration counts as well as their names,
// types and notify signals. QML may read all of them and write none.
void TestSessionInterface::properties()
{
    const QMetaObject &meta = TPJFile::staticMetaObject;
    struct Row
    {
        const char *name;
        const char *type;
        // The signal tells QML bindings when to read the value again. A wrong one would leave
        // bindings with an old value without any error, which is why it is part of the row.
        const char *notify; // empty: constant
    };
    // Several properties may share a signal: currentProject announces its changes through
    // isOpenedChanged, so a binding to it is evaluated again whenever that signal is raised.
    const Row rows[] = {
        {"isOpened", "bool", "isOpenedChanged"},
        {"singleQuestionMode", "bool", "singleQuestionModeChanged"},
        {"awaitingOpenConfirmation", "bool", "awaitingOpenConfirmationChanged"},
        {"currentProject", "QJsonObject", "isOpenedChanged"},
        {"isOwner", "bool", "isOwnerChanged"},
        {"canMutate", "bool", "canMutateChanged"},
        {"connectedUserCount", "int", "connectedUsersChanged"},
        {"questionModel", "QuestionModel*", ""},
    };
    // Compared before the loop, so that a property missing from either side fails here and the
    // index below stays within the class's own properties.
    QCOMPARE(meta.propertyCount() - meta.propertyOffset(), int(std::size(rows)));
    for (int i = 0; i < int(std::size(rows)); ++i) {
        // The offset skips the properties inherited from QObject, such as objectName.
        const QMetaProperty property = meta.property(meta.propertyOffset() + i);
        QCOMPARE(property.name(), rows[i].name);
        QCOMPARE(property.typeName(), rows[i].type);
        QVERIFY(property.isReadable());
        QVERIFY(!property.isWritable());
        // Looks at the first character: an empty text starts with the terminating zero and marks a
        // property without a signal.
        if (*rows[i].notify) {
            QCOMPARE(property.notifySignal().name(), QByteArray(rows[i].notify));
        } else {
            // A property that is neither constant nor has a signal makes the QML engine warn when
            // a binding depends on it, so a row without a signal has to be declared constant.
            QVERIFY(property.isConstant());
            QVERIFY(!property.hasNotifySignal());
        }
    }
}

// Compares the signals with expectedSignals after cutting the kind from both sides: actualOfKind()
// does it for the actual list and the loop here for the expected one.
void TestSessionInterface::signalsInOrder()
{
    QStringList expected;
    for (const QString &signal : expectedSignals)
        expected.append(signal.mid(QStringLiteral("signal ").size()));
    QCOMPARE(actualOfKind(QStringLiteral("signal")), expected);
}

// Walks the meta-object itself instead of calling actualOfKind(), because the slots are compared
// by signature. A signature holds the name and the types, as in "onConnectionCountChanged(int)",
// so a slot's parameters can be renamed without touching the list.
void TestSessionInterface::slotsInOrder()
{
    QStringList actual;
    const QMetaObject &meta = TPJFile::staticMetaObject;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        if (method.methodType() == QMetaMethod::Slot)
            actual.append(QString::fromLatin1(method.methodSignature()));
    }
    QCOMPARE(actual, expectedSlots);
    // The lists say nothing about access, and moc records private slots as well, so it is checked
    // separately. The comparison above has already found the slot in the list, so the index is
    // valid here.
    const int private_ = meta.indexOfSlot("handleFileOpenChanged()");
    QCOMPARE(meta.method(private_).access(), QMetaMethod::Private);
}

// Compares the invokable methods with expectedMethods, less those that notYetPresent names and the
// class does not have. With notYetPresent empty the loop does nothing and the complete list is
// required.
void TestSessionInterface::invokablesInOrder()
{
    const QStringList actual = actualOfKind(QStringLiteral("method"));
    // A copy, because members may be removed from it below while the list itself is constant.
    QStringList expected = expectedMethods;
    QStringList missing;
    for (const QString &name : notYetPresent) {
        // Matches by bare name. If one overload of a listed name exists, the name counts as
        // present and all its overloads stay expected, each in its place.
        const bool present = std::any_of(actual.begin(), actual.end(), [&](const QString &method) {
            return nameOf(method) == name;
        });
        if (!present) {
            missing.append(name);
            // Removes all entries with that name, overloads and starred copies included: for
            // "metadataKeys" that would be three. The remaining entries keep their order, so the
            // comparison by position still works.
            expected.erase(std::remove_if(expected.begin(), expected.end(),
                                          [&](const QString &method) {
                                              return nameOf(method) == name;
                                          }),
                           expected.end());
        }
    }
    if (!missing.isEmpty())
        qInfo("Not yet present: %s", qPrintable(missing.join(QStringLiteral(", "))));
    // Compared line by line first, so that a failure names the first member out of place.
    for (int i = 0; i < qMin(actual.size(), expected.size()); ++i)
        QCOMPARE(actual.at(i), expected.at(i));
    // The loop ends with the shorter list, so methods added or lost at the end show up only in
    // this comparison.
    QCOMPARE(actual.size(), expected.size());
}

// Calls two session methods from QML with their last argument left out, which works only through
// the shorter copies that the default arguments add. The calls sit in property initializers, so
// they run while the component is created and their results can be read from the object
// afterwards.
void TestSessionInterface::qmlCalls()
{
    QQmlEngine engine;
    // Has to be set before create(), because the initializers look up tpjFile as they run. A
    // context property does not hand the object over to the engine, so the shared session outlives
    // it.
    engine.rootContext()->setContextProperty(QStringLiteral("tpjFile"), TPJFile::instance());
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQml 2.15
        QtObject {
            // No project is open and no service runs: both calls fail at once.
            property var opened: tpjFile.openProject({ name: "/nonexistent/folder/none.tpj" },
                                                     false, "", true)
            property var questionSaved: tpjFile.saveQuestion(tpjFile.question(1))
        }
    )",
                      QUrl(QStringLiteral("qrc:/calls.qml")));
    // Declared after the engine and the component, so it is destroyed before them. If the document
    // has an error create() gives null, and the next line then reports the component's error text.
    QScopedPointer<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QCOMPARE(object->property("opened"), QVariant(false));
    // The question read from the session goes straight back in as an argument, so the value type
    // has to survive the way through QML. The result is a number, -1, and not undefined, as it
    // would be if the call had thrown.
    QCOMPARE(object->property("questionSaved"), QVariant(-1));
}

// Checks the other direction: a signal raised in C++ reaches a QML handler written as a function,
// with its arguments in order. The further handlers raise a counter, which shows that they are
// connected by name and do not run for a signal that is not theirs.
void TestSessionInterface::qmlHandlers()
{
    QQmlEngine engine;
    TPJFile *session = TPJFile::instance();
    engine.rootContext()->setContextProperty(QStringLiteral("tpjFile"), session);
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQml 2.15
        QtObject {
            property var heard: []
            property int others: 0
            property Connections connections: Connections {
                target: tpjFile
                function onMetadataUpdated(isKey, id) {
                    heard = [isKey, id === undefined]
                }
                function onGroupsUpdated() { ++others }
                function onAnswerChanged(sourceId, questionId) { ++others }
                function onMotifAppeared(x, y) { ++others }
            }
        }
    )",
                      QUrl(QStringLiteral("qrc:/handlers.qml")));
    QScopedPointer<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QVERIFY(component.errors().isEmpty());
    // Raised with both defaults. C++ fills them in at the call, so the full signal with two
    // arguments is sent: isKey arrives as false, and the empty QVariant arrives in QML as
    // undefined, which makes the second value true. The handler runs inside the emit, so the
    // result can be read on the next line.
    emit session->metadataUpdated();
    QCOMPARE(object->property("heard").toList(), (QVariantList{false, true}));
    // Would be above 0 if the metadata signal had also triggered one of the handlers for groups,
    // answers or motifs.
    QCOMPARE(object->property("others").toInt(), 0);
}

TESSARO_TEST_GUILESS_MAIN(TestSessionInterface)
#include "tst_sessioninterface.moc"
