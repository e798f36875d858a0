#pragma once

#include "highlight.h"
#include "memo.h"
#include "motif.h"
#include "question.h"
#include "questionanswer.h"
#include "source.h"
#include "sourcemetadatakey.h"
#include "sourcemetadatavalue.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

class FileManipulationCommand;
class QUndoStack;
class TPJFile;
class TransposedCSVImportModel;

// The one entry point through which the interface changes the coded material: it builds the
// undoable commands and keeps them on one undo stack. A command that marks itself invalid is
// deleted unrun. Between beginMacro() and endMacro() valid commands wait in a queue and reach the
// stack together, as one step named by the macro's text.
//
// Every invokable method emits canUndoChanged and canRedoChanged once more when it has finished,
// whether or not a command was pushed, except where it says otherwise.
class UndoManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY canUndoChanged)
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY canRedoChanged)
    Q_PROPERTY(QString undoText READ undoText NOTIFY undoTextChanged)
    Q_PROPERTY(QString redoText READ redoText NOTIFY redoTextChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int index READ index NOTIFY indexChanged)

public:
    // file may be null only where no command is ever built.
    explicit UndoManager(TPJFile *file, QObject *parent = nullptr);
    ~UndoManager() override;

    bool canUndo() const;
    bool canRedo() const;
    QString undoText() const;
    QString redoText() const;
    int count() const;
    int index() const;

    TPJFile *file() const { return m_file; }
    // The stack itself, for the operations that push commands.
    QUndoStack *stack() const { return m_stack; }

    // Takes the command. An invalid one is deleted at once; in a macro a valid one waits in the
    // queue; otherwise it is pushed, which runs it. Whether it was pushed or queued.
    bool pushIfValidOrDelete(FileManipulationCommand *command);
    // Starts collecting commands for one step named text; called again before endMacro() it only
    // replaces the text.
    void beginMacro(const QString &text);
    // Pushes the queued commands in order as one step; with none queued no step is made.
    void endMacro();
    bool isInMacro() const { return m_inMacro; }

    // A coding to be merged with the codings of its motif in its text.
    Q_INVOKABLE void addHighlight(const Highlight &highlight);
    // Codes with the motif bound to the key (case-insensitive); a key without a binding does
    // nothing and emits nothing.
    Q_INVOKABLE void tryAddHighlightByShortcut(const Highlight &highlight,
                                               const QString &shortcutKey);
    // One step "Code into new Motif.": the motif, then the coding; a coding that cannot be made
    // leaves a step with the motif alone.
    Q_INVOKABLE void addHighlightToNewMotif(const Highlight &highlight, const Motif &motif);
    Q_INVOKABLE void deleteHighlight(int id);
    Q_INVOKABLE void addMemo(const Memo &memo);
    Q_INVOKABLE void updateMemo(const Memo &memo);
    Q_INVOKABLE void deleteMemo(int id);
    // A source with an empty answer to every question; async is ignored.
    Q_INVOKABLE void addSource(const Source &data, bool async = false);
    Q_INVOKABLE void deleteSource(int sourceId);
    // A new icon or title of a listed source; nothing for a source that is not listed.
    Q_INVOKABLE void updateSourceIcon(int sourceId, const QString &icon);
    Q_INVOKABLE void updateSourceTitle(int sourceId, const QString &title);
    // A new motif from the map's "parentMotifId", "title", "x" and "y".
    Q_INVOKABLE void addMotif(const QVariantMap &data);
    // Nothing for a motif without id, or emitted; groups is ignored (group membership changes
    // through the group methods).
    Q_INVOKABLE void updateMotif(const Motif &motif, const QVariantList &groups = QVariantList());
    // The motif with its child motifs, codings, group links and key bindings.
    Q_INVOKABLE void deleteMotif(int motifId);
    // A question with an empty answer for every source; async is ignored.
    Q_INVOKABLE void addQuestion(const Question &data, bool async = false);
    Q_INVOKABLE void updateQuestion(const Question &data);
    // Builds nothing: the questions editor reorders by updating two questions' orders.
    Q_INVOKABLE void updateQuestionsOrder(const QVariantList &orderedQuestionIds);
    Q_INVOKABLE void deleteQuestion(int questionId, bool async = false);
    Q_INVOKABLE void addAnswer(const QuestionAnswer &data);
    Q_INVOKABLE void updateAnswer(const QuestionAnswer &data, bool async = false);
    Q_INVOKABLE void addMetadataKey(const SourceMetadataKey &model, bool async = false);
    Q_INVOKABLE void updateMetadataKey(const SourceMetadataKey &model, bool async = false);
    Q_INVOKABLE void deleteMetadataKey(int keyId);
    Q_INVOKABLE void addMetadataValue(const SourceMetadataValue &model);
    Q_INVOKABLE void updateMetadataValue(const SourceMetadataValue &model);
    Q_INVOKABLE void deleteMetadataValue(int valueId);
    // The key by name with one value, linked to the source when sourceId is above 0.
    Q_INVOKABLE void addMetadataKeyAndValue(const QString &inlineKey, const QVariant &inlineValue,
                                            int sourceId = 0);
    Q_INVOKABLE void addMetadataKeyAndValues(const QString &inlineKey,
                                             const QVariantList &inlineValues);
    // Gives the source the value: a single-choice key's existing link changes its value (nothing
    // when it has that value already); otherwise a new link.
    Q_INVOKABLE void addMetadata(int keyId, int valueId, int sourceId);
    Q_INVOKABLE void deleteMetadata(int metadataId);
    // Every value of the key that the source holds.
    Q_INVOKABLE void deleteMetadata(int keyId, const Source &source);

    // A top-level copy of the motif with copies of its codings. Emits nothing extra.
    Q_INVOKABLE void duplicateMotif(int motifId);
    // Merges the first motif into the second under the new name. Emits nothing extra.
    Q_INVOKABLE void mergeMotifs(int motifId1, int motifId2, const QString &newMotifName);
    // Renames the listed group groupId, or makes a new group with the title when groupId is not
    // listed. Emits nothing extra.
    Q_INVOKABLE void addGroup(int groupId, const QString &title);
    // The group with the links of its motifs.
    Q_INVOKABLE void deleteGroup(int modelId);
    // Puts the motif into the group unless it is there already. Emits nothing extra.
    Q_INVOKABLE void addMotifGroup(int motifId, int groupId);
    // Takes the motif out of the group if it is there. Emits nothing extra.
    Q_INVOKABLE void deleteMotifGroup(int motifId, int groupId);
    // Binds the key, exactly as given, to the motif; a motif id below 1 unbinds it, an empty key
    // does nothing.
    Q_INVOKABLE void setMotifShortcut(const QString &key, int motifId);

    // One step that imports the rows of the model's CSV file as sources; nothing without a model
    // or without data rows. Whether the step's command was made (it may still be discarded).
    Q_INVOKABLE bool importSourcesFromCSV(TransposedCSVImportModel *model);

    // Deletes every command on the stack: nothing is left to undo or redo. A macro in progress
    // ends and its queued commands are deleted unrun. Emits nothing extra.
    Q_INVOKABLE void clearStack();

signals:
    void canUndoChanged();
    void canRedoChanged();
    void undoTextChanged();
    void redoTextChanged();
    void countChanged();
    void indexChanged();

public slots:
    void redo();
    void undo();

private:
    // Ends a macro in progress without pushing anything: its queued commands are deleted unrun.
    void dropMacro();
    void emitUndoRedoChanged();

    TPJFile *m_file;
    QUndoStack *m_stack;
    bool m_inMacro = false;
    QString m_macroText;
    QList<FileManipulationCommand *> m_pending;
};
