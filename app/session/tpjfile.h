#pragma once

#include "chatmessage.h"
#include "chatmodel.h"
#include "datahelper.h"
#include "group.h"
#include "groupmodel.h"
#include "highlight.h"
#include "memo.h"
#include "motifgroup.h"
#include "motifgroupmodel.h"
#include "motifmodel.h"
#include "motifshortcutkey.h"
#include "motifshortcutkeymodel.h"
#include "projectcontext.h"
#include "projectdocumentcontext.h"
#include "querycriterion.h"
#include "question.h"
#include "questionanswer.h"
#include "questionanswermainmodel.h"
#include "questionmodel.h"
#include "source.h"
#include "sourcemetadata.h"
#include "sourcemetadatakey.h"
#include "sourcemetadatakeymodel.h"
#include "sourcemetadatamodel.h"
#include "sourcemetadatavalue.h"
#include "sourcemetadatavaluemodel.h"
#include "sourcemodel.h"

#include <QByteArray>
#include <QCache>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <memory>

class BatchOperationManager;
class Project;
class QEventLoop;
class QThreadPool;
class SessionModelContext;
class SimpleCrypt;

// The one open project of the application: a process-wide session that every part of the
// application reaches through instance(). It owns the service client (DataHelper), the project
// cipher, the batch registry and the project's eleven list models. It turns the client's
// connection and access events into its own signals and user-facing texts, receives the
// service's pushes, and empties its models when the project closes. It is the entity values'
// project context, and the project documents' context, from its creation on.
class TPJFile : public QObject, public ProjectContext, public ProjectDocumentContext
{
    Q_OBJECT
    Q_PROPERTY(bool isOpened READ isOpened NOTIFY isOpenedChanged)
    Q_PROPERTY(bool singleQuestionMode READ singleQuestionMode NOTIFY singleQuestionModeChanged)
    Q_PROPERTY(bool awaitingOpenConfirmation READ awaitingOpenConfirmation NOTIFY
                   awaitingOpenConfirmationChanged)
    Q_PROPERTY(QJsonObject currentProject READ currentProject NOTIFY isOpenedChanged)
    Q_PROPERTY(bool isOwner READ isOwner NOTIFY isOwnerChanged)
    Q_PROPERTY(bool canMutate READ canMutate NOTIFY canMutateChanged)
    Q_PROPERTY(int connectedUserCount READ connectedUserCount NOTIFY connectedUsersChanged)
    Q_PROPERTY(QuestionModel *questionModel READ getQuestionModel CONSTANT)

public:
    // The process-wide session, created on first use with the application object as its parent.
    static TPJFile *instance();
    ~TPJFile() override;

    // Creates the project's eleven list models, once per process; later calls do nothing.
    void init();

    // Keys the project cipher from the password digest (32 lower-case hexadecimal digits of the
    // MD5 digest of the password); an empty digest means the project has no password, and the
    // cipher then keeps its key but texts pass through encrypt() and decrypt() unchanged.
    void setPasswordHash(const QByteArray &passwordHash);
    QByteArray passwordHash() const { return m_passwordHash; }

    // With a password (or force) the Base64 ciphertext of the text; otherwise the text.
    QString encrypt(const QString &text, bool force) const override;
    // With a password (or force) the plaintext of a Base64 ciphertext, a null text when it is
    // not a ciphertext of the project's key; otherwise the text.
    QString decrypt(const QString &text, bool force) const override;
    // With a password (or force) the plaintext of a ciphertext in byte form; otherwise the bytes
    // read as UTF-8 up to the first zero byte (a null array gives a null text).
    QString decrypt(const QByteArray &data, bool force) const override;
    // The text of the question with that id in the question list; empty when there is none.
    QString questionText(int questionId) const override;

    // The service client of the session.
    DataHelper &dataHelper() { return m_dataHelper; }
    const DataHelper *serviceClient() const override { return &m_dataHelper; }
    // The one-thread pool offered to the list models; nothing runs work on it.
    QThreadPool *singleWorkerPool() const { return m_singleWorkerPool; }
    // The registry of the compound edits in flight.
    BatchOperationManager *operationManager() const { return m_operationManager; }

