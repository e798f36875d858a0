/*
 * Supplies test projects as JSON, a replacement for the controller that writes the DOCX files, and
 * a reader for the finished archive. A Document grows row by row, and ids come from the row
 * counts, so a row has to exist before another refers to it. While it grows it also keeps the
 * plain answers and the coded passages, as expected values to hold against an export.
 * StandInExports works on the shared session rather than on a Document, so the project must be
 * loaded there first. Archive and runChecker then look at the result from outside.
 */
#pragma once

// Whole-project documents for the REFI-QDA export tests, the archive they export to, and the
// checks an exported archive must pass beyond its schema.

#include "exportcontroller.h"
#include "questionanswer.h"
#include "source.h"
#include "sourcemodel.h"
#include "tpjfile.h"

#include <private/qzipreader_p.h>
#include <private/qzipwriter_p.h>

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QVector>

namespace qdpxtest {

// A project document built entity by entity; ids count from 1 per table.
struct Document
{
    // New ids are the size of the table plus one, so rows may only be appended; removing one would
    // make a later id collide with an existing one.
    QJsonArray sources, answers, codings, memos, motifs, keys, values, links, groups, groupLinks;
    // Question 1 exists from the start, so answers can refer to it without a call of question().
    QJsonArray questions{QJsonObject{{"id", 1}, {"question", "Q1"}, {"questionOrder", 1}}};
    bool singleQuestion = true;
    QString when = QStringLiteral("2024-01-02T03:04:05Z");
    // The coded passage of each coding, per source id, in the order they were added.
    QHash<int, QStringList> passages;
    // Plain answer texts by source id and then question id; coding() cuts its passages from them.
    QHash<int, QHash<int, QString>> texts;

    // An empty `when` gives a null timestamp. The value is read as each row is added, so changing
    // `when` affects later rows only.
    QJsonValue time() const { return when.isEmpty() ? QJsonValue() : QJsonValue(when); }

