#include "importsourcesfromcsvcommand.h"

#include "addanswercommand.h"
#include "addmetadatacommand.h"
#include "addmetadatakeycommand.h"
#include "addmetadatavaluecommand.h"
#include "addquestioncommand.h"
#include "addsourcecommand.h"
#include "batchoperationmanager.h"
#include "csvimportmodel.h"
#include "dataaccess.h"
#include "deletequestioncommand.h"
#include "helper.h"
#include "idmanager.h"
#include "reservedids_p.h"
#include "tpjfile.h"
#include "transposedcsvimportmodel.h"

#include <QHash>
#include <QPair>
#include <QSet>

namespace {

using ValueKey = QPair<int, QString>;

int columnType(const CSVImportModel *csv, int column)
{
    return csv->headerData(column, Qt::Horizontal, CSVImportModel::ColumnTypeRole).toInt();
}

QString headerText(const CSVImportModel *csv, int column)
{
    return csv->headerData(column, Qt::Horizontal, CSVImportModel::ColumnNameRole).toString();
}

QString displayText(const CSVImportModel *csv, int row, int column)
{
    return csv->data(csv->index(row, column)).toString();
}

// The text of a cell as answers and values take it.
QString cellText(const CSVImportModel *csv, int row, int column)
{
    return CSVImportModel::unquoted(displayText(csv, row, column));
}

// Hands the id manager as many reserved ids of the type as the children will take, so that they
// do not ask the service one id at a time. The ids are the ones the children would have been
// given one by one.
void reserve(TPJFile *file, const char *typeWord, int count)
{
    if (count > 0)
        IdManager::instance()->addReservedIds(QLatin1String(typeWord),
                                              reserveIds(file, QLatin1String(typeWord), count));
}

} // namespace

ImportSourcesFromCSVCommand::ImportSourcesFromCSVCommand(TransposedCSVImportModel *model,
                                                         TPJFile *file, QUndoCommand *parent)
    : FileManipulationCommand(file, parent)
{
    if (!model || !model->canImport(false)) {
        invalidate();
        return;
    }
    init(model);
    IdManager::instance()->dropReservedIds();
}

ImportSourcesFromCSVCommand::~ImportSourcesFromCSVCommand() = default;