    // Sources and codings. The reads ask the service and wait; with no project open they give
    // empty results. Lists for QML hold property maps unless noted.
    Q_INVOKABLE QVariantList sourceIds() const;
    Q_INVOKABLE QVariantList sources() const;
    // A copy of the source with that id; -1 gives an empty source, an unknown id (or no source
    // list yet) the list's invalid source.
    Q_INVOKABLE Source source(int sourceId) const;
    // Whether the source list holds a valid source with that id.
    Q_INVOKABLE bool sourceExists(int sourceId) const;
    // The title of the source with that id in the source list; empty when there is none.
    Q_INVOKABLE QString sourceTitle(int sourceId) const override;
    // The row inside the source model (its invalid source for -1 or an unknown id); valid only
    // while the row is neither removed nor replaced, so never held across a service call.
    const Source &sourceRef(int id) const;
    // The export GUID of the source's row in the source list, made and stored there first when
    // the row has none (where later readers of sourceRef find it); null for a source that the
    // list does not hold, whose invalid source is never given one.
    QUuid ensureSourceExportGuid(int sourceId);
    Q_INVOKABLE QVariantList highlightIds() const;
    // Every coding, sorted by motif id.
    Q_INVOKABLE QVariantList highlights() const;
    // The codings of the source, sorted by motif id.
    Q_INVOKABLE QVariantList highlights(int sourceId) const;
    // The codings of one answer, in the service's order.
    Q_INVOKABLE QList<Highlight> highlights(int sourceId, int questionId) const;
    // The codings of one answer within the window of length characters from offset.
    Q_INVOKABLE QVariantList highlights(int sourceId, int questionId, int offset, int length) const;
    // The coding with that id; -1 gives an invalid coding without a request.
    Q_INVOKABLE Highlight highlight(int highlightId) const;
    Q_INVOKABLE QVariantList highlightIdsByMotifId(const QVariant &motifId) const;
    Q_INVOKABLE QVariantList highlightIdsByQuestionId(const QVariant &questionId) const;
    Q_INVOKABLE QVariantList highlightIdsByQuestionAndSourceId(const QVariant &questionId,
                                                               const QVariant &sourceId) const;
    Q_INVOKABLE QVariantList highlightIdsByMotifIdAndSourceId(const QVariant &motifId,
                                                              const QVariant &sourceId) const;
    // The number of codings of the source; 0 with no project open.
    Q_INVOKABLE int highlightsCount(int sourceId) const;
    // The motif model's coding count of the motif, without and with its descendants.
    Q_INVOKABLE int highlightsCountForMotif(int motifId) const;
    Q_INVOKABLE int highlightsCountForMotifWithChildren(int motifId) const;
    Q_INVOKABLE QStringList highlightsAuthors() const;

    // Memos. memo() asks nothing with no project open.
    Q_INVOKABLE Memo memo(int memoId) const;
    // The memos of the source, in the service's order.
    Q_INVOKABLE QVariantList memos(int sourceId) const;
    Q_INVOKABLE QList<Memo> memos(int sourceId, int questionId) const;

    Q_INVOKABLE int totalHighlightsCount() const;

    // The largest number of codings of any one motif; 0 without an open, readable project.
    Q_INVOKABLE int maxHighlightsCount() const;
    Q_INVOKABLE int totalHighlightsCountByMotifId(const QVariant &motifId) const;
    Q_INVOKABLE int totalHighlightsCountByMotifIdAndSourceId(const QVariant &motifId,
                                                             const QVariant &sourceId) const;
    // Every motif with its codings that satisfy the criteria list of the query screen (maps
    // with "level", "value", "operator", "junctionOperator" and "property"): one request per
    // valid criterion, combined from the right with bracketed groups first. Every motif with all
    // its codings when no criterion is valid; empty with no project open or when the answers do
    // not agree.
    Q_INVOKABLE QVariantList motifsWithHighlightsAndCriteria(const QVariantList &criteria);

