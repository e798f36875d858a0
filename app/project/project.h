#pragma once

#include "chatmessage.h"
#include "group.h"
#include "highlight.h"
#include "memo.h"
#include "message.h"
#include "motif.h"
#include "motifgroup.h"
#include "motifshortcutkey.h"
#include "preference.h"
#include "question.h"
#include "questionanswer.h"
#include "source.h"
#include "sourcemetadata.h"
#include "sourcemetadatakey.h"
#include "sourcemetadatavalue.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class SimpleCrypt;

// A whole project held in memory, detached from the service: its project information, the
// whole-project document as the service delivers it, the password state with a cipher of its
// own, and the project's entities as fourteen lists. Nothing done to the lists reaches the
// service until the project is written as a new project.
//
// Lookups return pointers into the lists (null when nothing matches); the caller may change the
// element through them.
class Project : public QObject
{
    Q_OBJECT

public:
    // Fetches the whole-project document of the project that info names through the session's
    // service client and reads its preferences; a failed fetch leaves the document empty and
    // says why in fetchError. The fetch waits at most a little longer than the service's own
    // bound on a request.
    explicit Project(const QJsonObject &info);
    // A new empty project: the four reserved preferences and one empty question (id 1, order 1).
    explicit Project(bool singleQuestion);
    ~Project() override;

    // Decides the mode, checks the password, the question mode, and loads the entity lists.
    bool parseProject(const QString &password);
    // The same with the digest already held (setPasswordHash), or without a password.
    bool parseProject();
    // Refills the thirteen entity lists from the document (the preferences stay); false when
    // there is no document.
    bool load();

    // Keeps the digest, keys the cipher from it and tells whether the document's "___db_hash"
    // decrypts to the check text; a digest that fails the check is not kept. An empty digest
    // gives true and changes nothing.
    bool setPasswordHash(const QByteArray &hash);
    // Checks a password against the loaded preferences. A non-empty one keeps its digest and
    // keys the cipher (as setPasswordHash); the empty one clears the digest and passes unless
    // the preference "___db_encrypted" says the project is protected.
    bool testPassword(const QString &password);
    // Sets the password of the copy to be written, without any check.
    void setPassword(const QString &password);

    // "___single_question" as an integer (a text that is no integer as a boolean); -1 without it.
    int isSingleQuestion() const;
    // The first preference with exactly that key, or null.
    const Preference *preference(const QString &key) const;
    // The document was fetched.
    bool isOpened() const { return !projectDocument.isEmpty(); }
    // The info's "name": in local mode its last path component, in cloud mode unchanged.
    QString name() const;
    // The info's "name": in local mode as an absolute file path, in cloud mode unchanged.
    QString path() const;

    Source *source(const int &id) const;
    Source *source(const QString &title) const;
    SourceMetadata *sourceMetadata(const int &id) const;
    SourceMetadata *sourceMetadata(const int &keyId, const int &sourceId) const;
    SourceMetadataKey *sourceMetadataKey(const int &id) const;
    SourceMetadataKey *sourceMetadataKey(const QString &key) const;
    SourceMetadataValue *sourceMetadataValue(const int &id) const;
    SourceMetadataValue *sourceMetadataValue(const QString &text) const;
    Question *question(const int &id) const;
    Question *question(const QString &text) const;
    QuestionAnswer *answer(const int &id) const;
    Highlight *highlight(const int &id) const;
    Memo *memo(const int &id) const;
    Motif *motif(const int &id) const;
    Motif *motif(const QString &title) const;
    MotifGroup *motifGroup(const int &id);
    MotifGroup *motifGroupByMotif(const int &motifId) const;
    Group *group(const int &id) const;
    Group *group(const QString &title) const;
    MotifShortcutKey *motifShortcutKey(const int &motifId) const;
    MotifShortcutKey *motifShortcutKey(const QString &key) const;
    ChatMessage *chatMessage(const int &id) const;

    QList<QuestionAnswer *> answersBySource(const int &sourceId) const;
    QList<Highlight *> highlightsBySource(const int &sourceId) const;
    QList<Memo *> memosBySource(const int &sourceId) const;
    QList<SourceMetadata *> sourceMetadatasBySource(const int &sourceId) const;
    QList<QuestionAnswer *> answersByQuestion(const int &questionId) const;
    QList<Highlight *> highlightsByQuestion(const int &questionId) const;
    QList<Memo *> memosByQuestion(const int &questionId) const;
    QList<SourceMetadata *> sourceMetadatasByKey(const int &keyId) const;
    QList<SourceMetadata *> sourceMetadatasByValue(const int &valueId) const;
    QList<SourceMetadataValue *> sourceMetadataValuesByKey(const int &keyId) const;
    QList<Highlight *> highlightsByMotif(const int &motifId) const;
    QList<Motif *> motifs(const int &parentMotifId) const;
    QList<MotifGroup *> motifGroupsByGroup(const int &groupId) const;

