/*
 * Builds the unfiltered query text that selects nothing but the question id.
 */
#include "questionquery.h"

#include "graphqltext.h"
#include "question.h"

QString QuestionQuery::findIds()
{
    return craftQuery(Question::getTypeIdentifier(), "QueryList", {},
                      {Question::getFieldName(QuestionField::questionId)});
}