    // Motifs: the id lists ask the service, the lists with exclusions read the motif model.
    Q_INVOKABLE QVariantList motifIds() const;
    // The ids of the parent's children.
    Q_INVOKABLE QVariantList motifIds(int parentMotifId) const;
    // The parent ids other than 0 and -1, once each, in order of first appearance.
    Q_INVOKABLE QVariantList motifIdsForMotifsWithChildren() const;
    Q_INVOKABLE QVariantList motifIds(const QVariant &parentMotifId) const;
    // The parent's children in the manual order (orderBy 0: listed ids first, then the others in
    // the service's order) or by their number of codings (orderBy 266, ascending for order 0);
    // empty for any other order, with no project open, or for an empty manual order.
    Q_INVOKABLE QVariantList motifIds(const QVariant &parentMotifId,
                                      const QVariantList &manualSortOrder, int orderBy,
                                      int order = 0) const;
    Q_INVOKABLE QList<Motif> motifsForParent(const Motif &parentMotif) const;
    // False with no project open.
    Q_INVOKABLE bool motifHasChildren(const QVariant &parentMotifId) const;
    Q_INVOKABLE QVariantList motifIdsForMotifsWithOverlaps() const;
    Q_INVOKABLE QVariantList motifs() const;
    Q_INVOKABLE QList<Motif> allMotifs() const;
    // The model's motifs not listed in excludeIds, in row order, as Motif values.
    Q_INVOKABLE QVariantList motifs(const QVariantList &excludeIds) const;
    // As motifs(excludeIds), limited to the top-level motifs (parent below 1).
    Q_INVOKABLE QVariantList motifsWithoutParent(const QVariantList &excludeIds = {}) const;
    // Whether any descendant of the motif is visible.
    Q_INVOKABLE bool anyVisibleChildren(const QVariant &parentMotifId) const;
    // A copy of the motif with that id, or the invalid motif.
    Q_INVOKABLE Motif motif(int motifId) const;
    Q_INVOKABLE QStringList motifsAuthors() const;
    Q_INVOKABLE void filterMotifsByName(const QString &name);
    // The motif, then its children each followed by its own children: {"motifId", "level"} maps.
    Q_INVOKABLE QVariantList hierarchyModelForMotif(const QVariant &motifId) const;
    // The canvas positions of the top-level motifs, each once.
    QList<QPoint> motifPositionsOfMotifsWithoutParent() const;

    // The answer maps (answerId, questionId, sourceId, question, author, timestamp and the
    // plain answer) of the source's answers, in question order, from the service.
    Q_INVOKABLE QVariantList answers(int sourceId);
    // A copy of the answer with that id in the answer list; invalid when there is none.
    Q_INVOKABLE QuestionAnswer answer(int answerId) const;
    // The answer map of the source's answer to the question, from the cache or the service;
    // empty when there is none (and then not cached).
    Q_INVOKABLE QVariantMap answer(int sourceId, int questionId);
    // The answer map of the answer with that id, from the cache when allowed.
    QVariantMap answer(int answerId, bool cacheAllowed);
    // The distinct authors of all answers.
    Q_INVOKABLE QStringList answerAuthors() const;
    // The excerpt [start, start + length) of that pair's answer; invalid when refused.
    Q_INVOKABLE QuestionAnswer partialAnswer(int sourceId, int questionId, int start,
                                             int length) const;
    Q_INVOKABLE QuestionAnswer partialAnswer(const QVariant &sourceId, const QVariant &questionId,
                                             const QVariant &start, const QVariant &length) const;
    // The merged coded passages of the motifs in every answer, source by source and question by
    // question, each a QuestionAnswer excerpt; empty for an empty list.
    Q_INVOKABLE QVariantList partialAnswersForMotifs(const QList<int> &motifIds) const;
    // The merged passages where codings of the two motifs overlap (their whole extent); for the
    // same motif twice, one excerpt per coding of it.
    Q_INVOKABLE QVariantList partialAnswersForOverlapsBetweenMotifs(int motif1Id,
                                                                    int motif2Id) const;
    // The ids of all questions and all questions as property maps, in the service's order.
    Q_INVOKABLE QVariantList questionIds() const;
    Q_INVOKABLE QVariantList questions() const;
    // A copy of the question with that id in the question list; invalid when there is none.
    Q_INVOKABLE Question question(int questionId) const;
    // All metadata keys as property maps: by name (orderBy 1) or id, ascending (order 0) or
    // descending.
    Q_INVOKABLE QVariantList metadataKeys(int orderBy = 0, int order = 0) const;
    Q_INVOKABLE SourceMetadataKey metadataKey(int keyId) const;
    // The property map of the first key whose text equals the name; the empty key's otherwise.
    Q_INVOKABLE QVariantMap metadataKeyByKeyName(const QVariant &keyName) const;
    // How the sources divide among the key's values, with a "Not Defined" row for the sources
    // without a value; empty with no project open.
    Q_INVOKABLE QVariantList metadataOverviewForKeyId(const QVariant &keyId) const;
    // How the codings of the motifs divide among the key's values, with a "Not Defined" row for
    // the codings in sources without a value; empty when no coding meets a value.
    Q_INVOKABLE QVariantList metadataOverviewForKeyAndMotifId(const QVariant &keyId,
                                                              const QList<int> &motifIds) const;
    // Per source holding codings of the motif: its title and its codings of the motif and in
    // all; empty for -1.
    Q_INVOKABLE QVariantList highlightsOverviewPerSourceForMotif(const QVariant &motifId) const;
    // The source's metadata links joined with key and value, for the report.
    QVariantList metadataForReport(const QVariant &sourceId) const;

