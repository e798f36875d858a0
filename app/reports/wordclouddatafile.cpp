#include "wordclouddatafile.h"

#include "dataaccess.h"
#include "filemanipulationcommand.h"
#include "questionanswer.h"
#include "questionanswerquery.h"
#include "tpjfile.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTextStream>

namespace {

// The text as the body of a double-quoted script literal: escaped as in a JSON string, and the
// two line separators that older script engines end a literal at escaped as well.
QString literalBody(const QString &text)
{
    QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    json = json.mid(2, json.size() - 4);
    return QString::fromUtf8(json)
        .replace(QChar(0x2028), QLatin1String("\\u2028"))
        .replace(QChar(0x2029), QLatin1String("\\u2029"));
}

// The sources as the project lists them, a missing time stamp as null.
QVariantList wordCloudSources(TPJFile *file)
{
    QVariantList sources = file->sources();
    const QString stamp = QStringLiteral("timestamp");
    for (QVariant &source : sources) {
        QVariantMap map = source.toMap();
        if (map.contains(stamp) && !map.value(stamp).toDateTime().isValid())
            map.insert(stamp, QVariant());
        source = map;
    }
    return sources;
}

void writeArray(QTextStream &stream, const char *name, const QByteArray &json)
{
    stream << "\nvar " << name << " = ";
    writeByteArray(stream, json);
    stream << "\n";
}

// Writes the whole data file; false when the stream or the file could not write all of it.
bool writeDataFile(QFile &out, TPJFile *file)
{
    QTextStream stream(&out);
    stream.setCodec("UTF-8");
    writeArray(stream, "sources",
               QJsonDocument(QJsonArray::fromVariantList(wordCloudSources(file)))
                   .toJson(QJsonDocument::Indented));
    writeArray(stream, "wordCountBySource", _getWordCountBySourceJSON(file));
    stream << "\nvar wordCloudTimestamp = " << QDateTime::currentMSecsSinceEpoch() << ";\n";
    stream << "\nvar wordCloudAuthor = \"" << literalBody(FileManipulationCommand::currentAuthor())
           << "\";\n";
    stream << "\nvar wordCloudFile = \"" << literalBody(file->fileName()) << "\";\n";
    stream.flush();
    const bool written = stream.status() == QTextStream::Ok && out.flush();
    out.close();
    return written && out.error() == QFileDevice::NoError;
}

// The page's files from the resource bundle, in copy order, each with its place in the folder.
QList<QPair<QString, QString>> pageCopies(const QString &folder)
{
    const QString js = folder + QStringLiteral("/data/js/");
    const QString css = folder + QStringLiteral("/data/css/");
    QList<QPair<QString, QString>> copies;
    for (const char *name : {"angular.min.js", "jquery.js", "app.js", "bootstrap.min.js",
                             "wordcloud2.js", "stopwords.js"})
        copies.append({QLatin1String(name), js + QLatin1String(name)});
    for (const char *name : {"bootstrap.min.css", "wordcloud.css"})
        copies.append({QLatin1String(name), css + QLatin1String(name)});
    copies.append({QStringLiteral("wordcloud.html"), folder + QStringLiteral("/wordcloud.html")});
    copies.append(
        {QStringLiteral("tessaro_logo.png"), folder + QStringLiteral("/data/tessaro_logo.png")});
    return copies;
}

bool copyPage(const QString &folder)
{
    const auto copies = pageCopies(folder);
    for (const auto &copy : copies)
        QFile::remove(copy.second);
    for (const auto &copy : copies) {
        if (!QFile::copy(QStringLiteral(":/wordcloud/") + copy.first, copy.second)) {
            qDebug() << "Failed to copy wordcloud file:" << copy.first << "to" << copy.second;
            return false;
        }
        // Copies out of the resources are read-only; the viewer's saved copies should not be.
        QFile::setPermissions(copy.second, QFile::permissions(copy.second) | QFile::WriteOwner);
    }
    return true;
}

} // namespace

QByteArray _getWordCountBySourceJSON(TPJFile *file)
{
    QJsonArray result;
    const QVariantList ids = file->sourceIds();
    for (int index = 0; index < ids.size(); ++index) {
        bool valid = false;
        const int sourceId = ids.at(index).toInt(&valid);
        if (!ids.at(index).isValid() || !valid) {
            qWarning() << "getWordCountBySourceJSON(): NULL Source at index" << index;
            continue;
        }
        qDebug("Trying %i", sourceId);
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
        result.append(QJsonObject{{QStringLiteral("sourceId"), sourceId},
                                  {QStringLiteral("wordCount"), words}});
    }
    return QJsonDocument(result).toJson(QJsonDocument::Indented);
}

bool writeWordCloudDataFile(TPJFile *file, const QString &folder, const ReportWriterHost &host)
{
    qDebug() << "writeWordCloudData " << folder;
    const QString js = folder + QStringLiteral("/data/js");
    const QString css = folder + QStringLiteral("/data/css");
    for (const QString &path : {js, css}) {
        if (!host.createPath(path)) {
            qDebug() << "Failed to create folder:" << path;
            return false;
        }
    }
    const QString dataFile = js + QStringLiteral("/data.js");
    QFile out(dataFile);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate)) {
        qDebug() << "Failed to open file for writing wordcloud data:" << dataFile;
        return false;
    }
    if (!writeDataFile(out, file)) {
        qDebug() << "Failed to write wordcloud data:" << dataFile;
        return false;
    }

    const bool copied = copyPage(folder);
    const QString page = folder + QStringLiteral("/wordcloud.html");
    if (QFileInfo(page).isFile() && host.runViewer)
        host.runViewer(page, folder);
    return copied;
}
