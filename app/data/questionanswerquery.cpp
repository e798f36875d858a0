/*
 * Builds the text that reads one source's answers, with the source id as an integer argument and
 * the non-attached fields as the selection.
 */
#include "questionanswerquery.h"

#include "graphqltext.h"
#include "queryarguments_p.h"
#include "questionanswer.h"

QString QuestionAnswerQuery::findBySource(int sourceId)
{
    const QString sourceKey = QuestionAnswer::getFieldName(QuestionAnswerField::sourceId);
    return craftQuery(QuestionAnswer::getTypeIdentifier(), "QueryList",
                      {QueryArguments::integer(sourceKey, sourceId)},
                      QuestionAnswer::getAllNonAttachedFieldNames());
}