    // Adding: each appends a copy; nothing is compared or refused.
    void addSource(const Source &source);
    void addSourceMetadata(const SourceMetadata &link);
    void addSourceMetadataKey(const SourceMetadataKey &key);
    void addSourceMetadataValue(const SourceMetadataValue &value);
    void addQuestion(const Question &question);
    void addAnswer(const QuestionAnswer &answer);
    void addMotif(const Motif &motif);
    void addMotifGroup(const MotifGroup &link);
    void addGroup(const Group &group);
    void addMotifShortcutKey(const MotifShortcutKey &key);
    // Appends unless a chat message with the same id is listed.
    void addChatMessage(const ChatMessage &message);
    // Appends the coding (always with force) and gives true, or widens the first coding of the
    // same source, question, author and motif whose range meets it and gives false.
    bool addHighlight(const Highlight &highlight, bool force);
    // Appends the memo (always with force) and gives true, or false when an equal memo (all but
    // the id) is listed.
    bool addMemo(const Memo &memo, bool force);

    // Removes the source and its answers (its codings, memos and links stay); the iterator to
    // the source that followed it.
    QList<Source>::iterator deleteSource(QList<Source>::iterator &it);

    // Renumbering: the entity with the old id gets the new id and every reference to it follows.
    // An entity that holds the new id already moves out of the way first (by 1000, groups and
    // motif-group links by 1), taking its references along; it never lands on the old id. A copy
    // of the renumbered entity, or an invalid one when no entity has the old id.
    Source changeSourceId(const int &oldId, const int &newId);
    SourceMetadata changeSourceMetadataId(const int &oldId, const int &newId);
    SourceMetadataKey changeSourceMetadataKeyId(const int &oldId, const int &newId);
    SourceMetadataValue changeSourceMetadataValueId(const int &oldId, const int &newId);
    Question changeQuestionId(const int &oldId, const int &newId);
    QuestionAnswer changeAnswerId(const int &oldId, const int &newId);
    Highlight changeHighlightId(const int &oldId, const int &newId);
    Memo changeMemoId(const int &oldId, const int &newId);
    Motif changeMotifId(const int &oldId, const int &newId);
    MotifGroup changeGroupMotifId(const int &oldId, const int &newId);
    Group changeGroupId(const int &oldId, const int &newId);
    ChatMessage changeChatMessageId(const int &oldId, const int &newId);
    // Moves every reference to the motif at the iterator to the new id and removes that motif;
    // the iterator to the motif that followed it.
    QList<Motif>::iterator replaceMotifIdAndRemoveOld(QList<Motif>::iterator &it, const int &newId);

    // The whole-project document of the current lists.
    QJsonObject convertToJson() const;
    // The reserved rows describing the copy being written, then the other preferences.
    QJsonArray jsonPreferences() const;
    // One row per answer, its text encrypted when the project has a password.
    QJsonArray jsonQuestionAnswers() const;
    // One row per group, the title under "description".
    QJsonArray jsonGroups() const;
    // One row per entity: its JSON form with "id" set to its id and "timestamp" in UTC.
    template<typename T>
    QJsonArray convertToJsonArray(const QList<T> &list) const;

    // Writes the whole project as a new project, with the password (none when empty). In local
    // mode a target file that exists gives code -1 and sends nothing.
    Message writeProject(const QJsonObject &info, const QString &password);
    // Writes a new project holding only the document members named in tables (letter case
    // ignored); without keepPassword the copy is written without a password.
    Message writeFilteredProject(const QJsonObject &info, bool keepPassword,
                                 const QStringList &tables);

    // The text enciphered or deciphered with the project's cipher while the project has a
    // password, or always with force; otherwise unchanged.
    QString encrypt(const QString &text, bool force) const;
    QString decrypt(const QString &text, bool force) const;

    bool cloudMode = false;
    QJsonObject projectInfo;
    QJsonObject projectDocument;
    // Why the local service's document could not be had (its message, or the transfer's
    // failure); empty when it came or nothing was to be fetched.
    QString fetchError;
    QByteArray passwordHash;
    SimpleCrypt *crypt;
    QList<Preference> preferenceList;
    QList<Source> sourceList;
    QList<SourceMetadata> sourceMetadataList;
    QList<SourceMetadataKey> sourceMetadataKeyList;
    QList<SourceMetadataValue> sourceMetadataValueList;
    QList<Question> questionList;
    QList<QuestionAnswer> answerList;
    QList<Highlight> highlightList;
    QList<Memo> memoList;
    QList<Motif> motifList;
    QList<MotifGroup> motifGroupList;
    QList<Group> groupList;
    QList<MotifShortcutKey> motifShortcutKeyList;
    QList<ChatMessage> chatMessageList;

private:
    // The stored texts of answers that did not decrypt under the project's password, by answer
    // id: written back unchanged while the answer's text stays empty.
    QHash<int, QString> m_undecryptedAnswers;
};