void ImportSourcesFromCSVCommand::init(TransposedCSVImportModel *model)
{
    TPJFile *session = file();
    const CSVImportModel *csv = model->getCSVImportModel();
    const int rows = csv->rowCount();
    const int columns = csv->columnCount();
    const int sourcesBefore = session->getSourceModel()->rowCount();

    // Questions: the project's, less a blank first question of a project without sources, then
    // those of the file that it lacks.
    QList<Question> questions = session->dataHelper().findAll<Question>();
    int order = session->getQuestionModel()->nextQuestionOrder();
    QStringList newTexts = model->getQuestions();
    int blankQuestionId = -1;
    if (questions.size() == 1 && questions.first().question().isEmpty() && sourcesBefore == 0)
        blankQuestionId = questions.takeFirst().questionId();
    for (const Question &question : qAsConst(questions))
        newTexts.removeAll(question.question());
    // A free-flow project shows one question only: the file's question answers the one it has.
    const bool answerKeptQuestion = session->singleQuestionMode() && !questions.isEmpty()
                                    && !newTexts.isEmpty();
    if (answerKeptQuestion)
        newTexts.clear();

    // Metadata keys: the project's, then one for every Property header that it lacks, multiple
    // choice when the header names more than one column. An empty header names no key.
    QList<SourceMetadataKey> keys = session->dataHelper().findAll<SourceMetadataKey>();
    const QStringList propertyHeaders = model->getPropertyKeys();
    QStringList newKeyNames = propertyHeaders;
    newKeyNames.removeDuplicates();
    newKeyNames.removeAll(QString());
    for (const SourceMetadataKey &key : qAsConst(keys))
        newKeyNames.removeAll(key.key());

    // The key of each Property column and the column of each question (Question columns only).
    QHash<int, SourceMetadataKey> keyOfColumn;
    QHash<QString, int> questionColumn;
    int firstQuestionColumn = -1;
    for (int column = columns - 1; column >= 0; --column) {
        const int type = columnType(csv, column);
        if (type == static_cast<int>(CSVColumnType::Question)) {
            questionColumn.insert(headerText(csv, column), column);
            firstQuestionColumn = column;
        }
    }

    // The values of the project, by key and text (the first of equal ones).
    QList<SourceMetadataValue> values = session->dataHelper().findAll<SourceMetadataValue>();
    QHash<ValueKey, int> valueIndex;
    for (int i = values.size() - 1; i >= 0; --i)
        valueIndex.insert(ValueKey(values.at(i).keyId(), values.at(i).value().toString()), i);

    // How many ids of each kind the children take, reserved before the first is taken. A key
    // that the import creates is counted under a stand-in id below 0.
    QHash<QString, int> keyIdOfName;
    for (const SourceMetadataKey &key : qAsConst(keys)) {
        if (!keyIdOfName.contains(key.key()))
            keyIdOfName.insert(key.key(), key.keyId());
    }
    for (int i = 0; i < newKeyNames.size(); ++i)
        keyIdOfName.insert(newKeyNames.at(i), -1 - i);
    QHash<int, int> countedKeyOfColumn;
    for (int column = 0; column < columns; ++column) {
        if (columnType(csv, column) == static_cast<int>(CSVColumnType::Property)
            && keyIdOfName.contains(headerText(csv, column)))
            countedKeyOfColumn.insert(column, keyIdOfName.value(headerText(csv, column)));
    }
    QSet<ValueKey> knownValues;
    for (auto value = valueIndex.cbegin(); value != valueIndex.cend(); ++value)
        knownValues.insert(value.key());
    int newValues = 0;
    int links = 0;
    for (int row = 0; row < rows; ++row) {
        QSet<ValueKey> linked;
        for (auto column = countedKeyOfColumn.cbegin(); column != countedKeyOfColumn.cend();
             ++column) {
            const ValueKey value(column.value(), cellText(csv, row, column.key()));
            if (value.second.isEmpty())
                continue;
            if (!knownValues.contains(value)) {
                knownValues.insert(value);
                ++newValues;
            }
            if (!linked.contains(value)) {
                linked.insert(value);
                ++links;
            }
        }
    }
    const int questionCount = questions.size() + newTexts.size();
    reserve(session, "question", newTexts.size());
    reserve(session, "sourceMetadataKey", newKeyNames.size());
    reserve(session, "sourceMetadataValue", newValues);
    reserve(session, "sourceMetadata", links);
    reserve(session, "source", rows);
    reserve(session, "questionAnswer", newTexts.size() * sourcesBefore + rows * questionCount);

    if (blankQuestionId > 0)
        new DeleteQuestionCommand(blankQuestionId, session, this);
    for (const QString &text : qAsConst(newTexts)) {
        const Question question(IdManager::instance()->nextQuestionId(), text, order++);
        questions.append(question);
        new AddQuestionCommand(question, session, this);
    }
    for (const QString &name : qAsConst(newKeyNames)) {
        const SourceMetadataKey key(IdManager::instance()->nextSourceMetadataKeyId(),
                                    propertyHeaders.count(name) > 1, false, name);
        keys.append(key);
        new AddMetadataKeyCommand(key, session, this);
    }
    for (auto column = countedKeyOfColumn.cbegin(); column != countedKeyOfColumn.cend(); ++column) {
        const QString name = headerText(csv, column.key());
        for (const SourceMetadataKey &key : qAsConst(keys)) {
            if (key.key() == name) {
                keyOfColumn.insert(column.key(), key);
                break;
            }
        }
    }
    QList<int> columnOfQuestion;
    for (const Question &question : qAsConst(questions))
        columnOfQuestion.append(questionColumn.value(question.question(), -1));
    if (answerKeptQuestion)
        columnOfQuestion.first() = firstQuestionColumn;

    // One source per data row: its values and links, the source, then its answers.
    for (int row = 0; row < rows; ++row) {
        Source source(IdManager::instance()->nextSourceId(), QString(), QString(), QString(),
                      QDateTime());
        QSet<int> linked;
        for (int column = 0; column < columns; ++column) {
            const int type = columnType(csv, column);
            if (type == static_cast<int>(CSVColumnType::Title)) {
                source.setTitle(displayText(csv, row, column));
                continue;
            }
            if (type != static_cast<int>(CSVColumnType::Property))
                continue;
            const QString text = cellText(csv, row, column);
            const auto key = keyOfColumn.constFind(column);
            if (text.isEmpty() || key == keyOfColumn.constEnd())
                continue;
            const ValueKey wanted(key->keyId(), text);
            const auto found = valueIndex.constFind(wanted);
            if (found != valueIndex.constEnd()) {
                const SourceMetadataValue &value = values.at(*found);
                if (linked.contains(value.valueId()))
                    continue;
                linked.insert(value.valueId());
                new AddMetadataCommand(value, source, session, this);
                continue;
            }
            const SourceMetadataValue value(IdManager::instance()->nextSourceMetadataValueId(),
                                            key->keyId(), text);
            valueIndex.insert(wanted, values.size());
            values.append(value);
            linked.insert(value.valueId());
            new AddMetadataValueCommand(value, session, this);
            new AddMetadataCommand(value, source, session, this);
        }
        new AddSourceCommand(source, session, false, this);
        for (int i = 0; i < questions.size(); ++i) {
            const int column = columnOfQuestion.at(i);
            new AddAnswerCommand(QuestionAnswer(-1, questions.at(i).questionId(), source.sourceId(),
                                                QString(),
                                                column < 0 ? QString()
                                                           : Helper::richTextOfPlainText(
                                                               cellText(csv, row, column)),
                                                QDateTime()),
                                 session, this);
        }
    }
}

void ImportSourcesFromCSVCommand::redo()
{
    runChildren(false);
}

void ImportSourcesFromCSVCommand::undo()
{
    runChildren(true);
}

void ImportSourcesFromCSVCommand::runChildren(bool undo)
{
    // The service answers a connection's messages in turn, the keep-alive pings among them: a
    // backlog of thousands of changes holds a ping back until the connection is taken as lost,
    // and the changes sent while it counts as lost are refused. So after every so many children
    // the command waits until the service has stored what was sent.
    constexpr int ChildrenPerWait = 100;
    BatchOperationManager *batches = file()->operationManager();
    if (!batches->isSourcesBatchUpdate())
        batches->beginSourcesBatchUpdate();
    if (!batches->isMetadataBatchUpdate())
        batches->beginMetadataBatchUpdate();
    const int count = childCount();
    for (int done = 0; done < count; ++done) {
        auto *next = const_cast<QUndoCommand *>(child(undo ? count - 1 - done : done));
        if (undo)
            next->undo();
        else
            next->redo();
        if ((done + 1) % ChildrenPerWait == 0 && done + 1 < count)
            file()->dataHelper().rawQuery(QStringLiteral("{questionMaxId(next: false)}"),
                                          QStringLiteral("questionMaxId"));
    }
    batches->endMetadataBatchUpdate();
    batches->endSourcesBatchUpdate();
}
