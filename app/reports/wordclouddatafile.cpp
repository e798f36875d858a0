/*
 * Turns the open project into the data script of the word-cloud page. The writer describes the
 * page's files and hands writeDataPage a callback, which puts two script variables into the
 * stream: the list of sources, then the word counts. The counts come from one answer query per
 * source, with countWords adding up the words of that source's answers.
 */
#include "wordclouddatafile.h"

#include "dataaccess.h"
#include "filemanipulationcommand.h"
#include "questionanswer.h"
#include "questionanswerquery.h"
#include "tpjfile.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

namespace {

// The sources as the project lists them, a missing time stamp as null.
QVariantList wordCloudSources(TPJFile *file)
{
    // A local copy of the list, so the changed time stamps do not reach the project.
    QVariantList sources = file->sources();
    for (QVariant &source : sources)
        source = withNullTimestamp(source.toMap());
    return sources;
}

} // namespace

QByteArray _getWordCountBySourceJSON(TPJFile *file)
{
    QJsonArray result;
    const QVariantList ids = file->sourceIds();
    for (int index = 0; index < ids.size(); ++index) {
        bool valid = false;
        const int sourceId = ids.at(index).toInt(&valid);
        // An id that is null or no number is logged and left out, so the result can hold fewer
        // entries than the project has ids.
        if (!ids.at(index).isValid() || !valid) {
            qWarning() << "getWordCountBySourceJSON(): NULL Source at index" << index;
            continue;
        }
        qDebug("Trying %i", sourceId);
        // Fresh for each source but shared by its answers, so a word found in two answers is
        // summed. The answer `Cat cat. cat; "dog"` gives Cat, cat, cat; and dog, one each: case
        // matters and a semicolon does not split.
        QMap<QString, int> counts;
        const QList<QuestionAnswer> answers
            = file->dataHelper().queryList<QuestionAnswer>(QuestionAnswerQuery::findBySource(
                                                               sourceId),
                                                           QString());
        for (const QuestionAnswer &answer : answers) {
            qDebug("Processing %i", answer.answerId());
            countWords(answer.textAnswer(), counts);
        }
        QJsonArray words;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            words.append(QJsonObject{{QStringLiteral("count"), it.value()},
                                     {QStringLiteral("word"), it.key()}});
        // A source without answers still gets its entry, with an empty word list.
        result.append(QJsonObject{{QStringLiteral("sourceId"), sourceId},
                                  {QStringLiteral("wordCount"), words}});
    }
    return QJsonDocument(result).toJson(QJsonDocument::Indented);
}

bool writeWordCloudDataFile(TPJFile *file, const QString &folder, const ReportWriterHost &host)
{
    qDebug() << "writeWordCloudData " << folder;
    const DataPage page{"wordcloud",
                        "wordCloud",
                        {"angular.min.js", "jquery.js", "app.js", "bootstrap.min.js",
                         "wordcloud2.js", "stopwords.js"},
                        {"bootstrap.min.css", "wordcloud.css"},
                        QStringLiteral("wordcloud.html"),
                        {"data"}};
    return writeDataPage(
        folder, page, file->fileName(),
        [&](QTextStream &stream) {
            writeScriptVariable(stream, "sources",
                                QJsonDocument(QJsonArray::fromVariantList(wordCloudSources(file)))
                                    .toJson(QJsonDocument::Indented));
            writeScriptVariable(stream, "wordCountBySource", _getWordCountBySourceJSON(file));
        },
        host);
}