    // Saves the motif and waits; on success updates the motif model and emits newMotifAdded for
    // this client's newest motif, then motifUpdated.
    Q_INVOKABLE void saveMotif(const Motif &motif);
    // The changes below are sent without waiting; their effect comes back as a push.
    // -1 in every case.
    Q_INVOKABLE int saveHighlight(const Highlight &data);
    // -1 in every case.
    Q_INVOKABLE int saveMemo(const Memo &data);
    // -1 in every case.
    Q_INVOKABLE int saveSource(const Source &source);
    // Queues the answer; the stored row comes back as a push. Returns -1.
    Q_INVOKABLE int saveAnswer(const QuestionAnswer &answer);
    // With async (the default) sends the question without waiting and returns -1; otherwise
    // saves it, puts it into the question model and returns its id (-1 on failure).
    Q_INVOKABLE int saveQuestion(const Question &data, bool async = true);
    // True when a question's text equals the text exactly.
    Q_INVOKABLE bool hasQuestion(const QString &question) const;
    // Gives the listed questions the orders 1 to n in list order; false for an empty list, no
    // open project, or when a save failed (the others are still sent).
    Q_INVOKABLE bool saveQuestionsOrder(const QVariantList &orderedQuestionIds);
    // Queue the change; the stored rows come back as pushes. Saves return -1, removals true.
    Q_INVOKABLE int saveMetadataKey(const SourceMetadataKey &model);
    Q_INVOKABLE int saveMetadata(const SourceMetadata &model);
    Q_INVOKABLE int saveGroup(const Group &model);
    Q_INVOKABLE int saveMotifGroup(const MotifGroup &model);
    Q_INVOKABLE int saveMetadataValue(const SourceMetadataValue &model);
    Q_INVOKABLE int saveChatMessage(const ChatMessage &model);
    // False for an invalid coding (nothing sent); otherwise whether the removal was sent.
    Q_INVOKABLE bool deleteHighlight(const Highlight &highlight);
    // False for an invalid memo (nothing sent); otherwise true.
    Q_INVOKABLE bool deleteMemo(const Memo &memo);
    // True in every case; an id that the source model lacks sends nothing.
    Q_INVOKABLE bool deleteSource(int id);
    // Queues the removal of a known answer; nothing for an unknown id.
    Q_INVOKABLE bool deleteAnswer(int answerId);
    // Queues the removal of a known question; nothing for an unknown id. Returns true.
    Q_INVOKABLE bool deleteQuestion(int id);
    Q_INVOKABLE bool deleteMetadataKey(const SourceMetadataKey &model);
    Q_INVOKABLE bool deleteMetadata(const SourceMetadata &model);
    Q_INVOKABLE bool deleteGroup(const Group &model);
    Q_INVOKABLE bool deleteMotifGroup(const MotifGroup &model);
    // Whether the removal was handed to the connection.
    Q_INVOKABLE bool deleteMetadataValue(const SourceMetadataValue &model);
    Q_INVOKABLE bool deleteChatMessage(const ChatMessage &model);
    Q_INVOKABLE bool batchSaveHighlights(const QList<Highlight> &highlights);
    Q_INVOKABLE bool batchDeleteHighlights(const QList<Highlight> &highlights);
    Q_INVOKABLE bool batchSaveMemos(const QList<Memo> &memos);
    Q_INVOKABLE bool batchDeleteMemos(const QList<Memo> &memos);
    // True in every case; the motif model changes when the push arrives.
    bool deleteMotif(const Motif &motif);
    // Saves a project preference synchronously; true when the service reported no error.
    Q_INVOKABLE bool savePreference(const QString &key, const QVariant &value);
    // The stored value of the preference, or defaultValue when there is none.
    Q_INVOKABLE QVariant getPreference(const QString &key, const QVariant &defaultValue);
    // Copies the local project file, as it is now, to a temporary file beside it: the backup
    // that a later makeBackup of the same file puts in place. The open dialog takes it before
    // the open writes anything (the open lock, a repair). False when the copy failed.
    Q_INVOKABLE bool prepareBackup(const QUrl &project);
    // Puts the copy that prepareBackup took of this file in place as its ".bak" backup, or, with
    // none, copies the file now. The older backup is replaced only by a complete copy and is
    // kept when the copy fails.
    Q_INVOKABLE bool makeBackup(const QUrl &project);
    // Opens the project (or creates it first with createNew), checks or sets its password,
    // takes the open lock of a local project unless ignoreLock and announces the change; false
    // with getLastOpenError() telling why (empty when the user declined to open a locked
    // project).
    Q_INVOKABLE bool openProject(const QJsonObject &project, bool createNew,
                                 const QString &password, bool singleQuestion,
                                 bool ignoreLock = false);

