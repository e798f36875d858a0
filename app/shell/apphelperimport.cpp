// The controller's imports: texts, files, folders and the clipboard split into question and
// answer pairs and stored as new sources; the header preview of a CSV file.

#include "apphelper.h"

#include "chooserhook.h"
#include "csvtablemodel.h"
#include "filetextextractor.h"
#include "helper.h"
#include "importsourcecommand.h"
#include "logcategories.h"
#include "tpjfile.h"
#include "undomanager.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>
#include <QStandardPaths>

#include <memory>

namespace {

// Counted in QString's 16-bit units and without the dots that wholeTextTitle() appends, so a
// shortened title has 103.
constexpr int TitleLength = 100;

QVariantMap pair(const QString &question, const QString &answer)
{
    return {{QStringLiteral("question"), question}, {QStringLiteral("answer"), answer}};
}

QString wholeTextTitle(const QString &text)
{
    // A text of exactly 100 units is kept whole; one of 101 loses its last unit and gains the
    // dots.
    return text.size() <= TitleLength ? text : text.left(TitleLength) + QStringLiteral("...");
}

QString pathOf(const QUrl &url)
{
    // A path passed as text has no "file" scheme, so it is taken as it stands.
    return url.isLocalFile() ? url.toLocalFile() : url.toString();
}

// The pairs of a plain text with their answers in the answers' rich-text form, so that what the
// text holds ("<laughter>", "&") stays text.
QVariantList withPlainAnswers(QVariantList pairs)
{
    // The list is a copy owned by this function, so the caller's pairs are unaffected.
    for (QVariant &pair : pairs) {
        QVariantMap map = pair.toMap();
        const QString answer = map.value(QStringLiteral("answer")).toString();
        map.insert(QStringLiteral("answer"), Helper::richTextOfPlainText(answer));
        // toMap() returned a copy, so the changed map has to be put back into the list.
        pair = map;
    }
    return pairs;
}

// The importer of the running batch, whatever goes wrong on the way out.
class ImportGuard
{
public:
    // The flag is referenced, not copied, so it must outlive the guard; here it is a member of the
    // controller, whose method holds the guard.
    explicit ImportGuard(bool &flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    ~ImportGuard() { m_flag = false; }
    // A second guard on the same flag would clear it while the batch is still running.
    ImportGuard(const ImportGuard &) = delete;
    ImportGuard &operator=(const ImportGuard &) = delete;

private:
    bool &m_flag;
};

} // namespace

QVariantList AppHelper::importQuestions(const QString &text, const QString &questionMarker,
                                        const QString &answerMarker, bool noLoadedFile)
{
    if (text.isEmpty()) {
        qCDebug(fileImport) << "No question found - empty text!";
        return {};
    }
    // The markers are not looked at here, so they may be empty; the text is stored untrimmed and
    // its beginning also serves as the question.
    if (noLoadedFile || (m_file && m_file->singleQuestionMode()))
        return {pair(wholeTextTitle(text), text)};
    // An empty marker would be found at whatever position the search starts from, so it cannot
    // separate anything.
    if (questionMarker.isEmpty()) {
        qCDebug(fileImport) << "Question marker is empty!";
        return {};
    }
    if (answerMarker.isEmpty()) {
        qCDebug(fileImport) << "Answer marker is empty!";
        return {};
    }

    // Text in front of the first question marker belongs to no pair and is dropped.
    int questionAt = text.indexOf(questionMarker);
    if (questionAt < 0) {
        qCDebug(fileImport) << "No question found!";
        return {};
    }
    // Searching behind the question marker lets both markers be the same: with "#" for both,
    // "#A#B#C#D" gives A with B and C with D.
    int answerAt = text.indexOf(answerMarker, questionAt + questionMarker.size());
    if (answerAt < 0) {
        qCDebug(fileImport) << "No answer found!";
        return {};
    }

    QVariantList pairs;
    // On entry both positions point at found markers. With "Q:" and "A:", the text
    // "Q:Who?A:MeQ:Why?A:No" starts at 0 and 6: the question is the 4 characters from 2, the next
    // question marker is at 10, and the answer is the 2 characters from 8.
    for (;;) {
        const int questionStart = questionAt + questionMarker.size();
        const QString question = text.mid(questionStart, answerAt - questionStart).trimmed();
        const int answerStart = answerAt + answerMarker.size();
        const int nextQuestion = text.indexOf(questionMarker, answerStart);
        // The last answer runs to the end of the text.
        const int answerEnd = nextQuestion < 0 ? text.size() : nextQuestion;
        const QString answer = text.mid(answerStart, answerEnd - answerStart).trimmed();
        // A pair without a question is skipped together with its answer, while an empty answer is
        // kept.
        if (question.isEmpty())
            qCDebug(fileImport) << "Empty question!";
        else
            pairs.append(pair(question, answer));
        if (nextQuestion < 0)
            break;
        const int nextAnswer = text.indexOf(answerMarker, nextQuestion + questionMarker.size());
        // A last question that has no answer marker is left out; the pairs before it are still
        // returned.
        if (nextAnswer < 0)
            break;
        questionAt = nextQuestion;
        answerAt = nextAnswer;
    }
    return pairs;
}

QVariantList AppHelper::importQuestions(const QUrl &file, const QString &questionMarker,
                                        const QString &answerMarker, bool noLoadedFile)
{
    const bool singleQuestion = m_file && m_file->singleQuestionMode();
    // Checked before the file is opened, so a call that could not yield pairs does no reading.
    if (!noLoadedFile && !singleQuestion && (questionMarker.isEmpty() || answerMarker.isEmpty())) {
        qCDebug(fileImport) << "Answer and/or question marker is empty!";
        return {};
    }
    FileTextExtractor extractor(pathOf(file));
    const QString text = extractor.extractText();
    // Kept in a member because the return value carries only the pairs; the batch import reads the
    // notes right after this call.
    m_importNotes = extractor.notes();
    if (!extractor.couldOpen()) {
        qCDebug(fileImport) << "Cannot open file in read-only mode" << file;
        return {};
    }
    const QVariantList pairs = importQuestions(text, questionMarker, answerMarker, noLoadedFile);
    // Rich text already has the form that answers are stored in; escaping it again would turn its
    // tags into visible text.
    return extractor.isRichText() ? pairs : withPlainAnswers(pairs);
}

QVariantList AppHelper::importQuestionsFromClipboard(const QString &questionMarker,
                                                     const QString &answerMarker)
{
    // The clipboard is read as plain text, so its answers get the same conversion as those of a
    // plain file.
    const QString text
        = FileTextExtractor::withoutDroppedControls(QGuiApplication::clipboard()->text(), nullptr);
    return withPlainAnswers(importQuestions(text, questionMarker, answerMarker, false));
}

bool AppHelper::saveImportedQuestions(const QString &sourceTitle, const QVariantList &questions)
{
    if (questions.isEmpty()) {
        qCDebug(fileImport) << "Cannot save imported questions. Empty list passed!";
        return false;
    }
    if (!m_undoManager || !m_file)
        return false;
    // Outside a batch the registry pointer is null; within one, its commands share the registry
    // that batchImportQuestions() holds on its stack.
    auto *command = new ImportSourceCommand(sourceTitle, questions, m_importRegistry, m_file);
    // A batch whose project was closed while the command was prepared stores nothing.
    if (m_importing && !m_undoManager->isInMacro()) {
        // The command has not been handed to the undo manager yet, so it still belongs to this
        // method.
        delete command;
        return false;
    }
    // The command must not be used after this call, which may have deleted it.
    return m_undoManager->pushIfValidOrDelete(command);
}

void AppHelper::batchImportQuestions(bool selectWholeFolder)
{
    // Tested before a chooser opens, so the user is not asked for files that would then be
    // ignored.
    if (m_importing)
        return;
    if (selectWholeFolder) {
        const QString caption = tr("Import Sources from Folder");
        QString folder;
        if (ChooserHook::isSet())
            folder = ChooserHook::answer({ChooserHook::Kind::Folder, caption, QString(), QString()})
                         .value(0);
        else
            folder = QFileDialog::getExistingDirectory(nullptr, caption, QString(),
                                                       QFileDialog::ShowDirsOnly);
        // The empty markers are accepted only in single-question mode, where a file becomes one
        // pair; otherwise its import yields no pairs and stores nothing.
        if (!folder.isEmpty())
            batchImportQuestions(QUrl::fromLocalFile(folder), QString(), QString(), true);
        return;
    }

    const QString caption = tr("Import Multiple Sources");
    const QString filter = QStringLiteral("*.txt *.docx *.rtf *.pdf");
    const QStringList chosen
        = ChooserHook::isSet()
              ? ChooserHook::answer({ChooserHook::Kind::OpenFiles, caption, QString(), filter})
              : QFileDialog::getOpenFileNames(nullptr, caption, QString(), filter);
    // A cancelled chooser gives an empty list, and then neither the progress window nor the
    // closing message appears.
    if (chosen.isEmpty())
        return;
    QList<QUrl> files;
    for (const QString &path : chosen)
        files.append(QUrl::fromLocalFile(path));
    batchImportQuestions(files, QString(), QString(), true);
}

int AppHelper::batchImportQuestions(const QUrl &folder, const QString &questionMarker,
                                    const QString &answerMarker, bool showInfo)
{
    if (m_importing)
        return 0;
    const QDir dir(pathOf(folder));
    // Subfolders are not searched. The name patterns ignore letter case, as QDir does unless told
    // otherwise, and the order by name becomes the order of import.
    const QFileInfoList entries = dir.entryInfoList({QStringLiteral("*.txt"),
                                                     QStringLiteral("*.rtf"),
                                                     QStringLiteral("*.docx")},
                                                    QDir::Files | QDir::Readable, QDir::Name);
    QList<QUrl> files;
    for (const QFileInfo &entry : entries)
        files.append(QUrl::fromLocalFile(entry.absoluteFilePath()));
    // An empty list is passed on too, so a folder without matching files still ends with a message
    // of 0 sources when showInfo is set.
    return batchImportQuestions(files, questionMarker, answerMarker, showInfo);
}

int AppHelper::batchImportQuestions(const QList<QUrl> &files, const QString &questionMarker,
                                    const QString &answerMarker, bool showInfo)
{
    if (m_importing || !m_undoManager)
        return 0;
    // Set before the first event is processed: processEvents() below can run code that calls an
    // import again, and that call then returns 0.
    const ImportGuard guard(m_importing);
    // Compared after the steps that let events run; a different value means that the project this
    // batch began with is no longer the open one.
    const int projectChanges = m_projectChanges;

    // No parent, and nothing else of the interface answers while it is shown.
    auto progress = std::make_unique<QProgressDialog>(tr("Importing sources..."), tr("Cancel"), 0,
                                                      files.size());
    progress->setWindowModality(Qt::ApplicationModal);
    // QProgressDialog otherwise waits a few seconds before it shows itself.
    progress->setMinimumDuration(0);
    progress->setObjectName(QStringLiteral("importProgress"));
    progress->show();

    ImportSourceRegistry registry;
    // Points at a local object, so it has to be reset before this method returns.
    m_importRegistry = &registry;
    QStringList notes;
    // Groups the commands into one undo step; saveImportedQuestions() also relies on the open
    // macro to tell that the project is still there.
    m_undoManager->beginMacro(tr("Batch Import Sources"));
    int count = 0;
    int value = 0;
    progress->setValue(value);
    for (const QUrl &file : files) {
        progress->setValue(++value);
        // Lets a click on Cancel arrive before the next file is read. Cancelling ends the loop but
        // keeps the sources stored so far, which still form one undo step.
        QCoreApplication::processEvents();
        if (progress->wasCanceled() || projectChanges != m_projectChanges)
            break;
        const QVariantList pairs = importQuestions(file, questionMarker, answerMarker, false);
        // Collected even when the file gave no pairs, since the notes may explain why.
        if (!m_importNotes.isEmpty())
            notes.append(QStringLiteral("%1: %2").arg(QFileInfo(pathOf(file)).fileName(),
                                                      m_importNotes.join(QStringLiteral("; "))));
        QCoreApplication::processEvents();
        // Asked again between reading and storing, so that pairs read for one project are not
        // stored in another.
        if (projectChanges != m_projectChanges)
            break;
        const bool stored = saveImportedQuestions(importTitle(pathOf(file)), pairs);
        QCoreApplication::processEvents();
        // May count a source whose project closes in the events just handled; the total is set to
        // 0 after the loop in that case.
        if (stored)
            ++count;
        if (projectChanges != m_projectChanges)
            break;
    }
    // Every way out of the loop is a break, so this reset and the closing of the macro are reached
    // after a cancellation too.
    m_importRegistry = nullptr;
    m_undoManager->endMacro();
    // The undo manager dropped the macro's queue with the project: nothing was stored.
    if (projectChanges != m_projectChanges)
        count = 0;
    progress->setValue(files.size());
    // Destroyed before the message box opens, so that no second modal window stays in front of it.
    progress.reset();

    if (showInfo) {
        QString text = tr("%1 Source(s) have successfully been imported.").arg(count);
        // What reading a file left out or had to guess, file by file.
        if (!notes.isEmpty())
            text += QStringLiteral("\n\n") + notes.join(QLatin1Char('\n'));
        QMessageBox box(QMessageBox::Information, tr("Information"), text, QMessageBox::Ok);
        box.setObjectName(QStringLiteral("importInformation"));
        // Waits until the box is closed. The guard is still alive meanwhile, so a new import
        // cannot start behind it.
        box.exec();
    }
    return count;
}

QString AppHelper::importTitle(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // "talk.v2.txt" becomes "talk.v2" and "notes" stays as it is, while ".txt" gives an empty
    // title.
    return dot < 0 ? name : name.left(dot);
}

QUrl AppHelper::chooseFileToOpen(const QString &caption, const QString &filter) const
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString chosen
        = ChooserHook::isSet()
              ? ChooserHook::answer({ChooserHook::Kind::OpenFile, caption, folder, filter}).value(0)
              : QFileDialog::getOpenFileName(nullptr, caption, folder, filter);
    // Built with fromLocalFile(), so that characters such as "#" or "%" in a file name are not
    // read as parts of a URL.
    return chosen.isEmpty() ? QUrl() : QUrl::fromLocalFile(chosen);
}

QVariantList AppHelper::importCSVHeader(const QUrl &file)
{
    // Made on the first call and reused afterwards; as its parent, the controller deletes it.
    if (!m_csvModel)
        m_csvModel = new CsvTableModel(this);
    m_csvModel->setSource(pathOf(file), true, QLatin1Char(','));
    QVariantList cells;
    for (int column = 0; column < m_csvModel->columnCount(); ++column) {
        QString text = m_csvModel->headerData(column, Qt::Horizontal).toString();
        // One pair of enclosing quotes is taken off: "Age" in quotes becomes Age. For a cell that
        // is a single quote mark the length is -1, which mid() reads as "to the end", and the
        // result is empty.
        if (text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
            text = text.mid(1, text.size() - 2);
        cells.append(QVariantMap{{QStringLiteral("cellValue"), text},
                                 {QStringLiteral("cellType"), !text.contains(QLatin1Char('?'))}});
    }
    // The count only: a header can hold a million cells.
    qCDebug(fileImport) << "CSV header:" << cells.size() << "columns";
    return cells;
}