    int source(const QString &title, const QString &author)
    {
        const int id = sources.size() + 1;
        sources.append(QJsonObject{{"id", id},
                                   {"title", title},
                                   {"icon", ""},
                                   {"author", author},
                                   {"timestamp", time()}});
        return id;
    }
    void answer(int sourceId, int questionId, const QString &text)
    {
        // The row stores the markup while `texts` keeps the plain form, because the offsets of
        // codings count in plain text. Use one answer for each source and question: a second one
        // would add a row but replace the kept text.
        const QString markup = QuestionAnswer(1, 1, 1, QString(), text, QDateTime()).htmlAnswer();
        answers.append(QJsonObject{{"id", answers.size() + 1},
                                   {"sourceId", sourceId},
                                   {"questionId", questionId},
                                   {"answer", markup},
                                   {"author", "ann"},
                                   {"timestamp", time()}});
        texts[sourceId][questionId]
            = QuestionAnswer(1, 1, 1, QString(), text, QDateTime()).textAnswer();
    }
    // Makes the project a structured one. The caller chooses the id, which also sets the title and
    // the order: 2 gives "Q2" in second place. It must not be 1, which is taken.
    void question(int id)
    {
        singleQuestion = false;
        questions.append(QJsonObject{{"id", id},
                                     {"question", QStringLiteral("Q%1").arg(id)},
                                     {"questionOrder", id}});
    }
    // The parent is the id of a motif added before, or -1 for a motif at the top level.
    int motif(const QString &title, int parent, const QString &description = QString())
    {
        const int id = motifs.size() + 1;
        motifs.append(QJsonObject{{"id", id},
                                  {"parentMotifId", parent},
                                  {"color", "#A1B2C3"},
                                  {"title", title},
                                  {"description", description},
                                  {"author", "bob"},
                                  {"x", 10},
                                  {"y", 20},
                                  {"timestamp", time()}});
        return id;
    }
    // start and length in UTF-16 units of the answer's text.
    void coding(int motifId, int sourceId, int questionId, int start, int length,
                const QString &author)
    {
        codings.append(QJsonObject{{"id", codings.size() + 1},
                                   {"motifId", motifId},
                                   {"sourceId", sourceId},
                                   {"questionId", questionId},
                                   {"start", start},
                                   {"length", length},
                                   {"author", author},
                                   {"timestamp", time()}});
        // The answer must have been added before, or the passage is empty. For "The quick brown
        // fox", start 4 and length 5 keep "quick".
        passages[sourceId].append(texts[sourceId][questionId].mid(start, length));
    }
    // Takes the same kind of range as coding(), but a memo leaves no entry in `passages`.
    void memo(int sourceId, int questionId, const QString &content, int start, int length,
              const QString &author)
    {
        memos.append(QJsonObject{{"id", memos.size() + 1},
                                 {"sourceId", sourceId},
                                 {"questionId", questionId},
                                 {"content", content},
                                 {"start", start},
                                 {"length", length},
                                 {"author", author},
                                 {"timestamp", time()}});
    }
    int key(const QString &name, bool multipleChoice = false)
    {
        const int id = keys.size() + 1;
        keys.append(QJsonObject{{"id", id},
                                {"key", name},
                                {"multipleChoice", multipleChoice},
                                {"sortValuesAlphabetically", false}});
        return id;
    }
    // Value ids run on across all keys: in fullFixture() "f" and "m" get 1 and 2, and "food" and
    // "sport" under the next key get 3 and 4.
    int value(int keyId, const QString &text)
    {
        const int id = values.size() + 1;
        values.append(QJsonObject{{"id", id}, {"keyId", keyId}, {"value", text}});
        return id;
    }
    // Each call adds a row, so a source can hold several values of one key.
    void link(int sourceId, int keyId, int valueId)
    {
        links.append(QJsonObject{{"id", links.size() + 1},
                                 {"sourceId", sourceId},
                                 {"keyId", keyId},
                                 {"valueId", valueId},
                                 {"author", "ann"},
                                 {"timestamp", time()}});
    }
    // The title goes into the "description" field, which is where a group row keeps its name.
    int group(const QString &title)
    {
        const int id = groups.size() + 1;
        groups.append(QJsonObject{{"id", id}, {"description", title}});
        return id;
    }
    void member(int groupId, int motifId)
    {
        groupLinks.append(
            QJsonObject{{"id", groupLinks.size() + 1}, {"groupId", groupId}, {"motifId", motifId}});
    }