    // A project is open on the service.
    Q_INVOKABLE bool isOpened() const;
    // The access level allows changes; when it does not and notify is set, the user is told.
    Q_INVOKABLE bool canMutate(bool notify = false) const;
    // Closes the project on the service and, when that succeeded (or none was open), empties the
    // session (onFileClosed). An open lock that this session holds is released first.
    Q_INVOKABLE void close();
    // As close(), then drops the connection to the service (the local service ends with it).
    Q_INVOKABLE void closeAndReset();
    // Why the last openProject failed; empty after a success.
    Q_INVOKABLE QString getLastOpenError() const { return m_lastOpenError; }
    // The groups of the motif while a project is open; otherwise none.
    Q_INVOKABLE QList<int> getAssociatedGroups(int motifId) const;
    // Shows or hides the group's motifs on the canvas (this client only); a motif stays shown
    // while another visible group holds it.
    Q_INVOKABLE void setGroupVisible(int groupId, bool visible = true);
    // Switches the canvas's group filter on or off.
    Q_INVOKABLE void applyGroupFilter(bool apply);
    Q_INVOKABLE MotifModel *getMotifModel() const { return m_motifModel; }
    Q_INVOKABLE SourceModel *getSourceModel() const { return m_sourceModel; }
    Q_INVOKABLE SourceMetadataKeyModel *getSourceMetadataKeyModel() const
    {
        return m_sourceMetadataKeyModel;
    }
    Q_INVOKABLE SourceMetadataValueModel *getSourceMetadataValueModel() const
    {
        return m_sourceMetadataValueModel;
    }
    Q_INVOKABLE GroupModel *getGroupModel() const { return m_groupModel; }
    Q_INVOKABLE ChatModel *getChatModel() const { return m_chatModel; }
    // The access level is "owner".
    Q_INVOKABLE bool isOwner() const;
    // The number of connections on the open project, as last pushed by the service.
    Q_INVOKABLE int connectedUserCount() const { return m_connectedUserCount; }
    // The time of the latest change to the coded material: the largest timestamp of the open
    // project's motifs, sources, codings and metadata links, in milliseconds since the epoch; 0
    // when there are none, -1 with no project open or when a read fails.
    Q_INVOKABLE qlonglong getLastModification() const;
    // Whether the motif may become a child of the other.
    Q_INVOKABLE bool canReparent(int motifId, int newParentId) const;
    // The number of intersecting pairs of codings of the two motifs in one answer.
    Q_INVOKABLE int getOverlap(int motifID1, int motifID2) const;
    // The number of other motifs with a coding that overlaps one of the motif.
    Q_INVOKABLE int getOverlappingMotifsCount(int motifId) const;
    // Writes "Memos", "Quotes", "Motifs", "Sources" and "Chat" as CSV files into the folder and
    // opens it when a file was written; false when the folder is missing or not writable, no
    // project is open, or a file could not be read or written (the others are still written).
    Q_INVOKABLE bool exportAsCSV(const QString &outputFolder);
    // New projects made of a part of the open one, which stays open: its structure (preferences,
    // groups, motifs with their group links, metadata keys and values, and the question of a
    // free-flow project) or its sources (preferences, sources with their texts and metadata,
    // questions). Both keep the project's password. A local outputFile is taken as it is (no
    // extension is added) and must not exist; in the cloud it names the new project.
    // [success, message]: the message is empty on success and for an existing local target.
    Q_INVOKABLE QVariantList exportTPJStructure(const QString &outputFile);
    // The members of the whole-project document that the structure or the sources copy keeps.
    static QStringList copyTables(bool structure, bool singleQuestion);
    Q_INVOKABLE QVariantList exportTPJSources(const QString &outputFile);
    // Copies the open local project file, with every change sent so far, to outputFile (".tpj"
    // added unless it ends so in any letter case) and opens the copy in its place, under the
    // same password and with its open lock. False with no project open, onto the open file
    // itself, when the copy fails (the open project stays open), or when the copy does not open
    // (then no project is open).
    Q_INVOKABLE bool saveAs(const QString &outputFile);
    // Has the cloud project manager copy the open cloud project under newName and opens the
    // copy in its place, under the same password. [success, message]: the manager's text when it
    // refused, "Unable to open new project." when the copy did not open (then no project is
    // open).
    Q_INVOKABLE QVariantList saveAsRemote(const QString &newName);
    // The interface's answer to the open-lock question; ignored when none is pending.
    Q_INVOKABLE void confirmOpenAlreadyOpenedFile(bool shouldOpen);
    // The key's values from the service as property maps, by value or by id.
    Q_INVOKABLE QVariantList metadataValues(int keyId, bool sortAlphabetically = false) const;
    // The key's values from the value list, each a SourceMetadataValue in a QVariant.
    Q_INVOKABLE QVariantList metadataKeyValuesForKey(int keyId) const;
    // The groups as property maps, in row order.
    Q_INVOKABLE QVariantList groups() const;
    // Stores the author name that the interface uses; the session stamps nothing with it.
    Q_INVOKABLE void setCurrentAuthor(const QString &currentAuthor);

