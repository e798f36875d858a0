// The session's partial answers of a motif with its descendants and its five CSV exports, on a
// project of 1,000 sources, 100,000 codings and 500 motifs opened on the local service, against
// the sqlite3 program reading the same rows from a copy of the file: the codings with their
// passages, and the five tables written with -csv.
// Prints: partial answers: ours X ms, sqlite3 Y ms, ratio R
//         csv export: ours X ms, sqlite3 Y ms, ratio R

#include "benchsupport.h"
#include "dataaccess.h"
#include "localproject.h"
#include "projectgenerator.h"
#include "tpjfile.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>
#include <fstream>
#include <vector>

namespace {

// Takes the place of Qt's message handler unless BENCH_DEBUG is set, so log text from the session
// stays off the console. The results and fail() write through stdio and are not affected.
void discardMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

// Gives back the exit code, so main can report and leave in one statement; returning from main
// also lets the QTemporaryDir remove the scratch folder.
int fail(const char *what)
{
    std::fprintf(stderr, "bench_analysis: %s\n", what);
    return 1;
}

// The folder that the export opens goes nowhere.
class UrlSink : public QObject
{
    Q_OBJECT

public slots:
    // QDesktopServices finds this slot by its name and calls it with the URL, so it must stay a
    // slot named open that takes a QUrl, and the class needs its Q_OBJECT and the moc include at
    // the end.
    void open(const QUrl &) {}
};

// The metadata values of each source joined into one cell per key, and the cells of a source
// joined into one text, as the exports' extra columns.
const char metadataTables[]
    = "create temp table meta as select l.\"sourceId\" as sid, l.\"keyId\" as kid, "
      "group_concat(v.value, ',') as cell from tbl_source_metadata l "
      "left join tbl_source_metadata_value v on v.\"valueId\" = l.\"valueId\" "
      "group by l.\"sourceId\", l.\"keyId\";\n"
      "create index temp.meta_source on meta(sid, kid);\n"
      "create temp table metarow as select s.\"sourceId\" as sid, "
      "group_concat(coalesce(m.cell, ''), ',') as cells from tbl_source s "
      "cross join tbl_source_metadata_key k left join meta m on m.sid = s.\"sourceId\" "
      "and m.kid = k.\"keyId\" group by s.\"sourceId\";\n"
      "create index temp.metarow_source on metarow(sid);\n";

// Builds one script for the sqlite3 shell. Each .output sends the rows that follow to its file
// until the next .output, so every select must stay below its own line. The folder has to exist
// already.
std::string csvScript(const QString &folder)
{
    const std::string out = QDir(folder).absolutePath().toStdString() + "/";
    // The temp tables come first because later selects join metarow. They belong to the
    // connection, so each run builds them again and the project file keeps its schema. The cross
    // join with coalesce gives a source one cell per key even where it has no value: cells a, none
    // and b join as "a,,b", where group_concat alone would skip the null.
    std::string sql = std::string(metadataTables) + ".mode csv\n.headers on\n";
    sql += ".output " + out + "Memos.csv\n";
    // Stored starts count from 0 and substr counts from 1, hence the + 1: start 4 with length 3
    // takes characters 5 to 7. The left joins keep memos that have no source or question, with
    // empty cells.
    sql += "select m.\"memoId\", m.author, m.\"sourceId\", s.title, m.\"questionId\", m.content, "
           "substr(a.answer, m.start + 1, m.length), r.cells from tbl_memo m "
           "left join tbl_source s on s.\"sourceId\" = m.\"sourceId\" "
           "left join tbl_question_answer a on a.\"sourceId\" = m.\"sourceId\" "
           "and a.\"questionId\" = m.\"questionId\" "
           "left join metarow r on r.sid = m.\"sourceId\";\n";
    sql += ".output " + out + "Quotes.csv\n";
    // start + length is the exclusive end of the passage: start 10 and length 5 give 15.
    sql += "select h.\"highlightId\", t.color, h.start, h.length, h.start + h.length, h.author, "
           "h.\"motifId\", t.title, h.\"sourceId\", s.title, h.\"questionId\", "
           "substr(a.answer, h.start + 1, h.length), r.cells from tbl_highlight h "
           "left join tbl_motif t on t.\"motifId\" = h.\"motifId\" "
           "left join tbl_source s on s.\"sourceId\" = h.\"sourceId\" "
           "left join tbl_question_answer a on a.\"sourceId\" = h.\"sourceId\" "
           "and a.\"questionId\" = h.\"questionId\" "
           "left join metarow r on r.sid = h.\"sourceId\";\n";
    sql += ".output " + out + "Motifs.csv\n";
    // Both selects land in Motifs.csv, one after the other. A motif without codings has no row in
    // the grouped count, so coalesce writes 0 for it; the second select lists just the motif and
    // source pairs that have codings.
    sql += "select t.\"motifId\", t.\"parentMotifId\", t.color, t.title, t.description, "
           "t.timestamp, t.author, t.x, t.y, coalesce(c.n, 0) from tbl_motif t left join "
           "(select \"motifId\" as mid, count(*) as n from tbl_highlight group by \"motifId\") c "
           "on c.mid = t.\"motifId\";\n"
           "select \"motifId\", \"sourceId\", count(*) from tbl_highlight "
           "group by \"motifId\", \"sourceId\";\n";
    sql += ".output " + out + "Sources.csv\n";
    // The answers are grouped before the join, so a source stays one row; joining them directly
    // would repeat it for each answer.
    sql += "select s.\"sourceId\", s.title, s.author, s.timestamp, a.texts, r.cells "
           "from tbl_source s left join (select \"sourceId\" as sid, group_concat(answer, ',') "
           "as texts from tbl_question_answer group by \"sourceId\") a on a.sid = s.\"sourceId\" "
           "left join metarow r on r.sid = s.\"sourceId\";\n";
    sql += ".output " + out + "Chat.csv\nselect author, message, timestamp from tbl_chat;\n";
    return sql;
}

// The first top-level motif and its descendants.
QList<int> firstMotifTree(MotifModel *motifs)
{
    // Serves as both the result and the queue of motifs whose children are still to be read.
    QList<int> ids;
    for (const Motif &motif : motifs->items()) {
        // A parent id below 1 marks a top-level motif. If there is none, the list stays empty.
        if (motif.parentMotifId() < 1) {
            ids.append(motif.motifId());
            break;
        }
    }
    // The size is read again on each pass, so appended children get their turn too: 1 with
    // children 2 and 3, and 4 under 2, gives 1, 2, 3, 4. This ends only if the parent links form
    // no cycle.
    for (int i = 0; i < ids.size(); ++i) {
        for (const Motif &child : motifs->motifsForParent(ids.at(i)))
            ids.append(child.motifId());
    }
    return ids;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("BENCH_DEBUG"))
        qInstallMessageHandler(discardMessages);
    UrlSink sink;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &sink, "open");
    QTemporaryDir dir(QStringLiteral("/tmp/tessaro-bench-analysis-XXXXXX"));
    if (!dir.isValid())
        return fail("no scratch folder");
    const QString ours = dir.filePath(QStringLiteral("ours.tpj"));
    const QString reference = dir.filePath(QStringLiteral("sqlite3.tpj"));
    tessaro::bench::ProjectSize size = tessaro::bench::largeSessionProject();
    QElapsedTimer phase;
    phase.start();
    tessaro::bench::generateProject(ours.toStdString(), size);
    if (!qEnvironmentVariableIsEmpty("BENCH_DEBUG"))
        std::fprintf(stderr, "generated in %lld ms\n", phase.elapsed());
    // Copied after generation and before the session opens its file, so both sides start from the
    // same rows and neither works on the other's file.
    tessaro::bench::copyProjectAndSync(ours.toStdString(), {reference.toStdString()});

    TPJFile *session = TPJFile::instance();
    session->init();
    if (!tessaro::bench::connectAndOpen(session->dataHelper(), ours))
        return fail("cannot open our project");
    // The session's models load as on opening; the answers arrive with their own reply.
    session->getMotifModel()->setData(session->dataHelper().findAll<Motif>());
    QuestionAnswerMainModel *answers = session->getQuestionAnswerModel();
    QEventLoop loop;
    // Connected before fileOpened is emitted so the signal cannot be missed. The queued connection
    // holds the quit until the loop runs; a direct quit before exec() would have no effect.
    QObject::connect(answers, &QuestionAnswerMainModel::dataFetched, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    emit session->fileOpened();
    if (answers->rowCount() == 0)
        loop.exec();
    // Expects one answer per source and question, so 1,000 sources with 4 questions would need
    // 4,000 rows. A partial load would make our side's work smaller.
    if (answers->rowCount() != size.sources * size.questions)
        return fail("the answers did not load");

    const QList<int> motifIds = firstMotifTree(session->getMotifModel());
    QStringList idTexts;
    for (int id : motifIds)
        idTexts.append(QString::number(id));
    // The ids are integers, so they can go straight into the text, as in (3,7,9). The inner join
    // drops codings that have no answer, unlike the left joins of the exports.
    const QString passagesSql
        = QStringLiteral("select h.\"sourceId\", h.\"questionId\", h.start, h.length, "
                         "substr(a.answer, h.start + 1, h.length) from tbl_highlight h "
                         "join tbl_question_answer a on a.\"sourceId\" = h.\"sourceId\" and "
                         "a.\"questionId\" = h.\"questionId\" where h.\"motifId\" in (%1) "
                         "order by h.\"sourceId\", h.\"questionId\", h.start;\n")
              .arg(idTexts.join(QLatin1Char(',')));
    const std::string passagesScript = dir.filePath(QStringLiteral("passages.sql")).toStdString();
    // The temporary stream closes at the end of the statement, so the script is fully written
    // before sqlite3 reads it.
    std::ofstream(passagesScript) << passagesSql.toStdString();

    std::vector<double> oursMs;
    std::vector<double> theirsMs;
    QElapsedTimer timer;
    int excerpts = 0;
    // Round 0 warms both sides up and is not recorded, which leaves five samples each. Taking
    // turns within a round spreads slow spells of the machine over both.
    for (int round = 0; round <= 5; ++round) {
        timer.start();
        excerpts = session->partialAnswersForMotifs(motifIds).size();
        // Nanoseconds to milliseconds: 2,500,000 becomes 2.5.
        const double ourTime = timer.nsecsElapsed() / 1e6;
        timer.start();
        if (!tessaro::bench::runSqlite3(reference.toStdString(), passagesScript, "-csv"))
            return fail("sqlite3 failed on the passages");
        const double theirTime = timer.nsecsElapsed() / 1e6;
        if (round > 0) {
            oursMs.push_back(ourTime);
            theirsMs.push_back(theirTime);
        }
    }
    // Holds the count of the last round. Zero would mean the timings measured an empty lookup.
    if (excerpts == 0)
        return fail("no partial answers");
    tessaro::bench::printSqlite3Comparison("partial answers", oursMs, theirsMs);
    if (!qEnvironmentVariableIsEmpty("BENCH_DEBUG"))
        std::fprintf(stderr, "%d motifs, %d excerpts\n", int(motifIds.size()), excerpts);

    const QString oursFolder = dir.filePath(QStringLiteral("ours-csv"));
    const QString theirFolder = dir.filePath(QStringLiteral("sqlite3-csv"));
    // Both folders are made before timing starts; the shell's .output does not create missing
    // ones.
    QDir().mkpath(oursFolder);
    QDir().mkpath(theirFolder);
    const std::string csvSql = dir.filePath(QStringLiteral("csv.sql")).toStdString();
    std::ofstream(csvSql) << csvScript(theirFolder);
    // The vectors are reused, and samples left from the first comparison would mix into this one.
    oursMs.clear();
    theirsMs.clear();
    // Four rounds with the first dropped, so three samples each. Both sides write to the same
    // folders every round.
    for (int round = 0; round <= 3; ++round) {
        timer.start();
        const bool exported = session->exportAsCSV(oursFolder);
        const double ourTime = timer.nsecsElapsed() / 1e6;
        if (!exported)
            return fail("our export failed");
        timer.start();
        if (!tessaro::bench::runSqlite3(reference.toStdString(), csvSql))
            return fail("sqlite3 failed on the export");
        const double theirTime = timer.nsecsElapsed() / 1e6;
        if (round > 0) {
            oursMs.push_back(ourTime);
            theirsMs.push_back(theirTime);
        }
    }
    tessaro::bench::printSqlite3Comparison("csv export", oursMs, theirsMs);

    // The project is closed before the connection, and both before the scratch folder that holds
    // the file is removed on return.
    session->dataHelper().closeProject();
    session->dataHelper().closeConnection();
    return 0;
}

#include "main.moc"
