#pragma once

#include "highlight.h"
#include "memo.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

class DocumentChangeTrackerPrivate;
class QuestionAnswer;
class QQuickItem;
class QTextDocument;
class QTimer;
class TessaroTextEdit;
class UndoManager;
struct ProcessChangeArgumentContainer;

// Keeps the codings and memos of an answer in place while the answer's text is edited in a text
// item. Every edit that moves text is recorded with a snapshot of the codings and memos moved
// along; the document's own undo and redo bring the snapshot of that state back. The latest
// snapshot is shown 500 ms after the last edit that changed codings, and saveChanges() turns the
// whole edit into one undo step.
class DocumentChangeTracker : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QQuickItem *target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(QObject *undoManager READ undoManager WRITE setUndoManager NOTIFY undoManagerChanged)
    Q_PROPERTY(bool trackChanges READ trackChanges WRITE setTrackChanges NOTIFY trackChangesChanged)
    Q_PROPERTY(bool trackHighlights READ trackHighlights WRITE setTrackHighlights)

public:
    explicit DocumentChangeTracker(QObject *parent = nullptr);
    ~DocumentChangeTracker() override;

    QQuickItem *target() const;
    // Watches the item's document when it is a text item; anything else detaches.
    void setTarget(QQuickItem *item);
    QObject *undoManager() const;
    void setUndoManager(QObject *manager);
    bool trackChanges() const { return m_trackChanges; }
    void setTrackChanges(bool track);
    bool trackHighlights() const { return m_trackHighlights; }
    void setTrackHighlights(bool track) { m_trackHighlights = track; }

    // Saves the document's plain text as the answer; codings and memos stay as stored.
    Q_INVOKABLE void saveAnswer();
    // Saves the edited text with the codings it moved, deleted and merged, and the memos it
    // moved, as one undo step; nothing when nothing changed.
    Q_INVOKABLE void saveChanges();
    // Forgets the recorded changes; the initial and current snapshots stay.
    Q_INVOKABLE void discardChanges();
    // Reads the codings and memos of the target's answer and shows the codings.
    Q_INVOKABLE void loadInitialHighlights();
    Q_INVOKABLE bool hasChanges() const;

    // The snapshot of the last recorded change, or the initial codings.
    QList<Highlight> highlights() const;
    // Copies of the current codings that an edit changed.
    QList<Highlight> getDirty() const;
    // Copies of the initial codings that the current ones no longer hold unchanged.
    QList<Highlight> getHighlightsToDelete() const;
    // Copies of the current memos whose range differs from the loaded one.
    QList<Memo> getMovedMemos() const;
    bool isDirtyOrNotPresentInCurrent(int id) const;
    // The codings that are shown and saved.
    QList<Highlight> currentHighlights() const;
    QList<Memo> currentMemos() const;
    int sourceId() const;
    int questionId() const;

    // Takes the codings and memos as if loaded from the service, without showing them.
    void setInitialHighlights(const QList<Highlight> &highlights, const QList<Memo> &memos = {});
    void processChange(const ProcessChangeArgumentContainer &change);

signals:
    void targetChanged();
    void undoManagerChanged();
    void trackChangesChanged();
    void sourceIdChanged();
    void questionIdChanged();
    void highlightsChanged();
    void freshHighlightsAvailable(QList<Highlight> highlights);

private slots:
    void documentContentsChanged(int position, int removed, int added);
    void onFreshHighlightsAvailable(QList<Highlight> highlights);
    void applyFreshHighlights();

private:
    // The stored answer of the target's text, or an invalid one.
    QuestionAnswer targetAnswer() const;

    QPointer<TessaroTextEdit> m_target;
    QPointer<QTextDocument> m_document;
    QPointer<UndoManager> m_undoManager;
    bool m_trackChanges = false;
    bool m_trackHighlights = true;
    QTimer *m_freshTimer;
    std::unique_ptr<DocumentChangeTrackerPrivate> d;
};