    // The report's coverage of the project's text by codings, in percent of total characters:
    // per motif, per author (with each author's share of all coded characters) and per author
    // within each motif (with the share of the motif's coded characters). Empty with no project
    // open or when the service refused.
    QVariantList highlightsCoverageByMotif(int total) const;
    QVariantList highlightsCoverageByAuthor(int total) const;
    QVariantList highlightsCoverageByMotifAndAuthor(int total) const;
    // The rows of two criteria joined motif by motif (motifs matched by their whole map, left
    // order kept): AND keeps the codings of the shorter list that the longer one holds, OR
    // appends them to the longer list unless it holds them. Empty, with a debug line, when the
    // two lists differ in length.
    static QVariantList mergeCriterionResults(const QVariantList &left, const QVariantList &right,
                                              bool andJunction);
    // The rows of executed criteria combined: a lone level-1 criterion counts as level 0, each
    // run of level-1 criteria merges from its right end into its first member, then the list
    // merges from the right.
    static QVariantList combineCriterionResults(QList<QueryCriterion> criteria);

    // Saves the binding synchronously and, when stored, puts it into the shortcut-key list.
    bool saveMotifShortcutKey(const MotifShortcutKey &key);
    // Removes the stored binding and, when that succeeded, takes it out of the list.
    bool deleteMotifShortcutKey(const MotifShortcutKey &key);

    QuestionModel *getQuestionModel() const { return m_questionModel; }
    QuestionAnswerMainModel *getQuestionAnswerModel() const { return m_questionAnswerModel; }
    SourceMetadataModel *getSourceMetadataModel() const { return m_sourceMetadataModel; }
    MotifGroupModel *getMotifGroupModel() const { return m_motifGroupModel; }
    MotifShortcutKeyModel *getMotifShortcutKeyModel() const { return m_motifShortcutKeyModel; }

    bool singleQuestionMode() const { return m_singleQuestionMode; }
    bool awaitingOpenConfirmation() const { return m_awaitingOpenConfirmation; }
    // The project information of the open project: "name", "project_uuid", "region".
    QJsonObject currentProject() const;
    QString currentAuthor() const { return m_currentAuthor; }
    // The "name" of the project info: the file path in local mode, the project name in the cloud.
    QString fileName() const;

