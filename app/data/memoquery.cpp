/*
 * Builds the texts that read memos by source, by source and question, or by a window within an
 * answer. Each method turns its ids into arguments and hands them to rows, which adds the type
 * name and selects all non-attached fields.
 */
#include "memoquery.h"

#include "graphqltext.h"
#include "memo.h"
#include "queryarguments_p.h"

namespace {

QString idArgument(MemoField field, int id)
{
    return QueryArguments::integer(Memo::getFieldName(field), id);
}

QString rows(const char *suffix, const QStringList &arguments)
{
    return craftQuery(Memo::getTypeIdentifier(), suffix, arguments,
                      Memo::getAllNonAttachedFieldNames());
}

} // namespace

QString MemoQuery::findBySource(int sourceId)
{
    return rows("QueryList", {idArgument(MemoField::sourceId, sourceId)});
}

QString MemoQuery::findBySourceAndQuestion(int sourceId, int questionId)
{
    return rows("QueryList", {idArgument(MemoField::sourceId, sourceId),
                              idArgument(MemoField::questionId, questionId)});
}

QString MemoQuery::findBySourceAndQuestionWithOffset(int sourceId, int questionId, int offset,
                                                     int length)
{
    // The offset arguments are spelled out because they are not taken from the memo's fields.
    // DataHelper::queryList finds this list through its last fallback.
    return rows("QueryListWithOffset",
                {idArgument(MemoField::sourceId, sourceId),
                 idArgument(MemoField::questionId, questionId),
                 QueryArguments::integer(QStringLiteral("sourceOffset"), offset),
                 QueryArguments::integer(QStringLiteral("sourceLength"), length)});
}