    // Builds the whole project from the current state and changes nothing, so it can be called
    // again after more rows were added. Extra preferences are appended to the four built here and
    // replace none, so a repeated key appears twice.
    QJsonObject json(const QJsonArray &extraPreferences = QJsonArray()) const
    {
        const auto pref = [](const QString &key, const QString &value) {
            return QJsonObject{{"key", key}, {"value", value}};
        };
        QJsonArray preferences{pref("___db_version", "5"), pref("___cloud_version", "1"),
                               pref("___single_question", singleQuestion ? "1" : "0"),
                               pref("___db_open_lock", "0")};
        for (const QJsonValue &row : extraPreferences)
            preferences.append(row);
        // Tables without rows are written as empty arrays, not left out.
        return QJsonObject{{"preferences", preferences},
                           {"sources", sources},
                           {"source_metadatas", links},
                           {"source_metadata_keys", keys},
                           {"source_metadata_values", values},
                           {"questions", questions},
                           {"question_answers", answers},
                           {"highlights", codings},
                           {"memos", memos},
                           {"motifs", motifs},
                           {"group_motifs", groupLinks},
                           {"groups", groups},
                           {"motif_shortcut_keys", QJsonArray()},
                           {"chat_messages", QJsonArray()}};
    }
};

// Three motif levels, a description, a key with equal values on two sources, a multiple-choice
// key, memos, two groups (one empty) and codings of two authors.
inline Document fullFixture()
{
    Document d;
    // The ampersand and the quotes have to be escaped in the exported XML.
    const int one = d.source("Interview & \"one\"", "ann");
    const int two = d.source("Interview two", "bob");
    const int three = d.source("Interview three", "ann");
    d.answer(one, 1, "The quick brown fox jumps over the lazy dog.");
    d.answer(two, 1, "Lorem ipsum dolor sit amet.");
    d.answer(three, 1, "Third text.");
    // The description contains tags, which must be told apart from the markup of the export
    // itself.
    const int root = d.motif("Root", -1, "Top <b>level</b>");
    const int middle = d.motif("Middle", root);
    // A motif without a title, and the deepest of the three levels.
    const int leaf = d.motif("", middle);
    const int other = d.motif("Other", -1);
    // The ranges in the first text are "quick" at 4, "brown" at 10 and, for the memo below, "fox"
    // at 16. The first two codings belong to different authors.
    d.coding(root, one, 1, 4, 5, "ann");
    d.coding(leaf, one, 1, 10, 5, "bob");
    d.coding(other, two, 1, 0, 5, "bob");
    d.memo(one, 1, "A memo", 16, 3, "bob");
    // The form feed is a character that XML 1.0 does not allow.
    d.memo(two, 1, "Another\fmemo", 0, 2, "ann");
    const int gender = d.key("Gender");
    const int female = d.value(gender, "f");
    const int male = d.value(gender, "m");
    const int topics = d.key("Topics", true);
    const int food = d.value(topics, "food");
    const int sport = d.value(topics, "sport");
    // Two sources share the value "f" and the third has "m", so equal and different values of one
    // key both occur.
    d.link(one, gender, female);
    d.link(two, gender, female);
    d.link(three, gender, male);
    d.link(one, topics, food);
    d.link(two, topics, food);
    d.link(two, topics, sport); // the later link of a multiple-choice key wins
    d.link(three, topics, food);
    const int core = d.group("Core");
    d.member(core, middle);
    d.member(core, other);
    d.group("Empty");
    return d;
}

// Two questions: the codings of the second answer lie after the first answer in the text file.
inline Document structuredFixture()
{
    Document d;
    // Question 1 is already there, so this one call gives two questions and switches off the
    // single-question form.
    d.question(2);
    const int one = d.source("S1", "ann");
    const int two = d.source("S2", "ann");
    d.answer(one, 1, "First answer. ");
    // The emoji takes two UTF-16 units, 14 and 15, so "here" starts at 17; counted in whole
    // characters it would start at 16.
    d.answer(one, 2, "Second answer 😀 here.");
    // This source has no answer to question 2.
    d.answer(two, 1, "Only one");
    const int m = d.motif("M", -1);
    // The codings of the second answer are added before the one of the first, so `passages` holds
    // "Second", "here", "answer": the order of adding, not that of the text.
    d.coding(m, one, 2, 0, 6, "ann");
    d.coding(m, one, 2, 17, 4, "ann"); // after the emoji
    d.coding(m, one, 1, 6, 6, "ann");
    d.memo(one, 2, "memo", 7, 6, "ann");
    return d;
}

// Texts with what XML escapes, drops or forbids, and characters outside the first plane. (A lone
// surrogate cannot travel to the service in a JSON document; escapeText's cases cover it.)
inline Document textsFixture()
{
    Document d;
    // The blank after \x01 ends the escape; an "a" directly behind it would be read as one more
    // hex digit.
    const QString hostile = QStringLiteral("&<>\"’“”\f\x01 a 𝄞");
    // The zero character stands in the middle, so a conversion that stops at it would lose
    // "after".
    const int s = d.source(hostile + QChar(0) + QStringLiteral("after"), hostile);
    // The offsets below follow from the units: the two emoji fill 0 to 3, "x" is 5, the quoted
    // word with its quotes is 7 to 14, and the clef is 22 and 23.
    d.answer(s, 1, QStringLiteral("😀😀 x “quoted” & tag 𝄞 end"));
    const int m = d.motif(hostile, -1, hostile);
    d.coding(m, s, 1, 5, 1, hostile); // "x", after two emoji
    d.coding(m, s, 1, 7, 8, "ann");   // the quoted word
    d.coding(m, s, 1, 22, 2, "ann");  // the G clef
    // The range of two units covers exactly the first emoji, a surrogate pair that must not be
    // split.
    d.memo(s, 1, hostile, 0, 2, hostile);
    const int k = d.key(hostile);
    d.link(s, k, d.value(k, hostile));
    d.member(d.group(hostile), m);
    return d;
}

// Stands in for the controller's DOCX export: names each session source by a GUID of its own,
// as that export does, and writes a small package under that name.
class StandInExports final : public ExportController
{
public:
    // The object is the installed controller for as long as it lives. Keep only one at a time,
    // since the destructor installs null whatever was installed in the meantime.
    StandInExports() { install(this); }
    ~StandInExports() override { install(nullptr); }

