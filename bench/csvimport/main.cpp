// The CSV import of 5,000 rows of 5 Question and 5 Property columns (20 values each) into an
// empty structured project: the undo manager's importSourcesFromCSV until the reloaded source
// model holds the 5,000 sources, against a bare QWebSocket client that stores the same 55,110
// rows (and removes the blank question) as mutations, one to a message as ours sends them, and
// awaits every reply. Each side on its own local service and its own project, in memory
// (/dev/shm).

#include "bareserviceclient.h"
#include "benchsupport.h"
#include "filemanipulationcommand.h"
#include "graphqltext.h"
#include "projectgenerator.h"
#include "question.h"
#include "questionanswer.h"
#include "rowwait.h"
#include "source.h"
#include "sourcemetadata.h"
#include "sourcemetadatakey.h"
#include "sourcemetadatavalue.h"
#include "tpjfile.h"
#include "transposedcsvimportmodel.h"
#include "undomanager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

constexpr int Rows = 5000;
constexpr int Columns = 5;
constexpr int ValuesPerKey = 20;
constexpr int Runs = 1;

int fail(const char *what)
{
    std::fprintf(stderr, "bench_csvimport: %s\n", what);
    return 1;
}

QString answer(int row, int column)
{
    return QStringLiteral("Answer %1 to question %2, with a few words more to read.")
        .arg(row)
        .arg(column);
}

QString value(int row, int column)
{
    return QStringLiteral("value %1").arg((row * 7 + column * 3) % ValuesPerKey);
}

QByteArray csvFile()
{
    QStringList header;
    for (int column = 1; column <= Columns; ++column)
        header << QStringLiteral("Question %1?").arg(column);
    for (int column = 1; column <= Columns; ++column)
        header << QStringLiteral("Property %1").arg(column);
    QString text = header.join(QLatin1Char(',')) + QLatin1Char('\n');
    for (int row = 0; row < Rows; ++row) {
        QStringList cells;
        for (int column = 1; column <= Columns; ++column)
            cells << answer(row, column);
        for (int column = 1; column <= Columns; ++column)
            cells << value(row, column);
        text += cells.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return text.toUtf8();
}

// The mutations that store what the import stores, with ids counted from 1 in a project whose
// only row is the blank question 1.
QStringList bareMutations()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QString author = QStringLiteral("bench");
    QStringList texts{removeMutation(Question(1, QString(), 1))};
    for (int column = 1; column <= Columns; ++column)
        texts << saveMutation(
            Question(1 + column, QStringLiteral("Question %1?").arg(column), 1 + column));
    for (int column = 1; column <= Columns; ++column)
        texts << saveMutation(
            SourceMetadataKey(column, false, false, QStringLiteral("Property %1").arg(column)));
    QHash<QString, int> valueIds;
    int linkId = 0;
    int answerId = 0;
    for (int row = 0; row < Rows; ++row) {
        const int sourceId = row + 1;
        for (int column = 1; column <= Columns; ++column) {
            const QString text = value(row, column);
            const QString key = QString::number(column) + QLatin1Char('/') + text;
            if (!valueIds.contains(key)) {
                valueIds.insert(key, valueIds.size() + 1);
                texts << saveMutation(SourceMetadataValue(valueIds.value(key), column, text));
            }
            texts << saveMutation(
                SourceMetadata(++linkId, sourceId, column, valueIds.value(key), author, now));
        }
        texts << saveMutation(
            Source(sourceId, QStringLiteral("Source %1").arg(sourceId), QString(), author, now));
        for (int column = 1; column <= Columns; ++column)
            texts << saveMutation(
                QuestionAnswer(++answerId, 1 + column, sourceId, author, answer(row, column), now));
    }
    return texts;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    discardLogOutput();
    QTemporaryDir dir(QStringLiteral("/dev/shm/tessaro-bench-csvimport-XXXXXX"));
    if (!dir.isValid())
        return fail("no scratch folder in /dev/shm");
    const QString csvPath = dir.filePath(QStringLiteral("survey.csv"));
    {
        QFile file(csvPath);
        const QByteArray bytes = csvFile();
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return fail("cannot write the CSV file");
    }
    const QStringList mutations = bareMutations();

    TPJFile *session = TPJFile::instance();
    session->init();
    FileManipulationCommand::setCurrentAuthor(QStringLiteral("bench"));
    BareServiceClient reference;
    if (!reference.start())
        return fail("cannot start the bare side's service");
    std::vector<double> oursMs;
    std::vector<double> bareMs;
    for (int run = 0; run < Runs; ++run) {
        bool opened = false;
        const QString ours = dir.filePath(QStringLiteral("ours%1.tpj").arg(run));
        tessaro::bench::quietly([&] {
            opened = (session->dataHelper().isConnected()
                      || session->dataHelper().connectToServer(false))
                     && session->openProject(QJsonObject{{QStringLiteral("name"), ours}}, true,
                                             QString(), false, true);
        });
        if (!opened || session->singleQuestionMode())
            return fail("cannot create our project");
        UndoManager manager(session);
        TransposedCSVImportModel model;
        if (!model.openFile(QUrl::fromLocalFile(csvPath)))
            return fail("cannot read the CSV file");

        QElapsedTimer timer;
        timer.start();
        if (!manager.importSourcesFromCSV(&model) || manager.count() != 1)
            return fail("our import was refused");
        if (!tessaro::bench::waitForRowCount(session->getSourceModel(), Rows, 300000))
            return fail(qPrintable(QStringLiteral("our sources did not all come: %1")
                                       .arg(session->getSourceModel()->rowCount())));
        oursMs.push_back(timer.nsecsElapsed() / 1e6);
        manager.clearStack();
        session->close();

        const QString bare = dir.filePath(QStringLiteral("bare%1.tpj").arg(run));
        tessaro::bench::ProjectSize size;
        size.sources = 0;
        size.questions = 1;
        size.codings = 0;
        size.memos = 0;
        size.motifs = 0;
        size.metadataKeys = 0;
        size.groups = 0;
        size.chatMessages = 0;
        tessaro::bench::generateProject(bare.toStdString(), size);
        if (!reference.openProject(bare))
            return fail("cannot open the bare side's project");
        timer.start();
        if (reference.sendAll(mutations) != mutations.size())
            return fail("the bare side's replies did not all come");
        bareMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    tessaro::bench::printComparison("csv import 5,000 rows", "bare client", oursMs, bareMs);
    // Closed here: the session left to the application's teardown would wait for the service.
    session->dataHelper().closeProject();
    session->dataHelper().closeConnection();
    return 0;
}