    // A new document of the open project, with the session's password digest applied.
    QSharedPointer<Project> getAsProject() const;
    // Keys the cipher from the password; for a new project records the password check, for an
    // existing one verifies it. False with the reason in lastOpenError.
    bool setPassword(const QString &password, bool exists);

    // Empties the models and the id counters and emits fileClosed; nothing while the
    // application shuts down.
    void onFileClosed();

    // While set, a project that opens leaves its motif list and list models empty until
    // loadModels(), so that a view can show the opened project before the work that grows with
    // it; unset (the default), they load as the project opens. Unsetting it loads waiting models.
    bool modelsWaitForView() const { return m_modelsWaitForView; }
    void setModelsWaitForView(bool wait);
    // The open project's models wait for loadModels() (from its fileOpened on).
    bool modelsWaiting() const { return m_modelsWaiting; }
    // Loads the motif list and the list models of the open project that wait; nothing when none
    // wait.
    void loadModels();

signals:
    void sourcesChanged();
    void sourceDeleted(int deletedId);
    void highlightsUpdated(int sourceId, int questionId);
    void newMotifAdded(int motifId);
    void motifUpdated(int motifId);
    void motifDeleted(int motifId);
    void motifsUpdated();
    void groupsUpdated();
    void metadataUpdated(bool isKey = false, const QVariant &id = QVariant());
    void answerChanged(int sourceId, int questionId);
    void questionsChanged();
    void sourceIconUpdated(int sourceId, const QString &icon);
    void sourceTitleUpdated(int sourceId, const QString &title);
    void isOpenedChanged();
    void isOwnerChanged();
    void canMutateChanged();
    void connectedUsersChanged();
    void newSourceAdded(int sourceId);
    void singleQuestionModeChanged();
    void awaitingOpenConfirmationChanged();
    void motifAppeared(int x, int y);
    void fileOpened();
    void fileClosed();
    void errorOccurred(const QString &error);
    void highlightSaved(const Highlight &highlight);
    void highlightDeleted(const Highlight &highlight);
    void batchHighlightSaved(const QSet<int> &sources, const QSet<int> &questions);
    void batchHighlightDeleted(const QSet<int> &sources, const QSet<int> &questions);
    void memoSaved(const Memo &memo);
    void memoDeleted(const Memo &memo);
    void batchMemoSaved(const QSet<int> &sources, const QSet<int> &questions);
    void batchMemoDeleted(const QSet<int> &sources, const QSet<int> &questions);
    void connected();
    void disconnected();
    // The service stopped answering while the socket stays open; connected() follows when it
    // answers again, disconnected() when the loss is given up.
    void connectionLost();
    void closedDueToAnotherSession();
    void notifyUser(const QString &noti);

public slots:
    void onAccessChanged(const QString &noti);
    void onAccessRevoked();
    void onMutationNotAllowed();
    void onQueryNotAllowed();
    void onErrorOccurred(const QJsonArray &errors);
    void onConnectionCountChanged(int count);
    void onMotifSaved(const QJsonObject &obj);
    void onMotifDeleted(const QJsonObject &obj);
    void onGroupSaved(const QJsonObject &obj);
    void onGroupDeleted(const QJsonObject &obj);
    void onMotifGroupSaved(const QJsonObject &obj);
    void onMotifGroupDeleted(const QJsonObject &obj);
    void onSourceSaved(const QJsonObject &obj);
    void onSourceDeleted(const QJsonObject &obj);
    void onHighlightSaved(const QJsonObject &obj);
    void onHighlightDeleted(const QJsonObject &obj);
    void onBatchHighlightsSaved(const QJsonObject &obj);
    void onBatchHighlightsDeleted(const QJsonObject &obj);
    void onMemoSaved(const QJsonObject &obj);
    void onMemoDeleted(const QJsonObject &obj);
    void onBatchMemosSaved(const QJsonObject &obj);
    void onBatchMemosDeleted(const QJsonObject &obj);
    void onQuestionSaved(const QJsonObject &obj);
    void onQuestionDeleted(const QJsonObject &obj);
    void onAnswerSaved(const QJsonObject &obj);
    void onAnswerDeleted(const QJsonObject &obj);
    void onMetadataSaved(const QJsonObject &obj);
    void onMetadataDeleted(const QJsonObject &obj);
    void onMetadataKeySaved(const QJsonObject &obj);
    void onMetadataKeyDeleted(const QJsonObject &obj);
    void onMetadataValueSaved(const QJsonObject &obj);
    void onMetadataValueDeleted(const QJsonObject &obj);
    void onChatMessageSaved(const QJsonObject &obj);
    void onChatMessageDeleted(const QJsonObject &obj);

private slots:
    void handleFileOpenChanged();

private:
    explicit TPJFile(QObject *parent);

