#pragma once

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <functional>

class CsvTableModel;
struct ImportSourceRegistry;
#include "questionanswer.h"

class QClipboard;
class QEventLoop;
class TPJFile;
class UndoManager;
namespace Search {
class SourceSearch;
}

// The controller that the QML interface reaches as "appHelper": the operations that belong to no
// entity model, and three pieces of application-wide state that QML binds to (clipboard text,
// the start-up file, touch screen).
class AppHelper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(
        bool clipboardContainsText READ clipboardContainsText NOTIFY clipboardContainsTextChanged)
    Q_PROPERTY(QString userInvokedFile READ userInvokedFile NOTIFY userInvokedFileChanged)
    Q_PROPERTY(bool isTouchEnabledDevice READ isTouchEnabledDevice NOTIFY dummySignal)
    Q_PROPERTY(QString region READ region CONSTANT)
    // The user manual's address; empty when the build names none.
    Q_PROPERTY(QUrl manualUrl READ manualUrl CONSTANT)
    // The web site of the REFI-QDA exchange standard, which the export dialog links to.
    Q_PROPERTY(QUrl qdaStandardUrl READ qdaStandardUrl CONSTANT)

public:
    AppHelper(UndoManager *undoManager, TPJFile *file, QObject *parent = nullptr);

    bool clipboardContainsText() const { return m_clipboardContainsText; }
    QString userInvokedFile() const { return m_userInvokedFile; }
    // True when one of the input devices is a touch screen (touch pads do not count).
    bool isTouchEnabledDevice() const;

    // Replaces the start-up file as the platform asked (no checks); signals only a change.
    void setUserInvokedFile(const QString &path);

    // The start-up file named by a program's arguments: with more than one argument, the
    // absolute path of the last one when it is an existing, writable plain file with the
    // suffix "tpj" in any letter case; otherwise empty.
    static QString startupFileFromArguments(const QStringList &arguments);
    // Opaque black for a light background, opaque white for a dark one.
    static QColor contrastFontColorStatic(const QColor &background);
    // The folder in which the synonyms file is looked for as "../Resources/synonyms.db";
    // the program's folder unless a test sets another.
    static QString programFolder();
    static void setProgramFolderForTesting(const QString &folder);

    // The WebSocket time-out of the service client, in milliseconds.
    Q_INVOKABLE int wsTimeout() const;
    Q_INVOKABLE QColor contrastFontColor(const QColor &background) const;
    Q_INVOKABLE QColor memoColor() const;
    Q_INVOKABLE void dumpObject(const QVariant &o) const;
    // Sets the author that new undoable commands stamp on what they create.
    Q_INVOKABLE void setCurrentAuthor(const QString &author);
    Q_INVOKABLE void setClipboardText(const QString &text);
    Q_INVOKABLE void processEvents();
    Q_INVOKABLE void clearUserInvokedFile();
    Q_INVOKABLE QString applicationVersion() const;
    // Whether `path` names an existing folder into which files can be written.
    Q_INVOKABLE bool isDirectoryWritable(const QString &path) const;
    // The licence texts of the program and of its embedded fonts.
    Q_INVOKABLE QString aboutDialogContent() const;

    // A path from QML as a local path: a leading "file://" is dropped.
    static QString localPath(const QString &path);
    // Kept temporary folders for a report and a word cloud; empty when none can be made.
    Q_INVOKABLE QString createReportFolder() const;
    Q_INVOKABLE QString createWordCloudFolder() const;
    // Removes, with its content, a folder that createReportFolder() or createWordCloudFolder()
    // made in this process; any other existing path is refused (false) and kept. A folder that
    // does not exist counts as removed.
    Q_INVOKABLE bool deleteFolder(const QString &path) const;
    static bool _deleteFolder(const QString &path);
    // Makes the folder and any missing parents; true when it exists afterwards.
    Q_INVOKABLE static bool createPath(const QString &path);
    // Copies a file, or a folder with everything in it (hidden entries too), to `destination`.
    // A folder's destination is made inside its existing parent; an existing file is replaced
    // only by a complete copy. A destination inside the source folder is refused.
    static bool copyRecursively(const QString &source, const QString &destination);
    // Writes every source of the open project with its codings into one Word document at the
    // file (".docx" appended unless it ends so in any letter case) and opens it; false for a
    // folder or a failed export, which leaves an existing file as it was.
    Q_INVOKABLE bool exportDocx(const QUrl &file);
    // Writes one Word document per source into the folder, named by id and title (or by the
    // source's export GUID), and opens the folder when asked; false when a document failed.
    Q_INVOKABLE bool exportDocxWithSeparateSources(const QUrl &folder, bool open = true,
                                                   bool useGUID = false, bool includeTitle = true);
    // The titles of the sources that the last per-source export could not write.
    Q_INVOKABLE QStringList exportFailures() const { return m_exportFailures; }
    // Asks for one existing file, starting in the documents folder; its URL, empty when none was
    // chosen. Tests answer through the chooser hook.
    Q_INVOKABLE QString chooseFile(const QString &caption, const QString &filter) const;
    // Writes the report's data file of the open project into the folder, copies the page's files
    // next to it and runs the report viewer on the page until it is closed; true when the data
    // file was written and every copy succeeded.
    Q_INVOKABLE bool writeReportData(const QString &reportFolder, const QVariantList &criteria,
                                     bool generateHierarchyViews, bool generateOverlapViews);
    // The viewer that writeReportData() runs on a finished report page; none shows nothing.
    using ReportViewerRunner = std::function<void(const QString &page, const QString &folder)>;
    static void setReportViewer(ReportViewerRunner runner);
    // Writes the word cloud's data file of the open project into the folder, copies the page's
    // files next to it and runs the viewer in its word-cloud mode on the page until it is closed;
    // true when the data file was written and every copy succeeded.
    Q_INVOKABLE bool writeWordCloudData(const QString &folder);
    // The viewer that writeWordCloudData() runs on a finished page; by default the report viewer
    // in its word-cloud mode.
    static void setWordCloudViewer(ReportViewerRunner runner);
    // Saves the picture of a QML item's grab result, cropped to what is not transparent, as PNG.
    Q_INVOKABLE bool saveGrabbedItem(QObject *grabResult, const QString &outputFile) const;
    // Saves the picture of a Qt Quick window, cropped to what is not white, as PNG.
    Q_INVOKABLE void grab(QObject *window, const QString &outputFile) const;
    // A free place on the canvas for a new top-level motif: {"x", "y"}, on a grid of 5 by 8.
    Q_INVOKABLE QVariantMap calculateNewMotifPosition(int canvasWidth, int canvasHeight) const;
    // A random point inside a free grid cell (a cell that no top-level motif lies in or on),
    // or a random point on the canvas when no cell is free, unless `noRandomFallback` is set:
    // then (-1, -1), as on a canvas no larger than one cell.
    QPoint calculateNewMotifPosition(int canvasWidth, int canvasHeight, int cellWidth,
                                     int cellHeight, bool noRandomFallback) const;
    // Makes the placement's random values repeat from a known start.
    static void seedPlacement(quint32 seed);

    // The cloud calls: each waits for the service's answer and hands QML its result map, whose
    // "value" is JSON text. The sign-in's "value" holds only the account, without its tokens.
    Q_INVOKABLE QVariantMap login(const QString &email, const QString &password);
    Q_INVOKABLE QVariantMap projects();
    Q_INVOKABLE QVariantMap projectsShared();
    Q_INVOKABLE QVariantMap createNewProject(const QString &title);
    Q_INVOKABLE QVariantMap removeProject(const QString &uuid);
    Q_INVOKABLE QVariantMap uploadProject(const QString &path);
    // Starts the local service (remote false) or reaches the cloud, and connects.
    Q_INVOKABLE bool connectToServer(bool remote);
    Q_INVOKABLE bool downloadProject(const QString &uuid, const QUrl &file);
    // The signed-in user's region; no change signal, read anew each time. QML reads it as the
    // property "region" (which hides an invokable of the same name there) or calls
    // currentRegion().
    QString region() const;
    Q_INVOKABLE QString currentRegion() const { return region(); }
    Q_INVOKABLE bool isTestMode() const { return false; }
    Q_INVOKABLE QString hostNotFoundErrorTr(const QString &host) const;

    // The product's web pages under the web-site address, in the system's browser.
    Q_INVOKABLE void goToWebsite();
    Q_INVOKABLE bool manageAccount();
    Q_INVOKABLE bool manageProjects();
    Q_INVOKABLE bool passwordReset();
    Q_INVOKABLE bool openUrl(const QUrl &url);
    // The web-site address that the pages are found under; the build's unless a test sets one.
    static void setWebSiteForTesting(const QString &address);
    QUrl manualUrl() const;
    // The manual's address; the build's unless a test sets one.
    static void setManualUrlForTesting(const QString &address);

    // Imports. A pair is a map of "question" and "answer" texts. Splits a text at the markers
    // into pairs; with noLoadedFile, or in single-question mode, the whole text is one pair.
    QVariantList importQuestions(const QString &text, const QString &questionMarker,
                                 const QString &answerMarker, bool noLoadedFile);
    // The pairs of a file's text (chosen by its suffix); nothing is read when the markers are
    // needed and one is empty.
    Q_INVOKABLE QVariantList importQuestions(const QUrl &file, const QString &questionMarker,
                                             const QString &answerMarker,
                                             bool noLoadedFile = false);
    Q_INVOKABLE QVariantList importQuestionsFromClipboard(const QString &questionMarker,
                                                          const QString &answerMarker);
    // Stores the pairs as one new source through the undo manager; whether it pushed (or, in a
    // macro, queued) the command.
    Q_INVOKABLE bool saveImportedQuestions(const QString &sourceTitle,
                                           const QVariantList &questions);
    // Asks for a folder or for files, and imports them with empty markers.
    Q_INVOKABLE void batchImportQuestions(bool selectWholeFolder);
    // Imports the folder's readable text, RTF and DOCX files, sorted by name.
    Q_INVOKABLE int batchImportQuestions(const QUrl &folder, const QString &questionMarker,
                                         const QString &answerMarker, bool showInfo = true);
    // Imports each file as one source, as one undo step; the number of sources stored. One
    // import runs at a time: a call while one runs returns 0 at once.
    Q_INVOKABLE int batchImportQuestions(const QList<QUrl> &files, const QString &questionMarker,
                                         const QString &answerMarker, bool showInfo = true);
    // The header cells of a CSV file: {"cellValue", "cellType"}, cellType false for a header
    // that holds "?".
    Q_INVOKABLE QVariantList importCSVHeader(const QUrl &file);
    // Asks for one existing file, starting in the documents folder; its URL, or an empty URL
    // when the chooser was cancelled.
    Q_INVOKABLE QUrl chooseFileToOpen(const QString &caption, const QString &filter) const;
    // A source title from a file name: no folder, no last suffix.
    static QString importTitle(const QString &path);
    bool isImporting() const { return m_importing; }
    // Writes the open project as a REFI-QDA archive at the path, ".qdpx" appended unless the path
    // ends with it in any letter case; an existing file there is replaced only by a complete
    // archive. False when nothing was written.
    Q_INVOKABLE bool exportQDPX(QString path);
    // Reads a REFI-QDA archive into a new project named by the project information ("name": the
    // file path in local mode, the title in the cloud), with the password (none when empty).
    // In local mode an existing file is replaced only once the new project has been written;
    // a folder, or the open project's file, is refused with "Unable to overwrite project.".
    // The Message's map; after a success, "notice" tells what the import left out (empty when
    // nothing).
    Q_INVOKABLE QVariantMap importQDPX(const QString &archivePath, const QJsonObject &projectInfo,
                                       const QString &author, int canvasWidth, int canvasHeight,
                                       const QString &password = QString());
    // Asks for a file to save, starting in the documents folder; its local path, or empty when
    // the chooser was cancelled.
    Q_INVOKABLE QString chooseFileToSave(const QString &caption, const QString &filter) const;
    QUrl qdaStandardUrl() const;

    // Runs the source search with the panel's options as flags (1 whole words, 2 coded text
    // only, 4 alternative endings); the results come through the three search signals, emitted
    // while the call runs.
    Q_INVOKABLE void search(const QString &term, int sourceId, bool wholeWords,
                            bool alternativeEndings, bool searchCodedTextOnly,
                            const QStringList &synonyms, const QVariantList &queryCriteria,
                            bool isAndOperator);
    // That answer cut to [start, start + length), with the last search's matches marked.
    Q_INVOKABLE QuestionAnswer extendedSearchResult(int sourceId, int questionId, int start,
                                                    int length);
    // The words that share a sense with the trimmed word, each as {"category", "synonym"}.
    Q_INVOKABLE QVariantList synonyms(const QString &word) const;
    // The search flags of the panel's three switches.
    static int searchFlags(bool wholeWords, bool alternativeEndings, bool searchCodedTextOnly);
    Search::SourceSearch *sourceSearch();

signals:
    void searchResultsAvailable(const QVariantList &results);
    void searchStarted();
    void searchFinished();
    void clipboardContainsTextChanged();
    void userInvokedFileChanged();
    void dummySignal();
    void csvImportProgress(int record, int of, int progress, bool finished);

private slots:
    void clipboardDataChanged();

private:
    void openSynonyms();
    // Installs this controller as the one that the project exports see.
    void installExportController();
    static bool openPage(const QString &path, const char *failure);

    TPJFile *m_file;
    UndoManager *m_undoManager;
    QEventLoop *m_eventLoop;
    QClipboard *m_clipboard;
    CsvTableModel *m_csvModel = nullptr;
    bool m_importing = false;
    // What reading the last file imported left out, replaced or had to guess.
    QStringList m_importNotes;
    // The questions and sources of the running batch, which all its imports share.
    ImportSourceRegistry *m_importRegistry = nullptr;
    // Raised whenever a project is opened or closed; a batch import ends when it changes.
    int m_projectChanges = 0;
    bool m_clipboardContainsText = false;
    QString m_userInvokedFile;
    QStringList m_exportFailures;
    Search::SourceSearch *m_sourceSearch = nullptr;
};