    TPJFile *session() const override { return TPJFile::instance(); }
    bool exportDocxWithSeparateSources(const QUrl &folder, bool open, bool useGuid,
                                       bool includeTitle) override
    {
        // Counted before the arguments are checked, so refused calls count too. Only a call that
        // names files by GUID, leaves out the title and does not open the result is carried out.
        ++calls;
        if (open || !useGuid || includeTitle || fail)
            return false;
        const QDir dir(folder.toLocalFile());
        // Also succeeds when the folder already exists.
        if (!QDir().mkpath(dir.path()))
            return false;
        const QList<Source> sources = session()->getSourceModel()->items();
        for (const Source &source : sources) {
            // The session keeps its sources' GUIDs for the DOCX names while it lasts.
            auto &kept = const_cast<Source &>(session()->sourceRef(source.getId()));
            // The GUID is set on the session's own source, not on the copy in the loop, so that
            // other code can find the file by it. A source that has one keeps it, and a second
            // export uses the same names.
            if (kept.exportGuid().isNull())
                kept.setExportGuid(QUuid::createUuid());
            QZipWriter docx(dir.filePath(kept.exportGuid().toString(QUuid::WithoutBraces)
                                         + QStringLiteral(".docx")));
            docx.addFile(QStringLiteral("word/document.xml"), QByteArray("<w:document/>"));
            docx.close();
        }
        return true;
    }

    int calls = 0;
    // Set it to make the export fail; the call then returns before any folder or file is created.
    bool fail = false;
};

// An exported archive, read back.
struct Archive
{
    // All names in the archive, folders included, whereas `files` holds the contents of the files
    // alone.
    QStringList entries;
    QHash<QString, QByteArray> files;
    QString document;

    // Use a fresh object for each archive, because `files` is added to and not cleared first.
    bool read(const QString &path)
    {
        QZipReader zip(path);
        if (!zip.isReadable())
            return false;
        for (const QZipReader::FileInfo &info : zip.fileInfoList()) {
            if (info.isFile)
                files.insert(info.filePath, zip.fileData(info.filePath));
        }
        // Stays empty when the archive has no project.qde; that alone does not make the read fail.
        document = QString::fromUtf8(files.value(QStringLiteral("project.qde")));
        // The entries' names as stored (the reader drops a folder's closing slash).
        QProcess list;
        list.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral("-c"),
                    QStringLiteral("import sys, zipfile\n"
                                   "print('\\n'.join(zipfile.ZipFile(sys.argv[1]).namelist()))"),
                    path});
        // A missing interpreter ends here as well, since waiting for a process that did not start
        // returns false.
        if (!list.waitForFinished(30000) || list.exitCode() != 0)
            return false;
        // The output ends with a line break; skipping empty parts keeps that from becoming a
        // nameless entry.
        entries = QString::fromUtf8(list.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        // Asked last, so that an error while the contents were being read counts too.
        return zip.status() == QZipReader::NoError;
    }
};

// The failures of an external checker: its exit code and output when it fails, else empty.
inline QString runChecker(const QString &program, const QStringList &arguments)
{
    QProcess process;
    // Merges error output into normal output, so the text returned below has both in the order
    // they arrived. It has to be set before the start.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // Reached after 60 seconds, but also when the program could not be started.
    if (!process.waitForFinished(60000))
        return program + QStringLiteral(" did not finish");
    // The exit status is checked as well because the exit code means nothing after a crash.
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return QString();
    return QString::fromUtf8(process.readAll());
}

} // namespace qdpxtest