    // Announces a change of the open project, then lets the event loop run for ms milliseconds.
    void emitFileChangeSignals(int ms);
    // Takes the open lock, or asks the user when it is set; false when the user declined.
    bool handleOpenLock();
    // The answer map of one row of the answer-with-question list; empty for an empty row.
    QVariantMap answerMap(const QJsonObject &row) const;
    // Forgets the cached answer maps of that source's answer to that question.
    void dropCachedAnswer(int sourceId, int questionId);
    void doReloadMotifModel();
    // After a stored motif: add or update it in the model and announce it.
    void applySavedMotif(const Motif &motif);
    // A copy of the motif model's rows; none before init().
    QList<Motif> allMotifsOfModel() const;
    // The open of a copy of the open project: an existing project, opened without the open lock
    // under the password digest that the session holds (the plain password is not kept).
    bool openCopy(const QJsonObject &project, const QByteArray &passwordHash, bool singleQuestion);
    // openProject's steps; with a passwordHash the password is that digest, not password.
    bool openProjectSteps(const QJsonObject &project, bool createNew, const QString &password,
                          bool singleQuestion, bool ignoreLock,
                          const QByteArray *passwordHash = nullptr);
    // setPassword with the password's digest (empty for none).
    bool setPasswordDigest(const QByteArray &passwordHash, bool exists);
    // The filtered copy of the exports: the structure or the sources.
    QVariantList exportFilteredCopy(const QString &outputFile, bool structure);
    // The CSV writers of exportAsCSV: each writes its file into the folder, sets written when it
    // did and ok to false when it could not; neither flag is touched otherwise.
    void exportMemos(const QString &folder, bool &ok, bool &written);
    void exportQuotes(const QString &folder, bool &ok, bool &written);
    void exportMotifs(const QString &folder, bool &ok, bool &written);
    void exportSources(const QString &folder, bool &ok, bool &written);
    void exportChat(const QString &folder, bool &ok, bool &written);

    QThreadPool *m_singleWorkerPool;
    DataHelper m_dataHelper;
    QString m_lastOpenError;
    QByteArray m_passwordHash;
    SimpleCrypt *m_cipher;
    QCache<int, QVariantMap> m_answerCache;
    bool m_singleQuestionMode = false;
    bool m_openConfirmed = false;
    bool m_awaitingOpenConfirmation = false;
    bool m_openLockHeld = false;
    QString m_currentAuthor;
    int m_connectedUserCount = 0;
    BatchOperationManager *m_operationManager;
    QEventLoop *m_openConfirmationLoop = nullptr;
    bool m_openRunning = false;
    // The copy that prepareBackup took, and of which file.
    std::unique_ptr<QTemporaryFile> m_pendingBackup;
    QString m_pendingBackupFor;
    bool m_modelsWaitForView = false;
    bool m_modelsWaiting = false;
    SessionModelContext *m_modelContext;
    MotifModel *m_motifModel = nullptr;
    SourceModel *m_sourceModel = nullptr;
    QuestionModel *m_questionModel = nullptr;
    QuestionAnswerMainModel *m_questionAnswerModel = nullptr;
    SourceMetadataKeyModel *m_sourceMetadataKeyModel = nullptr;
    SourceMetadataValueModel *m_sourceMetadataValueModel = nullptr;
    SourceMetadataModel *m_sourceMetadataModel = nullptr;
    GroupModel *m_groupModel = nullptr;
    MotifGroupModel *m_motifGroupModel = nullptr;
    MotifShortcutKeyModel *m_motifShortcutKeyModel = nullptr;
    ChatModel *m_chatModel = nullptr;
};
